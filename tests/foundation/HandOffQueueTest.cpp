/*
 * Exercises the process-wide queue that carries commands from other threads to the UI thread. post
 * only leaves a command behind, while send returns once the command has run or the queue has
 * closed. Opening the queue, directly or through HandOffReceiver, makes the test's thread the UI
 * thread, and a drain or an event wait there runs the handler. As there is one queue for all
 * tests, each has to leave it closed.
 */
#include "foundation/HandOffQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/Sync.h"
#include "platform/window/MainLoop.h"
#include "tests/support/HandOffReceiver.h"

namespace {

using Event::HandOffQueue;

// The queue carries any command; the tests tell theirs apart by number.
Event::EventCommandType command(int n) { return static_cast<Event::EventCommandType>(n); }
// Undoes command(), so that results compare and print as plain numbers.
int32_t number(Event::EventCommandType c) { return static_cast<int32_t>(c); }

TEST(HandOffQueueTest, PostedCommandsArriveInOrder) {
  std::vector<std::pair<int32_t, intptr_t>> got;
  // The handler runs on this thread, inside drain, so the vector needs no lock although the
  // commands come from another thread.
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType c, intptr_t p) { got.emplace_back(number(c), p); });
  std::thread poster([] {
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(HandOffQueue::instance().post(command(i % 15), i));
  });
  // Joined first, so that all 100 commands are waiting when the single drain starts.
  poster.join();
  receiver.drain();
  ASSERT_EQ(got.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(got[i].first, i % 15);
    EXPECT_EQ(got[i].second, i);
  }
}

TEST(HandOffQueueTest, WithoutAReceiverNothingIsTaken) {
  EXPECT_FALSE(HandOffQueue::instance().isOpen());
  EXPECT_FALSE(HandOffQueue::instance().post(command(4), 0));
  // A send without a receiver returns false at once; waiting would never end.
  EXPECT_FALSE(HandOffQueue::instance().send(command(11), 0));
  EXPECT_FALSE(HandOffQueue::instance().isUiThread());
}

TEST(HandOffQueueTest, SendOnTheUiThreadRunsAtOnce) {
  int ran = 0;
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType, intptr_t p) { ran += static_cast<int>(p); });
  // No drain follows: the handler runs inside the call, since the UI thread waiting for itself
  // would never return.
  EXPECT_TRUE(HandOffQueue::instance().send(command(11), 5));
  EXPECT_EQ(ran, 5);
}

TEST(HandOffQueueTest, SentCommandsRunBeforeThePostedOnesWaiting) {
  std::vector<int32_t> got;
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType c, intptr_t) { got.push_back(number(c)); });
  HandOffQueue::instance().post(command(1), 0);
  HandOffQueue::instance().post(command(2), 0);
  std::atomic<bool> returned{false};
  // Read before the thread starts. Read later, the count could already include the send, and the
  // loop below would spin forever.
  const uint64_t before = HandOffQueue::instance().wakeCount();
  std::thread sender([&] {
    EXPECT_TRUE(HandOffQueue::instance().send(command(11), 0));
    returned = true;
  });
  // Wait until the send is queued: the wake count moves when it is.
  while (HandOffQueue::instance().wakeCount() == before) std::this_thread::yield();
  EXPECT_FALSE(returned.load());
  // Draining has to come before the join, because the sender stays blocked until its command has
  // run.
  receiver.drain();
  sender.join();
  EXPECT_EQ(got, (std::vector<int32_t>{11, 1, 2}));
}

TEST(HandOffQueueTest, ClosingDiscardsPostedAndReleasesSenders) {
  std::vector<std::pair<int32_t, intptr_t>> discarded;
  // The start value -1 tells a send that never returned from one that returned false.
  std::atomic<int> sendResult{-1};
  std::thread sender;
  {
    HandOffQueue& q = HandOffQueue::instance();
    q.open([](Event::EventCommandType, intptr_t) { FAIL() << "nothing runs after close"; }, [] {});
    q.post(command(9), 42);
    const uint64_t before = q.wakeCount();
    sender = std::thread([&] { sendResult = q.send(command(11), 0) ? 1 : 0; });
    while (q.wakeCount() == before) std::this_thread::yield();
    // Posted commands go to the callback with their parameter intact. The sent command does not:
    // its sender learns of the closing through the result false.
    q.close([&](Event::EventCommandType c, intptr_t p) { discarded.emplace_back(number(c), p); });
  }
  sender.join();
  EXPECT_EQ(sendResult.load(), 0);
  ASSERT_EQ(discarded.size(), 1u);
  EXPECT_EQ(discarded[0], (std::pair<int32_t, intptr_t>{9, 42}));
  EXPECT_FALSE(HandOffQueue::instance().post(command(9), 0));
}

