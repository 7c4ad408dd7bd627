// The two axes of the timeline: scroll ranges and positions, zoom, the cursor and playback follow
// and the frame-range selection.
#include <algorithm>
#include <optional>

#include "project/Scene.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/TimeAxis.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

// Shows [position, position + visible] of [min(maximum, 0), max(maximum, 0)]; false when the bar
// shows exactly that already.
bool updateBar(Control::ScrollBarControl& bar, int32_t position, int32_t visible, int32_t maximum) {
  const int32_t low = std::min(maximum, 0), high = std::max(maximum, 0);
  if (bar.minimum == low && bar.maximum == high && bar.viewStart == position && bar.viewEnd == position + visible) {
    return false;
  }
  bar.minimum = low;
  bar.maximum = high;
  bar.setViewRange(bar.viewStart, bar.viewEnd);
  bar.setViewRange(position, position + visible);
  return true;
}

// Without a mouse service Shift counts as not held.
bool shiftHeld() {
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  return mouse && mouse->system().isKeyDown(Platform::VirtualKey::Shift);
}

}  // namespace

// Recomputes the visible count from the window width and the zoom, lets TimeAxis::scroll settle
// position and maximum from the previous maximum, and stores the result in the component, the
// scene and the bar. It paints nothing. The return value speaks only of the bar, so a caller that
// needs a repaint does it itself.
bool EditComponent::setScrollFrame(int32_t position, bool reset) {
  Edit::Scene* s = scene();
  if (!s) return false;
  const int32_t visible = TimeAxis::visibleFrameCount(rect().width, layerHeaderWidth, scrollBarSize, s->zoom.value);
  const TimeAxis::Scroll result = TimeAxis::scroll(position, visible, s->lastFrame, frameScrollMax_, reset);
  frameScrollMax_ = result.maximum;
  visibleFrames_ = visible;
  // Compared before the two writes below; after them the old view is gone and no change could be
  // seen.
  const bool viewChanged = result.position != s->displayFrame || visible != s->visibleFrameCount;
  s->displayFrame = result.position;
  s->visibleFrameCount = visible;
  if (viewChanged) eventService->timelineRangeListeners.fire(result.position, visible);
  const bool changed = updateBar(frameScrollBar, result.position, visible, frameScrollMax_);
  frameScrollBar.step = 100;
  return changed;
}

// The same steps as setScrollFrame with the window height and layer height, but no listener is
// told of a new layer view.
bool EditComponent::setScrollLayer(int32_t position, bool reset) {
  Edit::Scene* s = scene();
  if (!s) return false;
  const int32_t visible = TimeAxis::visibleLayerCount(rect().height, timeGaugeHeight, scrollBarSize, layerHeight_);
  const TimeAxis::Scroll result = TimeAxis::scroll(position, visible, s->lastLayer, layerScrollMax_, reset);
  layerScrollMax_ = result.maximum;
  visibleLayers_ = visible;
  s->displayLayer = result.position;
  s->visibleLayerCount = visible;
  return updateBar(layerScrollBar, result.position, visible, layerScrollMax_);
}

// Both axes are set before the test, so a change on one never keeps the other from being updated,
// and a single redraw covers both.
void EditComponent::setScrollPosition(int32_t layer, int32_t frame) {
  const bool layerChanged = setScrollLayer(layer, false);
  const bool frameChanged = setScrollFrame(frame, false);
  if (layerChanged || frameChanged) redraw(false, layerChanged, frameChanged, false);
}

// The scroll is computed again because the visible count depends on the zoom. Painting is left to
// the caller.
void EditComponent::applyFrameZoom(const Edit::FrameZoom& zoom) {
  Edit::Scene* s = scene();
  if (!s) return;
  s->zoom = zoom;
  zoomGauge.zoom = s->zoom;
  // The step index starts at 0 while the gauge counts lit marks, so step 4 lights 5.
  zoomGauge.litCount = Edit::FrameZoom::findZoomStep(s->zoom.value) + 1;
  setScrollFrame(s->displayFrame, false);
}

void EditComponent::setZoomAtFrame(const Edit::FrameZoom& zoom, int32_t frame, bool keepLeft) {
  Edit::Scene* s = scene();
  if (!s) return;
  // Zoom and first frame are saved here because applyFrameZoom overwrites the one and may move the
  // other, and zoomFirstFrame needs the old pair to find the frame's former column.
  const int32_t oldZoom = s->zoom.value;
  const int32_t oldFirst = s->displayFrame;
  applyFrameZoom(zoom);
  const int64_t first = TimeAxis::zoomFirstFrame(frame, oldFirst, oldZoom, s->zoom.value, keepLeft);
  // The 64-bit result is clamped before the cast so that it cannot wrap. This is the second scroll
  // update of the call, so range listeners may first hear of an intermediate view.
  setScrollFrame(static_cast<int32_t>(std::clamp<int64_t>(first, INT32_MIN, INT32_MAX)), false);
  // Zoom and scroll are already stored at this point; a hidden window only skips the painting.
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  zoomGauge.paint();
  frameScrollBar.paint();
  timeGauge.paint();
  layerObjects.paint();
}

