#include "graphics/ConstantBufferCommon.h"

#include "foundation/Exception.h"
#include "graphics/Direct3DService.h"

namespace Media {

void ConstantBufferCommon::create(Gpu::BufferPtr& buffer, const void* initial, uint32_t byteSize) {
  buffer.reset();
  Gpu::BufferDesc desc;
  desc.byteWidth = byteSize;
  desc.bindFlags = Gpu::BindConstantBuffer;
  Gpu::SubresourceData data;
  data.data = initial;
  data.rowPitch = byteSize;
  const Gpu::Result result = Direct3DService::Get().device->createBuffer(desc, initial ? &data : nullptr, buffer);
  if (result != Gpu::kOk) {
    throw System::makeFailedCallException("Direct3DService::Get().device->CreateBuffer",
                                          "Media::ConstantBufferCommon::create", result);
  }
}

}  // namespace Media
