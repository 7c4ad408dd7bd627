#include "graphics/ImageBuffer.h"

#include "foundation/Exception.h"

namespace Media {

std::shared_ptr<ImageBuffer> ImageBuffer::create(int32_t format, uint32_t width, int32_t height, int32_t pitch) {
  auto image = std::make_shared<ImageBuffer>();
  image->format = format;
  image->resize(width, height, pitch);
  return image;
}

int32_t ImageBuffer::getDefaultPitchSize(int32_t format, uint32_t width) {
  uint32_t bytes = 0;
  switch (format) {
    case 10:
    case 11:
    case 13: bytes = 8; break;
    case 28:
    case 87:
    case 88: bytes = 4; break;
    case 107: bytes = 2; break;
    default:
      throw System::makeFormatException("Media::ImageBuffer::getDefaultPitchSize", "image format not supported.",
                                        L"dxgi format = %d", format);
  }
  return static_cast<int32_t>((width * bytes + 31) / 32 * 32);
}

void ImageBuffer::resize(uint32_t newWidth, int32_t newHeight, int32_t newPitch) {
  width = newWidth;
  height = newHeight;
  pitch = newPitch != 0 ? newPitch : getDefaultPitchSize(format, newWidth);
  pixels.allocMemory(static_cast<uint32_t>(height) * static_cast<uint32_t>(pitch));
}

}  // namespace Media
