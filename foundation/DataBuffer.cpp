#include "foundation/DataBuffer.h"

#include "foundation/Exception.h"

namespace System {

void DataBuffer::allocMemory(uint32_t n) {
  if (capacity_ < n) {
    data_.reset();
    size_ = 0;
    capacity_ = 0;
    data_.reset(static_cast<uint8_t*>(std::malloc(n)));
    if (!data_) throw makeWin32ErrorException("System::DataBuffer::allocMemory", 14);
    capacity_ = n;
  }
  size_ = n;
}

}  // namespace System
