#include "foundation/Sync.h"

#include "foundation/Exception.h"
#include "foundation/HandOffQueue.h"
#include "platform/window/MainLoop.h"

namespace Sync {

namespace {

// Waits until take() (called under mutex) returns true. On the UI thread the wait runs sent
// hand-offs meanwhile; the object then wakes the queue's waiter as well as its own condition.
template <typename Take>
void waitFor(std::mutex& mutex, std::condition_variable& cv, int32_t& uiWaiters, Take take) {
  ::Event::HandOffQueue& queue = ::Event::HandOffQueue::instance();
  if (!queue.isUiThread()) {
    std::unique_lock lock(mutex);
    cv.wait(lock, take);
    return;
  }
  for (;;) {
    const uint64_t seen = queue.wakeCount();
    {
      std::lock_guard lock(mutex);
      if (take()) return;
      ++uiWaiters;
    }
    struct Leave {
      std::mutex& mutex;
      int32_t& uiWaiters;
      ~Leave() {
        std::lock_guard lock(mutex);
        --uiWaiters;
      }
    } leave{mutex, uiWaiters};
    try {
      queue.serveSent();
    } catch (...) {
      // A wait may run in a destructor (a worker's stop): the failure of a sent command ends the
      // message loop, as a failing callback does, instead of leaving through the wait.
      Platform::MainLoop::storeException(std::current_exception());
    }
    queue.waitForWake(seen);
  }
}

// Changes the state under mutex and wakes every waiter, the UI thread's through the queue.
// Notified under the lock: a waiter that returns may destroy the object at once.
template <typename Change>
void changeAndWakeAll(std::mutex& mutex, std::condition_variable& cv, const int32_t& uiWaiters, Change change) {
  bool wakeUi;
  {
    std::lock_guard lock(mutex);
    change();
    wakeUi = uiWaiters > 0;
    cv.notify_all();
  }
  if (wakeUi) ::Event::HandOffQueue::instance().wakeWaiter();
}

}  // namespace

void waitServingHandOffs(std::mutex& mutex, std::condition_variable& cv, int32_t& uiWaiters,
                         const std::function<bool()>& take) {
  waitFor(mutex, cv, uiWaiters, take);
}

void wakeUiWaiter() { ::Event::HandOffQueue::instance().wakeWaiter(); }

void Event::set() {
  changeAndWakeAll(mutex_, cv_, uiWaiters_, [this] { signalled_ = true; });
}

void Event::reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool Event::isSet() const {
  std::lock_guard lock(mutex_);
  return signalled_;
}

bool Event::wait() {
  waitFor(mutex_, cv_, uiWaiters_, [this] { return signalled_; });
  return true;
}

bool Event::wait(SharedLockHolder* scope) {
  if (!scope || !scope->holdsLock()) return wait();
  scope->unlockShared();
  struct Relock {
    SharedLockHolder* scope;
    ~Relock() { scope->lockShared(); }
  } relock{scope};
  return wait();
}

void Semaphore::setMax(int32_t n) {
  std::lock_guard lock(mutex_);
  if (maximum_ != 0 || n == 0) return;
  maximum_ = n;
  count_ = n;
}

int32_t Semaphore::maximum() const {
  std::lock_guard lock(mutex_);
  return maximum_;
}

bool Semaphore::acquire() {
  bool taken = false;
  waitFor(mutex_, cv_, uiWaiters_, [&] {
    if (cancelled_) return true;
    if (maximum_ == 0) {
      taken = true;
      return true;
    }
    if (count_ == 0) return false;
    --count_;
    taken = true;
    return true;
  });
  return taken;
}

std::optional<bool> Semaphore::tryAcquire() {
  std::lock_guard lock(mutex_);
  if (cancelled_) return false;
  if (maximum_ == 0) return true;
  if (count_ == 0) return std::nullopt;
  --count_;
  return true;
}

void Semaphore::release(int32_t k) {
  bool wakeUi;
  {
    std::lock_guard lock(mutex_);
    if (maximum_ == 0 || k <= 0 || count_ + k > maximum_) return;
    count_ += k;
    wakeUi = uiWaiters_ > 0;
  }
  // The semaphore outlives its waiters (its worker owns it), so the wake-up may follow the unlock.
  if (k == 1) {
    cv_.notify_one();
  } else {
    cv_.notify_all();
  }
  if (wakeUi) ::Event::HandOffQueue::instance().wakeWaiter();
}

void Semaphore::cancel() {
  changeAndWakeAll(mutex_, cv_, uiWaiters_, [this] { cancelled_ = true; });
}

void Timer::setInterval(uint32_t milliseconds) {
  if (!handle_.setPeriodic(milliseconds))
    throw System::makeLastErrorException("SetWaitableTimer", "Sync::Timer::setInterval");
}

void Timer::clear() {
  if (!handle_.cancel()) throw System::makeLastErrorException("CancelWaitableTimer", "Sync::Timer::clear");
}

}  // namespace Sync
