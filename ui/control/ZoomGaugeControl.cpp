/*
 * Shows the zoom as a row of segments and turns pointer and wheel input into new zoom values.
 * resize fits the segments to the width, zoomAt maps a pointer x back through the same numbers,
 * and offer passes a differing value to onChange. The zoom member is not written here, so a value
 * is offered again until the owner stores it.
 */
#include "ui/control/ZoomGaugeControl.h"

#include <algorithm>
#include <cmath>

#include "foundation/GlobalTables.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

using Window::StyleBrushList;

void ZoomGaugeControl::setUp() {
  wantsWheel = true;
  onChange = [](ZoomGaugeControl&, const Edit::FrameZoom&) {};
  resize();
}

void ZoomGaugeControl::resize() {
  // Segments lie between table entries, so there is one fewer; the table needs at least two
  // entries to avoid a division by zero.
  segmentCount = static_cast<int32_t>(Global::FrameZoomSteps.size()) - 1;
  const int32_t q = controlRect.width / segmentCount;
  segmentWidth = q < 2 ? 1 : q;
  // Centres what the whole-pixel division leaves over: 25 segments in a width of 103 are 4 wide
  // with a margin of 1. A control narrower than the segment count gets a negative margin.
  marginLeft = (controlRect.width - segmentCount * segmentWidth) / 2;
}

int32_t ZoomGaugeControl::zoomAt(int32_t x) const {
  const auto& table = Global::FrameZoomSteps;
  // The 1 makes a segment's left edge stand for the table entry after its index. With a margin of
  // 1 and a width of 4, x = 7 gives 2.5, halfway between entries 2 and 3.
  const float b = static_cast<float>(x - marginLeft) / static_cast<float>(segmentWidth) + 1;
  const float whole = std::trunc(b);
  const auto k = static_cast<int32_t>(whole);
  const float f = b - whole;
  if (k < 0) return Edit::FrameZoom::defaultLimit(table.front());
  // Also keeps the k + 1 below inside the table.
  if (k >= segmentCount) return Edit::FrameZoom::defaultLimit(table[static_cast<size_t>(segmentCount)]);
  const auto low = static_cast<float>(table[static_cast<size_t>(k)]);
  const auto high = static_cast<float>(table[static_cast<size_t>(k) + 1]);
  return Edit::FrameZoom::defaultLimit(static_cast<int32_t>(std::lround((1 - f) * low + f * high)));
}

void ZoomGaugeControl::offer(int32_t value) {
  const Edit::FrameZoom candidate(value);
  if (candidate.value != zoom.value) onChange(*this, candidate);
}

void ZoomGaugeControl::onLeftDown(int32_t x, int32_t) {
  pressed = true;
  offer(zoomAt(x));
}

void ZoomGaugeControl::onMouseMove(int32_t x, int32_t) {
  if (pressed) offer(zoomAt(x));
}

void ZoomGaugeControl::onWheel(int32_t, int32_t, int32_t delta) {
  // A delta of 0 counts as a step down.
  offer(Edit::FrameZoom::stepZoom(zoom.value, delta <= 0 ? -1 : 1));
}

void ZoomGaugeControl::onHover() { showCursorToolTip(L"レイヤー表示の拡大率を変更"); }

void ZoomGaugeControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  fillControl(*this, brushes[StyleBrushList::Background]);
  const auto bottom = static_cast<float>(controlRect.height - 2);
  for (int32_t i = 0; i < segmentCount; ++i) {
    const StyleBrushList::Index brush =
        i < litCount ? (hovered ? StyleBrushList::ZoomGaugeHover : StyleBrushList::ZoomGauge)
                     : (hovered ? StyleBrushList::ZoomGaugeOffHover : StyleBrushList::ZoomGaugeOff);
    // One pixel between segments; a segment of width 1 keeps its pixel.
    const int32_t left = marginLeft + i * segmentWidth;
    const int32_t right = left + std::max(segmentWidth - 1, 1);
    fillRectangle(static_cast<float>(left), 2, static_cast<float>(right), bottom, brushes[brush]);
  }
}

}  // namespace Control
