#include "ui/preview/ZoomButtonControl.h"

#include <algorithm>
#include <cmath>

#include "ui/preview/PreviewControl.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Component {

ZoomButtonControl::ZoomButtonControl(PreviewControl& picture, Window::WindowControl& parent, int32_t x, int32_t w)
    : BitmapButtonControl(parent, x, 0, w, 0), picture_(picture) {
  wantsRightButton = true;
  wantsContextMenu = true;
}

std::wstring ZoomButtonControl::zoomText(int32_t zoom) {
  return zoom == 0 ? std::wstring(L"WindowSize") : std::to_wstring(zoom) + L"%";
}

int32_t ZoomButtonControl::dragZoom(int32_t z0, int32_t dy) {
  const int32_t e = -(dy / 2);
  auto z = static_cast<int32_t>(std::lround(static_cast<double>(z0) * std::pow(1.01, e)));
  // Small zooms would not move by one percent: every step of two pixels changes them by one.
  if (z == z0 && e != 0) z = e > 0 ? z0 + 1 : z0 - 1;
  return std::clamp(z, 10, 4000);
}

void ZoomButtonControl::paint() {
  if (!bitmap && getTarget()) bitmap = &bitmaps[Window::StyleBitmapList::ZoomIn];
  BitmapButtonControl::paint();
}

void ZoomButtonControl::showZoom(int32_t zoom) {
  // The hint belongs to the main window; without one there is nothing to show it on.
  if (Window::WindowService::instance()) showToolTip(zoomText(zoom));
}

void ZoomButtonControl::onLeftDown(int32_t x, int32_t y) {
  panMode_ = false;
  if (service) service->beginDrag(x, y, &Window::WindowMouseService::CursorSplitVertical);
  startZoom_ = picture_.zoom();
  paint();
  showZoom(startZoom_);
}

void ZoomButtonControl::onRightDown(int32_t x, int32_t y) {
  panMode_ = true;
  if (service) service->beginDrag(x, y, &Window::WindowMouseService::CursorSizeAll);
  startX_ = picture_.horizontal.viewStart;
  startY_ = picture_.vertical.viewStart;
  paint();
}

void ZoomButtonControl::onDragMove(int32_t x, int32_t y) {
  if (panMode_) {
    picture_.scrollTo(startX_ - x, startY_ - y);
    return;
  }
  // The fit zoom becomes the percentage it stands for, so the drag starts from what is shown.
  if (startZoom_ == 0) startZoom_ = picture_.getFitZoom();
  const int32_t z = dragZoom(startZoom_, y);
  picture_.setZoom(z);
  showZoom(z);
}

void ZoomButtonControl::onContextMenu(int32_t, int32_t) {
  Window::PopupMenu menu;
  picture_.addZoomMenu(menu);
  menu.show();
}

void ZoomButtonControl::onPressCancelled() {
  paint();
  Window::ToolTips::hide();
}

}  // namespace Component
