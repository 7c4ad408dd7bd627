#include "ui/window/OneShotTimer.h"

#include "foundation/Timer.h"

namespace Window {

namespace {

class SystemOneShotTimer final : public OneShotTimer {
 public:
  void set(uint32_t intervalMs, std::function<void()> elapsed) override {
    timer_.set(intervalMs, [this, elapsed = std::move(elapsed)] {
      // The shared timer repeats: stopped before the callback, which may set it again.
      timer_.clear();
      elapsed();
    });
  }
  void clear() override { timer_.clear(); }

 private:
  System::Timer timer_;
};

}  // namespace

std::unique_ptr<OneShotTimer> OneShotTimer::create() { return std::make_unique<SystemOneShotTimer>(); }

}  // namespace Window
