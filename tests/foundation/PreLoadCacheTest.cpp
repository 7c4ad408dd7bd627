/*
 * Exercises a keyed cache whose values are produced by loader tasks on a worker, together with the
 * size-bounded store beneath it. A loader hands its result over by calling put on the cache, so
 * get returns what arrived through that call. Tests that need a key to stay pending first occupy
 * the worker with a gate task, start the getter on another thread, poll isPending and then open
 * the gate. The tests that use loaders or waiting threads also create a Watchdog.
 */
#include "foundation/PreLoadCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Watchdog.h"

namespace {

using namespace std::chrono_literals;
using Cache = System::PreLoadCache<int, std::string>;
using Store = System::LruCache<int, std::string>;

// Budgets are given to the cache in megabytes, entry sizes in the unit of used(). With a budget of
// 1, four entries of 262144 fit exactly and a fifth evicts.
constexpr uint64_t kMegabyte = 1 << 20;

// The keys come out from most to least recently used, so comparing the vector checks the eviction
// order as well as the contents.
std::vector<int> keysOf(const Store& store) {
  std::vector<int> keys;
  for (const auto& entry : store.entries()) keys.push_back(entry.key);
  return keys;
}

std::vector<int> keysOf(const Cache& cache) {
  std::vector<int> keys;
  // The keys are copied out inside the callback, so no reference to the store is kept after
  // inspect returns.
  cache.inspect([&](const Store& store) { keys = keysOf(store); });
  return keys;
}

// A loader that counts its runs and stores "v<key>" with the given size.
struct CountingLoader {
  Cache& cache;
  // Atomic because the loader runs on the worker while the test thread reads the count.
  std::atomic<int> runs{0};
  Cache::Loader make(int key, uint64_t size = 1) {
    // The closure keeps a pointer to this object, so the object has to live until the task has
    // run.
    return [this, key, size] {
      ++runs;
      cache.put(key, std::make_shared<std::string>("v" + std::to_string(key)), size);
    };
  }
};

// Holds the cache's worker inside a task until released.
struct WorkerGate {
  // One event reports that the task has started, the other lets it finish.
  Sync::Event entered;
  Sync::Event open;
  void block(Cache& cache, int key) {
    cache.pushLoadTask(key, [this] {
      entered.set();
      open.wait();
    });
    // Without this wait the caller could go on before the worker is occupied, and a load queued
    // next might not be held back.
    entered.wait();
  }
};

TEST(LruCacheTest, EvictsLeastRecentlyUsedAndKeepsUsedWithinBudget) {
  Store store;
  store.setBudget(10);
  store.insert(1, std::make_shared<std::string>("a"), 4);
  store.insert(2, std::make_shared<std::string>("b"), 4);
  ASSERT_NE(store.find(1), nullptr);  // 1 is now the most recent
  // 4 + 4 + 4 = 12 exceeds 10, so key 2, now the least recent, leaves and 8 remain.
  store.insert(3, std::make_shared<std::string>("c"), 4);
  EXPECT_EQ(keysOf(store), (std::vector<int>{3, 1}));
  EXPECT_EQ(store.used(), 8u);

  // Replacing a key counts only its new size: exactly the budget stays.
  store.insert(1, std::make_shared<std::string>("a2"), 6);
  EXPECT_EQ(keysOf(store), (std::vector<int>{1, 3}));
  // 4 for key 3 plus 6 for key 1. Had the old 4 of key 1 still counted, the sum of 14 would have
  // pushed key 3 out.
  EXPECT_EQ(store.used(), 10u);
  EXPECT_EQ(*store.find(1), "a2");
  // The find above keeps key 1 recent, so 10 + 2 = 12 evicts key 3 and leaves 8.
  store.insert(2, std::make_shared<std::string>("b"), 2);
  EXPECT_EQ(keysOf(store), (std::vector<int>{2, 1}));
  EXPECT_EQ(store.used(), 8u);

  // A value larger than the budget drives the rest out, then leaves itself; its holder keeps it.
  auto big = std::make_shared<std::string>("big");
  store.insert(9, big, 11);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.used(), 0u);
  EXPECT_EQ(*big, "big");
}

TEST(PreLoadCacheTest, TwoGettersOfAnAbsentKeyShareOneLoad) {
  TestSupport::Watchdog watchdog("two getters");
  Cache cache(1, 16);
  WorkerGate gate;
  gate.block(cache, 100);
  CountingLoader loader{cache};
  std::shared_ptr<std::string> a, b;
  std::thread first([&] { a = cache.get(1, loader.make(1)); });
  while (!cache.isPending(1)) std::this_thread::sleep_for(1ms);
  std::thread second([&] { b = cache.get(1, loader.make(1)); });
  // The key is already pending, so nothing shows when the second getter has arrived; the pause
  // gives it time. If it comes late it finds the stored value, and the count is 1 either way.
  std::this_thread::sleep_for(20ms);
  gate.open.set();
  first.join();
  second.join();
  EXPECT_EQ(loader.runs.load(), 1);
  ASSERT_NE(a, nullptr);
  // Comparing addresses shows that both got the same object and not two equal strings.
  EXPECT_EQ(a.get(), b.get());
}

