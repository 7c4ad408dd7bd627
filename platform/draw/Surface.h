#pragma once

#include <cstdint>
#include <memory>

#include "platform/draw/DrawStatus.h"
#include "platform/draw/DrawTypes.h"

struct _cairo_surface;

namespace Platform::Draw {

// A CPU image that can be drawn on: 32-bit premultiplied B8G8R8A8 pixels. Either owns its memory
// (image targets, bitmaps) or draws into memory that a window owns (its back buffer).
// Used by one thread at a time.
class Surface {
 public:
  // A transparent image of width x height; status() tells whether the memory was obtained.
  Surface(int32_t width, int32_t height);
  // Draws into the caller's memory, which must outlive the surface. stride is in bytes and must be
  // at least width * 4 and a multiple of 4.
  Surface(uint8_t* data, int32_t width, int32_t height, int32_t stride);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  Status status() const;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const;
  // The pixels after every pending drawing has landed in memory.
  PixelRows pixels();
  // Writable pixels; call markDirty() after changing them outside the layer.
  uint8_t* data();
  void markDirty();
  // The premultiplied colour of one pixel as floats (tests and diagnostics).
  Color readPixel(int32_t x, int32_t y);

  _cairo_surface* handle() const { return surface_; }

 private:
  _cairo_surface* surface_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace Platform::Draw
