#include "foundation/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/HandOffQueue.h"
#include "platform/system/Process.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace std::chrono_literals;

// Lets a test hold the worker inside a task until it opens the gate.
struct Gate {
  Sync::Event entered;
  Sync::Event open;
  std::function<void()> task() {
    return [this] {
      entered.set();
      open.wait();
    };
  }
};

// What a test records from the worker's tasks.
struct Record {
  std::mutex mutex;
  std::vector<int> ran;
  void add(int v) {
    std::lock_guard lock(mutex);
    ran.push_back(v);
  }
  std::vector<int> get() {
    std::lock_guard lock(mutex);
    return ran;
  }
};

TEST(WorkerThreadTest, RunsTasksOldestFirst) {
  Record record;
  Worker::WorkerThread worker("Test");
  for (int i = 0; i < 5; ++i) worker.pushTask(0, [&record, i] { record.add(i); });
  worker.waitTasks();
  EXPECT_EQ(record.get(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// A worker bounded to 2: one task running (held at the gate) and two queued, keys 1 and 2.
class FullWorkerTest : public testing::Test {
 protected:
  void SetUp() override {
    worker.bound().setMax(2);
    worker.pushTask(0, gate.task());
    gate.entered.wait();  // the running task no longer counts against the bound
    worker.pushTask(1, [this] { record.add(1); });
    worker.pushTask(2, [this] { record.add(2); });
  }
  // Pushes task 3 on another thread; pushed says when the push has returned.
  void pushThird() {
    pusher = std::thread([this] {
      worker.pushTask(3, [this] { record.add(3); });
      pushed = true;
    });
  }
  void TearDown() override {
    gate.open.set();
    if (pusher.joinable()) pusher.join();
  }

  Gate gate;
  Record record;
  Worker::WorkerThread worker{"Bounded"};
  std::thread pusher;
  std::atomic<bool> pushed{false};
};

TEST_F(FullWorkerTest, APushWaitsUntilTheWorkerTakesTheNextTask) {
  pushThird();
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(pushed.load());
  EXPECT_EQ(worker.queuedCount(), 2u);
  gate.open.set();
  pusher.join();
  worker.waitTasks();
  EXPECT_EQ(record.get(), (std::vector<int>{1, 2, 3}));
}

TEST_F(FullWorkerTest, RemovingAQueuedTaskLetsAWaitingPushProceed) {
  pushThird();
  worker.removeTasks(1);
  pusher.join();  // returns while the gate is still closed
  EXPECT_TRUE(pushed.load());
  EXPECT_EQ(worker.queuedCount(), 2u);
  gate.open.set();
  worker.waitTasks();
  EXPECT_EQ(record.get(), (std::vector<int>{2, 3}));
}

TEST_F(FullWorkerTest, RemovingAnAbsentKeyChangesAndReleasesNothing) {
  worker.removeTasks(5);
  EXPECT_EQ(worker.queuedCount(), 2u);
  // Had the removal returned counts, this push would not wait.
  pushThird();
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(pushed.load());
  gate.open.set();
  pusher.join();
  worker.waitTasks();
  EXPECT_EQ(record.get(), (std::vector<int>{1, 2, 3}));
}

TEST(WorkerThreadTest, RemoveKeepsTheOrderOfTheRest) {
  Gate gate;
  Record record;
  Worker::WorkerThread worker("Keys");
  worker.pushTask(0, gate.task());
  gate.entered.wait();
  const int keys[] = {1, 2, 1, 3, 2, 1, 4};
  for (int i = 0; i < 7; ++i) worker.pushTask(keys[i], [&record, i] { record.add(i); });
  worker.removeTasks(1);
  gate.open.set();
  worker.waitTasks();
  EXPECT_EQ(record.get(), (std::vector<int>{1, 3, 4, 6}));
}

// The queue keeps its storage from task to task, so its oldest task moves along it: tasks run before
// the gate shift where the queued ones start, so that they wrap around the end of the storage, and
// grow it while wrapped, before a key is removed.
TEST(WorkerThreadTest, OrderAndRemovalHoldWhereverTheQueueStarts) {
  struct Case {
    int runFirst;  // tasks run before the gate
    int queued;    // tasks queued behind it, key i % 3
    int removedKey;
  } cases[] = {
      {0, 7, 1},    // from the start, no wrap
      {10, 12, 0},  // wraps
      {13, 40, 2},  // wraps, then grows while wrapped
      {29, 70, 1},  // the same after a growth
  };
  for (const Case& c : cases) {
    Record record;
    Worker::WorkerThread worker("Ring");
    for (int i = 0; i < c.runFirst; ++i) worker.pushTask(9, [] {});
    Gate gate;
    worker.pushTask(9, gate.task());
    gate.entered.wait();
    for (int i = 0; i < c.queued; ++i) worker.pushTask(i % 3, [&record, i] { record.add(i); });
    worker.removeTasks(c.removedKey);
    gate.open.set();
    worker.waitTasks();
    std::vector<int> expected;
    for (int i = 0; i < c.queued; ++i) {
      if (i % 3 != c.removedKey) expected.push_back(i);
    }
    EXPECT_EQ(record.get(), expected) << c.runFirst << " run first, " << c.queued << " queued";
  }
}

// The player counts the running task too: a worker is idle only once it has finished.
TEST(WorkerThreadTest, PendingCountsTheRunningTaskAndQueuedCountDoesNot) {
  Gate gate;
  Worker::WorkerThread worker("Pending");
  EXPECT_EQ(worker.pendingCount(), 0u);
  worker.pushTask(0, gate.task());
  gate.entered.wait();
  worker.pushTask(0, [] {});
  EXPECT_EQ(worker.queuedCount(), 1u);
  EXPECT_EQ(worker.pendingCount(), 2u);
  gate.open.set();
  worker.waitTasks();
  EXPECT_EQ(worker.pendingCount(), 0u);
}

// A push wakes the worker only when it sleeps; whether it sleeps, is about to, or is still at work
// on the task before, every task is taken (a lost wake-up would leave it queued past the deadline).
TEST(WorkerThreadTest, EveryPushReachesTheWorkerAsleepOrAwake) {
  Worker::WorkerThread worker("Wake");
  std::mutex mutex;
  std::condition_variable ranSignal;
  int ran = 0;
  for (int i = 0; i < 500; ++i) {
    worker.pushTask(0, [&] {
      std::lock_guard lock(mutex);
      ++ran;
      ranSignal.notify_one();
    });
    if (i % 3 == 0) continue;  // now and then the next push comes while the worker is still busy
    std::unique_lock lock(mutex);
    ASSERT_TRUE(ranSignal.wait_for(lock, 30s, [&] { return ran == i + 1; })) << i;
  }
  worker.waitTasks();
  EXPECT_EQ(ran, 500);
  EXPECT_EQ(worker.pendingCount(), 0u);
}

TEST(WorkerThreadTest, WaitTasksOnAnIdleWorkerReturns) {
  Worker::WorkerThread worker("Idle");
  worker.waitTasks();
  EXPECT_EQ(worker.queuedCount(), 0u);
}

TEST(WorkerThreadTest, WaitTasksReturnsAfterEveryQueuedTask) {
  Gate gate;
  std::atomic<int> done{0};
  Worker::WorkerThread worker("Flush");
  worker.pushTask(0, gate.task());
  for (int i = 0; i < 5; ++i) worker.pushTask(0, [&] { ++done; });
  std::thread opener([&] {
    gate.entered.wait();
    gate.open.set();
  });
  worker.waitTasks();
  EXPECT_EQ(done.load(), 5);
  opener.join();
}

TEST(WorkerThreadTest, StopWaitsForTheRunningTaskAndDropsTheQueue) {
  Gate gate;
  std::atomic<bool> finished{false};
  std::atomic<int> queuedRan{0};
  Worker::WorkerThread worker("Stop");
  worker.pushTask(0, [&] {
    gate.entered.set();
    gate.open.wait();
    finished = true;
  });
  gate.entered.wait();
  for (int i = 0; i < 3; ++i) worker.pushTask(0, [&] { ++queuedRan; });
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.open.set();
  });
  worker.stop();
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(queuedRan.load(), 0);
  EXPECT_EQ(worker.queuedCount(), 0u);
  worker.pushTask(0, [&] { ++queuedRan; });
  EXPECT_EQ(worker.queuedCount(), 0u);
  worker.waitTasks();  // a flush of a stopped worker returns at once
  EXPECT_EQ(queuedRan.load(), 0);
  opener.join();
}

TEST(WorkerThreadTest, StopReleasesAPusherWaitingForRoom) {
  Gate gate;
  Worker::WorkerThread worker("Full");
  worker.bound().setMax(1);
  worker.pushTask(0, gate.task());
  gate.entered.wait();
  worker.pushTask(0, [] {});
  std::atomic<bool> ran{false};
  std::thread pusher([&] { worker.pushTask(0, [&] { ran = true; }); });
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.open.set();
  });
  worker.stop();
  pusher.join();
  opener.join();
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(worker.queuedCount(), 0u);
}

