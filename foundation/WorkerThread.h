#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/Sync.h"

namespace Worker {

// A named thread that runs keyed tasks one after the other, oldest first. The key lets the owner
// drop queued tasks that became stale; the bound (set once by the owner right after construction
// through bound().setMax) makes pushers wait while that many tasks are queued. A task that throws
// is logged and handed to the UI thread as event command 7; the worker goes on.
// Threads: pushTask, removeTasks and waitTasks from any thread but the worker's own; stop and the
// destructor from the owner's thread; tasks run on the worker's thread. mutex_ guards queue_,
// running_, sleeping_, roomWaiters_ and uiWaiters_; the bound is checked under it with the push,
// so a hand-over takes one lock on either side. It is never held while a task runs or while a
// pusher waits for room. busy_ is set under it with the pop of a task and cleared without it once
// the task has run.
class WorkerThread {
 public:
  using Task = std::function<void()>;

  // Starts the thread; a thread that cannot be started raises std::system_error.
  explicit WorkerThread(const char* name);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Queues the task at the back; after stop the task is dropped.
  void pushTask(int32_t key, Task task);
  // Drops every queued task with this key (the running one goes on).
  void removeTasks(int32_t key);
  // Returns when every task queued before the call, and the one running, has finished.
  void waitTasks();
  // Lets the running task finish, drops the queued ones and ends the thread; pushers waiting for
  // room return without queuing.
  void stop();

  // The most tasks the queue holds; none until setMax gives one.
  class Bound {
   public:
    // Sets the bound the first time n is above 0; later calls change nothing.
    void setMax(int32_t n) {
      int32_t none = 0;
      if (n > 0) max_.compare_exchange_strong(none, n, std::memory_order_relaxed);
    }
    // 0: no bound.
    size_t limit() const { return static_cast<size_t>(max_.load(std::memory_order_relaxed)); }

   private:
    std::atomic<int32_t> max_{0};
  };

  Bound& bound() { return bound_; }
  // How long the idle thread keeps looking for a next task before it sleeps, and a pusher for room
  // under the bound (0, the default: they sleep at once). For a worker fed one small task after
  // another, where either side would otherwise sleep and be woken for every task. The looking
  // pauses for its first microseconds while the other side was last seen on another processor, and
  // yields the processor otherwise.
  void setIdleSpin(std::chrono::microseconds spin) { idleSpin_.store(spin.count(), std::memory_order_relaxed); }
  const char* name() const { return name_; }
  size_t queuedCount() const;
  // The queued tasks and the running one.
  size_t pendingCount() const;

 private:
  struct Entry {
    int32_t key = 0;
    Task task;
  };

  // The queued entries oldest first, in storage kept from task to task: a deque would allocate a
  // block on the pushing thread every few tasks and free it on the worker's.
  class EntryRing {
   public:
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    void pushBack(Entry entry);
    Entry popFront();
    // Moves the entries of the key into removed, keeping the order of the rest.
    void removeKey(int32_t key, std::vector<Entry>& removed);
    // Moves every entry out, oldest first.
    std::vector<Entry> takeAll();

   private:
    std::vector<Entry> slots_;
    size_t head_ = 0;
    size_t size_ = 0;
  };

  bool processTask();
  // Spins while the queue holds max tasks, at most for the idle spin, the worker running.
  void spinForRoom(size_t max);
  // The ERROR line of a task that threw and the error handed to the UI thread.
  void reportTaskFailure(const char* text);
  void threadMain();
  // Yields until a task is queued, the worker stops or the idle spin has passed.
  void spinForTask();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable room_;  // pushers waiting for room under the bound
  EntryRing queue_;
  std::atomic<size_t> queuedNow_{0};  // queue_.size(), read without the lock by the spins
  std::atomic<bool> runningNow_{true};
  // The processors the last pusher and the worker were seen on, for the spins.
  std::atomic<int> pusherCpu_{-1};
  std::atomic<int> workerCpu_{-1};
  std::atomic<int64_t> idleSpin_{0};  // microseconds
  Bound bound_;
  bool running_ = true;
  bool sleeping_ = false;          // the worker waits on wake_: a push must wake it
  int32_t roomWaiters_ = 0;        // pushers waiting for room: a pop must wake one
  int32_t uiWaiters_ = 0;          // the UI thread among them, woken through the hand-off queue
  std::atomic<bool> busy_{false};  // a task is running
  const char* name_;
  Sync::Event exited_;
  std::thread thread_;  // last: the thread starts once everything it uses exists
};

}  // namespace Worker
