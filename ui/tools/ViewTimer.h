#pragma once

#include <cstdint>
#include <functional>

#include "foundation/Sync.h"

namespace Component {

// The periodic timer of a view that refreshes itself while it can be seen: armed, it is a wait
// handle of the window service whose callback runs on the UI thread once per signalled pass (so
// expiries missed while the thread was busy make one call); cleared, it leaves the loop, so no
// callback runs after clear() or after the owner is gone.
// UI thread only.
class ViewTimer {
 public:
  ViewTimer() = default;
  ~ViewTimer();
  ViewTimer(const ViewTimer&) = delete;
  ViewTimer& operator=(const ViewTimer&) = delete;

  // Arms (or re-arms) the timer every milliseconds; callback runs once per signalled pass.
  void set(uint32_t milliseconds, std::function<void()> callback);
  // Cancels it and leaves the loop; the handle stays registered when the cancel fails.
  void clear();
  bool armed() const { return armed_; }
  Sync::Timer& timer() { return timer_; }

 private:
  Sync::Timer timer_;
  bool armed_ = false;
};

}  // namespace Component
