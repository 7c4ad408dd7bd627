/*
 * Turns presses and drags on a bar into position requests, and lays out and paints the result.
 * Input goes through setPosition to onChange, which changes nothing here; the owner answers with
 * updatePosition. The setters clamp integer values, turn them into ratios and call updateLayout,
 * which turns the ratios into the pixels that paint reads. The setters do not paint.
 */
#include "ui/control/TrackBarControl.h"

#include <algorithm>
#include <cmath>

#include "ui/control/ControlPaint.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

namespace Draw = Platform::Draw;
using Window::StyleBrushList;

void TrackBarControl::BarMouse::onLeftDown(int32_t x, int32_t y) {
  if (service) service->beginDrag(x, y, service->defaultCursor);
  // Drag moves are added to this start value, not to the live position, so rounding does not pile
  // up over a long drag.
  bar_.dragStartValue = bar_.position;
  bar_.paint();
}

void TrackBarControl::BarMouse::onDragMove(int32_t x, int32_t) {
  // A bar no wider than its thumb has no track: a length of 0 would divide by zero and a negative
  // one would reverse the drag.
  if (bar_.trackLength <= 0) return;
  // x is the distance from the press. With a range of 0 to 100, a track of 200 and a start value
  // of 40, a move of 50 asks for 100 * 50 / 200 + 40 = 65.
  bar_.setPosition(static_cast<int32_t>(static_cast<float>(bar_.maximum - bar_.minimum) * static_cast<float>(x) /
                                        static_cast<float>(bar_.trackLength)) +
                   bar_.dragStartValue);
}

void TrackBarControl::setUp() {
  onChange = [](TrackBarControl&, int32_t) {};
  updateLayout();
}

void TrackBarControl::clampRange(int32_t& start, int32_t& end, float& ratioStart, float& ratioEnd) const {
  start = clampInto(start, minimum, maximum);
  // Clamped against the start just corrected, so a reversed pair becomes an empty range at start.
  end = clampInto(end, start, maximum);
  // Counting both ends keeps the divisor at 1 for the range 0 to 0. For 0 to 99 a start of 25
  // gives 0.25.
  const auto n = static_cast<float>(maximum - minimum + 1);
  ratioStart = static_cast<float>(start - minimum) / n;
  ratioEnd = static_cast<float>(end - minimum) / n;
}

// The limits come first because the three calls below clamp against them. Clamping overwrites the
// stored values: a marked range of 10 to 80 cut to 10 to 50 by setRange(50) stays so after
// setRange(100).
void TrackBarControl::setRange(int32_t n) {
  minimum = std::min(n, 0);
  maximum = std::max(n, 0);
  updatePosition(position);
  setMarkedRange(markedStart, markedEnd);
  setGrooveRange(grooveStart, grooveEnd);
}

void TrackBarControl::setMarkedRange(int32_t start, int32_t end) {
  markedStart = start;
  markedEnd = end;
  clampRange(markedStart, markedEnd, markedRatioStart, markedRatioEnd);
  updateLayout();
}

void TrackBarControl::setGrooveRange(int32_t start, int32_t end) {
  grooveStart = start;
  grooveEnd = end;
  clampRange(grooveStart, grooveEnd, grooveRatioStart, grooveRatioEnd);
  updateLayout();
}

// Does not call onChange, so the owner can use it inside that handler without a loop.
void TrackBarControl::updatePosition(int32_t value) {
  position = clampInto(value, minimum, maximum);
  positionRatio = static_cast<float>(position - minimum) / static_cast<float>(maximum - minimum + 1);
  updateLayout();
}

void TrackBarControl::setPosition(int32_t value) {
  const int32_t clamped = clampInto(value, minimum, maximum);
  if (clamped != position) onChange(*this, clamped);
}

// The base call comes first, since the rest is computed from controlRect. A bar of 212 by 40 gets
// marks of 5, a half thumb of 6 and a track of 212 - 12 = 200.
void TrackBarControl::updateLayout() {
  WindowControl::updateLayout();
  const auto h = static_cast<float>(controlRect.height);
  markSize = 0.125f * h;
  thumbHalfWidth = std::max((h - 2 * markSize) * 0.2f, 3.0f);
  const auto t = static_cast<int32_t>(std::lround(2 * thumbHalfWidth));
  trackLength = controlRect.width - t;
  const auto track = static_cast<float>(trackLength);
  positionPixel = track * positionRatio;
  // positionPixel is the thumb's left edge; range ends are shifted by half a thumb to line up with
  // its centre.
  markedPixelStart = track * markedRatioStart + thumbHalfWidth;
  markedPixelEnd = track * markedRatioEnd + thumbHalfWidth;
  groovePixelStart = track * grooveRatioStart + thumbHalfWidth;
  groovePixelEnd = track * grooveRatioEnd + thumbHalfWidth;
  thumb.rect = {controlRect.left + static_cast<int32_t>(std::lround(positionPixel)), controlRect.top, t,
                controlRect.height};
  thumb.visible = visible;
}

void TrackBarControl::onLeftDown(int32_t x, int32_t y) {
  if (trackLength > 0) {
    // Taking off half a thumb puts its centre, not its left edge, under the pointer.
    setPosition(minimum +
                static_cast<int32_t>(static_cast<float>(maximum - minimum) * (static_cast<float>(x) - thumbHalfWidth) /
                                     static_cast<float>(trackLength)));
  }
  // The press goes on as a drag of the thumb, from where the owner put it.
  if (service && service->pressTarget == this) {
    service->pressTarget = &thumb;
    // Converted from bar to thumb coordinates only now, because onChange may have moved the thumb.
    thumb.onLeftDown(x + controlRect.left - thumb.rect.left, y + controlRect.top - thumb.rect.top);
  }
}

void TrackBarControl::drawEndMarker(float x) {
  const auto h = static_cast<float>(controlRect.height);
  Draw::Brush& brush = brushes[StyleBrushList::ButtonBodyDisable];
  drawLine(x, 0, x, h, brush, 1.0f);
  if (markSize <= 1) return;
  const float m = markSize;
  const Draw::Point top[3] = {{x - m, 0}, {x + m, 0}, {x, m}};
  const Draw::Point bottom[3] = {{x - m, h}, {x + m, h}, {x, h - m}};
  fillPath(top, brush);
  fillPath(bottom, brush);
}

void TrackBarControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  const auto w = static_cast<float>(controlRect.width), h = static_cast<float>(controlRect.height);
  fillControl(*this, brushes[StyleBrushList::Background]);
  if (markedEnd != markedStart) {
    fillRectangle(markedPixelStart, 1, markedPixelEnd, h - 1, brushes[StyleBrushList::TrackBarRange]);
    drawEndMarker(markedPixelStart);
    drawEndMarker(markedPixelEnd);
  }
  // The groove is half a thumb thick and centred: a height of 40 and a half thumb of 6 give 17 to
  // 23.
  const float grooveTop = (h - thumbHalfWidth) / 2, grooveBottom = (h + thumbHalfWidth) / 2;
  fillRectangle(thumbHalfWidth, grooveTop, w - thumbHalfWidth, grooveBottom,
                brushes[StyleBrushList::ButtonBodyDisable]);
  if (grooveEnd != grooveStart) {
    fillRectangle(groovePixelStart, grooveTop, groovePixelEnd, grooveBottom, brushes[StyleBrushList::FrameRangeSelect]);
  }
  fillRectangle(positionPixel, markSize - 1, positionPixel + 2 * thumbHalfWidth, h - markSize + 1,
                stateBrush(*this, thumb));
}

}  // namespace Control