// A spinning worker and a spinning pusher keep the order and the bound: the pusher, finding no
// room within its spin, waits as before.
TEST(WorkerThreadTest, IdleSpinKeepsTheOrderAndTheBound) {
  Record record;
  Worker::WorkerThread worker("Spin");
  worker.bound().setMax(2);
  worker.setIdleSpin(1ms);
  for (int i = 0; i < 200; ++i) worker.pushTask(0, [&record, i] { record.add(i); });
  worker.waitTasks();
  std::vector<int> expected(200);
  for (int i = 0; i < 200; ++i) expected[i] = i;
  EXPECT_EQ(record.get(), expected);

  Gate gate;
  worker.pushTask(0, gate.task());
  gate.entered.wait();
  worker.pushTask(1, [] {});
  worker.pushTask(2, [] {});
  std::atomic<bool> pushed{false};
  std::thread pusher([&] {
    worker.pushTask(3, [&record] { record.add(3); });
    pushed = true;
  });
  std::this_thread::sleep_for(50ms);  // well past the spin
  EXPECT_FALSE(pushed.load());
  EXPECT_EQ(worker.queuedCount(), 2u);
  gate.open.set();
  pusher.join();
  worker.waitTasks();
  EXPECT_EQ(record.get().back(), 3);
}

// A pusher spinning for room (the spin far longer than the test's time limit) returns on stop.
TEST(WorkerThreadTest, StopReleasesAPusherSpinningForRoom) {
  Gate gate;
  Worker::WorkerThread worker("SpinFull");
  worker.bound().setMax(1);
  worker.setIdleSpin(std::chrono::hours(1));
  worker.pushTask(0, gate.task());
  gate.entered.wait();
  worker.pushTask(0, [] {});
  std::atomic<bool> ran{false};
  std::thread pusher([&] { worker.pushTask(0, [&] { ran = true; }); });
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.open.set();
  });
  worker.stop();
  pusher.join();
  opener.join();
  EXPECT_FALSE(ran.load());
}

