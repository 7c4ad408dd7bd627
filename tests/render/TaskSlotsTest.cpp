#include "render/TaskSlots.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/WorkerThread.h"

namespace {

using Render::TaskSlots;

// A task that counts its runs and holds a shared token, so that a test sees when it is destroyed.
struct CountingTask {
  CountingTask(int* runs, std::shared_ptr<int> token) : runs(runs), token(std::move(token)) {}
  int* runs;
  std::shared_ptr<int> token;
  void operator()() { ++*runs; }
};

// The same, too large for a slot.
struct LargeTask {
  LargeTask(int* runs, std::shared_ptr<int> token) : runs(runs), token(std::move(token)) {}
  int* runs;
  std::shared_ptr<int> token;
  std::array<char, TaskSlots::kSlotSize + 1> padding{};
  void operator()() { ++*runs; }
};
static_assert(!TaskSlots::fits<LargeTask>());
static_assert(TaskSlots::fits<CountingTask>());

TEST(TaskSlotsTest, ATaskRunsOnceAndFreesItsSlot) {
  TaskSlots slots;
  int runs = 0;
  auto token = std::make_shared<int>(0);
  std::function<void()> task = slots.make<CountingTask>(&runs, token);
  EXPECT_EQ(slots.freeCount(), TaskSlots::kSlotCount - 1);
  EXPECT_EQ(token.use_count(), 2);
  task();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(slots.freeCount(), TaskSlots::kSlotCount);
  EXPECT_EQ(token.use_count(), 1);  // destroyed once it has run
}

// With every slot taken, and for a task too large for one, the task goes on the heap and runs the same.
TEST(TaskSlotsTest, ATaskGoesOnTheHeapWhenTheSlotsAreFullOrItIsTooLarge) {
  TaskSlots slots;
  int runs = 0;
  auto token = std::make_shared<int>(0);
  std::vector<std::function<void()>> held;
  for (size_t i = 0; i < TaskSlots::kSlotCount; ++i) held.push_back(slots.make<CountingTask>(&runs, token));
  EXPECT_EQ(slots.freeCount(), 0u);

  std::function<void()> extra = slots.make<CountingTask>(&runs, token);
  std::function<void()> large = slots.make<LargeTask>(&runs, token);
  extra();
  large();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(slots.freeCount(), 0u);  // the heap tasks took no slot, nor freed one of the others
  const long held16 = static_cast<long>(TaskSlots::kSlotCount) + 1;
  EXPECT_EQ(token.use_count(), held16 + 2);  // a heap task lives as long as its function
  extra = nullptr;
  large = nullptr;
  EXPECT_EQ(token.use_count(), held16);

  for (auto& task : held) task();
  EXPECT_EQ(slots.freeCount(), TaskSlots::kSlotCount);

  TaskSlots empty;
  std::function<void()> alone = empty.make<LargeTask>(&runs, token);
  EXPECT_EQ(empty.freeCount(), TaskSlots::kSlotCount);
  alone();
  EXPECT_EQ(runs, 2 + static_cast<int>(TaskSlots::kSlotCount) + 1);
}

TEST(TaskSlotsTest, ATaskThatThrowsFreesItsSlot) {
  TaskSlots slots;
  auto token = std::make_shared<int>(0);
  std::function<void()> task = slots.make<std::function<void()>>([token] { throw std::runtime_error("failed"); });
  EXPECT_EQ(slots.freeCount(), TaskSlots::kSlotCount - 1);
  EXPECT_THROW(task(), std::runtime_error);
  EXPECT_EQ(slots.freeCount(), TaskSlots::kSlotCount);
  EXPECT_EQ(token.use_count(), 1);
}

// What a stopped worker dropped never runs: its tasks go with the slots, or when they are cleared.
TEST(TaskSlotsTest, TasksThatNeverRanAreDestroyedWithTheSlots) {
  int runs = 0;
  auto token = std::make_shared<int>(0);
  {
    TaskSlots slots;
    for (int i = 0; i < 3; ++i) slots.make<CountingTask>(&runs, token);
    slots.make<CountingTask>(&runs, token)();
    EXPECT_EQ(token.use_count(), 4);
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(token.use_count(), 1);

  TaskSlots slots;
  for (int i = 0; i < 5; ++i) slots.make<CountingTask>(&runs, token);
  slots.destroyUnrun();
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(slots.freeCount(), TaskSlots::kSlotCount);
  // The freed slots take tasks again.
  slots.make<CountingTask>(&runs, token)();
  EXPECT_EQ(runs, 2);
}

// Made on one thread, run and freed on the worker's: the slots go round many times under the
// worker's bound of 8 (at most 8 queued, one running and one being made), and the tasks keep their order.
TEST(TaskSlotsTest, TasksThroughAWorkerRunInOrderAndFreeEverySlot) {
  constexpr int kTasks = 2000;
  TaskSlots slots;
  std::mutex mutex;
  std::vector<int> ran;
  {
    Worker::WorkerThread worker("Slots");
    worker.bound().setMax(8);
    for (int i = 0; i < kTasks; ++i) {
      worker.pushTask(0, slots.make<std::function<void()>>([&mutex, &ran, i] {
        std::lock_guard lock(mutex);
        ran.push_back(i);
      }));
    }
    worker.waitTasks();
    EXPECT_EQ(slots.freeCount(), TaskSlots::kSlotCount);
  }
  std::vector<int> expected(kTasks);
  for (int i = 0; i < kTasks; ++i) expected[i] = i;
  EXPECT_EQ(ran, expected);
}

}  // namespace
