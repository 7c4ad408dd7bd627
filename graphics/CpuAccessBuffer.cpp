/*
 * Reads GPU images back through a staging texture, raising an exception when creating or mapping
 * it fails.
 */
#include "graphics/CpuAccessBuffer.h"

#include "foundation/Exception.h"
#include "graphics/GpuCall.h"

namespace Media {

CpuAccessBuffer::CpuAccessBuffer(uint32_t width, uint32_t height, Gpu::Format format)
    : Direct3D(Direct3DService::Get()) {
  Gpu::Texture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.usage = Gpu::Usage::Staging;
  desc.cpuAccessFlags = Gpu::CpuAccessRead;
  checkGpuCall(Direct3D.device->createTexture2D(desc, nullptr, texture),
               "Direct3DService::Get().device->CreateTexture2D", "Media::CpuAccessBuffer::CpuAccessBuffer");
}

// A whole-resource copy neither scales nor converts, so the source needs the size and format given
// to the constructor.
void CpuAccessBuffer::copyFrom(Gpu::Texture2D* source) { Direct3D.context->copyResource(texture.get(), source); }

Gpu::MappedSubresource CpuAccessBuffer::map() {
  Gpu::MappedSubresource mapped;
  checkGpuCall(Direct3D.context->map(texture.get(), mapped), "Direct3D.context->Map", "Media::CpuAccessBuffer::map");
  return mapped;
}

// The guard unmaps without a check, so create it after map() has succeeded and stop using the
// mapped pointer before it ends.
CpuAccessBuffer::unmap::~unmap() { buffer_.Direct3D.context->unmap(buffer_.texture.get()); }

}  // namespace Media
