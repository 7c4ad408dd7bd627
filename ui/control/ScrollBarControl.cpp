/*
 * Turns arrow clicks, presses on the track, wheel turns and thumb drags into scrollTo requests,
 * which reach the owner through onScroll. The owner's setViewRange stores the view and its share
 * of the range as ratios, and placeThumb turns those into pixels for both drawing and hit testing.
 * resize works out the arrow and track lengths first, because the thumb's place depends on them.
 */
#include "ui/control/ScrollBarControl.h"

#include <algorithm>
#include <cmath>

#include "ui/window/Icons.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

void ScrollBarControl::BarMouse::onLeftDown(int32_t x, int32_t y) {
  if (service) service->beginDrag(x, y, service->defaultCursor);
  // Each move is counted from the value at the press, so rounding does not add up over a drag.
  bar_.dragStartValue = bar_.viewStart;
  bar_.paint();
}

void ScrollBarControl::BarMouse::onDragMove(int32_t x, int32_t y) {
  // A bar too short for a track would divide by zero below.
  if (bar_.trackLength <= 0) return;
  const auto d = static_cast<float>(bar_.vertical ? y : x);
  // Scales pixels on the track to values: with a range of 0..1000 and a track of 200, a drag of 10
  // adds 50.
  bar_.scrollTo(
      static_cast<int32_t>(static_cast<float>(bar_.maximum - bar_.minimum) * d / static_cast<float>(bar_.trackLength)) +
      bar_.dragStartValue);
}

ScrollBarControl::Orientation ScrollBarControl::orientationOf(int32_t w, int32_t h) {
  // The height is tested first, so a bar with both sizes at 0 is vertical.
  if (h <= 0) return {true, &Media::Icons::TriangleUp, &Media::Icons::TriangleDown};
  if (w <= 0) return {false, &Media::Icons::TriangleLeft, &Media::Icons::Play};
  return {w < h, nullptr, nullptr};
}

ScrollBarControl::ScrollBarControl(Window::WindowControlList& parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : ScrollBarControl(parent, x, y, w, h, orientationOf(w, h)) {}

ScrollBarControl::ScrollBarControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : ScrollBarControl(parent, x, y, w, h, orientationOf(w, h)) {}

ScrollBarControl::ScrollBarControl(Window::WindowControlList& parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                   Orientation orientation)
    : WindowControlRenderTarget(parent, x, y, w, h),
      vertical(orientation.vertical),
      arrows(window, *parent.target, priority, &controlRect, &visibleRect),
      arrowBack(arrows, orientation.back),
      arrowForward(arrows, orientation.forward),
      thumb(*this) {
  setUp();
}

ScrollBarControl::ScrollBarControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                   Orientation orientation)
    : WindowControlRenderTarget(parent, x, y, w, h),
      vertical(orientation.vertical),
      arrows(window, *parent.list->target, priority, &controlRect, &visibleRect),
      arrowBack(arrows, orientation.back),
      arrowForward(arrows, orientation.forward),
      thumb(*this) {
  setUp();
}

void ScrollBarControl::setUp() {
  wantsWheel = true;
  // Calling an empty std::function throws, so this placeholder lets scrollTo call onScroll before
  // the owner sets it.
  onScroll = [](ScrollBarControl&, int32_t) {};
  // step and viewStart are read at each click, so later changes to them count.
  arrowBack.onClick = [this](ButtonControl&) { scrollTo(viewStart - step); };
  arrowForward.onClick = [this](ButtonControl&) { scrollTo(viewStart + step); };
  resize();
}

void ScrollBarControl::resize() {
  const int32_t s = vertical ? controlRect.width : controlRect.height;
  const int32_t l = vertical ? controlRect.height : controlRect.width;
  arrowSize = s;
  // Short bars shrink their arrows to leave some track. With s = 16, a length of 200 keeps arrows
  // of 16 and a track of 168; a length of 30 gives arrows of 12 and a track of 6; a length of 5
  // has no arrows.
  if (s >= l / 2 - 3) arrowSize = l / 2 < 3 ? 0 : l / 2 - 3;
  trackLength = std::max(0, l - 2 * arrowSize);
  // An arrow of length 0 keeps an empty rectangle at its end.
  const int32_t along = arrowSize > 0 ? arrowSize : -l;
  const int32_t forwardStart = arrowSize > 0 ? -arrowSize : -1;
  for (RepeatClickButtonControl* arrow : {&arrowBack, &arrowForward}) {
    const bool back = arrow == &arrowBack;
    if (vertical) {
      arrow->anchorX = 0;
      arrow->anchorW = 0;
      arrow->anchorY = back ? 0 : forwardStart;
      arrow->anchorH = along;
    } else {
      arrow->anchorY = 0;
      arrow->anchorH = 0;
      arrow->anchorX = back ? 0 : forwardStart;
      arrow->anchorW = along;
    }
    // The arrows hold their own copy of the flag, so a change of visible reaches them only through
    // resize.
    arrow->visible = visible;
  }
  placeThumb();
  WindowControl::layoutChildren(arrows);
}