TEST(HandOffQueueTest, AnEventWaitOnTheUiThreadServesSends) {
  std::vector<int32_t> got;
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType c, intptr_t) { got.push_back(number(c)); });
  Sync::Event done;
  // The other thread sends first and signals only once the send was served: a UI thread that did
  // not serve sends while it waits would never see the event.
  std::thread worker([&] {
    HandOffQueue::instance().send(command(5), 0);
    HandOffQueue::instance().send(command(6), 0);
    done.set();
  });
  // No drain is called, so both sends can only have been run by this wait.
  EXPECT_TRUE(done.wait());
  worker.join();
  EXPECT_EQ(got, (std::vector<int32_t>{5, 6}));
}

TEST(HandOffQueueTest, AnExceptionOfAPostedCommandLeavesTheRestQueued) {
  std::vector<int32_t> got;
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType c, intptr_t) {
    if (number(c) == 7) throw std::runtime_error("rethrown");
    got.push_back(number(c));
  });
  HandOffQueue::instance().post(command(1), 0);
  HandOffQueue::instance().post(command(7), 0);
  HandOffQueue::instance().post(command(2), 0);
  // Command 1 has run, and 7 was taken out before it threw. Only 2 is left for the next drain,
  // which therefore does not throw again.
  EXPECT_THROW(receiver.drain(), std::runtime_error);
  EXPECT_EQ(got, std::vector<int32_t>{1});
  receiver.drain();
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2}));
}

}  // namespace

namespace {

TEST(HandOffQueueTest, AFailingSendServedByAWaitEndsTheLoopInstead) {
  TestSupport::HandOffReceiver receiver(
      [](Event::EventCommandType, intptr_t) { throw std::runtime_error("sent failed"); });
  Sync::Event done;
  std::thread worker([&] {
    EXPECT_TRUE(HandOffQueue::instance().send(command(5), 0));  // released although its command failed
    done.set();
  });
  // The wait returns normally although the handler threw. The exception is kept and comes out of
  // MainLoop::run instead.
  EXPECT_TRUE(done.wait());
  worker.join();
  EXPECT_TRUE(Platform::MainLoop::quitRequested());
  EXPECT_THROW(Platform::MainLoop::run(), std::runtime_error);
}

}  // namespace

namespace {

TEST(HandOffQueueTest, AHoldKeepsPostedCommandsButServesSentOnes) {
  std::vector<int32_t> got;
  int wakes = 0;
  HandOffQueue& queue = HandOffQueue::instance();
  // Opened directly instead of through the receiver, because the test counts the wake calls
  // itself. The callbacks refer to local variables, so the queue must be closed before they go out
  // of scope.
  queue.open([&](Event::EventCommandType c, intptr_t) { got.push_back(number(c)); }, [&] { ++wakes; });
  queue.holdPosted();
  // Holds are counted: after two of them it takes two releases until posted commands run.
  queue.holdPosted();
  queue.post(command(1), 0);
  Sync::Event sent;
  std::thread worker([&] {
    EXPECT_TRUE(queue.send(command(5), 0));
    sent.set();
  });
  EXPECT_TRUE(sent.wait());  // the wait serves the sent command despite the hold
  worker.join();
  queue.drain();
  EXPECT_EQ(got, std::vector<int32_t>{5});
  // Taken after the worker was joined, since its send may have called the wake callback too.
  const int wakesBefore = wakes;
  queue.releasePosted();
  queue.drain();
  EXPECT_EQ(got, std::vector<int32_t>{5});  // still one hold
  EXPECT_EQ(wakes, wakesBefore);
  queue.releasePosted();
  EXPECT_EQ(wakes, wakesBefore + 1);  // the waiting command asks for a drain
  queue.drain();
  EXPECT_EQ(got, (std::vector<int32_t>{5, 1}));
  queue.releasePosted();  // an extra release does not go below zero
  queue.holdPosted();
  queue.releasePosted();
  EXPECT_EQ(wakes, wakesBefore + 1);  // nothing waits: no wake
  // Nothing is queued any more, so no discard callback is needed.
  queue.close({});
}

}  // namespace
