#include "graphics/ImageResource.h"

#include <cerrno>

#include "foundation/Exception.h"
#include "platform/draw/PngImage.h"

namespace Media::ImageResource {

// The generated table of graphics/bitmaps/embed.cmake.
extern const EmbeddedImage kEmbeddedImages[];
extern const size_t kEmbeddedImageCount;

namespace {
constexpr const char* kPlace = "Media::ImageService::loadFromResource";
}

const EmbeddedImage* find(int32_t id) {
  for (size_t i = 0; i < kEmbeddedImageCount; ++i) {
    if (kEmbeddedImages[i].id == id) return &kEmbeddedImages[i];
  }
  return nullptr;
}

std::shared_ptr<Platform::Draw::Bitmap> loadFromResource(int32_t id) {
  const EmbeddedImage* image = find(id);
  if (!image) {
    errno = ENOENT;
    throw System::makeLastErrorException("FindResource", kPlace);
  }
  if (image->size == 0) {
    errno = ENODATA;
    throw System::makeLastErrorException("SizeofResource", kPlace);
  }
  std::unique_ptr<Platform::Draw::Bitmap> bitmap;
  if (const Platform::Draw::Status s = Platform::Draw::decodePng(image->data, image->size, bitmap);
      s != Platform::Draw::kOk) {
    throw System::makeFailedCallException("factory->CreateDecoderFromStream", kPlace, s);
  }
  return std::shared_ptr<Platform::Draw::Bitmap>(std::move(bitmap));
}

}  // namespace Media::ImageResource