TEST(PreLoadCacheTest, GetAfterPushWaitsForThePushedLoad) {
  TestSupport::Watchdog watchdog("push then get");
  Cache cache(1, 16);
  CountingLoader loader{cache};
  cache.pushLoadTask(5, loader.make(5));
  cache.pushLoadTask(5, loader.make(5));
  const auto value = cache.get(5, loader.make(5));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, "v5");
  EXPECT_EQ(loader.runs.load(), 1);
  // A stored key is not loaded again by a push.
  cache.pushLoadTask(5, loader.make(5));
  // Without this wait the count could be read before a wrongly queued load had run.
  cache.worker().waitTasks();
  EXPECT_EQ(loader.runs.load(), 1);
}

TEST(PreLoadCacheTest, EmptyLoaderClaimsTheKeyAndLaterGetsWaitForThePut) {
  TestSupport::Watchdog watchdog("claim");
  Cache cache(1, 16);
  bool claimed = false;
  // With an empty loader get does not block on an absent key: it returns null, sets the flag and
  // leaves the key pending. The claimer then owes a put, which is what wakes later callers.
  EXPECT_EQ(cache.get(7, {}, &claimed), nullptr);
  EXPECT_TRUE(claimed);
  EXPECT_TRUE(cache.isPending(7));

  std::shared_ptr<std::string> waited, looked;
  std::thread getter([&] {
    // Starts as true so that the check below proves get wrote false.
    bool again = true;
    waited = cache.get(7, {}, &again);
    EXPECT_FALSE(again);
  });
  std::thread looker([&] { looked = cache.getOrWait(7); });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(waited, nullptr);
  cache.put(7, std::make_shared<std::string>("seven"), 1);
  getter.join();
  looker.join();
  ASSERT_NE(waited, nullptr);
  EXPECT_EQ(*waited, "seven");
  EXPECT_EQ(looked.get(), waited.get());
}

TEST(PreLoadCacheTest, LookupsWithoutALoaderNeverLeaveAPendingKey) {
  TestSupport::Watchdog watchdog("lookups");
  Cache cache(1, 16);
  EXPECT_EQ(cache.getOrWait(3), nullptr);
  EXPECT_EQ(cache.find(3), nullptr);
  EXPECT_FALSE(cache.isPending(3));

  // A claimed key released by an empty put: its waiter wakes with empty, nothing is stored, and
  // the next claim is a fresh one.
  bool claimed = false;
  cache.get(3, {}, &claimed);
  ASSERT_TRUE(claimed);
  // Starts non-null, so a null afterwards can only come from getOrWait.
  std::shared_ptr<std::string> waited = std::make_shared<std::string>("x");
  std::thread waiter([&] { waited = cache.getOrWait(3); });
  std::this_thread::sleep_for(10ms);
  cache.put(3, nullptr, 0);
  waiter.join();
  EXPECT_EQ(waited, nullptr);
  EXPECT_FALSE(cache.isPending(3));
  cache.get(3, {}, &claimed);
  EXPECT_TRUE(claimed);
  cache.put(3, nullptr, 0);
}

TEST(PreLoadCacheTest, AFailedLoadReleasesItsWaitersAndTheNextGetLoadsAgain) {
  TestSupport::Watchdog watchdog("failed load");
  Cache cache(1, 16);
  int runs = 0;
  // The exception stays inside the cache; the getter sees only a null result.
  const Cache::Loader throwing = [&] {
    ++runs;
    throw std::runtime_error("unreadable");
  };
  // A loader that returns without a put counts as a failed load too, otherwise its getter would
  // wait forever.
  const Cache::Loader silent = [&] { ++runs; };
  EXPECT_EQ(cache.get(4, throwing), nullptr);
  EXPECT_EQ(cache.get(4, silent), nullptr);
  EXPECT_FALSE(cache.isPending(4));
  EXPECT_EQ(runs, 2);
  CountingLoader loader{cache};
  ASSERT_NE(cache.get(4, loader.make(4)), nullptr);
}

TEST(PreLoadCacheTest, ALoaderThrowingAForeignTypeReleasesItsWaiters) {
  TestSupport::Watchdog watchdog("foreign throw");
  Cache cache(1, 16);
  int runs = 0;
  const Cache::Loader throwing = [&] {
    ++runs;
    // An int is not a std::exception, so a handler for that type alone would miss it.
    throw 7;
  };
  EXPECT_EQ(cache.get(5, throwing), nullptr);
  EXPECT_FALSE(cache.isPending(5));
  EXPECT_EQ(runs, 1);
  CountingLoader loader{cache};
  ASSERT_NE(cache.get(5, loader.make(5)), nullptr);
}

