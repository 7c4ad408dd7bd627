#pragma once

#include <functional>
#include <string>

namespace Platform {

// A top-level window of the application. UI thread only. handle() is what message boxes take as
// their owner. Destroying the object destroys the window.
class TopLevelWindow {
 public:
  explicit TopLevelWindow(const std::string& title);
  ~TopLevelWindow();
  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;

  // Runs instead of closing the window when the user asks the window to close.
  void setCloseHandler(std::function<void()> handler);
  void show();
  bool isVisible() const;
  void* handle() const { return window_; }

 private:
  void* window_;
  std::function<void()> closeHandler_;
};

}  // namespace Platform
