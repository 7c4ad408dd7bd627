#pragma once

#include <cstdint>
#include <memory>

#include "foundation/Sync.h"

namespace Edit {

class ModelLock;
class Scene;

// The read scope: render workers and plug-in callbacks read the model inside one, from any thread.
// It holds the model lock shared, unless the thread already holds a scope (then it reads under that
// one and takes nothing). A thread that waits while holding it can give the lock up for the wait
// (Sync::Event::wait with the scope): the UI thread may then change the model, so nothing found
// before the wait (iterators, references, positions in a list) may be used after it; look it up
// again. The scene pointer stays valid, its contents may not.
// Threads: the thread that opened it, only.
class ReadSection final : public Sync::SharedLockHolder {
 public:
  // Copies the scene after the lock is taken, so that the UI thread cannot be swapping it meanwhile.
  ReadSection(const std::shared_ptr<Scene>& currentScene, ModelLock* lock);
  ~ReadSection();
  ReadSection(const ReadSection&) = delete;
  ReadSection& operator=(const ReadSection&) = delete;

  bool holdsLock() const override { return lock_ && held_; }
  void unlockShared() override;
  void lockShared() override;

  std::shared_ptr<Scene> scene;  // the current scene when the scope was opened

 private:
  ModelLock* lock_ = nullptr;  // null when this scope took no lock
  bool held_ = false;          // false while given up for a wait
  int32_t depth_ = 0;
};

}  // namespace Edit
