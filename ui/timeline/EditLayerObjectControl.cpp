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
  const int32_t h = std::max(layerHeight, 1);
  const int32_t rows = owner_.visibleLayers();
  // Each pixel is filled once: the rows, then what lies below the last one.
  for (int32_t i = 0; i < rows; ++i) paintRow(*s, s->displayLayer + i, i * h);
  const int64_t covered = static_cast<int64_t>(rows) * h;
  if (covered < controlRect.height) {
    fillRectangle(0, static_cast<float>(covered), static_cast<float>(controlRect.width),
                  static_cast<float>(controlRect.height), brushes[StyleBrushList::Layer]);
  }
}

void EditLayerObjectControl::drawLayer(int32_t layer) {
  if (!Control::canPaint(*this)) return;
  const Edit::Scene* s = owner_.scene();
  if (!s || layer < s->displayLayer || layer >= s->displayLayer + owner_.visibleLayers()) return;
  const int32_t top = (layer - s->displayLayer) * std::max(layerHeight, 1);
  Control::PaintScope scope(*this);
  paintRow(*s, layer, top);
}

void EditLayerObjectControl::paintRow(const Edit::Scene& scene, int32_t layer, int32_t top) {
  const int32_t h = std::max(layerHeight, 1);
  const auto w = static_cast<float>(controlRect.width);
  const auto y = static_cast<float>(top);
  const bool hiddenLayer = scene.layerEntry(layer).layer->hide;
  fillRectangle(0, y, w, y + static_cast<float>(h),
                brushes[hiddenLayer ? StyleBrushList::LayerDisable : StyleBrushList::Layer]);
  // The line between this row and the next, over the row's colour (the line's brush may be translucent).
  fillRectangle(0, y + static_cast<float>(h - 1), w, y + static_cast<float>(h), brushes[StyleBrushList::BorderHalf]);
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
