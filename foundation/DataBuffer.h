#pragma once

#include <cstdint>

namespace System {

// A growable heap block of bytes (media headers, compressed data, decoded frames).
// allocMemory grows the capacity only; the used size is what the owner last asked for.
class DataBuffer {
 public:
  DataBuffer() = default;
  ~DataBuffer();
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // Room for count bytes. A larger count frees the block and allocates a new one (contents are
  // not kept); a smaller one keeps block and contents. Then the used size becomes count.
  void allocMemory(uint32_t count);
  void freeMemory();

  uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }
  uint32_t capacity() const { return capacity_; }

 private:
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
  uint8_t* data_ = nullptr;
};

}  // namespace System
