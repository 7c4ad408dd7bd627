/*
 * Measures spans on the steady clock and reports them in milliseconds, although restart takes
 * seconds.
 */
#include "foundation/PerformanceCounter.h"

#include "foundation/Log.h"

namespace System {

// Moves the start into the past: right after restart(2.5), elapsed() gives about 2500.
void PerformanceCounter::restart(double seconds) {
  start_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  started_ = true;
}

double PerformanceCounter::time() const {
  if (!started_ || !stopped_) {
    Log::error("System::PerformanceCounter::time", "[PerformanceCounter] not started or stoped");
    return 0;
  }
  return std::chrono::duration<double, std::milli>(stop_ - start_).count();
}

double PerformanceCounter::elapsed() const {
  return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
}

}  // namespace System
