#pragma once

#include <memory>

#include "graphics/RenderTarget.h"
#include "graphics/StyleBitmapList.h"
#include "graphics/StyleBrushList.h"
#include "platform/draw/Canvas.h"

namespace Media {

// The render target of a window: it owns the canvas over the window's back buffer, is the owner
// that counts the draw scopes of the window and of everything placed in it, and holds the style
// brushes and pictures that everything drawn in the window takes. The canvas goes first when the
// window goes, then the pictures, then the brushes.
// UI thread only.
class RenderTargetWindow : public RenderTarget {
 public:
  RenderTargetWindow() = default;

  // Drops the previous canvas and makes one over the window's back buffer; the region takes the
  // back buffer's size.
  void createRenderTarget(Platform::Draw::WindowSurface& window);
  // The window's client size changed (its back buffer was made again at that size).
  void resize(int32_t clientWidth, int32_t clientHeight);

  Window::StyleBrushList brushes;
  Window::StyleBitmapList bitmaps;

 private:
  std::unique_ptr<Platform::Draw::Canvas> canvas_;
};

}  // namespace Media
