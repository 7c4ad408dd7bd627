#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/system/EventHandle.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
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

// Waits until the window has that client width and its whole geometry holds: the same place and
// both sizes over 60 passes of the loop. The width comes first; the height, with what is docked in
// the window, can follow a while later, and a control's place read before then is not where a click
// lands.
inline bool geometryHolds(Window::WindowService& service, Platform::WindowHandle window, int32_t width) {
  Platform::Rect lastOuter{}, lastClient{};
  int steady = 0;
  return runUntil(service, [&] {
    const Platform::Rect outer = Platform::getWindowRect(window);
    const Platform::Rect client = Platform::getClientRect(window);
    const bool same = outer == lastOuter && client == lastClient;
    steady = same && client.width() == width && client.height() > 0 ? steady + 1 : 0;
    lastOuter = outer;
    lastClient = client;
    return steady >= 60;
  });
}

}  // namespace LoopTest
