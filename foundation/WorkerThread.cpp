#include "foundation/WorkerThread.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include <immintrin.h>
#include <sched.h>

#include "foundation/Exception.h"
#include "foundation/HandOffQueue.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace Worker {

namespace {

// How long a spin pauses before it yields: more than the few microseconds between the small tasks
// of a walk, far less than the work of a task that draws.
constexpr auto kPauseSpin = std::chrono::microseconds(5);

// Spins until done() or the time is up. For its first microseconds, while the other side was last
// seen on another processor, it pauses and keeps this one: a yield would hand it to any other
// thread waiting for it, for a whole time slice, where the other side's next step is a moment
// away. Then, or on the other side's own processor (where it cannot run until this thread lets
// it), it yields.
template <typename Done>
void spinUntil(int64_t microseconds, const std::atomic<int>& otherCpu, Done done) {
  const auto start = std::chrono::steady_clock::now();
  const auto pauseUntil = start + kPauseSpin;
  const auto until = start + std::chrono::microseconds(microseconds);
  for (auto now = start; !done() && now < until; now = std::chrono::steady_clock::now()) {
    if (now < pauseUntil && otherCpu.load(std::memory_order_relaxed) != sched_getcpu()) {
      _mm_pause();
    } else {
      std::this_thread::yield();
    }
  }
}

// How often a thread that finds the queue's lock taken tries again before it sleeps on it.
constexpr int kLockTries = 200;

// Takes the queue's lock. The pusher and the worker meet at it with every task and hold it for a
// few dozen instructions only: one that finds it taken tries again for a moment (a few
// microseconds at most) rather than sleep at once, which would cost it a thread switch and the
// holder a wake-up in the kernel at its unlock, task after task.
void lockQueue(std::mutex& mutex) {
  for (int i = 0; i < kLockTries; ++i) {
    if (mutex.try_lock()) return;
    _mm_pause();
  }
  mutex.lock();
}

}  // namespace

void WorkerThread::EntryRing::pushBack(Entry entry) {
  if (size_ == slots_.size()) {
    std::vector<Entry> grown(std::max<size_t>(16, slots_.size() * 2));
    for (size_t i = 0; i < size_; ++i) grown[i] = std::move(slots_[(head_ + i) % slots_.size()]);
    slots_.swap(grown);
    head_ = 0;
  }
  slots_[(head_ + size_) % slots_.size()] = std::move(entry);
  ++size_;
}

WorkerThread::Entry WorkerThread::EntryRing::popFront() {
  Entry& slot = slots_[head_];
  Entry entry = std::move(slot);
  slot.task = nullptr;  // the task lives on in the entry only
  head_ = (head_ + 1) % slots_.size();
  --size_;
  return entry;
}

void WorkerThread::EntryRing::removeKey(int32_t key, std::vector<Entry>& removed) {
  size_t kept = 0;
  for (size_t i = 0; i < size_; ++i) {
    Entry& entry = slots_[(head_ + i) % slots_.size()];
    if (entry.key == key) {
      removed.push_back(std::move(entry));
      entry.task = nullptr;
    } else {
      Entry& to = slots_[(head_ + kept) % slots_.size()];
      if (&to != &entry) {
        to = std::move(entry);
        entry.task = nullptr;
      }
      ++kept;
    }
  }
  size_ = kept;
}

std::vector<WorkerThread::Entry> WorkerThread::EntryRing::takeAll() {
  std::vector<Entry> all;
  all.reserve(size_);
  while (size_ > 0) all.push_back(popFront());
  return all;
}

WorkerThread::WorkerThread(const char* name) : name_(name), thread_([this] { threadMain(); }) {}

WorkerThread::~WorkerThread() { stop(); }

