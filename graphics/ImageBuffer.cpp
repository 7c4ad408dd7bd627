/*
 * Holds the pixels of an image in CPU memory as rows of pitch bytes, and turns them into a drawing
 * bitmap or a JPEG file. The format decides the default pitch, so it has to be set before resize()
 * is called with a pitch of 0, as create() does. Rows are reached through the pitch, not the
 * width, because they may end in padding.
 */
#include "graphics/ImageBuffer.h"

#include "foundation/Exception.h"
#include "graphics/ImageService.h"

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
  // Rounds the row up to a multiple of 32 bytes: 10 pixels of 4 bytes take 40, which becomes 64.
  // The 64-bit product keeps a large width from wrapping before the limit is tested.
  const uint64_t pitch = (uint64_t{width} * bytes + 31) / 32 * 32;
  if (pitch > INT32_MAX) throw System::makeWin32ErrorException("System::AlignedBuffer::allocMemory", 14);
  return static_cast<int32_t>(pitch);
}

void ImageBuffer::resize(uint32_t newWidth, int32_t newHeight, int32_t newPitch) {
  width = newWidth;
  height = newHeight;
  pitch = newPitch != 0 ? newPitch : getDefaultPitchSize(format, newWidth);
  // Sizes come from file headers too: a size the storage cannot count is refused as too large
  // rather than wrapped around to a small block that the rows would overrun.
  const int64_t bytes = int64_t{height} * pitch;
  // The signs are tested separately because two negative values give a positive product: -2 rows
  // of -64 bytes would pass as 128.
  if (height < 0 || pitch < 0 || bytes > int64_t{UINT32_MAX}) {
    throw System::makeWin32ErrorException("System::AlignedBuffer::allocMemory", 14);
  }
  pixels.allocMemory(static_cast<uint32_t>(bytes));
}

ComResource<Platform::Draw::Bitmap> ImageBuffer::createRenderTargetBitmap(AlphaMode alphaMode) const {
  constexpr const char* place = "Media::ImageBuffer::createRenderTargetBitmap";
  if (format != 28)
    throw System::makeFormatException(place, "image format not supported.", L"dxgi format = %d", format);
  auto bitmap = std::make_shared<Platform::Draw::Bitmap>(static_cast<int32_t>(width), height);
  if (bitmap->status() != Platform::Draw::kOk) {
    throw System::makeFailedCallException("target->CreateBitmap", place, bitmap->status());
  }
  // Drawing reads premultiplied BGRA; the image holds RGBA.
  Platform::Draw::Surface& surface = bitmap->surface();
  for (int32_t y = 0; y < height; ++y) {
    // Source and bitmap each use their own row length, as the two can differ.
    const uint8_t* src = data() + static_cast<size_t>(y) * pitch;
    uint8_t* dst = surface.data() + static_cast<size_t>(y) * surface.stride();
    for (uint32_t x = 0; x < width; ++x, src += 4, dst += 4) {
      const uint32_t a = alphaMode == AlphaMode::Ignore ? 255 : src[3];
      // Only straight alpha needs multiplying, with 127 added to round to nearest: 200 at alpha
      // 128 gives 25727 / 255 = 100. Otherwise the colour is copied, and Ignore also makes the
      // pixel opaque.
      auto channel = [&](uint8_t c) {
        return alphaMode == AlphaMode::Straight ? static_cast<uint8_t>((c * a + 127) / 255) : c;
      };
      dst[0] = channel(src[2]);
      dst[1] = channel(src[1]);
      dst[2] = channel(src[0]);
      dst[3] = static_cast<uint8_t>(a);
    }
  }
  surface.markDirty();
  ComResource<Platform::Draw::Bitmap> resource;
  resource.set(std::move(bitmap));
  return resource;
}

void ImageBuffer::saveJpegFile(const std::wstring& path, int32_t quality) const {
  ImageService* service = ImageService::instance();
  if (!service) throw System::makeException("Media::ImageBuffer::saveJpegFile", "image service not created.");
  // The encoder option takes a fraction, so 90 is passed as 0.9. The value is not clamped here.
  const float value = static_cast<float>(quality) / 100.0f;
  service->saveToFile(path, data(), width, static_cast<uint32_t>(height), static_cast<uint32_t>(pitch),
                      ImageService::PixelFormat::BGR32, ImageService::ContainerFormat::Jpeg, L"ImageQuality", &value);
}

}  // namespace Media
