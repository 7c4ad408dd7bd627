/*
 * Paints static texts and filled rectangles, and shrinks layout nodes to a fraction of their
 * anchored rectangle. The paint methods fill the background first, so that text or the owner's
 * drawing lies on top.
 */
#include "ui/control/TextControl.h"

namespace Control {

void TextControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  const int32_t w = controlRect.width, h = controlRect.height;
  const int32_t m = borderBrush ? 2 : 0;
  // Only alignment 2 limits the layout's width, leaving 4 pixels for the margins; the others pass
  // -1.
  const Platform::Draw::TextLayout& layout = layoutCache_.get(ownFormat ? *ownFormat : fontEntry(textFormat), text,
                                                              alignment == 2 ? static_cast<float>(w - 4) : -1.0f);
  const TextSize size = textSize(layout);
  int32_t x = m, y = m;
  switch (alignment) {
    case 0:
    case 2: y = m + (h - size.height) / 2; break;
    case 1:
      x = m + (w - size.width) / 2;
      y = m + (h - size.height) / 2;
      break;
    case 3: x = y = borderBrush ? 4 : 2; break;
    default: break;
  }
  if (backgroundBrush) fillControl(*this, backgroundBrush.get(brushes));
  drawTextLayout(static_cast<float>(x), static_cast<float>(y), layout, textBrush.get(brushes));
  if (borderBrush) drawFrame(*this, borderBrush.get(brushes), 2.0f);
}

// The base class first restores the full rectangle from the anchors, so repeated layouts do not
// shrink it further. Left 100 and width 200 with fractions 0.25 and 0.75 give 150 ... 250.
void LayoutControl::updateLayout() {
  WindowControl::updateLayout();
  const Window::MouseRect r = controlRect;
  const auto w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  setRect(r.left + static_cast<int32_t>(w * fractionLeft), r.top + static_cast<int32_t>(h * fractionTop),
          r.left + static_cast<int32_t>(w * fractionRight), r.top + static_cast<int32_t>(h * fractionBottom));
}

void RectControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  if (fillBrush) fillControl(*this, fillBrush.get(brushes));
  if (onPaint) onPaint(*this);
}

}  // namespace Control