// A lost wake-up would leave stop() waiting for good (the test's time limit ends it); a stop that
// returns has ended the thread with nothing left in the queue.
TEST(WorkerThreadTest, StopRightAfterStartNeverLosesItsWakeUp) {
  for (int i = 0; i < 300; ++i) {
    Worker::WorkerThread worker("Short");
    if (i % 2) worker.pushTask(0, [] {});
    worker.stop();
    ASSERT_EQ(worker.queuedCount(), 0u) << i;
  }
}

// The flush returns once the running task has finished, though the worker stops meanwhile.
TEST(WorkerThreadTest, AFlushWaitingWhileTheWorkerStopsReturns) {
  Gate gate;
  std::atomic<bool> taskDone{false};
  std::atomic<bool> doneWhenFlushReturned{false};
  Worker::WorkerThread worker("Flush");
  worker.pushTask(0, [&] {
    gate.task()();
    taskDone = true;
  });
  gate.entered.wait();
  std::thread flusher([&] {
    worker.waitTasks();
    doneWhenFlushReturned = taskDone.load();
  });
  std::this_thread::sleep_for(20ms);
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.open.set();
  });
  worker.stop();
  flusher.join();
  opener.join();
  EXPECT_TRUE(doneWhenFlushReturned.load());
  EXPECT_EQ(worker.queuedCount(), 0u);
}

TEST(WorkerThreadTest, AThrowingTaskIsLoggedPostedAndTheWorkerGoesOn) {
  TestSupport::LogCapture log;
  std::vector<std::pair<Event::EventCommandType, std::string>> commands;
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType command, intptr_t payload) {
    std::unique_ptr<System::Error> e(reinterpret_cast<System::Error*>(payload));
    commands.emplace_back(command, e->what());
  });
  std::atomic<bool> nextRan{false};
  {
    Worker::WorkerThread worker("Thrower");
    worker.pushTask(0, [] { throw System::Error("task failed"); });
    worker.pushTask(0, [&] { nextRan = true; });
    worker.waitTasks();
  }
  EXPECT_TRUE(nextRan.load());
  EXPECT_EQ(log.texts("ERROR", "Worker::WorkerThread::processTask"),
            std::vector<std::string>{"[Thrower] exception.\ntask failed"});
  receiver.drain();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].first, Event::EventCommandType::RethrowException);
  EXPECT_EQ(commands[0].second, "task failed");
}

