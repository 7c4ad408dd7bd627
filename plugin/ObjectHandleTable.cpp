/*
 * Turns objects into handles for plug-ins, the serial itself being the handle value, and back;
 * objects_ holds weak references and so keeps no object alive.
 */
#include "plugin/ObjectHandleTable.h"

#include "project/Object.h"

namespace Plugin {

void* ObjectHandleTable::handleOf(const std::shared_ptr<Edit::Object>& object) {
  if (!object) return nullptr;
  std::lock_guard lock(mutex_);
  objects_[object->serial] = object;
  // 100 entries left by a pruning put the next one at 200; the floor of 64 allows none before 128.
  if (objects_.size() >= 2 * prunedSize_) {
    std::erase_if(objects_, [](const auto& entry) { return entry.second.expired(); });
    prunedSize_ = std::max<size_t>(64, objects_.size());
  }
  return reinterpret_cast<void*>(static_cast<uintptr_t>(object->serial));
}

std::shared_ptr<Edit::Object> ObjectHandleTable::find(const void* handle) const {
  if (!handle) return nullptr;
  std::shared_ptr<Edit::Object> object;
  {
    // Scoped so that a last reference dropped on return frees the object with mutex_ already
    // released.
    std::lock_guard lock(mutex_);
    const auto found = objects_.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
    if (found == objects_.end()) return nullptr;
    object = found->second.lock();
  }
  if (!object || object->layer < 0) return nullptr;
  return object;
}

size_t ObjectHandleTable::size() const {
  std::lock_guard lock(mutex_);
  return objects_.size();
}

}  // namespace Plugin
