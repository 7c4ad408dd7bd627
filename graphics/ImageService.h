#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Singleton.h"
#include "platform/draw/Bitmap.h"

namespace Media {

class ImageBuffer;

// Still-image files: decoding any format the desktop's image loaders read into 8-bit RGBA images
// (format 28, straight alpha), encoding PNG and JPEG files, and the PNG images built into the
// program as bitmaps for the user interface. A process-wide service (System::Singleton<ImageService>)
// without state of its own: every call stands alone and may run on any thread.
class ImageService {
 public:
  // The layouts of the pixels handed to saveToFile: four bytes each.
  enum class PixelFormat {
    BGR32,    // blue, green, red, a byte that carries nothing
    PBGRA32,  // blue, green, red, alpha, premultiplied
    BGRA32,   // blue, green, red, alpha
    RGBA32,   // red, green, blue, alpha
  };
  enum class ContainerFormat { Png, Jpeg };

  // Finds a built-in image by its resource name ("#133" for resource number 133); false when there
  // is none. The program's resource table installs it; until then no resource exists.
  using ResourceFinder = std::function<bool(const std::wstring& name, const void*& data, size_t& size)>;
  static void setResourceFinder(ResourceFinder finder);

  ImageService() = default;
  static ImageService* instance() { return System::Singleton<ImageService>::instance(); }
  // Throws when the service does not exist.
  static ImageService& get() { return System::Singleton<ImageService>::get(); }

  // The first frame of the file as an image of format 28 with the default pitch. 16-bit PNG
  // samples are rounded to 8 bits.
  std::shared_ptr<ImageBuffer> loadFromFile(const std::wstring& path);
  // Whether the file can be loaded: format (28), width and height of its first frame, read from
  // its header. A file no decoder reads fails like loadFromFile rather than answering false.
  bool canLoadFile(const std::wstring& path, int32_t& format, uint32_t& width, int32_t& height);
  // Writes the pixels (stride bytes apart) as a PNG or JPEG file at 72 dpi. PNG keeps alpha when
  // the pixels have it (straight RGBA), otherwise 24-bit RGB; JPEG is always 24-bit, quality from
  // the property "ImageQuality" (0..1, default 0.9). A failure leaves any existing file as it was.
  void saveToFile(const std::wstring& path, const void* pixels, uint32_t width, uint32_t height, uint32_t stride,
                  PixelFormat pixelFormat, ContainerFormat container, const wchar_t* propertyName = nullptr,
                  const float* propertyValue = nullptr);
  // A built-in PNG image as a bitmap (premultiplied BGRA) for 2D drawing.
  std::shared_ptr<Platform::Draw::Bitmap> loadFromResource(const std::wstring& name);
  std::shared_ptr<Platform::Draw::Bitmap> loadFromResource(int32_t number);
};

}  // namespace Media
