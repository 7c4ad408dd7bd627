/*
 * Keeps the object area's hover and focus targets in step with the scene, converts between pixels
 * and frames or layers, finds what lies under the pointer and draws the playback marker and the
 * guide line. Event listeners set up in the constructor update the targets and redraw the rows
 * concerned. The hit tests build on the same conversions as the drawing, so both follow the
 * scene's zoom and scroll position. Marker and guide line share one saved strip, which has to go
 * back before the next one is taken.
 */
#include "ui/timeline/EditLayerObjectControl.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/SettingService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/TimeAxis.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

using Window::StyleBrushList;

// The fields are emptied before the callback runs, so the redraw it starts already finds no
// target. The object is held in a local meanwhile, because its layer is still needed. An empty
// target causes no redraw.
void EditLayerObjectControl::Target::release() {
  std::shared_ptr<Edit::Object> old = std::move(object);
  object.reset();
  part = Body;
  index = -1;
  if (old && callback) callback(old->layer);
}

// barTop_ and rowOffset_ are computed from sectionSize_, so sectionSize_ must stay declared before
// them in the class.
EditLayerObjectControl::EditLayerObjectControl(Window::WindowControl& parent, EditComponent& owner, int32_t x,
                                               int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h),
      owner_(owner),
      sectionSize_(Setting::SettingService::get().layoutSection.get("LayerSectionSize").toInt()),
      barTop_(sectionSize_ + 1),
      rowOffset_(1 - sectionSize_) {
  wantsRightButton = true;
  wantsContextMenu = true;
  wantsWheel = true;
  wantsDrop = true;
  hover_.callback = [this](int32_t layer) { drawLayer(layer); };
  focus_.callback = [this](int32_t layer) { drawLayer(layer); };

  eventService->focusObjectListeners.add(this, [this](const std::shared_ptr<Edit::Object>& object) {
    // Focus moving to another layer needs two rows redrawn: release() does the old one, the
    // drawLayer below the new one. On the same layer one redraw covers both.
    if (focus_.object && object && focus_.object->layer != object->layer) focus_.release();
    focus_.object = object;
    focus_.index = -1;
    if (object) drawLayer(object->layer);
  });
  eventService->sectionShowListeners.add(this, [this](int32_t section) {
    if (!focus_.object || focus_.index == section) return;
    focus_.index = section;
    drawLayer(focus_.object->layer);
  });
  eventService->sceneListeners.add(this, [this](int32_t) {
    // Cleared by hand rather than with release(), whose callback would redraw a row by the layer
    // number of an object from before the change.
    focus_.object.reset();
    focus_.part = Body;
    focus_.index = -1;
    hover_.object.reset();
    hover_.part = Body;
    hover_.index = -1;
    if (const Edit::Scene* s = currentScene()) {
      focus_.object = s->focusObject();
      if (focus_.object) drawLayer(focus_.object->layer);
    }
    // The pointer may rest over the area while the scene changes, so the hover is found again from
    // its last position, but not while a press is held.
    if (lastMouseX_ >= 0 && service && !service->pressTarget) updateHover(lastMouseX_, lastMouseY_);
  });
  eventService->selectionListeners.add(this, [this] { paint(); });
  eventService->waveformListeners.add(this, [this] { paint(); });
  // An object changed under a resting pointer: its hint tells the new times.
  eventService->objectListeners.add(
      this, [this](const std::shared_ptr<Edit::Object>&) { Window::ToolTips::refreshHoverOf(this, hoverText()); });
  // The listeners report only later changes, so the present focus is fetched once here.
  if (const Edit::Scene* s = currentScene()) focus_.object = s->focusObject();
}

EditLayerObjectControl::~EditLayerObjectControl() = default;

void EditLayerObjectControl::setLayerHeight(int32_t height) {
  // At least 1, since layerAt() divides by it.
  rowHeight_ = std::max(height, 1);
  const auto lineHeight = static_cast<int32_t>(fontEntry(kObjectNameFont).getLineHeight());
  // Truncated toward zero, as the integer division of a negative room does.
  textTop_ = sectionSize_ + 2 + (rowHeight_ - sectionSize_ - 2 - lineHeight) / 2;
}

