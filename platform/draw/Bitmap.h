#pragma once

#include <cstdint>
#include <memory>

#include "platform/draw/DrawStatus.h"
#include "platform/draw/DrawTypes.h"
#include "platform/draw/Surface.h"

namespace Platform::Draw {

// An image that canvases draw from: premultiplied B8G8R8A8 pixels kept in memory.
// Used by one thread at a time.
class Bitmap {
 public:
  // A transparent bitmap; status() reports whether its memory was obtained.
  Bitmap(int32_t width, int32_t height) : surface_(width, height) {}
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  Status status() const { return surface_.status(); }
  int32_t width() const { return surface_.width(); }
  int32_t height() const { return surface_.height(); }

  // Copies rows of premultiplied B8G8R8A8 pixels to (0, 0); rows beyond the bitmap are cut.
  Status copyFromMemory(const PixelRows& pixels);
  // Copies the rectangle source (whole pixels) of a surface to destination in this bitmap.
  // Parts outside either image are cut; nothing left to copy is not an error.
  Status copyFromSurface(int32_t destinationX, int32_t destinationY, Surface& source, int32_t left, int32_t top,
                         int32_t right, int32_t bottom);

  Surface& surface() { return surface_; }
  PixelRows pixels() { return surface_.pixels(); }

 private:
  Surface surface_;
};

}  // namespace Platform::Draw
