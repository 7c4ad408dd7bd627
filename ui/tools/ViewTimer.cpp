#include "ui/tools/ViewTimer.h"

#include "ui/window/WindowService.h"

namespace Component {

ViewTimer::~ViewTimer() {
  try {
    clear();
  } catch (...) {
    // A destructor must not throw; the window service is gone or the cancel failed, and the
    // handle closes with the timer anyway. Leave the loop so it never polls a closed handle.
    if (Window::WindowService* service = Window::WindowService::instance())
      service->unregisterWaitHandle(timer_.handle());
  }
}

void ViewTimer::set(uint32_t milliseconds, std::function<void()> callback) {
  timer_.setInterval(milliseconds);
  Window::WindowService& service = Window::WindowService::get();
  // A handle already registered keeps its first callback: registering again replaces it.
  service.unregisterWaitHandle(timer_.handle());
  service.registerWaitHandle(timer_.handle(), [this, callback = std::move(callback)] {
    timer_.acknowledge();
    callback();
  });
  armed_ = true;
}

void ViewTimer::clear() {
  if (!armed_) return;
  timer_.clear();
  if (Window::WindowService* service = Window::WindowService::instance())
    service->unregisterWaitHandle(timer_.handle());
  armed_ = false;
}

}  // namespace Component