const Edit::Scene* EditLayerObjectControl::currentScene() const { return owner_.scene(); }
Edit::Scene* EditLayerObjectControl::currentScene() { return owner_.scene(); }

int32_t EditLayerObjectControl::xOf(int64_t frame) const {
  const Edit::Scene* s = currentScene();
  return s ? TimeAxis::frameToX(frame, s->displayFrame, s->zoom.value) : 0;
}

int64_t EditLayerObjectControl::frameAt(int32_t x) const {
  const Edit::Scene* s = currentScene();
  if (!s || s->zoom.value <= 0) return 0;
  // The zoom counts pixels per 10000 frames: at zoom 5000 with first frame 100, x = 30 gives 30 *
  // 10000 / 5000 + 100 = 160. The product is taken in 64 bits, as a large x would overflow 32.
  return static_cast<int64_t>(x) * 10000 / s->zoom.value + s->displayFrame;
}

int32_t EditLayerObjectControl::layerAt(int32_t y) const {
  const Edit::Scene* s = currentScene();
  // The division truncates toward zero, so a y just above the area yields the first shown layer,
  // not the one before it. Callers that care must test for a negative y, as hitObject() does.
  return y / rowHeight_ + (s ? s->displayLayer : 0);
}

// ---- hit tests ----

std::shared_ptr<Edit::Object> EditLayerObjectControl::hitObject(int32_t x, int32_t y) const {
  const Edit::Scene* s = currentScene();
  if (!s || y < 0) return nullptr;
  const int32_t layer = layerAt(y);
  if (layer < 0 || layer >= static_cast<int32_t>(s->layers.size())) return nullptr;
  const int64_t a = frameAt(x - kHitTolerance), b = frameAt(x + kHitTolerance);
  // Zoomed far out, the tolerance can reach past the 32-bit frame range, so the frames are clamped
  // instead of wrapping.
  const auto clampFrame = [](int64_t f) { return static_cast<int32_t>(std::clamp<int64_t>(f, INT32_MIN, INT32_MAX)); };
  return s->layerEntry(layer).findNearestObject(clampFrame(a), clampFrame(b));
}

int32_t EditLayerObjectControl::hitSection(const Edit::Object& object, int32_t x) const {
  const int32_t n = static_cast<int32_t>(object.sectionOffsets.size());
  if (n == 0) return -1;
  const int64_t f = frameAt(x);
  const int32_t s = object.findSectionIndex(static_cast<int32_t>(std::clamp<int64_t>(f, INT32_MIN, INT32_MAX)));
  // Picks the nearer of point s and the one after it; a tie keeps s. With s = 1, points at frames
  // 100 and 160 and f = 140, the distances are 40 and 20, so k becomes 2. Index 0 is no point,
  // hence 1 is taken.
  int32_t k = s;
  if (s == 0) {
    k = 1;
  } else if (s < n && std::llabs(object.sectionStart(s + 1) - f) < std::llabs(object.sectionStart(s) - f)) {
    k = s + 1;
  }
  const int64_t point = object.sectionStart(k);
  return point >= frameAt(x - kHitTolerance) && point <= frameAt(x + kHitTolerance) ? k : -1;
}

EditLayerObjectControl::Hit EditLayerObjectControl::hitPart(const Edit::Object& object, int32_t x) const {
  const Edit::Scene* s = currentScene();
  // On a locked layer every hit counts as the body, so no edge or point is offered.
  if (!s || s->layerEntry(object.layer).layer->lock) return {};
  const int32_t dl = x - xOf(object.start);
  // The end frame belongs to the object, so its right edge is where the following frame starts.
  const int32_t dr = xOf(static_cast<int64_t>(object.end) + 1) - x;
  const int32_t k = hitSection(object, x);
  if (dl < kHitTolerance + 1 || dr < kHitTolerance + 1) {
    if (k < 0) return {dl < dr ? StartEdge : EndEdge, -1};
    const int32_t dk = std::abs(xOf(object.sectionStart(k)) - x);
    // An edge wins over a point only when strictly closer. With the start at column 100, a point
    // at 107 and x = 105, the distances are 5 and 2, so the point is taken; at x = 102 they are 2
    // and 5, and the edge is.
    if (dl < dr && dl < dk) return {StartEdge, -1};
    if (dl >= dr && dr < dk) return {EndEdge, -1};
    return {SectionPoint, k};
  }
  if (k >= 0) return {SectionPoint, k};
  return {};
}

