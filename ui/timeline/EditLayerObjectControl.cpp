#include "ui/timeline/EditLayerObjectControl.h"

#include <algorithm>

#include "project/Scene.h"
#include "ui/control/ControlPaint.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

using Window::StyleBrushList;

EditLayerObjectControl::EditLayerObjectControl(Window::WindowControl& parent, EditComponent& owner, int32_t x,
                                               int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h), owner_(owner) {
  wantsRightButton = true;
  wantsContextMenu = true;
}

void EditLayerObjectControl::paint() {
  if (!Control::canPaint(*this)) return;
  const Edit::Scene* s = owner_.scene();
  if (!s) return;
  owner_.ensureLayers();
  Control::PaintScope scope(*this);
  Control::fillControl(*this, brushes[StyleBrushList::Layer]);
  const int32_t first = s->displayLayer;
  for (int32_t layer = first; layer < first + owner_.visibleLayers(); ++layer) drawLayer(layer);
}

void EditLayerObjectControl::drawLayer(int32_t layer) {
  if (!Control::canPaint(*this)) return;
  const Edit::Scene* s = owner_.scene();
  if (!s || layer < s->displayLayer || layer >= s->displayLayer + owner_.visibleLayers()) return;
  const int32_t h = std::max(layerHeight, 1);
  const int32_t top = (layer - s->displayLayer) * h;
  const Window::MouseRect& r = controlRect;
  DrawScope row(*this, r.left, r.top + top, r.left + r.width, std::min(r.top + top + h, r.top + r.height), true);
  const bool hiddenLayer = s->layerEntry(layer).layer->hide;
  fillArea(brushes[hiddenLayer ? StyleBrushList::LayerDisable : StyleBrushList::Layer]);
  // The line between this row and the next.
  fillRectangle(0, static_cast<float>(h - 1), static_cast<float>(r.width), static_cast<float>(h),
                brushes[StyleBrushList::BorderHalf]);
}

void EditLayerObjectControl::onLeftDown(int32_t, int32_t) {
  // The editing of objects comes with the object area's drawing; until then a press is only taken.
  pressed = true;
}

void EditLayerObjectControl::onRightDown(int32_t, int32_t) { pressed = true; }

void EditLayerObjectControl::takePress(Window::WindowMouse& from, int32_t x, int32_t y, bool rightButton) {
  if (!service || service->pressTarget != &from) return;
  service->pressTarget = this;
  from.pressed = false;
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
