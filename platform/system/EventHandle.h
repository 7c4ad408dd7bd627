#pragma once

#include "platform/system/WaitHandle.h"

namespace Platform {

// A manual-reset event that a loop can wait on: its handle reads as signalled from set() until
// reset(). Threads: set, reset and isSet from any thread.
class EventHandle {
 public:
  // errno tells when the handle could not be made (handle() is then -1).
  EventHandle();
  ~EventHandle();
  EventHandle(const EventHandle&) = delete;
  EventHandle& operator=(const EventHandle&) = delete;

  bool set();
  bool reset();
  bool isSet() const;
  WaitHandle handle() const { return fd_; }

 private:
  int fd_;
};

}  // namespace Platform
