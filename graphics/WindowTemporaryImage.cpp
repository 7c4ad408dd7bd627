/*
 * Saves a strip of a window's canvas into a bitmap and later draws it back at the same offset in
 * the control.
 */
#include "graphics/WindowTemporaryImage.h"

#include "foundation/Exception.h"

namespace Media {

namespace Draw = Platform::Draw;

void WindowTemporaryImage::pushImage(const WindowPosition& controlPosition, RenderTarget& controlTarget, int32_t left,
                                     int32_t w, int32_t h) {
  constexpr const char* place = "Media::WindowTemporaryImage::pushImage";
  // Pointers are kept, not copies: both objects must outlive the last popImage(), which reads the
  // position as it is then.
  position_ = &controlPosition;
  render_ = &controlTarget;
  Draw::Canvas* canvas = controlTarget.getTarget();
  if (!canvas) throw System::makeFailedCallException("render->target->CreateBitmap", place, Draw::kWrongState);
  // The bitmap is reused while the size stays the same.
  if (!image_ || w != width || h != height) {
    image_.reset();
    auto bitmap = std::make_shared<Draw::Bitmap>(w, h);
    if (const Draw::Status s = bitmap->status(); s != Draw::kOk) {
      throw System::makeFailedCallException("render->target->CreateBitmap", place, s);
    }
    image_.set(std::move(bitmap));
  }
  x = left;
  y = 0;
  width = w;
  height = h;
  const int32_t px = controlPosition.x, py = controlPosition.y;
  if (const Draw::Status s = image_.get()->copyFromSurface(0, 0, canvas->surface(), px + x, py, px + x + w, py + h);
      s != Draw::kOk) {
    throw System::makeFailedCallException("image->CopyFromRenderTarget", place, s);
  }
}

void WindowTemporaryImage::popImage() {
  if (!render_ || !image_) return;
  RenderTarget& owner = *render_->owner;
  Draw::Canvas* canvas = owner.target;
  if (!canvas) return;
  const auto px = static_cast<float>(position_->x + x), py = static_cast<float>(position_->y + y);
  // The counter nests drawing: the first user begins it, and endDraw() below balances this
  // increment.
  if (owner.count++ == 0) canvas->beginDraw();
  // The target has the strip's own size, so the pixels go back unscaled.
  canvas->drawBitmap(*image_.get(), {px, py, px + width, py + height}, 1.0f, Draw::Interpolation::NearestNeighbor);
  render_->endDraw();
}

}  // namespace Media
