#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/LruCache.h"
#include "foundation/Sync.h"
#include "foundation/WorkerThread.h"

namespace System {

// A byte-bounded store of decoded media with a loader thread "PreLoadCache" of its own. A key is
// at any time stored, pending (one LoadTask that every asker waits on, so no key loads twice at
// once) or absent. A loader captures the cache and its key, produces the value and ends with put.
// Threads: every member from any thread but the worker's own; loaders run on the worker, one at a
// time in push order. mutex_ guards pending_ and store_ and is held for container work only: never
// while a loader runs, a task is pushed or a caller waits, so it may be taken under any other lock.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class PreLoadCache {
 public:
  using ValuePtr = std::shared_ptr<Value>;
  using Loader = std::function<void()>;

  struct LoadTask {
    Sync::Event done;
    ValuePtr result;
  };

  // Starts the worker, sets the budget, then bounds the worker's queue to queueBound tasks.
  PreLoadCache(int32_t megabytes, int32_t queueBound) {
    setCacheSize(megabytes);
    worker_.bound().setMax(queueBound);
  }
  ~PreLoadCache() { stop(); }
  PreLoadCache(const PreLoadCache&) = delete;
  PreLoadCache& operator=(const PreLoadCache&) = delete;

  // The key's value, loaded with the loader when neither stored nor pending, waited for when
  // pending. With an empty loader on an absent key the call returns empty at once and *claimed
  // becomes true: the caller now owes the put (an empty put releases the key empty).
  ValuePtr get(const Key& key, const Loader& loader, bool* claimed = nullptr) {
    if (claimed) *claimed = false;
    std::shared_ptr<LoadTask> task;
    {
      std::unique_lock lock(mutex_);
      if (ValuePtr value = store_.find(key)) return value;
      if (stopped_) return nullptr;
      auto [it, inserted] = pending_.try_emplace(key);
      if (inserted) {
        it->second = std::make_shared<LoadTask>();
        if (!loader) {
          if (claimed) *claimed = true;
          return nullptr;
        }
      }
      task = it->second;
      lock.unlock();
      if (inserted) queueLoad(key, loader, task);
    }
    return waitFor(*task);
  }

  // The stored value, or the result of the pending load waited for; empty when the key is absent.
  // Registers nothing, so an absent key never leaves a pending entry that nobody completes.
  ValuePtr getOrWait(const Key& key) {
    std::shared_ptr<LoadTask> task;
    {
      std::lock_guard lock(mutex_);
      if (ValuePtr value = store_.find(key)) return value;
      const auto it = pending_.find(key);
      if (it == pending_.end()) return nullptr;
      task = it->second;
    }
    return waitFor(*task);
  }

  // Makes sure the key will be loaded; never waits for the load (it may wait for queue room).
  void pushLoadTask(const Key& key, const Loader& loader) {
    std::shared_ptr<LoadTask> task;
    {
      std::lock_guard lock(mutex_);
      if (stopped_ || store_.contains(key)) return;
      auto [it, inserted] = pending_.try_emplace(key);
      if (!inserted) return;
      task = it->second = std::make_shared<LoadTask>();
    }
    queueLoad(key, loader, task);
  }

  // Stores the value and completes the key's pending load. An empty value stores nothing but
  // still releases the key's waiters (with empty), so a claimed key never stays pending.
  void put(const Key& key, ValuePtr value, uint64_t size) {
    std::lock_guard lock(mutex_);
    if (value) store_.insert(key, value, size);
    completeLocked(key, std::move(value));
  }

  // The stored value (moved to the front) or empty; never loads, waits or registers.
  ValuePtr find(const Key& key) {
    std::lock_guard lock(mutex_);
    return store_.find(key);
  }
  bool isPending(const Key& key) const {
    std::lock_guard lock(mutex_);
    return pending_.find(key) != pending_.end();
  }

  template <typename Predicate>
  void removeIf(const Predicate& predicate) {
    std::lock_guard lock(mutex_);
    store_.removeIf(predicate);
  }

  // Runs every load queued so far, then empties the store; pending loads stay.
  void clear() {
    worker_.waitTasks();
    std::lock_guard lock(mutex_);
    store_.clear();
  }

  void setCacheSize(int32_t megabytes) {
    std::lock_guard lock(mutex_);
    store_.setBudget(megabytesToBytes(megabytes));
  }
  // The budget in the units the values are put with (a cache whose puts count 1 each holds that
  // many entries); the oldest entries beyond it go.
  void setCapacity(uint64_t units) {
    std::lock_guard lock(mutex_);
    store_.setBudget(units);
  }

  // Ends the worker (queued loads are dropped) and releases every waiter with what its load holds.
  // Later gets and pushes register nothing and return empty.
  void stop() {
    worker_.stop();
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (auto& [key, task] : pending_) task->done.set();
    pending_.clear();
  }

  uint64_t budget() const {
    std::lock_guard lock(mutex_);
    return store_.budget();
  }
  uint64_t used() const {
    std::lock_guard lock(mutex_);
    return store_.used();
  }
  // Calls f(store) under the mutex (tests and the owners' accounting).
  template <typename F>
  void inspect(const F& f) const {
    std::lock_guard lock(mutex_);
    f(store_);
  }
  Worker::WorkerThread& worker() { return worker_; }

 private:
  void queueLoad(const Key& key, const Loader& loader, std::shared_ptr<LoadTask> task) {
    worker_.pushTask(0, [this, key, loader, task = std::move(task)] { loadTask(key, loader, *task); });
  }

  // On the worker: runs the loader; when the loader did not complete its own load, that load is
  // released empty. Only its own: once its put has completed it, a newer get may already wait on
  // a fresh load of the same key (a value the budget could not keep), which must not end empty.
  void loadTask(const Key& key, const Loader& loader, const LoadTask& task) {
    try {
      if (loader) loader();
    } catch (...) {
      // A failed load, whatever it threw, leaves nothing stored; the next get tries again.
    }
    std::lock_guard lock(mutex_);
    const auto it = pending_.find(key);
    if (it != pending_.end() && it->second.get() == &task) completeLocked(key, nullptr);
  }

  void completeLocked(const Key& key, ValuePtr value) {
    const auto it = pending_.find(key);
    if (it == pending_.end()) return;
    it->second->result = std::move(value);
    it->second->done.set();
    pending_.erase(it);
  }

  static ValuePtr waitFor(LoadTask& task) {
    if (!task.done.wait()) return nullptr;
    return task.result;
  }

  Worker::WorkerThread worker_{"PreLoadCache"};
  mutable std::mutex mutex_;
  std::unordered_map<Key, std::shared_ptr<LoadTask>, Hash> pending_;
  LruCache<Key, Value, Hash> store_;
  bool stopped_ = false;
};

}  // namespace System
