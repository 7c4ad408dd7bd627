/*
 * Paints the current colour as a large swatch with the start colour in its lower-right corner, and
 * offers the corner as a button. resize fixes where the corner begins, mouse moves compare against
 * it to set cornerHover, and a click looks only at that flag before asking the owner to swap the
 * colours.
 */
#include "ui/tools/EffectColorPreviewControl.h"

#include "graphics/ColorConvert.h"
#include "platform/draw/Brush.h"
#include "ui/control/ControlPaint.h"
#include "ui/settings/EffectItemColorControl.h"
#include "ui/tools/EffectColorSettingComponent.h"

namespace Component {

namespace {

// A swatch filled with the colour inside an outline that stands out against it.
void drawSwatch(Media::RenderTarget& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                const System::ColorRGBA& color, float outlineWidth) {
  const Platform::Draw::SolidColorBrush fill({color.r, color.g, color.b, 1.0f});
  target.fillRectangle(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
                       fill);
  const float grey = EffectItemColorControl::outlineGrey(color.r, color.g, color.b);
  const Platform::Draw::SolidColorBrush outline({grey, grey, grey, 1.0f});
  target.drawRectangle(x0, y0, x1, y1, outline, outlineWidth);
}

}  // namespace

EffectColorPreviewControl::EffectColorPreviewControl(Window::WindowControlList& parent,
                                                     EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(parent, 0, 0, 1, 1), owner(owner) {}

void EffectColorPreviewControl::resize() {
  // The corner starts at three quarters of each side: in a control 80 wide and high it covers 60
  // to 80. The hit test and the painting share these two values.
  cornerX = controlRect.width * 3 / 4;
  cornerY = controlRect.height * 3 / 4;
}

void EffectColorPreviewControl::onMouseMove(int32_t x, int32_t y) {
  const bool over = x >= cornerX && y >= cornerY;
  // Repaints only when the pointer crosses the corner's border.
  if (over == cornerHover) return;
  cornerHover = over;
  paint();
}

void EffectColorPreviewControl::onMouseLeave() {
  cornerHover = false;
  paint();
}

void EffectColorPreviewControl::onLeftDown(int32_t, int32_t) {
  if (cornerHover) owner.swapStartColor();
}

void EffectColorPreviewControl::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  const int32_t w = controlRect.width, h = controlRect.height;
  // The large swatch stops 3 pixels short of the right and lower edges, so the corner swatch
  // sticks out beyond it. The corner is painted second because it overlaps the large one.
  drawSwatch(*this, 0, 0, w - 3, h - 3, owner.currentColor, 1.0f);
  drawSwatch(*this, cornerX, cornerY, w, h, owner.startColor, 1.5f);
  if (cornerHover) {
    drawRectangle(cornerX + 1, cornerY + 1, w - 1, h - 1, brushes[Window::StyleBrushList::AnchorEdge], 3.0f);
    drawRectangle(cornerX + 1, cornerY + 1, w - 1, h - 1, brushes[Window::StyleBrushList::AnchorHover], 2.0f);
  }
}

}  // namespace Component
