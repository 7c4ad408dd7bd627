#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/system/TimerHandle.h"

namespace Sync {

// A shared lock that a waiting thread gives up for the time of its wait: the edit model's read
// scope implements it, so that a thread waiting for a render buffer does not hold the model.
class SharedLockHolder {
 public:
  virtual bool holdsLock() const = 0;
  virtual void unlockShared() = 0;
  virtual void lockShared() = 0;

 protected:
  ~SharedLockHolder() = default;
};

// Waits until take(), called with mutex held, returns true; take may change what mutex guards. Off
// the UI thread this is a wait on cv. On the UI thread the wait goes on running sent hand-offs
// (Event::HandOffQueue) and counts itself in uiWaiters (guarded by mutex) meanwhile: whoever
// changes what take reads then calls wakeUiWaiter as well as notifying cv.
void waitServingHandOffs(std::mutex& mutex, std::condition_variable& cv, int32_t& uiWaiters,
                         const std::function<bool()>& take);
// Wakes the UI thread's wait of waitServingHandOffs.
void wakeUiWaiter();

// A manual-reset event, not signalled when made.
// Threads: any thread may set, reset and wait. A wait on the UI thread goes on running sent
// hand-offs (Event::HandOffQueue) until the event is signalled. mutex_ guards signalled_ and
// uiWaiters_.
class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  void reset();
  bool isSet() const;
  // Returns true once the event is signalled.
  bool wait();
  // The same, with the holder's shared lock given up while waiting and taken again before it returns.
  // Another thread may change what the lock protects meanwhile: the caller must not keep iterators,
  // references or positions into it across this call, and looks up again what it needs afterwards.
  bool wait(SharedLockHolder* scope);

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
  int32_t uiWaiters_ = 0;
};

// A counting semaphore with a maximum. There is no count until setMax gives one,
// and until then acquire and release do nothing.
// Threads: any. mutex_ guards every member. UI-thread waits run sent hand-offs, as Event's do.
class Semaphore {
 public:
  Semaphore() = default;
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Creates the count n (initial and maximum) the first time n is not 0; later calls do nothing.
  void setMax(int32_t n);
  int32_t maximum() const;
  // Waits for one count. True when it took one or no bound is set; false once cancel() was called.
  bool acquire();
  // As acquire, without waiting: empty when a count is not to be had at once.
  std::optional<bool> tryAcquire();
  // Returns k counts; a release that would pass the maximum changes nothing.
  void release(int32_t k);
  // Releases every waiter; from now on acquire returns false at once.
  void cancel();

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int32_t maximum_ = 0;
  int32_t count_ = 0;
  bool cancelled_ = false;
  int32_t uiWaiters_ = 0;
};

// A waitable periodic timer: the UI thread's loop waits on its handle (the owner registers it with
// the window service) and calls the owner's callback, which acknowledges each expiry.
// Threads: the UI thread only.
class Timer {
 public:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Starts it periodic, the first expiry one interval from now; a failure raises the
  // "SetWaitableTimer" error.
  void setInterval(uint32_t milliseconds);
  // Cancels it; a failure raises the "CancelWaitableTimer" error.
  void clear();
  // Clears the signalled state; the number of expiries since the last call.
  uint64_t acknowledge() { return handle_.acknowledge(); }
  Platform::WaitHandle handle() const { return handle_.handle(); }

 private:
  Platform::TimerHandle handle_;
};

}  // namespace Sync
