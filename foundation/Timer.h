#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace System {

// A periodic callback on the UI thread without a window of its own. One process-wide registry maps
// the id of each set timer to its callback; one timer procedure serves them all.
// Threads: UI thread only; the registry takes no lock.
class Timer {
 public:
  Timer() = default;
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Sets the timer, or re-arms it with the new interval (keeping its id), and makes callback the
  // one it calls. A failure raises the "SetTimer" error and changes nothing.
  void set(uint32_t intervalMs, std::function<void()> callback);
  // Stops the timer; nothing happens when it is not set. A failure raises the "KillTimer" error.
  void clear();

  uintptr_t id() const { return id_; }
  bool isSet() const { return id_ != 0; }

  // The shared timer procedure: calls the callback of the timer with this id, if it is still set.
  static void timerProc(uintptr_t id);
  static size_t registrySize();

 private:
  uintptr_t id_ = 0;
};

}  // namespace System
