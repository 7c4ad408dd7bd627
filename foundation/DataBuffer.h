#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace System {

// A growable scratch block for the system codecs and media readers. It never shrinks, and growing
// does not keep the old contents. One user at a time (its owner, or the lock that guards its owner).
class DataBuffer {
 public:
  DataBuffer() = default;
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // Makes the buffer hold at least n bytes and sets the size to n. Raises the out-of-memory error
  // (code 14) and leaves an empty buffer when the block cannot be allocated.
  void allocMemory(uint32_t n);

  uint8_t* data() const { return data_.get(); }
  uint32_t size() const { return size_; }
  uint32_t capacity() const { return capacity_; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
  std::unique_ptr<uint8_t, Free> data_;
};

}  // namespace System
