#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/system/EventHandle.h"
#include "platform/window/MainLoop.h"
#include "ui/window/WindowService.h"

namespace LoopTest {

// Runs the window service's real loop until the condition holds (ten seconds at most), then ends
// it. A wait handle signalled every 5 ms asks the condition, also from inside nested loops.
inline bool runUntil(Window::WindowService& service, const std::function<bool()>& done) {
  Platform::EventHandle tick;
  bool met = false;
  int passes = 0;
  std::atomic<bool> stop{false};
  std::thread ticker([&] {
    while (!stop) {
      tick.set();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  service.registerWaitHandle(tick.handle(), [&] {
    tick.reset();
    if ((met = done()) || ++passes > 2000) Platform::MainLoop::quit();
  });
  service.processMessage();
  service.unregisterWaitHandle(tick.handle());
  stop = true;
  ticker.join();
  return met;
}

}  // namespace LoopTest
