/*
 * Moves pixels between a GPU image and a caller's packed 8-bit rows, keeping nothing between
 * calls. Reading draws through the unpremultiply shader into a temporary target, copies that into
 * a CPU-readable buffer and from there to the caller. Writing fills an upload picture, which the
 * converter then turns into the image.
 */
#include "plugin/FilterPluginImage.h"

#include <cstring>

#include "graphics/BuiltinShaders.h"
#include "graphics/CpuAccessBuffer.h"
#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ResourceConvert.h"
#include "graphics/ShaderList.h"

namespace Plugin {

void readStraightRows(Media::ResourceBuffer& image, void* rows) {
  const uint32_t width = image.width;
  const uint32_t height = image.height;
  if (width == 0 || height == 0) return;
  // Eight-bit pictures are render targets only as frames of their own format.
  Media::RenderBuffer straight(Media::Gpu::Format::R8G8B8A8_UNORM);
  straight.createTexture2D(width, height);
  Media::BuiltinShaders::get().shaders->unpremultiply.drawRenderFromResourcePlain(straight, image);
  Media::CpuAccessBuffer staging(width, height, Media::Gpu::Format::R8G8B8A8_UNORM);
  staging.copyFrom(straight.texture.get());
  const Media::Gpu::MappedSubresource mapped = staging.map();
  // Declared after the staging buffer, so it is destroyed first and the mapping ends while the
  // buffer still exists.
  Media::CpuAccessBuffer::unmap scope(staging);
  const size_t rowBytes = size_t{width} * 4;
  auto* out = static_cast<uint8_t*>(rows);
  const auto* in = static_cast<const uint8_t*>(mapped.data);
  // The mapped row pitch can be larger than width * 4, so one block copy could carry padding into
  // the caller's rows.
  for (uint32_t y = 0; y < height; ++y) std::memcpy(out + rowBytes * y, in + size_t{mapped.rowPitch} * y, rowBytes);
}

void writeStraightRows(Media::ResourceBuffer& image, const void* rows) {
  const uint32_t width = image.width;
  const uint32_t height = image.height;
  if (width == 0 || height == 0) return;
  const auto rowBytes = static_cast<int32_t>(width * 4);
  // The pitch is given explicitly as width * 4 to match the caller's rows, which the single copy
  // below relies on.
  auto upload = Media::ImageBuffer::create(28, width, static_cast<int32_t>(height), rowBytes);
  std::memcpy(upload->data(), rows, size_t{width} * 4 * height);
  // The premultiplying conversion of straight RGBA pictures.
  Media::ResourceConvert().convert(*upload, image, {});
}

}  // namespace Plugin
