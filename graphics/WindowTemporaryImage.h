#pragma once

#include <cstdint>

#include "graphics/ComResource.h"
#include "graphics/RenderTarget.h"

namespace Media {

// A control's position in its window.
struct WindowPosition {
  int32_t x = 0;
  int32_t y = 0;
};

// A saved strip of a control's pixels: the timeline saves what lies under its moving marker line
// and puts it back when the marker moves on. UI thread only.
class WindowTemporaryImage {
 public:
  // Copies the strip (x, 0, width, height), in the control's coordinates, out of the window's
  // canvas.
  void pushImage(const WindowPosition& controlPosition, RenderTarget& controlTarget, int32_t x, int32_t width,
                 int32_t height);
  // Draws the saved strip back where it came from.
  void popImage();

  int32_t x = 0, y = 0, width = 0, height = 0;

 private:
  const WindowPosition* position_ = nullptr;
  RenderTarget* render_ = nullptr;
  ComResource<Platform::Draw::Bitmap> image_;
};

}  // namespace Media
