#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

namespace Event {

class EventInstance;

// Reports a listener's failure to the user later (event command 8), so that one failing listener
// neither ends the program nor keeps the others from being called.
void reportListenerFailure(const std::exception& e);

// One list of the event service: callbacks called in subscription order. Each entry carries the
// subscriber's EventInstance only as the key for removal.
// Threads: UI thread only; no lock. A listener may subscribe while the list is being fired (the
// new entry is called from the next firing on), but must not remove entries of the list being fired.
template <typename... Args>
class ListenerList {
 public:
  using Callback = std::function<void(Args...)>;

  void add(EventInstance* owner, Callback callback) { entries_.push_back(Entry{owner, std::move(callback)}); }

  // Removes every entry of the owner, keeping the order of the others.
  void remove(const EventInstance* owner) {
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
  }

  // Calls every callback in order. A callback that throws (an empty one raises
  // std::bad_function_call) is reported and the next one is called.
  void fire(Args... args) const {
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
      try {
        entries_[i].callback(args...);
      } catch (const std::exception& e) {
        reportListenerFailure(e);
      }
    }
  }

  // Calls every callback in order; the first failure ends the firing and propagates. For the
  // application begin and end lists, whose failures end the program.
  void fireOrThrow(Args... args) const {
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) entries_[i].callback(args...);
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    EventInstance* owner;
    Callback callback;
  };
  std::vector<Entry> entries_;
};

}  // namespace Event
