#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

namespace Render {

// The per-frame state of the control effects of one scene walk, keyed by the effect (or any other
// address the owner picks). Every walk has its own, nested walks too, so a nested render never
// overwrites the state of the walk it runs inside. Contexts share it; it lives as long as the last
// queued task of its walk.
// Threads: the walk's thread and the object worker; mutex_ guards the table, not the states.
class WalkStore {
 public:
  // The state of the key, made with T's default constructor on first use.
  template <typename T>
  T& get(const void* key) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<void>& slot = slots_[key];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // The state of the key, or null when none was made.
  template <typename T>
  T* find(const void* key) const {
    std::lock_guard lock(mutex_);
    const auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<const void*, std::shared_ptr<void>> slots_;
};

}  // namespace Render