void WorkerThread::pushTask(int32_t key, Task task) {
  // Only a shortcut: the check under the lock below decides.
  if (!runningNow_.load(std::memory_order_acquire)) return;
  const size_t max = bound_.limit();
  bool sleeping = false;
  bool waiting = false;
  // Under the lock: queues the task if there is room. True once the push is over: the task queued,
  // or the worker stopped (a push that waited for room may find it stopped meanwhile).
  const auto tryQueue = [&] {
    if (running_ && max != 0 && queue_.size() >= max) return false;
    if (waiting) --roomWaiters_;
    if (!running_) return true;
    queue_.pushBack(Entry{key, std::move(task)});
    queuedNow_.store(queue_.size(), std::memory_order_release);
    pusherCpu_.store(sched_getcpu(), std::memory_order_relaxed);
    sleeping = sleeping_;
    return true;
  };
  if (max != 0 && queuedNow_.load(std::memory_order_acquire) >= max) spinForRoom(max);
  {
    lockQueue(mutex_);
    std::lock_guard lock(mutex_, std::adopt_lock);
    if (!tryQueue()) {
      waiting = true;
      ++roomWaiters_;
    }
  }
  if (waiting) Sync::waitServingHandOffs(mutex_, room_, uiWaiters_, tryQueue);
  // A worker that is running or spinning finds the task without being woken.
  if (sleeping) wake_.notify_one();
}

void WorkerThread::spinForRoom(size_t max) {
  const int64_t spin = idleSpin_.load(std::memory_order_relaxed);
  if (spin <= 0) return;
  // The worker takes the next task within microseconds: sleeping until it has would cost a thread
  // switch on either side for every task.
  spinUntil(spin, workerCpu_, [&] {
    return queuedNow_.load(std::memory_order_acquire) < max || !runningNow_.load(std::memory_order_acquire);
  });
}

void WorkerThread::removeTasks(int32_t key) {
  std::vector<Entry> removed;
  {
    std::lock_guard lock(mutex_);
    queue_.removeKey(key, removed);
    queuedNow_.store(queue_.size(), std::memory_order_release);
    if (!removed.empty() && roomWaiters_ > 0) {
      room_.notify_all();
      if (uiWaiters_ > 0) Sync::wakeUiWaiter();
    }
  }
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
    // Under the lock: a pusher that returns may let its owner destroy the worker at once.
    room_.notify_all();
    if (uiWaiters_ > 0) Sync::wakeUiWaiter();
  }
  wake_.notify_all();
  // On the UI thread this wait goes on serving sent hand-offs, so a task that sends to the UI
  // thread can finish; the join then returns at once.
  exited_.wait();
  if (thread_.joinable()) thread_.join();
  std::vector<Entry> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = queue_.takeAll();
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
  bool wakePusher = false;
  bool wakeUi = false;
  {
    lockQueue(mutex_);
    std::lock_guard lock(mutex_, std::adopt_lock);
    if (queue_.empty()) return false;
    // A queued task counts against the bound until it is taken, not while it runs.
    entry = queue_.popFront();
    queuedNow_.store(queue_.size(), std::memory_order_release);
    // Set under the lock with the pop, so that the task counts as pending all the way through.
    busy_.store(true, std::memory_order_relaxed);
    workerCpu_.store(sched_getcpu(), std::memory_order_relaxed);
    wakePusher = roomWaiters_ > 0;
    wakeUi = uiWaiters_ > 0;
  }
  // The worker outlives its pushers' waits (stop returns them before the thread ends), so the
  // wake-up may follow the unlock.
  if (wakePusher) room_.notify_one();
  if (wakeUi) Sync::wakeUiWaiter();
  // Destroyed before the entry: busy_ is clear before the task is destroyed, so that once a flush
  // returns (its task's destruction is what it waits for) pendingCount no longer counts it.
  struct Done {
    std::atomic<bool>& busy;
    ~Done() { busy.store(false, std::memory_order_release); }
  } done{busy_};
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
  spinUntil(spin, pusherCpu_, [this] {
    return queuedNow_.load(std::memory_order_acquire) != 0 || !runningNow_.load(std::memory_order_acquire);
  });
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
