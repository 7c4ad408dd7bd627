#pragma once

#include <memory>

#include "graphics/RenderTarget.h"
#include "platform/draw/Canvas.h"

namespace Media {

// The render target of a window: it owns the canvas over the window's back buffer and is the
// owner that counts the draw scopes of the window and of everything placed in it.
// UI thread only.
class RenderTargetWindow : public RenderTarget {
 public:
  RenderTargetWindow() = default;

  // Drops the previous canvas and makes one over the window's back buffer; the region takes the
  // back buffer's size.
  void createRenderTarget(Platform::Draw::WindowSurface& window);
  // The window's client size changed (its back buffer was made again at that size).
  void resize(int32_t clientWidth, int32_t clientHeight);

 private:
  std::unique_ptr<Platform::Draw::Canvas> canvas_;
};

}  // namespace Media
