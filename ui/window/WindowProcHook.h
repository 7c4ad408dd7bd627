#pragma once

#include <cstdint>

#include "platform/window/WindowTypes.h"

namespace Window {

// What receives the messages of one window of the program: the window service for the main
// window, each floating window for its own. The window's user data points at it.
class WindowProcHook {
 public:
  virtual intptr_t windowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

 protected:
  ~WindowProcHook() = default;
};

}  // namespace Window
