#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Plugin {

// The one lock every use of Lua in the program runs under. Recursive: a script that makes another
// script run on the same thread nests without blocking; other threads wait until the outermost
// holder on the first thread lets go. Any thread may lock it.
class LuaLock {
 public:
  void lock();
  void unlock();
  bool heldByThisThread() const;

  // Lends the lock held by this thread to other threads for one wait (a script waiting for audio
  // that other scripts render): their runs enter one at a time, nested inside the lender's run, and
  // the lender takes the lock back, with its own nesting, before any other waiting thread when the
  // scope ends.
  class LendScope {
   public:
    explicit LendScope(LuaLock& lock);
    ~LendScope();
    LendScope(const LendScope&) = delete;
    LendScope& operator=(const LendScope&) = delete;

   private:
    LuaLock& lock_;
    int32_t savedCount_ = 0;
  };

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  int32_t count_ = 0;
  int32_t reclaiming_ = 0;  // lenders waiting to take their lock back go first
};

}  // namespace Plugin
