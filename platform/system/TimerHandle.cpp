/*
 * Wraps a non-blocking timerfd that becomes readable at each expiry and stays so until its counter
 * is read.
 */
#include "platform/system/TimerHandle.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

TimerHandle::TimerHandle() : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

TimerHandle::~TimerHandle() {
  if (fd_ >= 0) ::close(fd_);
}

bool TimerHandle::setPeriodic(uint32_t periodMs) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  itimerspec spec{};
  spec.it_interval.tv_sec = periodMs / 1000;
  // The kernel rejects nanoseconds of a full second or more, hence the split: 1500 ms becomes 1 s
  // and 500000000 ns.
  spec.it_interval.tv_nsec = static_cast<long>(periodMs % 1000) * 1000000L;
  spec.it_value = spec.it_interval;
  if (periodMs == 0) spec.it_value.tv_nsec = 1;  // a zero value would disarm it
  return ::timerfd_settime(fd_, 0, &spec, nullptr) == 0;
}

bool TimerHandle::cancel() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const itimerspec off{};
  if (::timerfd_settime(fd_, 0, &off, nullptr) != 0) return false;
  acknowledge();
  return true;
}

uint64_t TimerHandle::acknowledge() {
  if (fd_ < 0) return 0;
  uint64_t expiries = 0;
  // Reading returns the count and resets it; with no expiry pending the read fails at once instead
  // of blocking.
  if (::read(fd_, &expiries, sizeof expiries) != static_cast<ssize_t>(sizeof expiries)) return 0;
  return expiries;
}

}  // namespace Platform