int32_t EditComponent::getAutoScrollFrame(int32_t x) const {
  const Edit::Scene* s = scene();
  if (!s) return 0;
  return TimeAxis::autoScrollFrame(x, layerObjects.controlRect.width, s->displayFrame, s->zoom.value,
                                   Setting::SettingService::get().DragAutoScrollRatio,
                                   frameScrollMax_ - visibleFrames_);
}

// Without the mode or Shift the anchor follows the cursor and the range stays as it is. With both,
// the range spans from the resting anchor to the cursor: anchor 50 and frame 30 give 30 to 50, and
// moving on to 70 gives 50 to 70. The ruler is not painted here; onCursorFrameChanged does that
// afterwards.
void EditComponent::updateRangeByCursor(int32_t frame) {
  Edit::Scene* s = scene();
  if (!s) return;
  if (!editService->MoveFrameSelectRangeMode || !shiftHeld()) {
    s->rangeAnchor = frame;
    return;
  }
  const int32_t start = std::min(s->rangeAnchor, frame), end = std::max(s->rangeAnchor, frame);
  if (start == s->rangeStart && end == s->rangeEnd) return;
  s->rangeStart = start;
  s->rangeEnd = end;
  eventService->frameSelectionListeners.fire(start, end);
}

void EditComponent::setFrameRangeSelection(int32_t start, int32_t end) {
  Edit::Scene* s = scene();
  if (!s) return;
  const auto [first, last] = TimeAxis::completeFrameRange(start, end, s->rangeStart, s->rangeEnd, s->lastFrame);
  if (first == s->rangeStart && last == s->rangeEnd) return;
  s->rangeStart = first;
  s->rangeEnd = last;
  timeGauge.paint();
  eventService->frameSelectionListeners.fire(first, last);
}

// The optional scope joins the three paints into one drawing. It stays empty while the window is
// hidden or has no target.
void EditComponent::repaintFrameAxis() {
  Edit::Scene* s = scene();
  std::optional<DrawScope> scope;
  if (!hidden() && getTarget()) {
    const Window::MouseRect& r = rect();
    scope.emplace(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  }
  frameScrollBar.paint();
  timeGauge.paint();
  // onCursorFrameChanged compares against this value to skip a frame that is already shown.
  if (s) paintedCursorFrame_ = s->cursorFrame;
  layerObjects.paint();
}

void EditComponent::onCursorFrameChanged(int32_t frame) {
  Edit::Scene* s = scene();
  if (!s || frame == paintedCursorFrame_) return;
  updateRangeByCursor(frame);
  // A cursor outside the area is brought to its middle: with 200 visible frames, frame 500 asks
  // for a view starting at 400.
  if (!drawnInsideArea(*s, frame)) setScrollFrame(frame - visibleFrames_ / 2, false);
  repaintFrameAxis();
}

// The visible count holds one frame more than the area's columns (the one cut by the right edge),
// so the test is the frame's column, not the count.
bool EditComponent::drawnInsideArea(const Edit::Scene& s, int32_t frame) const {
  if (frame < s.displayFrame) return false;
  const int32_t x = TimeAxis::frameToX(frame, s.displayFrame, s.zoom.value);
  return x < layerObjects.controlRect.width;
}

void EditComponent::onCursorLayerChanged(int32_t layer) {
  Edit::Scene* s = scene();
  if (!s || layer == paintedCursorLayer_) return;
  if (layer < s->displayLayer || layer >= s->displayLayer + visibleLayers_) {
    // Centred like the frame axis: layer 25 with 10 visible rows asks for first row 20.
    setScrollLayer(layer - visibleLayers_ / 2, false);
  }
  // Redrawn even without a scroll, since the header highlight moves with the cursor layer.
  redraw(false, true, false, false);
}

void EditComponent::onPlaybackFrame(int32_t frame) {
  Edit::Scene* s = scene();
  if (!s) return;
  if (!drawnInsideArea(*s, frame)) {
    // The played frame becomes the first one shown, not the middle one, so a whole page lies ahead
    // before the next scroll.
    setScrollFrame(frame, false);
    repaintFrameAxis();
  } else {
    // Only the marker moves: the objects stay as painted.
    layerObjects.drawPlayerCursor();
  }
}

}  // namespace Component
