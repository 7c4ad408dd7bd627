#include "project/ModelLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/Sync.h"

namespace {

using Edit::ModelLock;

// Waits (without a time limit) until the condition holds.
template <typename Condition>
void waitUntil(Condition condition) {
  while (!condition()) std::this_thread::yield();
}

TEST(ModelLockTest, ReadersShareAndExcludeTheWriter) {
  ModelLock lock;
  lock.lock_shared();
  ASSERT_TRUE(lock.try_lock_shared());
  EXPECT_FALSE(lock.try_lock());
  lock.unlock_shared();
  EXPECT_FALSE(lock.try_lock());
  lock.unlock_shared();
  ASSERT_TRUE(lock.try_lock());
  EXPECT_FALSE(lock.try_lock_shared());
  EXPECT_FALSE(lock.try_lock());
  lock.unlock();
  EXPECT_TRUE(lock.try_lock_shared());
  lock.unlock_shared();
}

TEST(ModelLockTest, AWaitingWriterGoesBeforeNewReaders) {
  ModelLock lock;
  lock.lock_shared();  // a render holds the model
  std::atomic<bool> written{false};
  std::thread writer([&] {
    lock.lock();
    written = true;
    lock.unlock();
  });
  waitUntil([&] { return lock.writerWaiting(); });
  // A new reader would keep the writer waiting for ever under a steady stream of renders.
  EXPECT_FALSE(lock.try_lock_shared());
  std::atomic<bool> laterReaderIn{false};
  std::thread reader([&] {
    lock.lock_shared();
    laterReaderIn = true;
    EXPECT_TRUE(written);  // it got in only after the writer
    lock.unlock_shared();
  });
  EXPECT_FALSE(written);
  lock.unlock_shared();
  writer.join();
  reader.join();
  EXPECT_TRUE(written && laterReaderIn);
  EXPECT_FALSE(lock.writerWaiting());
}

TEST(ModelLockTest, ScopeDepthIsPerThread) {
  EXPECT_EQ(ModelLock::threadDepth(), 0);
  ModelLock::addThreadDepth(1);
  int32_t other = -1;
  std::thread([&] { other = ModelLock::threadDepth(); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(ModelLock::threadDepth(), 1);
  ModelLock::addThreadDepth(-1);
  EXPECT_EQ(ModelLock::threadDepth(), 0);
}

}  // namespace
