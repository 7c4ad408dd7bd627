/*
 * Locks the model shared in a thread's outermost scope and counts that scope, so nested ones take
 * nothing; around a wait the lock can be released and retaken.
 */
#include "project/ReadSection.h"

#include "project/ModelLock.h"
#include "project/Scene.h"

namespace Edit {

ReadSection::ReadSection(const std::shared_ptr<Scene>& currentScene, ModelLock* lock) {
  if (ModelLock::threadDepth() == 0 && lock) {
    lock->lock_shared();
    lock_ = lock;
    held_ = true;
    depth_ = 1;
    ModelLock::addThreadDepth(depth_);
  }
  scene = currentScene;
}

ReadSection::~ReadSection() {
  // depth_ is 0 in a scope that took no lock, so the thread's count stays as it was.
  ModelLock::addThreadDepth(-depth_);
  depth_ = 0;
  if (holdsLock()) lock_->unlock_shared();
  lock_ = nullptr;
  scene.reset();
}

void ReadSection::unlockShared() {
  if (!holdsLock()) return;
  lock_->unlock_shared();
  held_ = false;
}

void ReadSection::lockShared() {
  if (!lock_ || held_) return;
  lock_->lock_shared();
  held_ = true;
}

}  // namespace Edit
