#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/LuaApi.h"

namespace Plugin {

class LuaModule;

// The deadline of the outermost script run on a thread. A count hook alone cannot keep it: a
// library call or an allocation runs as long as it likes without returning to the VM. So a watchdog
// thread marks the run expired when its deadline passes and sets a hook that fires on the next
// instruction on every state the run has entered; the bounded library functions and the restricted
// states' allocator read the mark.
namespace RunDeadline {

// The outermost run on this thread starts (deadline now + limit) or a nested one enters a state.
void enter(LuaModule& lua, Lua::State* state, int64_t limitNanoseconds, Lua::Hook hook);
void leave();
// Whether the run on this thread is past its deadline (false outside a run).
bool expired();
// Every run in progress, on any thread, is past its deadline from now on: the program is ending.
void expireAll();

}  // namespace RunDeadline

// The memory a restricted state may hold; its allocator refuses growth past the limit (and any
// growth once the run is past its deadline) while project code runs, never while the host sets up
// or reads the state, so host calls outside a protected call cannot fail.
// What the state holds includes its garbage, and neither engine collects when an allocation is
// refused; a collection cannot run inside the allocator (the engines call it in the middle of
// building objects not yet reachable), so the state is collected before the limit is reached:
// when growth passes halfway from what the last collection left to the limit, the count hook
// collects on the next instruction, and the bounded library functions collect before building a
// result that would not fit.
struct MemoryBudget {
  size_t used = 0;
  size_t live = 0;        // what the last full collection left, or less when the state freed since
  int32_t runs = 0;       // protected calls in progress on the state
  bool exceeded = false;  // a growth was refused since the state was made
  bool collectionDue = false;
  // Where the collection is asked for, once the state is set up.
  LuaModule* lua = nullptr;
  Lua::State* state = nullptr;
  Lua::Hook hook = nullptr;

  static void* allocate(void* budget, void* block, size_t oldSize, size_t newSize);
  // The budget of a restricted state; null for any other.
  static MemoryBudget* of(LuaModule& lua, Lua::State* state);
  // A full collection through the engine's own call, from a hook or a library function only.
  void collect();
};

// Runs the collection that the state's growth asked for, if any. For the count hook.
void collectDueGarbage(LuaModule& lua, Lua::State* state);

// The limit every restricted state's budget has; 256 MB unless changed. Process-wide.
void setMemoryLimit(size_t bytes);
size_t memoryLimit();

// Lines that scripts write to the log: at most kScriptLinesPerSecond in each second, each cut at
// kScriptLineBytes. A line past the rate is not written but counted; the count of a second that
// passed is handed (once, in suppressed) to the next line admitted. Any thread.
constexpr int32_t kScriptLinesPerSecond = 100;
constexpr size_t kScriptLineBytes = 1024;
bool admitScriptLine(uint64_t& suppressed);
// The line cut at kScriptLineBytes (at a character boundary), with "..." where it was cut.
void cutScriptLine(std::string& line);

// The failed runs of one engine that the log reported, by script, place, message and chunk: a
// failure that happens on every frame is reported again only once the repeat interval (a minute
// unless changed) has passed since its last report. Any thread.
class FailureReports {
 public:
  // Failures remembered at most; past it the ones whose interval has passed are forgotten first.
  static constexpr size_t kRemembered = 1024;

  // Whether the failure is reported now; from now on it counts as reported.
  bool admit(const std::wstring& scriptName, std::string_view place, std::string_view message, std::string_view chunk);

  static void setRepeatInterval(std::chrono::nanoseconds interval);

 private:
  std::mutex mutex_;
  std::unordered_map<size_t, int64_t> reported_;  // the failure's hash, the time of its last report
};

// Replaces find, match, gmatch, gsub and rep in the string table of a restricted state by versions
// that count their steps against the deadline and keep their results within the memory limit.
void registerBoundedStringFunctions(LuaModule& lua, Lua::State* state);

}  // namespace Plugin
