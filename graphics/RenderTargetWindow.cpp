/*
 * Builds the canvas over a window's back buffer and publishes it as the base class's target, which
 * clients and controls reach through their owner. A resize only changes the stored region size.
 */
#include "graphics/RenderTargetWindow.h"

#include "foundation/Exception.h"

namespace Media {

void RenderTargetWindow::createRenderTarget(Platform::Draw::WindowSurface& window) {
  if (count != 0) {
    // Replacing the canvas in the middle of a drawing would leave the open scopes on a dead one.
    throw System::makeFailedCallException("Direct2D.factory->CreateHwndRenderTarget",
                                          "Media::RenderTargetWindow::createRenderTarget", Platform::Draw::kWrongState);
  }
  // Cleared before the canvas it points to goes, so that getTarget() gives null, not a dangling
  // pointer, when the creation fails.
  target = nullptr;
  canvas_.reset();
  canvas_ = std::make_unique<Platform::Draw::Canvas>(window);
  if (const Platform::Draw::Status s = window.backBuffer().status(); s != Platform::Draw::kOk) {
    canvas_.reset();
    throw System::makeFailedCallException("Direct2D.factory->CreateHwndRenderTarget",
                                          "Media::RenderTargetWindow::createRenderTarget", s);
  }
  target = canvas_.get();
  width = canvas_->pixelWidth();
  height = canvas_->pixelHeight();
}

void RenderTargetWindow::resize(int32_t clientWidth, int32_t clientHeight) {
  width = clientWidth;
  height = clientHeight;
}

}  // namespace Media
