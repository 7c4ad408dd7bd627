/*
 * Gives each window picture a generator that asks the image service for the built-in picture with
 * the entry's number; it runs when an entry without a bitmap is asked for.
 */
#include "graphics/StyleBitmapList.h"

#include "foundation/Exception.h"
#include "graphics/ImageService.h"

namespace Window {

namespace {

// Positional, in the order of Index. The numbers do not rise steadily: index 1 gives 138 and index
// 2 gives 137.
constexpr int32_t kResources[StyleBitmapList::Count] = {136, 138, 137, 133, 134, 141, 142, 149, 144, 145, 147, 148,
                                                        152, 153, 150, 151, 154, 155, 156, 157, 159, 160, 162, 163};

}  // namespace

int32_t StyleBitmapList::resourceId(Index index) { return kResources[index]; }

StyleBitmapList::StyleBitmapList() {
  for (size_t i = 0; i < Count; ++i) {
    entries_[i].setGenerator([this, i](std::shared_ptr<Platform::Draw::Bitmap>& bitmap) {
      constexpr const char* place = "Media::ImageService::loadFromResource";
      if (!target_) throw System::makeException(place, "render target not created.");
      Media::ImageService* images = Media::ImageService::instance();
      if (!images) throw System::makeException(place, "image service not created.");
      bitmap = images->loadFromResource(kResources[i]);
    });
  }
}

}  // namespace Window
