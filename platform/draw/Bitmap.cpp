/*
 * Copies pixels row by row into the bitmap's surface, from plain memory or from another surface.
 * Both copies check status first, cut the area to what fits, and mark the surface dirty after
 * writing to its memory directly. Rows are addressed through each side's own stride, as the two
 * may differ.
 */
#include "platform/draw/Bitmap.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Platform::Draw {

Status Bitmap::copyFromMemory(const PixelRows& pixels) {
  if (Status s = status(); s != kOk) return s;
  // The stride is in bytes and must cover a full row of 4-byte pixels; this also refuses negative
  // strides.
  if (!pixels.data || pixels.width < 0 || pixels.height < 0 || pixels.stride < pixels.width * 4) {
    return statusFromErrno(EINVAL);
  }
  uint8_t* dst = surface_.data();
  const int32_t rows = std::min(pixels.height, height());
  const size_t bytes = static_cast<size_t>(std::min(pixels.width, width())) * 4;
  for (int32_t y = 0; y < rows; ++y) {
    std::memcpy(dst + static_cast<size_t>(y) * surface_.stride(), pixels.data + static_cast<size_t>(y) * pixels.stride,
                bytes);
  }
  surface_.markDirty();
  return kOk;
}

Status Bitmap::copyFromSurface(int32_t destinationX, int32_t destinationY, Surface& source, int32_t left, int32_t top,
                               int32_t right, int32_t bottom) {
  if (Status s = status(); s != kOk) return s;
  if (Status s = source.status(); s != kOk) return s;
  // Clip the source rectangle to the source image, then the result to this bitmap.
  int32_t sx0 = std::max(left, 0), sy0 = std::max(top, 0);
  int32_t sx1 = std::min(right, source.width()), sy1 = std::min(bottom, source.height());
  // What was cut at the left or top shifts the destination equally: left -3 with destinationX 10
  // gives sx0 0 and dx 13.
  int32_t dx = destinationX + (sx0 - left), dy = destinationY + (sy0 - top);
  if (dx < 0) {
    // Subtracting a negative dx moves the source start right: dx -2 skips two more columns.
    sx0 -= dx;
    dx = 0;
  }
  if (dy < 0) {
    sy0 -= dy;
    dy = 0;
  }
  sx1 = std::min(sx1, sx0 + (width() - dx));
  sy1 = std::min(sy1, sy0 + (height() - dy));
  // Must come before the size casts below, where a negative width would turn into a huge byte
  // count.
  if (sx1 <= sx0 || sy1 <= sy0) return kOk;
  const PixelRows from = source.pixels();
  uint8_t* to = surface_.data();
  const size_t bytes = static_cast<size_t>(sx1 - sx0) * 4;
  for (int32_t y = sy0; y < sy1; ++y) {
    std::memcpy(to + static_cast<size_t>(dy + y - sy0) * surface_.stride() + static_cast<size_t>(dx) * 4,
                from.data + static_cast<size_t>(y) * from.stride + static_cast<size_t>(sx0) * 4, bytes);
  }
  surface_.markDirty();
  return kOk;
}

}  // namespace Platform::Draw
