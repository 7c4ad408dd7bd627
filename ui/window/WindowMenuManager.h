#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/window/Menu.h"
#include "platform/window/WindowTypes.h"

namespace Window {

// The main window's menu bar with the maps the menus fill in: the function of each command id,
// and the conditions that enable, check and name items, evaluated whenever a drop-down opens.
// The menus themselves are built into the bar by their owners.
// UI thread only.
class WindowMenuManager {
 public:
  WindowMenuManager();
  ~WindowMenuManager();
  WindowMenuManager(const WindowMenuManager&) = delete;
  WindowMenuManager& operator=(const WindowMenuManager&) = delete;

  // Shows the bar on the window, which owns it from then on; a failure raises the error of
  // "SetMenu".
  void setWindowMenu(Platform::WindowHandle window);
  Platform::MenuHandle menuBar() const { return menuBar_; }

  // Runs the command's function; an id without one does nothing.
  void runCommand(uint32_t id);
  // Applies every condition to its item (an entry without a function raises bad_function_call).
  void updateMenuItems();

  std::unordered_map<uint32_t, std::function<void()>> commandMap;
  // In insertion order.
  std::vector<std::pair<uint32_t, std::function<bool()>>> enableMap;
  std::vector<std::pair<uint32_t, std::function<bool()>>> checkMap;
  std::vector<std::pair<uint32_t, std::function<std::wstring()>>> textMap;

 private:
  Platform::MenuHandle menuBar_;
  Platform::WindowHandle window_ = nullptr;
};

}  // namespace Window
