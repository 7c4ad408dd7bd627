#include "graphics/VertexBufferCommon.h"

#include "foundation/Exception.h"
#include "graphics/Direct3DService.h"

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
  const Gpu::Result result = Direct3DService::Get().device->createBuffer(desc, initial ? &data : nullptr, buffer);
  if (result != Gpu::kOk) {
    throw System::makeFailedCallException("Direct3DService::Get().device->CreateBuffer",
                                          "Media::VertexBufferCommon::create", result);
  }
}

void VertexBufferCommon::update() {
  if (!buffer) {
    create(cpuData.data(), count, stride);
  } else {
    Direct3DService::Get().context->updateBuffer(buffer.get(), cpuData.data());
  }
}

}  // namespace Media
