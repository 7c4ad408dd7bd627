#include "ui/control/CheckButtonControl.h"

#include <algorithm>

#include "ui/window/Icons.h"

namespace Control {

namespace Draw = Platform::Draw;
using Window::StyleBrushList;

// ---- CheckButtonControl ----

void CheckButtonControl::setOnChange(std::function<void(CheckButtonControl&)> handler) {
  onChange = std::move(handler);
  onClick = [](ButtonControl& button) {
    auto& check = static_cast<CheckButtonControl&>(button);
    check.checked = !check.checked;
    if (check.onChange) check.onChange(check);
  };
}

void CheckButtonControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  if (hovered || pressed || (framed && checked)) {
    fillControl(*this, stateBrush(*this));
  } else {
    const BrushSlot rest = brushProvider ? brushProvider() : normalBrush;
    if (rest) fillControl(*this, rest.get(brushes));
  }
  paintContent(controlRect.width, controlRect.height);
  if (framed) drawFrame(*this, brushes[StyleBrushList::Border], 2.0f);
}

void CheckButtonControl::paintContent(int32_t w, int32_t h) {
  if (!checked) return;
  const auto m = static_cast<float>(std::min(w, h));
  Draw::Brush& text = brushes[StyleBrushList::Text];
  drawLine(0.2f * m, 0.5f * m, 0.4f * m, 0.75f * m, text, 0.11f * m);
  drawLine(0.4f * m, 0.75f * m, 0.8f * m, 0.25f * m, text, 0.11f * m);
}

void CheckBitmapButtonControl::paintContent(int32_t w, int32_t h) {
  Draw::Bitmap* picture = checked ? checkedBitmap : uncheckedBitmap;
  if (picture) {
    drawBitmap(*picture, 0, 0, static_cast<float>(w), static_cast<float>(h), 1.0f, Draw::Interpolation::Linear);
  }
}

void CheckTextButtonControl::paintContent(int32_t w, int32_t h) {
  const Platform::Draw::TextLayout& layout = layoutCache_.get(fontEntry(kControl), text);
  const TextSize size = textSize(layout);
  drawTextLayout(static_cast<float>(std::max((w - size.width) / 2, 2)),
                 static_cast<float>(std::max((h - size.height) / 2, 2)), layout,
                 brushes[checked ? StyleBrushList::Text : StyleBrushList::TextDisable]);
}

// ---- TextClearButtonControl ----

void TextClearButtonControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  const int32_t w = controlRect.width, h = controlRect.height;
  if (backgroundProvider) {
    if (const BrushSlot background = backgroundProvider()) fillControl(*this, background.get(brushes));
  }
  const Platform::Draw::TextLayout& layout = layoutCache_.get(fontEntry(kControl), text);
  drawTextLayout(0, static_cast<float>((h - textSize(layout).height) / 2), layout, brushes[StyleBrushList::Text]);
  if (!clearArmed) return;
  const auto left = static_cast<float>(w - h + 4), side = static_cast<float>(h - 4);
  fillRectangle(left, 2, static_cast<float>(w), static_cast<float>(h - 2),
                brushes[clearHover ? StyleBrushList::ButtonBodyHover : StyleBrushList::ButtonBody]);
  drawIcon(Media::Icons::Cross, left, 2, side, side, brushes[StyleBrushList::Text]);
  drawRectangle(w - h + 4, 2, w, h - 2, brushes[StyleBrushList::Border], 1.0f);
}

void TextClearButtonControl::onMouseEnter() {
  if (!onClear) return;
  clearArmed = !canClear || canClear();
  paint();
}

void TextClearButtonControl::onMouseLeave() {
  if (!onClear) return;
  clearArmed = false;
  clearHover = false;
  paint();
}

void TextClearButtonControl::onMouseMove(int32_t x, int32_t) {
  if (!clearArmed) return;
  const bool over = x >= controlRect.width - controlRect.height + 2;
  if (over == clearHover) return;
  clearHover = over;
  paint();
}

void TextClearButtonControl::onLeftDown(int32_t x, int32_t y) {
  if (!clearHover) return;
  clearArmed = false;
  clearHover = false;
  paint();
  if (onClear) onClear(x, y);
}

void TextClearButtonControl::onHover() {
  if (hoverHandler) hoverHandler();
}

}  // namespace Control
