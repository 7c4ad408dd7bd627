/*
 * Wraps a cairo ARGB32 image surface and gives direct access to its pixels. Pointers are handed
 * out after a flush, and code that then writes through them must call markDirty() before cairo
 * draws again.
 */
#include "platform/draw/Surface.h"

#include <cairo.h>

#include <algorithm>

namespace Platform::Draw {

// Negative sizes become 0, in the surface and in the stored size alike, so the two agree.
Surface::Surface(int32_t width, int32_t height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0))),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)) {}

Surface::Surface(uint8_t* data, int32_t width, int32_t height, int32_t stride)
    : surface_(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride)),
      width_(width),
      height_(height) {}

Surface::~Surface() { cairo_surface_destroy(surface_); }

Status Surface::status() const { return statusFromCairo(cairo_surface_status(surface_)); }

int32_t Surface::stride() const { return cairo_image_surface_get_stride(surface_); }

PixelRows Surface::pixels() {
  cairo_surface_flush(surface_);
  return {cairo_image_surface_get_data(surface_), width_, height_, stride()};
}

uint8_t* Surface::data() {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

void Surface::markDirty() { cairo_surface_mark_dirty(surface_); }

Color Surface::readPixel(int32_t x, int32_t y) {
  const uint8_t* row = data();
  if (!row || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  // Rows are stride() bytes apart: with stride 16, pixel (2, 1) starts at byte 16 + 8 = 24.
  const uint8_t* p = row + static_cast<size_t>(y) * stride() + static_cast<size_t>(x) * 4;
  return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
}

}  // namespace Platform::Draw
