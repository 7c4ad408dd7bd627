#pragma once

#include <cstdint>
#include <memory>

#include "foundation/File.h"

namespace Media {

// A picture in CPU memory: rows top first, `pitch` bytes apart, in a format named by its GPU
// format number (10 half-float RGBA, 11 16-bit RGBA, 13 YC48, 28 RGBA, 87 BGRA, 88 BGRX, 107 YUY2;
// images read back from the GPU may hold other formats with the pitch of the mapping).
class ImageBuffer {
 public:
  static std::shared_ptr<ImageBuffer> create(int32_t format, uint32_t width, int32_t height, int32_t pitch);

  // Sets the size; pitch 0 takes the format's default pitch. Keeps the storage when it is big
  // enough; the contents are not cleared.
  void resize(uint32_t newWidth, int32_t newHeight, int32_t newPitch);
  // Width times the pixel size, rounded up to 32 bytes.
  static int32_t getDefaultPitchSize(int32_t format, uint32_t width);

  uint8_t* data() const { return static_cast<uint8_t*>(pixels.data()); }

  uint32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  int32_t format = 0;
  System::AlignedBuffer pixels;
};

}  // namespace Media
