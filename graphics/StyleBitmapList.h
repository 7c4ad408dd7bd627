#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "graphics/ComResource.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/Canvas.h"

namespace Window {

// The 24 pictures (32 x 32, with alpha) that the controls of a window draw, in their fixed order,
// each decoded by the image service from the program's built-in pictures the first time something
// draws it, and kept for the life of the window. Pairs 1-2, 8-9, 10-11 and 12-13 are the on and off pictures of
// toggle buttons. UI thread only.
class StyleBitmapList {
 public:
  enum Index : size_t {
    CameraGreen,
    CameraWhite,
    CameraGrey,
    ArrowUp,
    ArrowDown,
    Cycle,
    Speaker,
    ZoomIn,
    LockClosed,
    LockOpen,
    ScissorsWhite,
    ScissorsGrey,
    ChainWhite,
    ChainGrey,
    FilmStrip,
    Picture,
    Gear,
    Sparkles,
    LetterT,
    Eyedropper,
    Clock,
    ColorCircles,
    Squares,
    Magnifier,
    Count
  };

  // The picture's resource number.
  static int32_t resourceId(Index index);

  StyleBitmapList();
  StyleBitmapList(const StyleBitmapList&) = delete;
  StyleBitmapList& operator=(const StyleBitmapList&) = delete;

  // The canvas the bitmaps are made for; nothing can be made before it is set.
  void setTarget(Platform::Draw::Canvas* target) { target_ = target; }

  // The entry's bitmap, decoded first when it has none.
  Platform::Draw::Bitmap& operator[](Index index) { return *entries_[index].createResource(); }
  bool isMade(Index index) const { return static_cast<bool>(entries_[index]); }

 private:
  Platform::Draw::Canvas* target_ = nullptr;
  std::array<Media::ComResource<Platform::Draw::Bitmap>, Count> entries_;
};

}  // namespace Window
