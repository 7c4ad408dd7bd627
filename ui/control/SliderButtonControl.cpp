#include "ui/control/SliderButtonControl.h"

#include <algorithm>
#include <cwchar>

#include "graphics/XAudio2Service.h"
#include "platform/window/Menu.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Component {

int32_t VolulmeButtonControl::getValue() { return player ? player->settings.Volume : 100; }

std::wstring VolulmeButtonControl::getText() { return std::to_wstring(getValue()) + L"%"; }

void VolulmeButtonControl::setValue(int32_t start, int32_t delta) { storeVolume(start + delta); }

void VolulmeButtonControl::storeVolume(int32_t volume) {
  if (!player) return;
  player->settings.Volume = std::clamp(volume, 0, 100);
  if (Media::XAudio2Service* output = Media::XAudio2Service::instance()) output->setVolume(player->settings.Volume);
}

void VolulmeButtonControl::paint() {
  if (usesStyleBitmap && !bitmap && getTarget()) bitmap = &bitmaps[Window::StyleBitmapList::Speaker];
  BitmapButtonControl::paint();
}

void VolulmeButtonControl::showValue() {
  // The hint belongs to the main window; without one there is nothing to show it on.
  if (Window::WindowService::instance()) showToolTip(getText());
}

void VolulmeButtonControl::onLeftDown(int32_t x, int32_t y) {
  // Drag moves then report the offset from the press point.
  if (service) service->beginDrag(x, y, &Window::WindowMouseService::CursorSplitVertical);
  paint();
  dragStartValue = getValue();
  showValue();
}

void VolulmeButtonControl::onDragMove(int32_t, int32_t y) {
  // The offset from the press point; two pixels upwards are one step (truncated toward zero).
  setValue(dragStartValue, y / -2);
  showValue();
}

void VolulmeButtonControl::onContextMenu(int32_t, int32_t) {
  Window::PopupMenu menu;
  const int32_t current = getValue();
  for (int32_t volume = 0; volume <= 100; volume += 10) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d%%", volume);
    const Window::MenuItem item = menu.insertItem(text, [this, volume] { storeVolume(volume); });
    if (volume == current) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  }
  menu.show();
}

void VolulmeButtonControl::onPressCancelled() {
  paint();
  Window::ToolTips::hide();
  endDrag();
}

}  // namespace Component
