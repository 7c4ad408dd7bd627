/*
 * Holds one malloc block, reused while requests fit its capacity and replaced when they do not.
 */
#include "foundation/DataBuffer.h"

#include <cstdlib>

#include "foundation/Exception.h"

namespace System {

DataBuffer::~DataBuffer() { std::free(data_); }

void DataBuffer::allocMemory(uint32_t count) {
  if (count > capacity_) {
    // Freed first, so a failed malloc leaves an empty buffer with null data and zero sizes.
    freeMemory();
    auto* block = static_cast<uint8_t*>(std::malloc(count));
    if (!block) throw makeWin32ErrorException("System::DataBuffer::allocMemory", 14);
    data_ = block;
    capacity_ = count;
  }
  size_ = count;
}

void DataBuffer::freeMemory() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  size_ = 0;
}

}  // namespace System