TEST(PreLoadCacheTest, ZeroBudgetStoresNothingButHandsOutTheValue) {
  TestSupport::Watchdog watchdog("zero budget");
  Cache cache(0, 16);
  CountingLoader loader{cache};
  // Each value of size 10 leaves the empty budget at once, so the second round loads again and the
  // count reaches 2.
  for (int i = 0; i < 2; ++i) {
    const auto value = cache.get(1, loader.make(1, 10));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, "v1");
  }
  EXPECT_EQ(loader.runs.load(), 2);
  EXPECT_EQ(cache.used(), 0u);
  EXPECT_TRUE(keysOf(cache).empty());
}

TEST(PreLoadCacheTest, SetCacheSizeTrimsAtOnceAndFindProtectsAnEntry) {
  Cache cache(1, 16);
  for (int k = 1; k <= 4; ++k) cache.put(k, std::make_shared<std::string>("v"), kMegabyte / 4);
  EXPECT_EQ(keysOf(cache), (std::vector<int>{4, 3, 2, 1}));
  ASSERT_NE(cache.find(1), nullptr);  // moved to the front
  // The new budget evicts right away, without waiting for another put.
  cache.setCacheSize(0);
  EXPECT_TRUE(keysOf(cache).empty());
  EXPECT_EQ(cache.budget(), 0u);

  cache.setCacheSize(1);
  for (int k = 1; k <= 4; ++k) cache.put(k, std::make_shared<std::string>("v"), kMegabyte / 4);
  ASSERT_NE(cache.find(1), nullptr);
  cache.put(5, std::make_shared<std::string>("v"), kMegabyte / 4);
  // After the refill and the find the order is 1, 4, 3, 2. Putting 5 exceeds the megabyte and
  // drops 2, the last one.
  EXPECT_EQ(keysOf(cache), (std::vector<int>{5, 1, 4, 3}));
  cache.removeIf([](int k) { return k % 2 == 1; });
  EXPECT_EQ(keysOf(cache), (std::vector<int>{4}));
  EXPECT_EQ(cache.used(), kMegabyte / 4);
}

TEST(PreLoadCacheTest, StopReleasesAWaiterWithEmpty) {
  TestSupport::Watchdog watchdog("stop");
  Cache cache(1, 16);
  WorkerGate gate;
  gate.block(cache, 100);
  CountingLoader loader{cache};
  std::shared_ptr<std::string> got = std::make_shared<std::string>("x");
  std::thread waiter([&] { got = cache.get(2, loader.make(2)); });
  while (!cache.isPending(2)) std::this_thread::sleep_for(1ms);
  // stop runs on its own thread so that the gate can be opened while it is in progress.
  std::thread stopper([&] { cache.stop(); });
  // stop has to begin before the gate opens; a worker released earlier could still run the queued
  // load and make the count 1.
  std::this_thread::sleep_for(10ms);
  gate.open.set();
  stopper.join();
  waiter.join();
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(loader.runs.load(), 0);
  // A stopped cache registers nothing.
  EXPECT_EQ(cache.get(2, loader.make(2)), nullptr);
  EXPECT_FALSE(cache.isPending(2));
}

TEST(PreLoadCacheTest, ClearRunsQueuedLoadsThenEmptiesTheStore) {
  TestSupport::Watchdog watchdog("clear");
  Cache cache(1, 16);
  CountingLoader loader{cache};
  for (int k = 0; k < 5; ++k) cache.pushLoadTask(k, loader.make(k));
  // No waitTasks is needed before the checks: clear itself lets the five queued loads finish and
  // only then empties the store.
  cache.clear();
  EXPECT_EQ(loader.runs.load(), 5);
  EXPECT_TRUE(keysOf(cache).empty());
  EXPECT_EQ(cache.used(), 0u);
}

// Many threads asking for overlapping keys while the budget evicts: every get returns its key's
// value, each key loads at most once at a time, and nothing stays pending.
TEST(PreLoadCacheTest, ConcurrentGettersUnderEvictionAlwaysReceiveTheirValue) {
  TestSupport::Watchdog watchdog("concurrent getters");
  Cache cache(0, 16);
  cache.setCacheSize(1);
  std::atomic<int> inFlight[8] = {};
  std::atomic<bool> overlapped{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // 7 and 8 share no factor, so each thread cycles through all eight keys, and t shifts
        // where it starts: thread 0 asks for 0, 7, 6 and so on, thread 1 for 1, 0, 7.
        const int key = (i * 7 + t) % 8;
        const auto value = cache.get(key, [&, key] {
          // fetch_add returns the previous count; anything but 0 means another load of the same
          // key is still running.
          if (inFlight[key].fetch_add(1) != 0) overlapped = true;
          // Three entries of 349525 fit into the megabyte and a fourth does not, so eight keys
          // keep evicting and reloading each other.
          cache.put(key, std::make_shared<std::string>(std::to_string(key)), kMegabyte / 3);
          inFlight[key].fetch_sub(1);
        });
        if (!value || *value != std::to_string(key)) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_FALSE(overlapped.load());
  for (int k = 0; k < 8; ++k) EXPECT_FALSE(cache.isPending(k));
  EXPECT_LE(cache.used(), cache.budget());
}

}  // namespace
