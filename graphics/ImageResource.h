#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/ImageService.h"

// The pictures built into the program: PNG files numbered like the resources they stand for
// (graphics/bitmaps). Any thread.
namespace Media::ImageResource {

struct EmbeddedImage {
  int32_t id;
  const uint8_t* data;
  size_t size;
};

// The PNG bytes of a picture, or null.
const EmbeddedImage* find(int32_t id);

// The image service's resource finder over these pictures: "#133" is picture 133.
ImageService::ResourceFinder finder();

}  // namespace Media::ImageResource
