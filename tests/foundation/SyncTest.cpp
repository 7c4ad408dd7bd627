/*
 * Checks the primitives threads wait on: an event that stays set until reset, a counting semaphore
 * that can be cancelled, and a timer whose handle works with poll. ReadScope stands for a caller
 * that holds a shared lock: the event's wait gives the lock up while it blocks and holds it again
 * when it returns.
 */
#include "foundation/Sync.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <shared_mutex>
#include <optional>
#include <thread>

namespace {

TEST(SyncEventTest, ManualReset) {
  Sync::Event event;
  EXPECT_FALSE(event.isSet());
  event.set();
  EXPECT_TRUE(event.wait());
  EXPECT_TRUE(event.wait());  // stays signalled until reset
  event.reset();
  EXPECT_FALSE(event.isSet());
}

TEST(SyncEventTest, WaitReturnsWhenAnotherThreadSets) {
  Sync::Event event;
  std::thread setter([&] { event.set(); });
  EXPECT_TRUE(event.wait());
  setter.join();
}

// A read scope over a shared mutex, as the edit model's is.
class ReadScope final : public Sync::SharedLockHolder {
 public:
  explicit ReadScope(std::shared_mutex& m) : mutex_(m) { lockShared(); }
  ~ReadScope() {
    // Unlocking a shared mutex that is not held is undefined, so a scope that has given its lock
    // up must skip this.
    if (held) mutex_.unlock_shared();
  }
  bool holdsLock() const override { return held; }
  void unlockShared() override {
    mutex_.unlock_shared();
    held = false;
  }
  void lockShared() override {
    mutex_.lock_shared();
    held = true;
  }
  // Has to follow every lock and unlock, since both holdsLock and the destructor rely on it.
  bool held = false;

 private:
  std::shared_mutex& mutex_;
};

TEST(SyncEventTest, WaitWithReadScopeGivesUpTheLockMeanwhile) {
  std::shared_mutex model;
  Sync::Event event;
  ReadScope scope(model);
  // The setter needs the model exclusively, which it only gets while the waiter has let go.
  std::thread writer([&] {
    std::unique_lock lock(model);
    event.set();
  });
  EXPECT_TRUE(event.wait(&scope));
  EXPECT_TRUE(scope.held);
  writer.join();
}

TEST(SyncEventTest, WaitWithoutHeldScopeIsThePlainWait) {
  std::shared_mutex model;
  Sync::Event event;
  ReadScope scope(model);
  scope.unlockShared();
  event.set();
  EXPECT_TRUE(event.wait(&scope));
  // The wait restores the state it found, so a scope that came without the lock does not gain one.
  EXPECT_FALSE(scope.held);
  EXPECT_TRUE(event.wait(nullptr));
}

TEST(SyncSemaphoreTest, SetMaxKeepsTheFirstBoundAndZeroLeavesItUnbounded) {
  Sync::Semaphore unbounded;
  unbounded.setMax(0);
  EXPECT_EQ(unbounded.maximum(), 0);
  // Nothing is released in between, so any hidden bound below 100 would block here.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(unbounded.acquire());

  Sync::Semaphore bounded;
  bounded.setMax(2);
  // The second call is ignored; the maximum stays at 2.
  bounded.setMax(5);
  EXPECT_EQ(bounded.maximum(), 2);
  EXPECT_TRUE(bounded.acquire());
  EXPECT_TRUE(bounded.acquire());
  // Both counts are taken, so 0 + 3 would exceed 2 and the whole release is dropped, not cut down
  // to 2. The single release after it is what lets the last acquire through.
  bounded.release(3);  // would pass the maximum: no change
  bounded.release(1);
  EXPECT_TRUE(bounded.acquire());
}

TEST(SyncSemaphoreTest, CancelReleasesWaitersAndLaterAcquires) {
  Sync::Semaphore s;
  s.setMax(1);
  ASSERT_TRUE(s.acquire());
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = s.acquire() ? 1 : 0; });
  // May come before or after the waiter enters acquire; the result is false in both orders.
  s.cancel();
  waiter.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(s.acquire());
}

TEST(SyncSemaphoreTest, TryAcquireTakesACountOnlyWhenOneIsFree) {
  Sync::Semaphore unbounded;
  // The result has three states: true for a count taken, empty when none is free, and false once
  // cancelled.
  EXPECT_EQ(unbounded.tryAcquire(), std::optional<bool>(true));

  Sync::Semaphore s;
  s.setMax(1);
  EXPECT_EQ(s.tryAcquire(), std::optional<bool>(true));
  EXPECT_EQ(s.tryAcquire(), std::nullopt);  // the one count is taken
  s.release(1);
  EXPECT_EQ(s.tryAcquire(), std::optional<bool>(true));
  s.cancel();
  EXPECT_EQ(s.tryAcquire(), std::optional<bool>(false));
  s.release(1);
  EXPECT_EQ(s.tryAcquire(), std::optional<bool>(false));  // cancelled beats a free count
}

// The player's timer: its handle signals each period until acknowledged and stays quiet once
// cleared, also with an expiry pending.
TEST(SyncTimerTest, ExpiriesSignalTheHandleUntilClearedAndClearedStaysQuiet) {
  Sync::Timer timer;
  ASSERT_GE(timer.handle(), 0);
  const auto signalled = [&](int waitMs) {
    pollfd p{timer.handle(), POLLIN, 0};
    // poll returns 1 when the handle is readable and 0 when the time runs out.
    return ::poll(&p, 1, waitMs) == 1;
  };
  EXPECT_FALSE(signalled(0));
  // With no expiry pending, acknowledge returns 0 and does not block.
  EXPECT_EQ(timer.acknowledge(), 0u);
  timer.setInterval(5);
  ASSERT_TRUE(signalled(1000));
  // At a period of 5 ms this leaves room for several expiries on top of the one already seen.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(timer.acknowledge(), 2u) << "expiries add up while nobody acknowledges";
  ASSERT_TRUE(signalled(1000)) << "periodic";
  timer.clear();
  // The expiry seen just above was not acknowledged, so clear has to discard it too; 30 ms would
  // also cover six further periods.
  EXPECT_FALSE(signalled(30));
  EXPECT_NO_THROW(timer.clear());
}

}  // namespace
