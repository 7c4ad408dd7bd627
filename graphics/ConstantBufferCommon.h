#pragma once

#include <cstdint>

#include "platform/gpu/GpuObjects.h"

namespace Media {

// Constant buffers of the shaders. Callers keep a CPU copy and refresh the buffer with a whole-buffer
// update (DeviceContext::updateBuffer) before the draw.
class ConstantBufferCommon {
 public:
  // Releases what buffer holds and makes a constant buffer of byteSize bytes, filled from initial
  // when given.
  static void create(Platform::Gpu::BufferPtr& buffer, const void* initial, uint32_t byteSize);
};

}  // namespace Media
