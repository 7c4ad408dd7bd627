#include "ui/control/SliderButtonControl.h"

#include "ui/window/WindowMouseService.h"

namespace Component {

void VolulmeButtonControl::paint() {
  if (usesStyleBitmap && !bitmap && getTarget()) bitmap = &bitmaps[Window::StyleBitmapList::Speaker];
  BitmapButtonControl::paint();
}

void VolulmeButtonControl::onLeftDown(int32_t x, int32_t y) {
  // Drag moves then report the offset from the press point.
  if (service) service->beginDrag(x, y, &Window::WindowMouseService::CursorSplitVertical);
  paint();
  showToolTip(getText());
  dragStartValue = getValue();
}

void VolulmeButtonControl::onDragMove(int32_t, int32_t y) {
  // The offset from the press point; two pixels upwards are one step (truncated toward zero).
  setValue(dragStartValue, y / -2);
  showToolTip(getText());
}

void VolulmeButtonControl::onPressCancelled() {
  paint();
  endDrag();
}

}  // namespace Component
