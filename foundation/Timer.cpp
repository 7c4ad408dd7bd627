#include "foundation/Timer.h"

#include <unordered_map>

#include "foundation/Exception.h"
#include "platform/window/MainLoop.h"

namespace System {

namespace {

// Never destroyed: timers with static storage are cleared during static destruction.
std::unordered_map<uintptr_t, std::function<void()>>& registry() {
  static auto* map = new std::unordered_map<uintptr_t, std::function<void()>>();
  return *map;
}

}  // namespace

Timer::~Timer() {
  try {
    clear();
  } catch (...) {
    std::terminate();  // a timer that cannot be stopped would call into a destroyed owner
  }
}

void Timer::set(uint32_t intervalMs, std::function<void()> callback) {
  const uintptr_t id = Platform::MainLoop::setTimer(id_, intervalMs, &Timer::timerProc);
  if (id == 0) throw makeLastErrorException("SetTimer", "System::Timer::set");
  id_ = id;
  registry()[id_] = std::move(callback);
}

void Timer::clear() {
  if (id_ == 0) return;
  if (!Platform::MainLoop::killTimer(id_)) throw makeLastErrorException("KillTimer", "System::Timer::clear");
  registry().erase(id_);
  id_ = 0;
}

void Timer::timerProc(uintptr_t id) {
  auto it = registry().find(id);
  if (it == registry().end()) return;
  // A copy, so that a callback may clear or re-set its own timer while it runs.
  std::function<void()> callback = it->second;
  if (callback) callback();
}

size_t Timer::registrySize() { return registry().size(); }

}  // namespace System
