#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/D2DImageTarget.h"
#include "graphics/Direct3DService.h"

namespace Media {

class ImageBuffer;

// How a YUV picture is read: the colour-space table (0 chooses by picture height) and its range.
struct YUVParameters {
  int32_t colorSpace = 0;
  int32_t range = 0;
};

// A GPU image: one 2D texture with the views to sample it, render into it and write it from compute
// shaders, each made on first need. Either empty (no texture, size 0) or holding one texture whose
// size and format change only through uploadImage, copyFromRGBA and the conversion path
// (ResourceConvert). 2D drawing
// lands in it through its D2DImageTarget side. A picture that a cache keeps and hands to every
// reader is marked shared: from then on it is only read, and what would draw into it (its render
// target and storage views, a copy, upload or drawing into it, a new texture) raises; a reader that
// draws into its picture takes writable() first.
// Threads: used on the render threads one at a time, as the whole layer.
class ResourceBuffer final : public D2DImageTarget {
 public:
  static constexpr uint32_t kMaxSize = 16384;

  // Each side clamped to 16384; 0 by 0 makes an empty buffer.
  ResourceBuffer(uint32_t width, uint32_t height);
  ResourceBuffer(uint32_t width, uint32_t height, Gpu::Format format);
  // Uploads the image: as it is when it has the service's pixel format, otherwise converted on the
  // GPU into the pixel format (ResourceConvert).
  ResourceBuffer(const ImageBuffer& image, const YUVParameters& yuv);
  ~ResourceBuffer() override;
  ResourceBuffer(const ResourceBuffer&) = delete;
  ResourceBuffer& operator=(const ResourceBuffer&) = delete;

  // Replaces the texture with one of the image's size and format holding its rows. No size clamp.
  // YUY2 goes up as one R8G8B8A8_UNORM texel (Y0, Cb, Y1, Cr) per pixel pair, half as wide: the
  // device cannot sample packed 4:2:2 textures.
  void uploadImage(const ImageBuffer& image);

  // Create or replace the texture (the views of an old one are released) or one view.
  void createTexture2D(const Gpu::SubresourceData* initial);
  void createShaderResourceView();
  void createRenderTargetView();
  void createUnorderedAccessView();
  // The view, made first when missing.
  Gpu::ShaderResourceView* getShaderResourceView();
  Gpu::RenderTargetView* getRenderTargetView();
  Gpu::UnorderedAccessView* getUnorderedAccessView();

  void releaseResources();

  void clear(const float color[4]);
  // A new width by height buffer (sides clamped as by the constructor) cleared to the colour; an
  // empty one stays empty.
  static std::shared_ptr<ResourceBuffer> cleared(uint32_t width, uint32_t height, const float color[4]);
  // One rectangle; nothing when it is empty.
  void clearRect(const float color[4], int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The box (x, y)-(x + w, y + h) of the source to (0, 0); the copy is clipped to both textures.
  void copyRegionFrom(ResourceBuffer& source, uint32_t x, uint32_t y, uint32_t w, uint32_t h);
  // A new buffer of the same size in the format: the texture copied whole when that is this
  // buffer's own format, otherwise drawn into it, which converts (an 8-bit format clamps the values
  // a float one holds beyond 0..1).
  std::unique_ptr<ResourceBuffer> copyAs(Gpu::Format copyFormat);
  // The same in the pixel format.
  std::unique_ptr<ResourceBuffer> clone();
  // Marks the picture as read by many (see above); it stays so until it goes.
  void makeShared() { shared_ = true; }
  bool isShared() const { return shared_; }
  // A new w by h buffer in the pixel format, transparent, with this buffer's pixel (0, 0) at (x, y):
  // negative offsets crop, positive ones pad.
  std::unique_ptr<ResourceBuffer> createCropped(uint32_t w, uint32_t h, int32_t x, int32_t y);
  // ---- 2D drawing ----
  uint32_t getWidth() const override { return width; }
  uint32_t getHeight() const override { return height; }
  void clear(const System::ColorRGBA& color) override;
  // Replaces the contents with premultiplied B8G8R8A8 rows, converted to the buffer's format.
  void uploadDrawing(const Platform::Draw::PixelRows& pixels) override;

  // Fills an empty buffer from tightly packed 32-bit pixels in format 28 or 87.
  void copyFromRGBA(Gpu::Format pixelFormat, const void* pixels, uint32_t pixelWidth, uint32_t pixelHeight);

  Direct3DService& Direct3D;
  uint32_t width = 0;
  uint32_t height = 0;
  Gpu::Format format;
  Gpu::Texture2DPtr texture;
  Gpu::RenderTargetViewPtr renderTargetView;
  Gpu::ShaderResourceViewPtr shaderResourceView;
  Gpu::UnorderedAccessViewPtr unorderedAccessView;
  // Beside a shared picture premultiplied into half floats on upload from straight 8-bit texels
  // (an image file's): those texels, as a shared texture of the same size; null otherwise. A pass
  // that reads the picture texel for texel may read them instead, which costs less on a device that
  // fetches texels on the CPU, and premultiply them into half floats as the upload did.
  std::shared_ptr<ResourceBuffer> straightTexels;

 private:
  uint32_t bindFlags() const;
  // Raises "a shared picture is read-only." for a shared picture.
  void checkWritable(const char* place) const;

  bool shared_ = false;
};

// The picture, or a copy of it in the pixel format when it is shared: one the caller may draw
// into. Null stays null.
std::shared_ptr<ResourceBuffer> writable(std::shared_ptr<ResourceBuffer> image);

}  // namespace Media
