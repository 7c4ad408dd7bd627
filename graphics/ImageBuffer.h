#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/File.h"
#include "graphics/ComResource.h"
#include "platform/media/MediaFormats.h"

namespace Media {

// A picture in CPU memory: rows top first, `pitch` bytes apart, in a format named by its GPU
// format number (10 half-float RGBA, 11 16-bit RGBA, 13 YC48, 28 RGBA, 87 BGRA, 88 BGRX, 107 YUY2;
// images read back from the GPU may hold other formats with the pitch of the mapping).
// No lock: sharers synchronise around it.
class ImageBuffer {
 public:
  // How the alpha of format-28 pixels is read when they become a bitmap for 2D drawing.
  enum class AlphaMode { Unknown = 0, Premultiplied = 1, Straight = 2, Ignore = 3 };

  static std::shared_ptr<ImageBuffer> create(int32_t format, uint32_t width, int32_t height, int32_t pitch);

  // Sets the size; pitch 0 takes the format's default pitch. Keeps the storage when it is big
  // enough; the contents are not cleared.
  void resize(uint32_t newWidth, int32_t newHeight, int32_t newPitch);
  // Width times the pixel size, rounded up to 32 bytes.
  static int32_t getDefaultPitchSize(int32_t format, uint32_t width);

  // The DIB description of an image of that format and size (formats 10, 11, 13, 87, 88, 107).
  // Only size, width, height, planes, bit count, compression and image size are written: pass a
  // zeroed header.
  static void getBitmapInfoHeader(Platform::Media::BitmapInfoHeader& header, int32_t format, uint32_t width,
                                  int32_t height);
  // Fills the image (already of the header's size) from `size` bytes of DIB rows (padded to 4 bytes):
  // 16-bit into YUY2, 24-bit into BGRX, 32-bit into BGRA, 48-bit into YC48, 64-bit into formats 10
  // and 11. 24- and 32-bit DIBs are bottom-up unless the height is negative. Data of another
  // combination, of another size or shorter than its rows leaves the image zeroed with a warning.
  void convertFrom(const Platform::Media::BitmapInfoHeader& header, const void* bits, size_t size);
  // The reverse of convertFrom into `size` bytes at bits; false (nothing written) for any other
  // combination, size or a buffer too small.
  bool copyToDIB(const Platform::Media::BitmapInfoHeader& header, void* bits, size_t size) const;

  // A bitmap of the image for 2D drawing; the image must be in format 28.
  ComResource<Platform::Draw::Bitmap> createRenderTargetBitmap(AlphaMode alphaMode) const;
  // Writes the image as a JPEG file through the image service: each pixel's first three bytes as
  // blue, green and red (callers read frames as format 88 first); quality 0..100.
  void saveJpegFile(const std::wstring& path, int32_t quality) const;

  uint8_t* data() const { return static_cast<uint8_t*>(pixels.data()); }

  uint32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  int32_t format = 0;
  System::AlignedBuffer pixels;
};

}  // namespace Media
