/*
 * Makes constant buffers on the Direct3D service's device.
 */
#include "graphics/ConstantBufferCommon.h"

#include "foundation/Exception.h"
#include "graphics/Direct3DService.h"
#include "graphics/GpuCall.h"

namespace Media {

void ConstantBufferCommon::create(Gpu::BufferPtr& buffer, const void* initial, uint32_t byteSize) {
  buffer.reset();
  Gpu::BufferDesc desc;
  desc.byteWidth = byteSize;
  desc.bindFlags = Gpu::BindConstantBuffer;
  Gpu::SubresourceData data;
  data.data = initial;
  data.rowPitch = byteSize;
  // Without initial data the call gets a null pointer, not a descriptor with null data inside. The
  // descriptor's row pitch is the whole size because a buffer is one row.
  checkGpuCall(Direct3DService::Get().device->createBuffer(desc, initial ? &data : nullptr, buffer),
               "Direct3DService::Get().device->CreateBuffer", "Media::ConstantBufferCommon::create");
}

}  // namespace Media
