#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "foundation/WorkerThread.h"
#include "project/Object.h"
#include "render/SceneWalk.h"

namespace {

using Render::GroupListPool;
using Render::WalkGroupList;

std::shared_ptr<Edit::Object> makeObject() { return std::make_shared<Edit::Object>(nullptr); }

// A list a task still holds is never handed out again; once dropped it comes back empty.
TEST(GroupListPoolTest, AListComesBackEmptyOnlyOnceNothingElseHoldsIt) {
  GroupListPool pool;
  auto object = makeObject();
  std::vector<std::shared_ptr<WalkGroupList>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(pool.take());
    held.back()->push_back(object);
  }
  EXPECT_NE(held[0], held[1]);
  EXPECT_NE(held[1], held[2]);
  EXPECT_NE(held[0], held[2]);

  WalkGroupList* dropped = held[1].get();
  held[1].reset();
  std::shared_ptr<WalkGroupList> again = pool.take();
  EXPECT_EQ(again.get(), dropped);
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(held[0]->size(), 1u);  // the held ones were left alone
  EXPECT_EQ(held[2]->size(), 1u);
}

// Between frames the kept lists hold no object alive; the held ones keep theirs.
TEST(GroupListPoolTest, ClearUnusedLetsTheObjectsGoButLeavesHeldLists) {
  GroupListPool pool;
  auto object = makeObject();
  std::weak_ptr<Edit::Object> watch = object;
  std::shared_ptr<WalkGroupList> held = pool.take();
  held->push_back(object);
  pool.take()->push_back(object);
  object.reset();
  pool.clearUnused();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(held->size(), 1u);
  held.reset();
  pool.clearUnused();
  EXPECT_TRUE(watch.expired());
}

// With more lists held than it keeps, the pool goes on with lists of their own.
TEST(GroupListPoolTest, MoreHeldListsThanKeptAreStillDistinct) {
  GroupListPool pool;
  std::vector<std::shared_ptr<WalkGroupList>> held;
  for (int i = 0; i < 100; ++i) held.push_back(pool.take());
  for (size_t i = 0; i < held.size(); ++i) {
    for (size_t j = i + 1; j < held.size(); ++j) ASSERT_NE(held[i], held[j]) << i << " " << j;
  }
}

// Lists filled on one thread and read by tasks on a worker of bound 8, as the walk hands them to
// its object thread: no task finds its list changed under it.
TEST(GroupListPoolTest, ListsHandedToAWorkerAreNotReusedWhileItReadsThem) {
  constexpr int kTasks = 2000;
  GroupListPool pool;
  std::vector<std::shared_ptr<Edit::Object>> objects;
  for (int i = 0; i < 4; ++i) objects.push_back(makeObject());
  std::atomic<int> wrong{0};
  std::atomic<int> ran{0};
  {
    Worker::WorkerThread worker("Lists");
    worker.bound().setMax(8);
    for (int i = 0; i < kTasks; ++i) {
      std::shared_ptr<WalkGroupList> list = pool.take();
      const size_t count = 1 + i % 3;
      for (size_t k = 0; k < count; ++k) list->push_back(objects[(i + k) % objects.size()]);
      worker.pushTask(0, [list, i, count, &objects, &wrong, &ran] {
        bool same = list->size() == count;
        for (size_t k = 0; same && k < count; ++k) same = (*list)[k] == objects[(i + k) % objects.size()];
        if (!same) ++wrong;
        ++ran;
      });
    }
    worker.waitTasks();
  }
  EXPECT_EQ(ran.load(), kTasks);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
