/*
 * Holds one GPU texture with views made on demand, and moves pictures into and between such
 * textures. Whole-picture uploads set width, height and format first and then call
 * createTexture2D, which builds the texture from those fields. Copies go straight from texture to
 * texture when the formats match and through a shader pass when they differ. The writing methods
 * reach checkWritable before they touch the texture, so a shared picture raises instead of
 * changing.
 */
#include "graphics/ResourceBuffer.h"

#include <algorithm>

#include "foundation/Exception.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/GpuCall.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ResourceConvert.h"

namespace Media {

namespace {

constexpr int32_t kYUY2 = 107;

}  // namespace

ResourceBuffer::ResourceBuffer(uint32_t width, uint32_t height)
    : ResourceBuffer(width, height, Direct3DService::Get().pixelFormat) {}

ResourceBuffer::ResourceBuffer(uint32_t width, uint32_t height, Gpu::Format format)
    : Direct3D(Direct3DService::Get()), format(format) {
  // Stays without a texture, for a caller that sets the fields itself, as uploadDrawing does with
  // its temporary.
  if (width == 0 && height == 0) return;
  // The clamped members, not the parameters, size the texture: a request for 20000 by 100 gives
  // 16384 by 100.
  this->width = std::min(width, kMaxSize);
  this->height = std::min(height, kMaxSize);
  createTexture2D(nullptr);
}

// The format is read through the Direct3D member, which is ready by then because it is declared
// before format.
ResourceBuffer::ResourceBuffer(const ImageBuffer& image, const YUVParameters& yuv)
    : Direct3D(Direct3DService::Get()), format(Direct3D.pixelFormat) {
  if (image.format == static_cast<int32_t>(Direct3D.pixelFormat)) {
    uploadImage(image);
  } else {
    ResourceConvert().convert(image, *this, yuv);
  }
}

ResourceBuffer::~ResourceBuffer() { releaseResources(); }

// Judges by the current format field, so format has to be set before createTexture2D runs.
uint32_t ResourceBuffer::bindFlags() const {
  // Only the formats the program draws into are renderable; uploaded pictures are read-only. Besides
  // the frame and mask formats the frame's own buffers (depth, shadow and the float buffers) and the
  // filters' tables (four floats a texel) have fixed formats, whatever the configured pixel format is.
  if (format == Direct3D.pixelFormat || format == Direct3D.maskFormat || format == Gpu::Format::R32_FLOAT ||
      format == Gpu::Format::R32G32_FLOAT || format == Gpu::Format::R16G16B16A16_FLOAT ||
      format == Gpu::Format::R32G32B32A32_FLOAT) {
    return Gpu::BindShaderResource | Gpu::BindRenderTarget | Gpu::BindUnorderedAccess;
  }
  return Gpu::BindShaderResource;
}

void ResourceBuffer::checkWritable(const char* place) const {
  if (shared_) throw System::makeException(place, "a shared picture is read-only.");
}

std::shared_ptr<ResourceBuffer> writable(std::shared_ptr<ResourceBuffer> image) {
  // The clone starts unshared. An unshared picture comes back as the same object, so drawing into
  // it shows for everyone who holds it.
  if (image && image->isShared()) return image->clone();
  return image;
}

void ResourceBuffer::uploadImage(const ImageBuffer& image) {
  checkWritable("Media::ResourceBuffer::uploadImage");
  // The rows are read pitch apart, each width pixels long: an image whose storage is shorter than
  // that would be read past its end.
  const bool packed = image.format == kYUY2;
  const Gpu::Format textureFormat = packed ? Gpu::Format::R8G8B8A8_UNORM : static_cast<Gpu::Format>(image.format);
  // Rounded up for an odd width: 1921 YUY2 pixels become 961 texels, a row of 3844 bytes.
  const uint32_t texels = packed ? (image.width + 1) / 2 : image.width;
  const uint64_t row = uint64_t{texels} * Gpu::formatBytesPerPixel(textureFormat);
  // Negative values are refused before the casts to unsigned would make them huge, and the
  // products are taken in 64 bits so that they cannot wrap and pass the test.
  if (image.height < 0 || image.pitch < 0 || static_cast<uint64_t>(image.pitch) < row ||
      image.pixels.size() < uint64_t{static_cast<uint32_t>(image.pitch)} * static_cast<uint32_t>(image.height)) {
    throw System::makeException("Media::ResourceBuffer::uploadImage", "invalid image buffer.");
  }
  // The fields change only after the checks, so a rejected image leaves the buffer as it was. From
  // here width counts texels: 960 for a YUY2 picture 1920 pixels wide.
  width = texels;
  height = static_cast<uint32_t>(image.height);
  format = textureFormat;
  releaseResources();
  Gpu::SubresourceData data;
  data.data = image.data();
  data.rowPitch = static_cast<uint32_t>(image.pitch);
  createTexture2D(&data);
}

void ResourceBuffer::createTexture2D(const Gpu::SubresourceData* initial) {
  checkWritable("Media::ResourceBuffer::createTexture2D");
  // The old views belong to the old texture, so they go with it; the getters make new ones on the
  // next use.
  releaseResources();
  Gpu::Texture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.bindFlags = bindFlags();
  checkGpuCall(Direct3D.device->createTexture2D(desc, initial, texture), "Direct3D.device->CreateTexture2D",
               "Media::ResourceBuffer::createTexture2D");
}

// Has no checkWritable, since sampling is what a shared picture is for.
void ResourceBuffer::createShaderResourceView() {
  shaderResourceView.reset();
  checkGpuCall(Direct3D.device->createShaderResourceView(texture, shaderResourceView),
               "Direct3D.device->CreateShaderResourceView", "Media::ResourceBuffer::createShaderResourceView");
}

void ResourceBuffer::createRenderTargetView() {
  checkWritable("Media::ResourceBuffer::createRenderTargetView");
  renderTargetView.reset();
  checkGpuCall(Direct3D.device->createRenderTargetView(texture, renderTargetView),
               "Direct3D.device->CreateRenderTargetView", "Media::ResourceBuffer::createRenderTargetView");
}

void ResourceBuffer::createUnorderedAccessView() {
  checkWritable("Media::ResourceBuffer::createUnorderedAccessView");
  unorderedAccessView.reset();
  checkGpuCall(Direct3D.device->createUnorderedAccessView(texture, unorderedAccessView),
               "Direct3D.device->CreateUnorderedAccessView", "Media::ResourceBuffer::createUnorderedAccessView");
}

Gpu::ShaderResourceView* ResourceBuffer::getShaderResourceView() {
  if (!shaderResourceView) createShaderResourceView();
  return shaderResourceView.get();
}

Gpu::RenderTargetView* ResourceBuffer::getRenderTargetView() {
  // Checked even when the view exists, because it may have been made before the picture was marked
  // shared.
  checkWritable("Media::ResourceBuffer::getRenderTargetView");
  if (!renderTargetView) createRenderTargetView();
  return renderTargetView.get();
}

Gpu::UnorderedAccessView* ResourceBuffer::getUnorderedAccessView() {
  checkWritable("Media::ResourceBuffer::getUnorderedAccessView");
  if (!unorderedAccessView) createUnorderedAccessView();
  return unorderedAccessView.get();
}

// Leaves width, height and format alone: createTexture2D reads them right after calling this.
void ResourceBuffer::releaseResources() {
  unorderedAccessView.reset();
  renderTargetView.reset();
  shaderResourceView.reset();
  texture.reset();
}

// Needs no check of its own, as getRenderTargetView raises for a shared picture.
void ResourceBuffer::clear(const float color[4]) {
  Direct3D.context->clearRenderTargetView(getRenderTargetView(), color);
}

std::shared_ptr<ResourceBuffer> ResourceBuffer::cleared(uint32_t width, uint32_t height, const float color[4]) {
  auto image = std::make_shared<ResourceBuffer>(width, height);
  if (image->texture) image->clear(color);
  return image;
}

void ResourceBuffer::clearRect(const float color[4], int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Returns before the view is asked for, so an empty or inverted rectangle does not raise even on
  // a shared picture.
  if (left >= right || top >= bottom) return;
  Direct3D.context->clearView(getRenderTargetView(), color, Gpu::Rect{left, top, right, bottom});
}

void ResourceBuffer::clear(const System::ColorRGBA& color) {
  const float rgba[4] = {color.r, color.g, color.b, color.a};
  clear(rgba);
}

void ResourceBuffer::uploadDrawing(const Platform::Draw::PixelRows& pixels) {
  checkWritable("Media::ResourceBuffer::uploadDrawing");
  if (!texture || !pixels.data || pixels.width <= 0 || pixels.height <= 0) return;
  const Gpu::SubresourceData rows{pixels.data, static_cast<uint32_t>(pixels.stride), 0};
  if (format == Gpu::Format::B8G8R8A8_UNORM && pixels.width == static_cast<int32_t>(width) &&
      pixels.height == static_cast<int32_t>(height)) {
    // Written into the existing texture, so its views stay valid. A drawing of another size takes
    // the pass below even when the format matches.
    Direct3D.context->updateTexture(texture.get(), nullptr, rows.data, rows.rowPitch);
    return;
  }
  // Other formats take the drawing through a byte image and a copy pass, which converts it.
  ResourceBuffer drawing(0, 0);
  // Set by hand because the sized constructor would at once create a texture without the rows.
  drawing.width = static_cast<uint32_t>(pixels.width);
  drawing.height = static_cast<uint32_t>(pixels.height);
  drawing.format = Gpu::Format::B8G8R8A8_UNORM;
  drawing.createTexture2D(&rows);
  BuiltinShaders::get().shaders->copy.drawResourceFromResourceBlend(*this, drawing, nullptr);
}

void ResourceBuffer::copyRegionFrom(ResourceBuffer& source, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  checkWritable("Media::ResourceBuffer::copyRegionFrom");
  // The far edges are exclusive: x 10 with w 20 copies columns 10 to 29.
  const Gpu::Box box{x, y, 0, x + w, y + h, 1};
  Direct3D.context->copySubresourceRegion(texture.get(), 0, 0, source.texture.get(), &box);
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::copyAs(Gpu::Format copyFormat) {
  auto copy = std::make_unique<ResourceBuffer>(width, height, copyFormat);
  if (!texture || !copy->texture) return copy;
  // A whole-resource copy between two formats is no copy at all on the device: it leaves the
  // target undefined.
  if (copyFormat == format) {
    Direct3D.context->copyResource(copy->texture.get(), texture.get());
  } else {
    BuiltinShaders::get().shaders->copy.drawResourceFromResource(*copy, *this, nullptr, nullptr);
  }
  return copy;
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::clone() { return copyAs(Direct3D.pixelFormat); }

std::unique_ptr<ResourceBuffer> ResourceBuffer::createCropped(uint32_t w, uint32_t h, int32_t x, int32_t y) {
  auto cropped = std::make_unique<ResourceBuffer>(w, h);
  const float transparent[4] = {0, 0, 0, 0};
  cropped->clear(transparent);
  // The copy lands at (dx, dy) and starts at (sx, sy) in this buffer. For width 100 and w 50, x
  // -10 gives sx 10 and ex 60, so columns 10 to 59 land at 0; x 20 gives dx 20 and ex 30, so
  // columns 0 to 29 land at 20.
  const int64_t dx = std::max(x, 0);
  const int64_t dy = std::max(y, 0);
  // Widened before the negation, because the lowest int32_t has no positive counterpart in 32
  // bits.
  const int64_t sx = std::max<int64_t>(-static_cast<int64_t>(x), 0);
  const int64_t sy = std::max<int64_t>(-static_cast<int64_t>(y), 0);
  // Uses the new buffer's own width, which the constructor may have clamped below w.
  const int64_t ex = std::min<int64_t>(width, sx + cropped->width - dx);
  const int64_t ey = std::min<int64_t>(height, sy + cropped->height - dy);
  // Without an overlap the result stays transparent. Past this test ex and ey are above 0, which
  // the unsigned casts below rely on.
  if (dx >= cropped->width || dy >= cropped->height || sx >= ex || sy >= ey || !texture) return cropped;
  const Gpu::Box box{static_cast<uint32_t>(sx), static_cast<uint32_t>(sy), 0,
                     static_cast<uint32_t>(ex), static_cast<uint32_t>(ey), 1};
  Direct3D.context->copySubresourceRegion(cropped->texture.get(), static_cast<uint32_t>(dx), static_cast<uint32_t>(dy),
                                          texture.get(), &box);
  return cropped;
}

void ResourceBuffer::copyFromRGBA(Gpu::Format pixelFormat, const void* pixels, uint32_t pixelWidth,
                                  uint32_t pixelHeight) {
  constexpr const char* place = "Media::ResourceBuffer::copyFromRGBA";
  checkWritable(place);
  // The size marks a buffer as filled, so a second call raises instead of replacing the picture.
  if (width != 0 || height != 0) throw System::makeException(place, "already allocated resource buffer.");
  if (pixelFormat != Gpu::Format::R8G8B8A8_UNORM && pixelFormat != Gpu::Format::B8G8R8A8_UNORM) {
    throw System::makeException(place, "invalid pixel format.");
  }
  width = pixelWidth;
  height = pixelHeight;
  format = pixelFormat;
  Gpu::SubresourceData data;
  data.data = pixels;
  // Both accepted formats take 4 bytes a pixel, so 640 pixels make a row of 2560 bytes.
  data.rowPitch = pixelWidth * 4;
  data.slicePitch = pixelWidth * pixelHeight * 4;
  createTexture2D(&data);
}

}  // namespace Media
