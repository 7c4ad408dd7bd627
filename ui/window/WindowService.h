#pragma once

#include <memory>

#include "foundation/Singleton.h"

namespace Platform {
class TopLevelWindow;
}

namespace Window {

// The main window and the UI thread's message loop. While it exists the main window takes the
// event commands of other threads (they are handed to Event::EventService::processEventCommandMessage
// in order) and owns the program's message boxes.
// Threads: UI thread only. Built after the event service and destroyed before it.
class WindowService {
 public:
  WindowService();
  ~WindowService();
  WindowService(const WindowService&) = delete;
  WindowService& operator=(const WindowService&) = delete;

  static WindowService* instance() { return System::Singleton<WindowService>::instance(); }

  // Runs the message loop until the quit message; an exception thrown while it dispatches leaves it.
  void processMessage();
  // Lays the windows out and shows them.
  void updateLayout();

  // The main window's handle: the owner of message boxes.
  void* mainWindowHandle() const;

 private:
  std::unique_ptr<Platform::TopLevelWindow> mainWindow_;
};

}  // namespace Window
