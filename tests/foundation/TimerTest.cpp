/*
 * Drives timers through the real main loop and checks which callbacks run. Callbacks are
 * dispatched while the loop iterates, so the tests turn it until a counter is reached. Where a
 * callback must not run, a second timer serves as the clock that shows enough time has passed. An
 * id of 0 means that the timer is not set.
 */
#include "foundation/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/window/MainLoop.h"

namespace {

// Runs the UI thread's loop until done() holds.
template <typename Done>
void runUntil(Done done) {
  while (!done()) Platform::MainLoop::iterate(true);
}

TEST(TimerTest, ClearOnATimerNeverSetDoesNothing) {
  System::Timer timer;
  EXPECT_NO_THROW(timer.clear());
  EXPECT_EQ(timer.id(), 0u);
  EXPECT_EQ(System::Timer::registrySize(), 0u);
}

TEST(TimerTest, SetAgainKeepsTheIdAndTakesTheNewCallbackAndInterval) {
  int first = 0;
  int second = 0;
  System::Timer timer;
  timer.set(3600 * 1000, [&] { ++first; });
  const uintptr_t id = timer.id();
  ASSERT_NE(id, 0u);
  // Only the re-armed interval lets the loop below end.
  timer.set(10, [&] { ++second; });
  EXPECT_EQ(timer.id(), id);
  EXPECT_EQ(System::Timer::registrySize(), 1u);
  // Waiting for two runs also shows that the timer repeats without being set again.
  runUntil([&] { return second >= 2; });
  EXPECT_EQ(first, 0);
  timer.clear();
  EXPECT_EQ(timer.id(), 0u);
  EXPECT_EQ(System::Timer::registrySize(), 0u);
}

TEST(TimerTest, TwoTimersHaveTheirOwnIdsAndCallbacks) {
  int a = 0;
  int b = 0;
  System::Timer ta;
  System::Timer tb;
  ta.set(10, [&] { ++a; });
  tb.set(10, [&] { b += 100; });
  EXPECT_NE(ta.id(), tb.id());
  runUntil([&] { return a >= 1 && b >= 100; });
  EXPECT_EQ(b % 100, 0);
  ta.clear();
  const int aAfterClear = a;
  runUntil([&] { return b >= 500; });
  EXPECT_EQ(a, aAfterClear);
}

TEST(TimerTest, NoCallbackAfterClearEvenWhenTheExpiryIsDue) {
  int cleared = 0;
  int other = 0;
  System::Timer timer;
  timer.set(10, [&] { ++cleared; });
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the expiry is due, not yet dispatched
  // No loop has run since the timer was set, so clear() must also cancel an expiry that is already
  // waiting.
  timer.clear();
  System::Timer probe;
  probe.set(10, [&] { ++other; });
  runUntil([&] { return other >= 2; });
  EXPECT_EQ(cleared, 0);
}

TEST(TimerTest, AfterClearTheNextSetGetsANewId) {
  System::Timer timer;
  timer.set(1000, [] {});
  const uintptr_t first = timer.id();
  timer.clear();
  timer.set(1000, [] {});
  EXPECT_NE(timer.id(), 0u);
  // With a new id, an expiry still carrying the old one cannot be taken for this timer's.
  EXPECT_NE(timer.id(), first);
}

TEST(TimerTest, ACallbackMayClearItsOwnTimer) {
  int calls = 0;
  System::Timer timer;
  timer.set(10, [&] {
    ++calls;
    // The callback is still running here, so clear() has to cope with being called from inside it.
    timer.clear();
  });
  int other = 0;
  System::Timer probe;
  probe.set(10, [&] { ++other; });
  runUntil([&] { return other >= 5; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(timer.isSet());
}

TEST(TimerTest, UnknownIdsAreIgnored) { EXPECT_NO_THROW(System::Timer::timerProc(987654)); }

TEST(TimerTest, AnExceptionInACallbackReachesTheLoop) {
  System::Timer timer;
  timer.set(10, [] { throw std::runtime_error("timer failed"); });
  try {
    // Only the exception ends this loop; swallowed on the way, it would leave the test hanging.
    for (;;) Platform::MainLoop::iterate(true);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "timer failed");
  }
}

}  // namespace