// What a library outside the program's error classes may throw from inside a task.
struct ForeignError {};

TEST(WorkerThreadTest, AnyThrownTypeIsLoggedPostedAndTheWorkerGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> task;
    std::string text;
  } cases[] = {
      {"a standard exception", [] { throw std::runtime_error("bad state"); }, "bad state"},
      {"an int", [] { throw 42; }, "unknown exception"},
      {"a foreign class", [] { throw ForeignError{}; }, "unknown exception"},
  };
  for (const Case& c : cases) {
    TestSupport::LogCapture log;
    std::vector<std::string> posted;
    TestSupport::HandOffReceiver receiver([&](Event::EventCommandType command, intptr_t payload) {
      std::unique_ptr<System::Error> e(reinterpret_cast<System::Error*>(payload));
      if (command == Event::EventCommandType::RethrowException) posted.emplace_back(e->what());
    });
    std::atomic<bool> nextRan{false};
    {
      Worker::WorkerThread worker("Foreign");
      worker.pushTask(0, c.task);
      worker.pushTask(0, [&] { nextRan = true; });
      worker.waitTasks();
    }
    EXPECT_TRUE(nextRan.load()) << c.what;
    EXPECT_EQ(log.texts("ERROR", "Worker::WorkerThread::processTask"),
              std::vector<std::string>{"[Foreign] exception.\n" + c.text})
        << c.what;
    receiver.drain();
    EXPECT_EQ(posted, std::vector<std::string>{c.text}) << c.what;
  }
}

// The UI thread waits for a worker whose task sends to the UI thread: the wait serves the send.
TEST(WorkerThreadTest, UiThreadWaitsServeSentHandOffs) {
  const uint64_t ui = Platform::Process::currentThreadId();
  std::vector<uint64_t> ranOn;
  TestSupport::HandOffReceiver receiver(
      [&](Event::EventCommandType, intptr_t) { ranOn.push_back(Platform::Process::currentThreadId()); });
  Worker::WorkerThread worker("Sender");
  std::atomic<bool> sent{false};
  worker.pushTask(0,
                  [&] { sent = Event::HandOffQueue::instance().send(Event::EventCommandType::SetClipboardImage, 0); });
  worker.waitTasks();
  EXPECT_TRUE(sent.load());
  // And a stop while the running task sends.
  Sync::Event entered;
  worker.pushTask(0, [&] {
    entered.set();
    Event::HandOffQueue::instance().send(Event::EventCommandType::SetClipboardImage, 0);
  });
  entered.wait();
  worker.stop();
  ASSERT_EQ(ranOn.size(), 2u);
  EXPECT_EQ(ranOn[0], ui);
  EXPECT_EQ(ranOn[1], ui);
}

// The UI thread pushing to a full worker, whose running task sends to the UI thread: the wait for
// room serves the send, so the task ends and makes room.
TEST(WorkerThreadTest, AUiThreadPushWaitingForRoomServesSentHandOffs) {
  const uint64_t ui = Platform::Process::currentThreadId();
  std::vector<uint64_t> ranOn;
  TestSupport::HandOffReceiver receiver(
      [&](Event::EventCommandType, intptr_t) { ranOn.push_back(Platform::Process::currentThreadId()); });
  Record record;
  Worker::WorkerThread worker("SendFull");
  worker.bound().setMax(1);
  Sync::Event entered;
  worker.pushTask(0, [&] {
    entered.set();
    Event::HandOffQueue::instance().send(Event::EventCommandType::SetClipboardImage, 0);
    record.add(1);
  });
  entered.wait();
  worker.pushTask(0, [&] { record.add(2); });  // the queue is full now
  worker.pushTask(0, [&] { record.add(3); });  // waits for room while the first task sends
  worker.waitTasks();
  EXPECT_EQ(record.get(), (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(ranOn.size(), 1u);
  EXPECT_EQ(ranOn[0], ui);
}

}  // namespace