// ---- overlays ----

void EditLayerObjectControl::restoreOverlay() {
  if (!overlaySaved_) return;
  // Cleared even when there is no target to draw to: the strip is then dropped, not put back later
  // over newer pixels.
  overlaySaved_ = false;
  if (getTarget()) overlay_.popImage();
}

void EditLayerObjectControl::drawPlayerCursor() {
  const Edit::Scene* s = currentScene();
  if (!s || !Control::canPaint(*this)) return;
  // Without this the new strip could save the old marker's pixels and bring them back later.
  restoreOverlay();
  const int32_t x0 = xOf(s->playFrame), x1 = xOf(static_cast<int64_t>(s->playFrame) + 1);
  const int32_t w = controlRect.width, h = controlRect.height;
  if (x1 < 0 || x0 >= w || h <= 0) return;
  const bool wide = x1 - x0 > 1 && owner_.DisplayFrameCursorWide;
  // The strip covers what is drawn (a line one pixel wide), cut to the area.
  const int32_t left = std::max(x0, 0), right = std::min(wide ? x1 : x0 + 1, w);
  // Also ends the one-pixel case left of the area: x0 = -4 gives right = -3 against left = 0.
  if (right <= left) return;
  overlayPosition_ = {controlRect.left, controlRect.top};
  overlay_.pushImage(overlayPosition_, *this, left, right - left, h);
  overlaySaved_ = true;
  Control::PaintScope scope(*this);
  Platform::Draw::Brush& brush = brushes[StyleBrushList::PlayerCursor];
  if (wide) {
    fillRectangle(static_cast<float>(x0), 0, static_cast<float>(x1), static_cast<float>(h), brush);
  } else {
    fillRectangle(static_cast<float>(x0), 0, static_cast<float>(x0 + 1), static_cast<float>(h), brush);
  }
}

void EditLayerObjectControl::drawGuideLine(int32_t frame) {
  // Done before the checks, so a frame outside the view still removes the previous line.
  restoreOverlay();
  if (!currentScene() || !Control::canPaint(*this)) return;
  const int32_t x0 = xOf(frame), x1 = xOf(static_cast<int64_t>(frame) + 1);
  const int32_t x = x0 + (x1 - x0) / 2;
  const int32_t w = controlRect.width, h = controlRect.height;
  if (x < 0 || x >= w || h <= 0) return;
  overlayPosition_ = {controlRect.left, controlRect.top};
  overlay_.pushImage(overlayPosition_, *this, x, 1, h);
  overlaySaved_ = true;
  Control::PaintScope scope(*this);
  fillRectangle(static_cast<float>(x), 0, static_cast<float>(x + 1), static_cast<float>(h),
                brushes[StyleBrushList::GuideLine]);
}

// ---- taking over presses of the ruler and the headers ----

void EditLayerObjectControl::takePress(Window::WindowMouse& from, int32_t x, int32_t y, bool rightButton) {
  if (!service || service->pressTarget != &from) return;
  // Ownership passes before the handler runs, so that it already finds this control as the press
  // target.
  service->pressTarget = this;
  from.pressed = false;
  // Goes through the shared window coordinates: x = 150 in a control at left 0 becomes -50 in an
  // area at left 200.
  const int32_t tx = x + from.area->left - area->left, ty = y + from.area->top - area->top;
  if (rightButton) {
    onRightDown(tx, ty);
  } else {
    onLeftDown(tx, ty);
  }
}

void EditLayerObjectControl::takeWheel(Window::WindowMouse& from, int32_t x, int32_t y, int32_t delta) {
  onWheel(x + from.area->left - area->left, y + from.area->top - area->top, delta);
}

}  // namespace Component
