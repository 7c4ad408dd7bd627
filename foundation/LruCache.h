#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

namespace System {

// A store of shared values bounded by a byte budget: the least recently used entries go first.
// Each entry costs the size its caller gave; a value handed out stays alive with its holders
// whether or not the store still keeps it. After every insert and every change of the budget,
// used() <= budget().
// Threads: none of its own; the owner guards every call with its mutex.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache {
 public:
  using ValuePtr = std::shared_ptr<Value>;

  struct Entry {
    uint64_t size = 0;
    ValuePtr value;
    Key key;
  };

  LruCache() = default;
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;

  // The stored value, moved to the front; empty when the key is not stored.
  ValuePtr find(const Key& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->value;
  }
  // Whether the key is stored; the order does not change.
  bool contains(const Key& key) const { return index_.find(key) != index_.end(); }

  // Stores the value at the front (replacing the key's older entry), then trims: a value larger
  // than the budget drives every other entry out and then leaves itself.
  void insert(const Key& key, ValuePtr value, uint64_t size) {
    if (const auto it = index_.find(key); it != index_.end()) {
      used_ -= it->second->size;
      entries_.erase(it->second);
      index_.erase(it);
    }
    entries_.push_front(Entry{size, std::move(value), key});
    index_.emplace(key, entries_.begin());
    used_ += size;
    trim();
  }

  // Evicts from the back while more than the budget is used.
  void trim() {
    while (used_ > budget_ && !entries_.empty()) {
      Entry& last = entries_.back();
      used_ -= last.size;
      index_.erase(last.key);
      entries_.pop_back();
    }
  }

  // Removes every entry whose key satisfies the predicate.
  template <typename Predicate>
  void removeIf(const Predicate& predicate) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (predicate(it->key)) {
        used_ -= it->size;
        index_.erase(it->key);
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void clear() {
    index_.clear();
    entries_.clear();
    used_ = 0;
  }

  void setBudget(uint64_t bytes) {
    budget_ = bytes;
    trim();
  }
  uint64_t budget() const { return budget_; }
  uint64_t used() const { return used_; }
  size_t size() const { return entries_.size(); }
  // Most recently used first.
  const std::list<Entry>& entries() const { return entries_; }

 private:
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
  uint64_t budget_ = 0;
  uint64_t used_ = 0;
};

// A budget in bytes from a size setting in megabytes; a negative setting is 0.
inline uint64_t megabytesToBytes(int32_t megabytes) {
  return megabytes > 0 ? static_cast<uint64_t>(megabytes) << 20 : 0;
}

}  // namespace System
