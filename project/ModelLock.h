#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Edit {

// The project model's reader/writer lock, owned by the edit service: exclusive for the UI thread's
// update scopes, shared for the read scopes of render workers and plug-in callbacks.
//
// It prefers writers: once a thread waits for the exclusive lock, new shared requests wait behind
// it, so a steady stream of renders cannot keep the UI thread's edit waiting. The cost is that a
// thread must never ask for the shared lock while it, or a thread it waits for, already holds it:
// with a writer queued in between, that second request never gets through. The scopes avoid this
// with the per-thread depth (a thread that already holds a scope reads without locking again), and
// a reader that waits for another reader first gives its lock up (Sync::Event::wait with the scope).
// Not re-entrant in either mode.
//
// Threads: any. mutex_ guards every counter.
class ModelLock {
 public:
  ModelLock() = default;
  ModelLock(const ModelLock&) = delete;
  ModelLock& operator=(const ModelLock&) = delete;

  void lock();
  bool try_lock();
  void unlock();
  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

  // Whether a thread is waiting for the exclusive lock (new readers then wait too).
  bool writerWaiting() const;

  // How many scopes the calling thread holds (update and read scopes alike); 0 on every new thread.
  static int32_t threadDepth();
  static void addThreadDepth(int32_t delta);

 private:
  mutable std::mutex mutex_;
  std::condition_variable readerGate_;
  std::condition_variable writerGate_;
  int32_t readers_ = 0;
  int32_t waitingWriters_ = 0;
  bool writer_ = false;
};

}  // namespace Edit
