#include "platform/system/EventHandle.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace Platform {

EventHandle::EventHandle() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

EventHandle::~EventHandle() {
  if (fd_ >= 0) ::close(fd_);
}

bool EventHandle::set() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const uint64_t one = 1;
  // A counter already at its limit is signalled anyway.
  return ::write(fd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one) || errno == EAGAIN;
}

bool EventHandle::reset() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  uint64_t value = 0;
  // Not signalled (EAGAIN) is what reset leaves anyway.
  return ::read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value) || errno == EAGAIN;
}

bool EventHandle::isSet() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

}  // namespace Platform
