#include "ui/window/WindowMenuManager.h"

#include "foundation/Exception.h"
#include "platform/window/Window.h"

namespace Window {

WindowMenuManager::WindowMenuManager() : menuBar_(Platform::createMenuBar()) {}

WindowMenuManager::~WindowMenuManager() {
  // A bar shown on a window goes with the window.
  if (!window_) Platform::destroyMenu(menuBar_);
}

void WindowMenuManager::setWindowMenu(Platform::WindowHandle window) {
  if (!menuBar_ || !Platform::setWindowMenu(window, menuBar_)) {
    throw System::makeLastErrorException("SetMenu", "Window::WindowMenuManager::setWindowMenu");
  }
  window_ = window;
}

void WindowMenuManager::runCommand(uint32_t id) {
  auto it = commandMap.find(id);
  if (it != commandMap.end() && it->second) it->second();
}

void WindowMenuManager::updateMenuItems() {
  for (const auto& [id, condition] : enableMap) Platform::enableMenuItem(menuBar_, id, condition());
  for (const auto& [id, condition] : checkMap) Platform::checkMenuItem(menuBar_, id, condition());
  for (const auto& [id, text] : textMap) Platform::setMenuItemText(menuBar_, id, text());
}

}  // namespace Window
