/*
 * Buttons that fire their click on the press, not on the release, and paint themselves with
 * brushes from the style list. A left press goes to press(), which marks the button as held,
 * repaints it and then calls onClick; the repeating button adds a timer that calls onClick again
 * until the press ends. The paint methods share one order: leave if canPaint refuses, open a
 * PaintScope, fill, draw the text or image, and put the frame on last. The button with an icon
 * keeps a second mouse target over its right end, and its paint reads that target's hover state.
 */
#include "ui/control/ButtonControl.h"

#include <algorithm>
#include <cmath>

#include "foundation/SettingService.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

namespace Draw = Platform::Draw;
using Window::StyleBrushList;

namespace {

constexpr float kFrameWidth = 2.0f;

Draw::Brush& textBrush(Window::WindowControlRenderTarget& control) {
  return control.brushes[control.enabled ? StyleBrushList::Text : StyleBrushList::TextDisable];
}

}  // namespace

// ---- ButtonControl ----

void ButtonControl::press() {
  // The press is held at once and counts as moved, so it never waits for the drag threshold.
  pressed = true;
  if (service) service->dragStarted = true;
  // Painted before the click, so the button already looks pressed while a slow handler runs.
  paint();
  if (onClick) onClick(*this);
}

void ButtonControl::onLeftDown(int32_t, int32_t) { press(); }

void ButtonControl::onHover() {
  if (!toolTipText.empty()) showCursorToolTip(toolTipText);
}

// ---- TextButtonControl ----

void TextButtonControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  const int32_t w = controlRect.width, h = controlRect.height;
  fillControl(*this, stateBrush(*this));
  const Platform::Draw::TextLayout& layout = layoutCache_.get(ownFormat ? *ownFormat : fontEntry(kControl), text,
                                                              alignment == 2 ? static_cast<float>(w - 4) : -1.0f);
  const TextSize size = textSize(layout);
  int32_t x = 0, y = 0;
  // 0 and 2 centre the text, and 2 also lays it out within the width less 4. 1 starts it at the
  // left, a sixth of its height in, and adds the mark below. Other values leave 0,0, which becomes
  // 3,3 when drawn.
  switch (alignment) {
    case 0:
    case 2:
      x = (w - size.width) / 2;
      y = (h - size.height) / 2;
      break;
    case 1:
      x = size.height / 6;
      y = (h - size.height) / 2;
      break;
    default: break;
  }
  // Text larger than the button gives a negative start: 80 wide in a button of 50 gives -15. The
  // lower limit of 3 keeps its beginning visible and clear of the frame.
  drawTextLayout(static_cast<float>(std::max(x, 3)), static_cast<float>(std::max(y, 3)), layout, textBrush(*this));
  if (alignment == 1) {
    // The drop-down mark at the right end.
    const auto t = static_cast<float>(size.height);
    // The mark scales with the text. Text 20 high in a button of 100 by 30 gives s = 4, x0 = 95
    // and y0 = 15, so a triangle from 95,11 and 83,11 down to 89,19.
    const float s = t / 5, x0 = static_cast<float>(w) - 0.25f * t, y0 = static_cast<float>(h) / 2;
    const Draw::Point mark[3] = {{x0, y0 - s}, {x0 - 3 * s, y0 - s}, {x0 - 1.5f * s, y0 + s}};
    fillPath(mark, brushes[StyleBrushList::Text]);
  }
  drawFrame(*this, brushes[StyleBrushList::Border], kFrameWidth);
}

// ---- TextButtonWheelControl ----

void TextButtonWheelControl::onWheel(int32_t, int32_t, int32_t delta) {
  if (wheelHandler) wheelHandler(*this, delta);
}

// The handler is asked only if both callbacks are set. Otherwise the answer is true, so a button
// without a wheelHandler still takes the wheel and onWheel does nothing.
bool TextButtonWheelControl::acceptsWheel() { return wheelHandler && acceptWheel ? acceptWheel(*this) : true; }

// ---- TextIconButtonControl ----

TextIconButtonControl::IconControl::IconControl(TextIconButtonControl& button)
    : WindowMouse(button.window, &rect, 300), button_(button) {}

// Goes straight to onIconClick and not through press(), so a press on the icon neither marks the
// button as held nor calls its onClick.
void TextIconButtonControl::IconControl::onLeftDown(int32_t x, int32_t y) {
  if (button_.onIconClick) button_.onIconClick(button_, x, y);
}

void TextIconButtonControl::IconControl::onHover() {
  if (!button_.iconToolTip.empty()) showCursorToolTip(button_.iconToolTip);
}

