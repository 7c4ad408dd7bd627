/*
 * Keeps the main window and the floating client windows from taking input for as long as the
 * object lives. The constructor records whether each window was enabled and disables those that
 * were; the destructor enables only these again, so nested scopes can end without undoing the
 * outer one.
 */
#include "ui/window/ModalScope.h"

#include "platform/window/Window.h"
#include "project/ScopeHooks.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowFloating.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Window {

ModalScope::ModalScope() {
  if (const auto& stop = Edit::ScopeHooks::instance().stopPlayback) stop();
  WindowService* service = WindowService::instance();
  if (!service) return;
  mainWindow_ = service->mainWindow();
  if (mainWindow_) windows_.emplace(mainWindow_, Platform::isWindowEnabled(mainWindow_));
  for (WindowClient* client : service->clientsInOrder()) {
    if (!client->isFloating() || !client->floatingWindow()) continue;
    const Platform::WindowHandle window = client->floatingWindow()->window();
    if (window) windows_.emplace(window, Platform::isWindowEnabled(window));
  }
  // A separate pass after the recording, so a window met twice keeps the state it had before.
  for (const auto& [window, enabled] : windows_) {
    if (enabled) Platform::enableWindow(window, false);
  }
}

ModalScope::~ModalScope() {
  // Only the outermost scope (the one that found the main window taking input): an inner one ends
  // while the loop of the window below it still runs.
  const auto main = windows_.find(mainWindow_);
  if (main != windows_.end() && main->second) {
    if (WindowMouseService* mouse = WindowMouseService::instance()) mouse->cancelPress();
  }
  bool mainEnabled = false;
  for (const auto& [window, enabled] : windows_) {
    if (!enabled) continue;
    Platform::enableWindow(window, true);
    if (window == mainWindow_) mainEnabled = true;
  }
  // Comes once the windows take input again; an inner scope found the main window disabled and
  // skips this.
  if (mainEnabled) Platform::setForegroundWindow(mainWindow_);
}

}  // namespace Window
