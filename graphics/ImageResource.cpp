/*
 * Searches the embedded picture table by number, and wraps that search as the callback
 * ImageService::setResourceFinder accepts, so a name such as "#133" leads to the PNG bytes without
 * a copy.
 */
#include "graphics/ImageResource.h"

#include <cwchar>

namespace Media::ImageResource {

// The generated table of graphics/bitmaps/embed.cmake.
extern const EmbeddedImage kEmbeddedImages[];
extern const size_t kEmbeddedImageCount;

const EmbeddedImage* find(int32_t id) {
  for (size_t i = 0; i < kEmbeddedImageCount; ++i) {
    if (kEmbeddedImages[i].id == id) return &kEmbeddedImages[i];
  }
  return nullptr;
}

ImageService::ResourceFinder finder() {
  return [](const std::wstring& name, const void*& data, size_t& size) {
    if (name.size() < 2 || name[0] != L'#') return false;
    wchar_t* end = nullptr;
    const long number = std::wcstol(name.c_str() + 1, &end, 10);
    // The number must run to the end of the name: "#12a" stops at the 'a' and is refused, not read
    // as 12.
    if (*end != L'\0') return false;
    const EmbeddedImage* image = find(static_cast<int32_t>(number));
    if (!image) return false;
    data = image->data;
    size = image->size;
    return true;
  };
}

}  // namespace Media::ImageResource
