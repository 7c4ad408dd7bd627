#include "ui/window/WindowMouse.h"

#include "ui/window/WindowMouseService.h"

namespace Window {

WindowMouse::WindowMouse(Platform::WindowHandle window, const MouseRect* area, int32_t priority)
    : service(WindowMouseService::instance()), area(area), priority(priority), window(window) {
  if (service) service->addMouse(this);
}

WindowMouse::~WindowMouse() {
  if (service) service->removeMouse(this);
}

void WindowMouse::onImeText(const std::wstring& text) {
  for (wchar_t c : text) onChar(c);
}

void WindowMouse::beginColorPick() {
  if (service) service->beginColorPick(this);
}

}  // namespace Window
