/*
 * Admits readers and writers through one mutex and two condition variables, while the per-thread
 * depth is a separate tally that locking never consults.
 */
#include "project/ModelLock.h"

namespace Edit {

namespace {
thread_local int32_t t_depth = 0;
}  // namespace

void ModelLock::lock() {
  std::unique_lock guard(mutex_);
  // Counted before the wait, so new readers are held back even while earlier readers are still
  // finishing.
  ++waitingWriters_;
  writerGate_.wait(guard, [this] { return !writer_ && readers_ == 0; });
  --waitingWriters_;
  writer_ = true;
}

bool ModelLock::try_lock() {
  std::lock_guard guard(mutex_);
  // Waiting writers are not considered, so a try can succeed ahead of them.
  if (writer_ || readers_ > 0) return false;
  writer_ = true;
  return true;
}

void ModelLock::unlock() {
  std::lock_guard guard(mutex_);
  writer_ = false;
  // Another writer goes first; the readers only when none waits.
  if (waitingWriters_ > 0) {
    writerGate_.notify_one();
  } else {
    readerGate_.notify_all();
  }
}

void ModelLock::lock_shared() {
  std::unique_lock guard(mutex_);
  readerGate_.wait(guard, [this] { return !writer_ && waitingWriters_ == 0; });
  ++readers_;
}

bool ModelLock::try_lock_shared() {
  std::lock_guard guard(mutex_);
  if (writer_ || waitingWriters_ > 0) return false;
  ++readers_;
  return true;
}

void ModelLock::unlock_shared() {
  std::lock_guard guard(mutex_);
  // With three readers, only the third release wakes a writer.
  if (--readers_ == 0 && waitingWriters_ > 0) writerGate_.notify_one();
}

bool ModelLock::writerWaiting() const {
  std::lock_guard guard(mutex_);
  return waitingWriters_ > 0;
}

int32_t ModelLock::threadDepth() { return t_depth; }

void ModelLock::addThreadDepth(int32_t delta) { t_depth += delta; }

}  // namespace Edit
