/*
 * Creates a GPU vertex buffer and refills it from CPU memory, with its size kept as count and
 * stride.
 */
#include "graphics/VertexBufferCommon.h"

#include "foundation/Exception.h"
#include "graphics/Direct3DService.h"
#include "graphics/GpuCall.h"

namespace Media {

void VertexBufferCommon::create(const void* initial, uint32_t vertexCount, uint32_t vertexStride) {
  count = vertexCount;
  stride = vertexStride;
  buffer.reset();
  Gpu::BufferDesc desc;
  desc.byteWidth = vertexCount * vertexStride;
  desc.bindFlags = Gpu::BindVertexBuffer;
  Gpu::SubresourceData data;
  data.data = initial;
  checkGpuCall(Direct3DService::Get().device->createBuffer(desc, initial ? &data : nullptr, buffer),
               "Direct3DService::Get().device->CreateBuffer", "Media::VertexBufferCommon::create");
}

// count and stride must be set before the first call, and cpuData must hold count * stride bytes;
// changing them later does not resize an existing buffer.
void VertexBufferCommon::update() {
  if (!buffer) {
    create(cpuData.data(), count, stride);
  } else {
    Direct3DService::Get().context->updateBuffer(buffer.get(), cpuData.data());
  }
}

}  // namespace Media
