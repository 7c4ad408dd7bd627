#include "ui/window/WindowMouseKeyState.h"

#include "ui/window/WindowMouseService.h"

namespace Window {

bool WindowMouseKeyState::isCtrlDown() const { return service_.system().isKeyDown(Platform::VirtualKey::Control); }

bool WindowMouseKeyState::isDoubleClick() const { return service_.doubleClick; }

bool WindowMouseKeyState::isDraggedSinceClick() const { return service_.dragStarted; }

bool WindowMouseKeyState::hasFocusTarget() const { return service_.focusTarget != nullptr; }

WindowMouse* WindowMouseKeyState::keyHoldTarget(int32_t& code) const {
  if (!service_.keyHoldTarget) return nullptr;
  code = static_cast<int32_t>(service_.keyHoldKey);
  return service_.keyHoldTarget;
}

void WindowMouseKeyState::setKeyHold(WindowMouse* control, int32_t code) {
  service_.keyHoldTarget = control;
  service_.keyHoldKey = static_cast<uint32_t>(code);
}

}  // namespace Window