void ScrollBarControl::placeThumb() {
  // Three extra pixels at each end keep the thumb visible however small the view is. With a track
  // of 168 and ratios 0.25 and 0.5 it runs from 39 to 87, measured from the start of the track; at
  // ratio 0 it starts at -3, and paint clips it.
  thumbStart = static_cast<float>(trackLength) * startRatio - 3;
  thumbEnd = static_cast<float>(trackLength) * endRatio + 3;
  const int32_t start = arrowSize + static_cast<int32_t>(std::lround(thumbStart));
  const int32_t length = static_cast<int32_t>(std::lround(thumbEnd - thumbStart)) + 1;
  Window::MouseRect r = controlRect;
  if (vertical) {
    r.top += start;
    r.height = length;
  } else {
    r.left += start;
    r.width = length;
  }
  // Only the part of the thumb that shows can be hit.
  const Window::MouseRect& v = visibleRect;
  const int32_t x0 = std::max(r.left, v.left), y0 = std::max(r.top, v.top);
  const int32_t x1 = std::min(r.left + r.width, v.left + v.width), y1 = std::min(r.top + r.height, v.top + v.height);
  thumb.rect = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  thumb.visible = visible;
}

void ScrollBarControl::setViewRange(int32_t start, int32_t end) {
  viewStart = clampInto(start, minimum, maximum);
  // Clamped against the new viewStart, so the end never lies before the start.
  viewEnd = clampInto(end, viewStart, maximum);
  // Both ends of the range count, hence the 1, which also keeps n above 0 when minimum equals
  // maximum. In 0..99 a view of 20..39 gives ratios 0.2 and 0.4.
  const auto n = static_cast<float>(maximum - minimum + 1);
  startRatio = static_cast<float>(viewStart - minimum) / n;
  endRatio = static_cast<float>(viewEnd - minimum + 1) / n;
  placeThumb();
}

void ScrollBarControl::setViewCenter(float ratio) {
  const int32_t l = viewEnd - viewStart;
  // A view that covers the whole range has nowhere to move.
  if (maximum - minimum <= l) return;
  // In 0..99 with a view of 20..39, a ratio of 0.5 gives 40.5, rounded to 41, so the view becomes
  // 41..60.
  int32_t start = minimum + static_cast<int32_t>(std::lround(static_cast<float>(maximum - minimum + 1) * ratio -
                                                             0.5f * static_cast<float>(l)));
  if (start + l > maximum) start = maximum - l;
  if (start < minimum) start = minimum;
  setViewRange(start, start + l);
}

void ScrollBarControl::scrollTo(int32_t value) {
  // The upper limit leaves room for the whole view, so its length is kept at the end of the range.
  const int32_t start = clampInto(value, minimum, maximum - (viewEnd - viewStart));
  // At either end of the range, further requests stop here and the owner has nothing to repaint.
  if (start == viewStart) return;
  onScroll(*this, start);
}

void ScrollBarControl::onLeftDown(int32_t x, int32_t y) {
  // Measured from the start of the track, as thumbStart and thumbEnd are.
  const int32_t p = (vertical ? y : x) - arrowSize;
  if (p < static_cast<int32_t>((thumbStart + thumbEnd) * 0.5f)) {
    // Moves by one view length away from the thumb's middle: from a view of 40..60, a press before
    // it asks for 20 and one after it asks for 60.
    scrollTo(2 * viewStart - viewEnd);
  } else {
    scrollTo(viewEnd);
  }
}

void ScrollBarControl::onWheel(int32_t, int32_t, int32_t delta) {
  // A positive delta goes towards minimum; 0 counts as forward.
  scrollTo(delta <= 0 ? viewStart + step : viewStart - step);
}

void ScrollBarControl::paint() {
  if (!canPaint(*this)) return;
  {
    PaintScope scope(*this);
    if (backgroundBrush) fillControl(*this, backgroundBrush.get(brushes));
  }
  arrowBack.paint();
  arrowForward.paint();
  // The thumb, clipped to the track between the arrows.
  const int32_t s = vertical ? controlRect.width : controlRect.height;
  int32_t x0 = controlRect.left, y0 = controlRect.top, x1 = x0 + controlRect.width, y1 = y0 + controlRect.height;
  if (vertical) {
    y0 += arrowSize;
    y1 = y0 + trackLength;
  } else {
    x0 += arrowSize;
    x1 = x0 + trackLength;
  }
  const Window::MouseRect& v = visibleRect;
  x0 = std::max(x0, v.left);
  y0 = std::max(y0, v.top);
  x1 = std::min(x1, v.left + v.width);
  y1 = std::min(y1, v.top + v.height);
  // Nothing of the track shows, so there is no thumb to draw.
  if (x1 <= x0 || y1 <= y0) return;
  DrawScope track(*this, x0, y0, x1, y1, true);
  // The origin moves to the start of the track, so thumbStart and thumbEnd can be drawn as they
  // are.
  originX = controlRect.left + (vertical ? 0 : arrowSize);
  originY = controlRect.top + (vertical ? arrowSize : 0);
  // The thumb leaves a fifth of the bar's thickness free on each side, at least half a pixel: a
  // thickness of 16 gives 3.2 to 12.8.
  const float g = std::max(0.2f * static_cast<float>(s), 0.5f), across = static_cast<float>(s) - g;
  Platform::Draw::Brush& brush = stateBrush(*this, thumb);
  if (vertical) {
    fillRectangle(g, thumbStart, across, thumbEnd, brush);
  } else {
    fillRectangle(thumbStart, g, thumbEnd, across, brush);
  }
}

}  // namespace Control
