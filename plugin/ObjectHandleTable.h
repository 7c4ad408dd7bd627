#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Edit {
class Object;
}

namespace Plugin {

// The objects plug-ins hold as OBJECT_HANDLEs. A handle is a key of this table, never an address:
// an object that deletion or undo has freed, or that has left its scene, is simply not found.
// Keys are the objects' serials, which are never reused, so a stale handle cannot come to name
// another object. Expired entries are pruned whenever the table has doubled since the last pruning.
// Threads: any; mutex_ guards the map.
class ObjectHandleTable {
 public:
  // The handle of the object (null for none).
  void* handleOf(const std::shared_ptr<Edit::Object>& object);
  // The object while it lives and is placed on a layer; null otherwise.
  std::shared_ptr<Edit::Object> find(const void* handle) const;
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<uint64_t, std::weak_ptr<Edit::Object>> objects_;
  size_t prunedSize_ = 64;
};

}  // namespace Plugin
