#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ColorText.h"
#include "platform/draw/DrawTypes.h"

namespace Media {

// A GPU image that 2D drawing lands in. The GPU image buffer implements it: 2D drawing happens on
// the CPU into an image of the same size, and when the drawing ends its pixels are handed over in
// one upload that replaces the image's contents (every drawing starts from a cleared image, so
// nothing needs reading back first).
// Used on the thread that draws; uploads come inside the Direct2D factory's lock.
class D2DImageTarget {
 public:
  virtual ~D2DImageTarget() = default;
  virtual uint32_t getWidth() const = 0;
  virtual uint32_t getHeight() const = 0;
  // Fills the whole image with an RGBA colour, as a clear of its render-target view does.
  virtual void clear(const System::ColorRGBA& color) = 0;
  // Takes the drawn pixels: getWidth() x getHeight() premultiplied B8G8R8A8 rows, top row first.
  virtual void uploadDrawing(const Platform::Draw::PixelRows& pixels) = 0;
};

// Makes the GPU images that figures and SVG drawings are rendered into. The Direct3D service
// provides it at start-up (Direct2DService::imageFactory) and removes it when it ends.
class D2DImageFactory {
 public:
  virtual ~D2DImageFactory() = default;
  // A width x height image in a pixel format; format 0 is the service's pixel format.
  virtual std::unique_ptr<D2DImageTarget> createImage(uint32_t width, uint32_t height, int32_t format) = 0;
  // The format of mask images.
  virtual int32_t getMaskFormat() const = 0;
};

}  // namespace Media
