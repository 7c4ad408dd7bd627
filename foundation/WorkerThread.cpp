#include "foundation/WorkerThread.h"

#include <utility>

#include <memory>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/HandOffQueue.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace Worker {

WorkerThread::WorkerThread(const char* name) : name_(name), thread_([this] { threadMain(); }) {}

WorkerThread::~WorkerThread() { stop(); }

void WorkerThread::pushTask(int32_t key, Task task) {
  // Only a shortcut: the check under the lock below decides.
  if (!runningNow_.load(std::memory_order_acquire)) return;
  if (!acquireRoom()) return;  // stopped while waiting for room
  bool sleeping = false;
  {
    std::lock_guard lock(mutex_);
    // A push that waited for room may find the worker stopped meanwhile.
    if (!running_) return;
    queue_.push_back(Entry{key, std::move(task)});
    queuedNow_.store(queue_.size(), std::memory_order_release);
    sleeping = sleeping_;
  }
  // A worker that is running or spinning finds the task without being woken.
  if (sleeping) wake_.notify_one();
}

bool WorkerThread::acquireRoom() {
  const int64_t spin = idleSpin_.load(std::memory_order_relaxed);
  if (spin > 0) {
    // The worker takes the next task within microseconds: sleeping until it has would cost a thread
    // switch on either side for every task.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spin);
    do {
      if (const std::optional<bool> taken = bound_.tryAcquire()) return *taken;
      std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < until);
  }
  return bound_.acquire();
}

void WorkerThread::removeTasks(int32_t key) {
  std::vector<Entry> removed;
  {
    std::lock_guard lock(mutex_);
    auto keep = queue_.begin();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (it->key == key) {
        removed.push_back(std::move(*it));
      } else {
        if (keep != it) *keep = std::move(*it);
        ++keep;
      }
    }
    queue_.erase(keep, queue_.end());
    queuedNow_.store(queue_.size(), std::memory_order_release);
  }
  if (!removed.empty()) bound_.release(static_cast<int32_t>(removed.size()));
  // The removed tasks are destroyed here, outside the lock.
}

void WorkerThread::waitTasks() {
  // The event is set when the flush task is destroyed: after it ran, or when a stop (or a push on
  // a stopped worker) dropped it, so the wait can never outlive the worker's work.
  auto done = std::make_shared<Sync::Event>();
  struct SetOnDestroy {
    explicit SetOnDestroy(std::shared_ptr<Sync::Event> e) : event(std::move(e)) {}
    ~SetOnDestroy() { event->set(); }
    std::shared_ptr<Sync::Event> event;
  };
  auto flag = std::make_shared<SetOnDestroy>(done);
  pushTask(-1, [flag] {});
  flag.reset();
  done->wait();
}

void WorkerThread::stop() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    runningNow_.store(false, std::memory_order_release);
  }
  wake_.notify_all();
  bound_.cancel();
  // On the UI thread this wait goes on serving sent hand-offs, so a task that sends to the UI
  // thread can finish; the join then returns at once.
  exited_.wait();
  if (thread_.joinable()) thread_.join();
  std::deque<Entry> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
    queuedNow_.store(0, std::memory_order_release);
  }
}

size_t WorkerThread::queuedCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

size_t WorkerThread::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + (busy_.load(std::memory_order_acquire) ? 1 : 0);
}

bool WorkerThread::processTask() {
  Entry entry;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    entry = std::move(queue_.front());
    queue_.pop_front();
    queuedNow_.store(queue_.size(), std::memory_order_release);
    // Set under the lock with the pop, so that the task counts as pending all the way through.
    busy_.store(true, std::memory_order_relaxed);
  }
  // Destroyed before the entry: busy_ is clear before the task is destroyed, so that once a flush
  // returns (its task's destruction is what it waits for) pendingCount no longer counts it.
  struct Done {
    std::atomic<bool>& busy;
    ~Done() { busy.store(false, std::memory_order_release); }
  } done{busy_};
  // A queued task counts against the bound until it is taken, not while it runs.
  bound_.release(1);
  try {
    entry.task();
  } catch (const std::exception& e) {
    reportTaskFailure(e.what());
  } catch (...) {
    // A plug-in or library may throw a type of its own; it must not end the process from here.
    reportTaskFailure("unknown exception");
  }
  return true;
}

void WorkerThread::reportTaskFailure(const char* text) {
  System::Log::error("Worker::WorkerThread::processTask", "[%s] exception.\n%s", name_, text);
  auto* copy = new System::Error(text);
  if (!Event::HandOffQueue::instance().post(Event::EventCommandType::RethrowException,
                                            reinterpret_cast<intptr_t>(copy))) {
    delete copy;  // no main window to take it: the ERROR line is all that remains
  }
}

void WorkerThread::spinForTask() {
  const int64_t spin = idleSpin_.load(std::memory_order_relaxed);
  if (spin <= 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spin);
  // Yielding rather than pausing: on a busy machine the pusher may need this very processor.
  while (queuedNow_.load(std::memory_order_acquire) == 0 && runningNow_.load(std::memory_order_acquire) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
  }
}

void WorkerThread::threadMain() {
  System::Process::SetThreadPriority("WorkerThreadPriority");
  for (;;) {
    spinForTask();
    {
      std::unique_lock lock(mutex_);
      sleeping_ = true;
      wake_.wait(lock, [this] { return !running_ || !queue_.empty(); });
      sleeping_ = false;
      if (!running_) break;
    }
    while (runningNow_.load(std::memory_order_acquire)) {
      if (!processTask()) break;
    }
  }
  exited_.set();
}

}  // namespace Worker
