#include "graphics/CpuAccessBuffer.h"

#include "foundation/Exception.h"

namespace Media {

CpuAccessBuffer::CpuAccessBuffer(uint32_t width, uint32_t height, Gpu::Format format)
    : Direct3D(Direct3DService::Get()) {
  Gpu::Texture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.usage = Gpu::Usage::Staging;
  desc.cpuAccessFlags = Gpu::CpuAccessRead;
  const Gpu::Result result = Direct3D.device->createTexture2D(desc, nullptr, texture);
  if (result != Gpu::kOk) {
    throw System::makeFailedCallException("Direct3DService::Get().device->CreateTexture2D",
                                          "Media::CpuAccessBuffer::CpuAccessBuffer", result);
  }
}

void CpuAccessBuffer::copyFrom(Gpu::Texture2D* source) { Direct3D.context->copyResource(texture.get(), source); }

Gpu::MappedSubresource CpuAccessBuffer::map() {
  Gpu::MappedSubresource mapped;
  const Gpu::Result result = Direct3D.context->map(texture.get(), mapped);
  if (result != Gpu::kOk) {
    throw System::makeFailedCallException("Direct3D.context->Map", "Media::CpuAccessBuffer::map", result);
  }
  return mapped;
}

CpuAccessBuffer::unmap::~unmap() { buffer_.Direct3D.context->unmap(buffer_.texture.get()); }

}  // namespace Media
