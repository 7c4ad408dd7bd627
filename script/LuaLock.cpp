/*
 * A recursive lock made of an owner id and a nesting count; the mutex guards just these fields and
 * is not held while Lua runs. A lender sets its count aside and frees the lock, and reclaiming_
 * keeps new owners out until the lender has it back.
 */
#include "script/LuaLock.h"

#include "foundation/Exception.h"

namespace Plugin {

void LuaLock::lock() {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> guard(mutex_);
  if (owner_ == self) {
    ++count_;
    return;
  }
  // The owner's nested calls returned above, so a borrower can still nest, and finish, while a
  // lender waits to reclaim.
  released_.wait(guard, [&] { return count_ == 0 && reclaiming_ == 0; });
  owner_ = self;
  count_ = 1;
}

void LuaLock::unlock() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (--count_ == 0) {
    owner_ = std::thread::id();
    released_.notify_all();
  }
}

bool LuaLock::heldByThisThread() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return owner_ == std::this_thread::get_id();
}

LuaLock::LendScope::LendScope(LuaLock& lock) : lock_(lock) {
  std::lock_guard<std::mutex> guard(lock_.mutex_);
  if (lock_.owner_ != std::this_thread::get_id()) {
    throw System::makeException("Plugin::ScriptService::LuaLock::LendScope::LendScope", "lua lock not held.");
  }
  savedCount_ = lock_.count_;
  lock_.count_ = 0;
  lock_.owner_ = std::thread::id();
  lock_.released_.notify_all();
}

LuaLock::LendScope::~LendScope() {
  std::unique_lock<std::mutex> guard(lock_.mutex_);
  ++lock_.reclaiming_;
  lock_.released_.wait(guard, [&] { return lock_.count_ == 0; });
  --lock_.reclaiming_;
  lock_.owner_ = std::this_thread::get_id();
  lock_.count_ = savedCount_;
}

}  // namespace Plugin