void TextIconButtonControl::resize() {
  // The square of the button's height at its right end, as far as the button is visible.
  const int32_t side = controlRect.height;
  // A button at 100, 200 wide and 30 high, has its icon square from 270 to 300. If the visible
  // part ends at 280, the target shrinks to 270 to 280.
  const int32_t left = std::max(controlRect.left + controlRect.width - side, visibleRect.left);
  const int32_t right = std::min(controlRect.left + controlRect.width, visibleRect.left + visibleRect.width);
  const int32_t top = visibleRect.top, bottom = visibleRect.top + visibleRect.height;
  // If the square is scrolled out of view, right falls below left. The limit turns that into an
  // empty area instead of a negative size.
  iconArea.rect = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
  iconArea.visible = iconBitmap != nullptr;
}

void TextIconButtonControl::paint() {
  if (!canPaint(*this)) return;
  // Set again here because the bitmap can change without a resize. The target must not take the
  // mouse where no icon is drawn.
  iconArea.visible = iconBitmap != nullptr;
  PaintScope scope(*this);
  const int32_t w = controlRect.width, h = controlRect.height;
  fillControl(*this, stateBrush(*this));
  const Platform::Draw::TextLayout& layout = layoutCache_.get(fontEntry(kControl), text);
  const TextSize size = textSize(layout);
  drawTextLayout(static_cast<float>(std::max((w - size.width) / 2, 3)),
                 static_cast<float>(std::max((h - size.height) / 2, 3)), layout, textBrush(*this));
  if (iconBitmap) {
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    float opacity = 0.7f;
    if (iconArea.hovered || iconActive) {
      fillRectangle(fw - fh, 0, fw, fh,
                    brushes[iconActive ? StyleBrushList::ButtonBodyPress : StyleBrushList::ButtonBodyHover]);
      opacity = 1.0f;
    }
    // Inset by 3 on each side: in a button of 200 by 30 the icon fills 173,3 to 197,27.
    drawBitmap(*iconBitmap, fw - fh + 3, 3, fw - 3, fh - 3, opacity, Draw::Interpolation::Linear);
  }
  drawFrame(*this, brushes[StyleBrushList::Border], kFrameWidth);
}

// ---- IconButtonControl ----

void IconButtonControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  if (framed || iconBrush) {
    // The button's own background shows only at rest. Hover and press switch to the state brush,
    // or they could not be seen.
    const bool own = backgroundBrush && iconBrush && !hovered && !pressed;
    fillControl(*this, own ? backgroundBrush.get(brushes) : stateBrush(*this));
  } else if (backgroundBrush) {
    fillControl(*this, backgroundBrush.get(brushes));
  }
  if (icon) {
    // Without a frame or a brush of its own, the icon is drawn in the state brush, so the icon
    // itself shows hover and press.
    Draw::Brush& brush = iconBrush ? iconBrush.get(brushes) : framed ? textBrush(*this) : stateBrush(*this);
    drawIcon(*icon, 0, 0, static_cast<float>(controlRect.width), static_cast<float>(controlRect.height), brush);
  }
  if (framed) drawFrame(*this, brushes[StyleBrushList::Border], kFrameWidth);
}

// ---- RepeatClickButtonControl ----

RepeatClickButtonControl::~RepeatClickButtonControl() { repeatTimer.clear(); }

void RepeatClickButtonControl::onLeftDown(int32_t, int32_t) {
  if (onPress) onPress(*this);
  press();
  // The click may have ended the press (a dialog, a destroyed owner): repeat only while held.
  if (!pressed) return;
  const Setting::SettingService* settings = Setting::SettingService::instance();
  const int32_t delay = settings ? settings->keyRepeatDelay : 500;
  // The limit of 1 matters because of the cast: a delay of -1 would become 4294967295 and the
  // repeat would never seem to start.
  repeatTimer.set(static_cast<uint32_t>(std::max(delay, 1)), [this] { repeat(); });
}

void RepeatClickButtonControl::repeat() {
  const Setting::SettingService* settings = Setting::SettingService::instance();
  const int32_t interval = settings ? settings->keyRepeatInterval : 100;
  // Set again before the click, so that a handler which ends the press can still clear the timer.
  // Set afterwards, it would start a repeat that had just been stopped.
  repeatTimer.set(static_cast<uint32_t>(std::max(interval, 1)), [this] { repeat(); });
  if (onClick) onClick(*this);
}

void RepeatClickButtonControl::onPressCancelled() {
  // Stops the repeat first. Otherwise the timer would go on clicking after the press has ended.
  repeatTimer.clear();
  paint();
  if (onRelease) onRelease(*this);
}

// ---- BitmapButtonControl ----

void BitmapButtonControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  if (backgroundBrush)
    fillControl(*this, framed || hovered || pressed ? stateBrush(*this) : backgroundBrush.get(brushes));
  if (bitmap) {
    // Stretched to the whole control, whatever the bitmap's own proportions.
    drawBitmap(*bitmap, 0, 0, static_cast<float>(controlRect.width), static_cast<float>(controlRect.height), 1.0f,
               Draw::Interpolation::Linear);
  }
  if (framed) drawFrame(*this, brushes[StyleBrushList::Border], kFrameWidth);
}

}  // namespace Control
