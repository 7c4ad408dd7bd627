#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/draw/Bitmap.h"

// The pictures built into the program (PNG files numbered like the resources they stand for).
// Any thread.
namespace Media::ImageResource {

struct EmbeddedImage {
  int32_t id;
  const uint8_t* data;
  size_t size;
};

// The PNG bytes of a picture, or null.
const EmbeddedImage* find(int32_t id);

// The picture decoded into a new bitmap (premultiplied B8G8R8A8). An unknown number raises the
// error of "FindResource", an empty picture that of "SizeofResource", a picture that does not
// decode that of "factory->CreateDecoderFromStream"; the place is
// "Media::ImageService::loadFromResource".
std::shared_ptr<Platform::Draw::Bitmap> loadFromResource(int32_t id);

}  // namespace Media::ImageResource
