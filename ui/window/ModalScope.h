#pragma once

#include <unordered_map>

#include "platform/window/WindowTypes.h"

namespace Window {

// While a message box, a file chooser or a dialog of the program is open, the main window and the
// floating windows of the clients take no input, and playback stops. Scopes nest: an inner scope
// finds the windows already disabled and leaves them so; the outermost one ends the press that was
// held when it began (its release never reached the control), enables the windows again and
// brings the main window to the front. UI thread only.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  // Each window as it was when the scope began: whether it took input.
  std::unordered_map<Platform::WindowHandle, bool> windows_;
  Platform::WindowHandle mainWindow_ = nullptr;
};

}  // namespace Window
