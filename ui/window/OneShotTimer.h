#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Window {

// A callback once after an interval on the UI thread: what hides a hint or withdraws a notice
// after a while. Setting it again re-arms it; clearing it stops it. Tests put a stand-in in the
// program's place to step time themselves. UI thread only.
class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  virtual void set(uint32_t intervalMs, std::function<void()> elapsed) = 0;
  virtual void clear() = 0;

  // The program's own, over the shared timer procedure.
  static std::unique_ptr<OneShotTimer> create();
};

}  // namespace Window
