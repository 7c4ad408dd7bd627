#pragma once

#include <cstdint>

#include "platform/system/WaitHandle.h"

namespace Platform {

// A periodic timer that a loop can wait on: its handle reads as signalled from each expiry until
// acknowledge(). Threads: one owner thread.
class TimerHandle {
 public:
  // errno tells when the handle could not be made (handle() is then -1).
  TimerHandle();
  ~TimerHandle();
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;

  // Expires every period, the first time one period from now; false with errno on failure.
  bool setPeriodic(uint32_t periodMs);
  // Disarms the timer and drops a pending expiry; false with errno on failure.
  bool cancel();
  // Clears the signalled state; the number of expiries since the last call (0 when none).
  uint64_t acknowledge();
  WaitHandle handle() const { return fd_; }

 private:
  int fd_;
};

}  // namespace Platform
