#pragma once

#include <chrono>

namespace System {

// A stopwatch on the monotonic clock for timing logs and the playback clock.
// Threads: one thread at a time.
class PerformanceCounter {
 public:
  using Clock = std::chrono::steady_clock;

  void start() {
    start_ = Clock::now();
    started_ = true;
  }
  void stop() {
    stop_ = Clock::now();
    stopped_ = true;
  }
  // Sets the start so that the elapsed time is already the given number of seconds.
  void restart(double seconds);
  // Milliseconds from start to stop; 0 with an ERROR line when either was never taken.
  double time() const;
  // Milliseconds from start to now.
  double elapsed() const;

 private:
  Clock::time_point start_{};
  Clock::time_point stop_{};
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace System
