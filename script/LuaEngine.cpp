/*
 * Runs Lua chunks inside states leased from an engine, keeping each run within a time limit and
 * restricted states within a memory budget as well. A Lease picks or makes the state for its
 * origin; run() loads the chunk, callLoaded() calls it under a fault guard, and fail() turns an
 * error left on the Lua stack into a report and an exception. Thread-local counters tie nested
 * runs together, so they share the clock of the outermost one. evaluate() is a separate path with
 * one long-lived state and its own lock guard.
 */
#include "script/LuaEngine.h"

#include <atomic>
#include <ctime>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "script/LuaBounds.h"
#include "script/LuaFunctionList.h"

namespace Plugin {

namespace {

// Ten seconds, for the whole process. It is atomic because the hook reads it on whichever thread
// runs a script.
std::atomic<int64_t> timeLimitNanoseconds{10'000'000'000};

// The run in progress on this thread: the engine whose state runs, the start of the outermost run.
thread_local LuaModule* currentModule = nullptr;
// Only the step from 0 to 1 starts the clock, so a run nested 7 seconds into a 10 second limit has
// 3 seconds left.
thread_local int32_t runDepth = 0;
// Meaningful only while runDepth is above 0; the hook checks the depth before it reads this.
thread_local int64_t runStart = 0;
thread_local int32_t callNesting = 0;
// Runs of project-carried code in progress on this thread: trusted code they reach runs interpreted.
thread_local int32_t restrictedRuns = 0;

// The monotonic clock does not jump when the wall clock is set, so a limit can neither stretch nor
// end early. 2 s and 5 ns give 2'000'000'005.
int64_t monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Installed on every state. Past the limit it fires on every instruction, so an error handler or
// a pcall around the loop cannot go on running: the error comes back until the outermost run ends.
void timeLimitHook(Lua::State* state, Lua::Debug*) {
  LuaModule* lua = currentModule;
  // Code that runs while a state is being set up outside a run has no deadline to keep.
  if (!lua || runDepth == 0) return;
  // Either test is enough: the mark set by the watchdog, or the time measured here against the
  // limit as it stands now.
  if (RunDeadline::expired() || monotonicNow() - runStart > timeLimitNanoseconds.load(std::memory_order_relaxed)) {
    // The count must be set first, since luaL_error leaves by a jump and does not return here.
    lua->lua_sethook(state, timeLimitHook, Lua::MaskCount, 1);
    lua->luaL_error(state, "script time limit exceeded");
    return;
  }
  collectDueGarbage(*lua, state);
  // Goes back to the normal interval, as the hook may have been set to fire on the next
  // instruction by a deadline or a due collection.
  lua->lua_sethook(state, timeLimitHook, Lua::MaskCount, LuaBase::kHookInstructions);
}

// What a restricted state keeps of the standard libraries, and the stand-ins that name what it
// lacks. Runs once on each new restricted state, before any project code.
constexpr const char* kRestrictSetup = R"lua(
local error, setmetatable, getmetatable, type, tostring, pcall = error, setmetatable, getmetatable, type, tostring, pcall
local loadstring, load, concat, sub = loadstring, load, table.concat, string.sub
local function unavailable(name)
  return function() error("'" .. name .. "' is not available in project scripts", 2) end
end
local function standIn(name, kept)
  return setmetatable(kept or {}, {
    __index = function(_, key) error("'" .. name .. "." .. tostring(key) .. "' is not available in project scripts", 2) end,
    __call = unavailable(name),
    __metatable = false,
  })
end
for _, name in ipairs({ "io", "package", "debug", "ffi", "jit" }) do _G[name] = standIn(name) end
require = unavailable("require")
module = unavailable("module")
dofile = nil
loadfile = nil
string.dump = nil
local os = os
_G.os = standIn("os", { clock = os.clock, date = os.date, time = os.time, difftime = os.difftime })
local function refuseBinary(text)
  if type(text) == "string" and sub(text, 1, 1) == "\27" then
    error("'binary chunk' is not available in project scripts", 3)
  end
end
_G.loadstring = function(text, name)
  refuseBinary(text)
  return loadstring(text, name)
end
_G.load = function(reader, name)
  if type(reader) ~= "function" then
    refuseBinary(reader)
    return load(reader, name)
  end
  local parts = {}
  while true do
    local part = reader()
    if part == nil or part == "" then break end
    if type(part) ~= "string" then return nil, "reader function must return a string" end
    parts[#parts + 1] = part
  end
  local text = concat(parts)
  refuseBinary(text)
  return loadstring(text, name)
end
getmetatable("").__metatable = false
-- Error handlers and finalizers run with the count hook off, so project code gets neither: xpcall
-- calls its handler after the protected call has returned, and no userdata can carry a finalizer.
newproxy = nil
_G.xpcall = function(f, handler)
  local function finish(ok, ...)
    if ok then return true, ... end
    return false, handler((...))
  end
  return finish(pcall(f))
end
obj.module = unavailable("obj.module")
)lua";

// Carries one lua_pcall through the single void pointer that FaultGuard::run hands on; status
// brings the result back and is 0 on success.
struct CallContext {
  LuaModule* lua;
  Lua::State* state;
  int nargs;
  int nresults;
  int status;
};

void callProtected(void* context) {
  auto* call = static_cast<CallContext*>(context);
  call->status = call->lua->lua_pcall(call->state, call->nargs, call->nresults, 0);
}

// The error lines built while a run's code runs (the errors API functions raise): the same line of
// the same script and chunk is written once in the engine's repeat interval, like the run's failure.
class RunErrorLines final : public System::ErrorLineFilter {
 public:
  // Holds references to all three arguments, so they must outlive the filter; callLoaded keeps it
  // in a block around the call itself.
  RunErrorLines(FailureReports& reports, const std::wstring& scriptName, const std::string& chunk)
      : reports_(reports), scriptName_(scriptName), chunk_(chunk) {}
  bool admit(const std::string& line) override { return reports_.admit(scriptName_, "Exception", line, chunk_); }

 private:
  FailureReports& reports_;
  const std::wstring& scriptName_;
  const std::string& chunk_;
};

// The message on the stack top as text; an error value that is no text is named by its type.
std::string errorMessage(LuaModule& lua, Lua::State* state) {
  size_t length = 0;
  // Lua turns a number into text here, so error(42) reads "42", while a table or nil gives null.
  // The length is kept because the text may contain zero bytes. The value stays on the stack for
  // the caller to pop.
  const char* text = lua.lua_tolstring(state, -1, &length);
  if (text) return std::string(text, length);
  return lua.lua_type(state, -1) == Lua::TypeNil ? "(error object is nil)" : "(error object is not a string)";
}

// Sets the compiler of a LuaJIT state; the other engine has none.
void setCompiler(LuaModule& lua, Lua::State* state, bool on) {
  if (lua.luaJIT_setmode) lua.luaJIT_setmode(state, 0, Lua::JitModeEngine | (on ? Lua::JitModeOn : Lua::JitModeOff));
}

// Opens one library the way lua.c does: its opening function called with its name.
void openLibrary(LuaModule& lua, Lua::State* state, Lua::CFunction open, const char* name) {
  lua.lua_pushcclosure(state, open, 0);
  lua.lua_pushstring(state, name);
  lua.lua_call(state, 1, 0);
}

// The stack depth the running outermost run started at; scopes of one run on this thread.
class RunScope {
 public:
  // Keeps the engine that was current before, so that a run of one engine nested in a run of
  // another gives it back at the end. Scopes must therefore end in the reverse order of their
  // start.
  RunScope(LuaModule& lua, Lua::State* state, bool restricted) : saved_(currentModule), restricted_(restricted) {
    currentModule = &lua;
    if (runDepth++ == 0) runStart = monotonicNow();
    // The flag adds 1 or 0, and the destructor takes off the same amount, so the count stays
    // balanced across mixed nesting.
    restrictedRuns += restricted_;
    RunDeadline::enter(lua, state, timeLimitNanoseconds.load(std::memory_order_relaxed), timeLimitHook);
  }
  ~RunScope() {
    RunDeadline::leave();
    restrictedRuns -= restricted_;
    --runDepth;
    currentModule = saved_;
  }

 private:
  LuaModule* saved_;
  bool restricted_;
};

// Must match the engine's own out-of-memory text exactly, since boundedMessage recognises a
// refused allocation by comparing the whole message.
constexpr const char* kOutOfMemory = "not enough memory";

// The message of a failed run: a refused allocation names the bound that refused it.
std::string boundedMessage(std::string message, const MemoryBudget* budget) {
  if (message != kOutOfMemory) return message;
  // The memory bound is named first: if the state has had a growth refused and the deadline has
  // passed too, the report speaks of memory.
  if (budget && budget->exceeded) return "script memory limit exceeded";
  if (RunDeadline::expired()) return "script time limit exceeded";
  return message;
}

}  // namespace

ScriptPlugin::ScriptPlugin(std::wstring displayName, std::string key, std::wstring libraryFile)
    : displayName_(std::move(displayName)), key_(std::move(key)), libraryFile_(std::move(libraryFile)) {}

double ScriptPlugin::executeScript(const std::string&) {
  throw System::makeException("Plugin::ScriptPlugin::executeScript", "not implement.");
}

// Signals failure through the out parameter instead of throwing; the 0 returned has no meaning
// when failure is set.
double ScriptPlugin::evaluate(const std::string&, const char*& failure) {
  failure = "not implement.";
  return 0;
}

// Null when no run is in progress on this thread.
LuaModule* runningLuaModule() { return currentModule; }

CallNesting::CallNesting() {
  // Throws before counting: a constructor that throws gets no destructor call, so an increment
  // made earlier would never be undone.
  if (callNesting >= kLimit) throw System::makeException("Plugin::CallNesting::CallNesting", "C stack overflow");
  ++callNesting;
}

CallNesting::~CallNesting() { --callNesting; }

LuaBase::LuaBase(LuaLock& lock, std::wstring displayName, std::string key, std::wstring libraryFile)
    : ScriptPlugin(std::move(displayName), std::move(key), std::move(libraryFile)), lock_(lock) {}

LuaBase::~LuaBase() {
  // An exception leaving a destructor would end the program, so it is logged here. The states go
  // before the module because lua_close is itself a function of that module.
  try {
    closeStates();
    freeModule();
  } catch (const std::exception& error) {
    System::Log::error("Plugin::LuaBase::~LuaBase", "%s", error.what());
  }
}

void LuaBase::closeStates() {
  // Without the module there is no lua_close to call, and no state can have been made.
  if (!isLoaded()) return;
  for (Pool* pool : {&fullPool_, &restrictedPool_}) {
    for (Lua::State* state : pool->states) {
      // A slot is null after a fault abandoned its state, or after a state past its budget was
      // closed.
      if (state) lua_close(state);
    }
    pool->states.clear();
    pool->depth = 0;
  }
  // A state abandoned after a fault is left unclosed, since closing it would walk its broken
  // contents.
  if (immediate_ && !immediateAbandoned_) lua_close(immediate_);
  chunkCaches_.clear();
  interpretedStates_.clear();
  // Must come after the lua_close calls: a restricted state frees its blocks through the
  // allocator, which is handed the budget.
  budgets_.clear();
  immediate_ = nullptr;
}

// The hook reads the limit anew each time, but RunDeadline receives it when a run starts. A
// shorter limit thus reaches runs in progress, while a longer one helps later runs.
void LuaBase::setTimeLimit(std::chrono::nanoseconds limit) { timeLimitNanoseconds.store(limit.count()); }

std::chrono::nanoseconds LuaBase::timeLimit() { return std::chrono::nanoseconds(timeLimitNanoseconds.load()); }

// Leases for ProjectRun do not come here; their states belong to no pool.
LuaBase::Pool& LuaBase::pool(ScriptOrigin origin) {
  return origin == ScriptOrigin::TrustedFile ? fullPool_ : restrictedPool_;
}

int32_t LuaBase::depth(ScriptOrigin origin) const {
  return origin == ScriptOrigin::TrustedFile ? fullPool_.depth : restrictedPool_.depth;
}

// The module is loaded first because the calls below are found in it. With a budget, the state
// allocates through MemoryBudget::allocate and keeps the pointer, so the budget must outlive the
// state. The time hook is set before any code can run.
Lua::State* LuaBase::newState(const char* place, MemoryBudget* budget) {
  loadModule(libraryFile());
  Lua::State* state = budget ? lua_newstate(MemoryBudget::allocate, budget) : luaL_newstate();
  if (!state) throw System::makeException(place, "luaL_newstate() failed.");
  lua_sethook(state, timeLimitHook, Lua::MaskCount, kHookInstructions);
  return state;
}

Lua::State* LuaBase::createFullState() {
  Lua::State* state = newState("Plugin::LuaBase::createLuaState");
  luaL_openlibs(state);
  luaL_register(state, "_G", globalFunctionList());
  luaL_register(state, "obj", objFunctionList());
  // Takes the obj table off the stack and keeps it in the registry, where it stays reachable even
  // if a script assigns something else to the global obj.
  lua_setfield(state, Lua::RegistryIndex, kObjKey);
  lua_settop(state, 0);
  return state;
}

Lua::State* LuaBase::createRestrictedState() {
  auto budget = std::make_unique<MemoryBudget>();
  Lua::State* state = newState("Plugin::LuaBase::createLuaStateRestricted", budget.get());
  // Recorded before the setup, so that closeState finds and frees the budget if the setup fails.
  budgets_[state] = std::move(budget);
  // No code of the setup runs compiled, and neither does any project code after it.
  setCompiler(*this, state, false);
  openLibrary(*this, state, luaopen_base, "");
  openLibrary(*this, state, luaopen_table, "table");
  openLibrary(*this, state, luaopen_string, "string");
  // Must follow the string library, whose table it changes, and come before the setup chunk runs
  // on the result.
  registerBoundedStringFunctions(*this, state);
  openLibrary(*this, state, luaopen_math, "math");
  // Null when the engine has no bit library.
  if (luaopen_bit) openLibrary(*this, state, luaopen_bit, "bit");
  openLibrary(*this, state, luaopen_os, "os");
  luaL_register(state, "_G", globalFunctionList());
  luaL_register(state, "obj", objFunctionList());
  lua_setfield(state, Lua::RegistryIndex, kObjKey);
  lua_settop(state, 0);
  if (luaL_loadstring(state, kRestrictSetup) != 0 || lua_pcall(state, 0, 0, 0) != 0) {
    // The text is copied out first, because the Lua string is freed with the state.
    const std::string message = errorMessage(*this, state);
    closeState(state);
    throw System::makeException("Plugin::LuaBase::createLuaStateRestricted", message.c_str());
  }
  // Filled in only once the setup has succeeded; until then the budget has no hook or state
  // through which to ask for a collection.
  MemoryBudget& stateBudget = *budgetOf(state);
  stateBudget.lua = this;
  stateBudget.state = state;
  stateBudget.hook = timeLimitHook;
  return state;
}

// lua_close runs first since it still frees through the budget. The entries keyed by the pointer
// go too: a later state could get the same address and inherit them.
void LuaBase::closeState(Lua::State* state) {
  lua_close(state);
  chunkCaches_.erase(state);
  interpretedStates_.erase(state);
  budgets_.erase(state);
}

// Null for full states and for the immediate state, which are made without a budget.
MemoryBudget* LuaBase::budgetOf(Lua::State* state) const {
  auto found = budgets_.find(state);
  return found == budgets_.end() ? nullptr : found->second.get();
}

void LuaBase::setTrustedCompiler(Lua::State* state, bool on) {
  // Nothing to do without a compiler, or when it is wanted and no state has had it turned off.
  if (!luaJIT_setmode || (on && interpretedStates_.empty())) return;
  // The set remembers which states are interpreted, so the mode changes only on a switch. Two
  // interpreted leases in a row flush once; the next compiled one turns the compiler on and drops
  // the entry.
  const bool interpreted = interpretedStates_.count(state) != 0;
  if (!on && !interpreted) {
    // Compiled traces run no hooks and turning the compiler off keeps the ones made: they go too.
    luaJIT_setmode(state, 0, Lua::JitModeEngine | Lua::JitModeFlush);
    setCompiler(*this, state, false);
    interpretedStates_.insert(state);
  } else if (on && interpreted) {
    setCompiler(*this, state, true);
    interpretedStates_.erase(state);
  }
}

LuaBase::Lease::Lease(LuaBase& engine, ScriptOrigin origin) : engine_(engine), origin_(origin) {
  // Each such lease gets a fresh state, closed with the lease, so nothing a script leaves behind
  // reaches another one.
  if (origin == ScriptOrigin::ProjectRun) {
    state_ = engine.createRestrictedState();
    budget_ = engine.budgetOf(state_);
    return;
  }
  Pool& pool = engine.pool(origin);
  if (pool.depth >= kPoolLimit) {
    throw System::makeException("Plugin::LuaBase::createLuaState", "lua recursive call limit exceeded.");
  }
  // The pool grows by one empty slot when every state is in use: with depth 2 and two states, slot
  // 2 is added. A later lease at that depth reuses it.
  if (pool.depth == static_cast<int32_t>(pool.states.size())) pool.states.push_back(nullptr);
  Lua::State*& slot = pool.states[pool.depth];
  // If making the state throws, the slot stays null and the depth unchanged, so the next lease
  // tries again.
  if (!slot) slot = origin == ScriptOrigin::TrustedFile ? engine.createFullState() : engine.createRestrictedState();
  state_ = slot;
  // Raised only after everything that can throw, because the destructor that lowers it does not
  // run for a failed constructor.
  slot_ = pool.depth++;
  if (origin != ScriptOrigin::TrustedFile) budget_ = engine.budgetOf(state_);
}

LuaBase::Lease::~Lease() {
  if (origin_ == ScriptOrigin::ProjectRun) {
    // Null when a fault abandoned the state.
    if (state_) engine_.closeState(state_);
    return;
  }
  Pool& pool = engine_.pool(origin_);
  // Assumes that leases of a pool end in the reverse order of their start; otherwise a slot still
  // in use would be handed out again.
  --pool.depth;
  // What a state held when it passed its budget is freed with it; its slot is made anew.
  Lua::State*& slot = pool.states[slot_];
  if (budget_ && budget_->exceeded && slot == state_) {
    engine_.closeState(state_);
    slot = nullptr;
  }
}

void LuaBase::Lease::setPackagePath(const std::wstring& folder) {
  if (restricted()) return;
  // For "/p" this gives "/p/?.lua"; the callback later cuts the last 4 characters and adds ".so"
  // for "/p/?.so". Both replace the search paths rather than extend them.
  std::string path = System::toNarrow(folder) + "/?.lua";
  // A script may have given "package" a metatable: the fields are set in a protected call.
  protect(
      [](Lua::State* state, LuaModule& lua, void* context) {
        std::string& path = *static_cast<std::string*>(context);
        lua.lua_getfield(state, Lua::GlobalsIndex, "package");
        // A script may have replaced package with something else, which is then left as it is.
        if (lua.lua_type(state, -1) != Lua::TypeTable) return;
        lua.lua_pushstring(state, path.c_str());
        lua.lua_setfield(state, -2, "path");
        path.resize(path.size() - 4);
        path += ".so";
        lua.lua_pushstring(state, path.c_str());
        lua.lua_setfield(state, -2, "cpath");
      },
      &path, "Plugin::LuaBase::Lease::setPackagePath", L"package");
}

void LuaBase::Lease::run(const std::string& chunk, int nresults, const char* place, const std::wstring& scriptName,
                         int nargs, void (*pushArguments)(Lua::State*, LuaModule&, void*), void* argumentContext) {
  LuaModule& lua = engine_;
  CallNesting nesting;
  // Tells whether restricted code further down this thread's stack led here. A full state then
  // runs interpreted too, because compiled traces run no hooks and could outlast the deadline.
  const bool reachedFromProject = restrictedRuns > 0;
  RunScope scope(lua, state_, restricted());
  if (restricted()) {
    setCompiler(lua, state_, false);
  } else {
    engine_.setTrustedCompiler(state_, !interpreted_ && !reachedFromProject);
  }
  int status = 0;
  // Escape is the first byte of a precompiled chunk, which luaL_loadstring would accept. The
  // message is pushed where a load error would lie, so fail() handles both alike; -1 merely marks
  // failure.
  if (restricted() && !chunk.empty() && chunk[0] == '\x1b') {
    lua.lua_pushstring(state_, "'binary chunk' is not available in project scripts");
    status = -1;
  } else if (origin_ == ScriptOrigin::ProjectRun) {
    // Not cached, as the state ends with its lease.
    status = lua.luaL_loadstring(state_, chunk.c_str());
  } else {
    status = engine_.loadCached(state_, chunk);
  }
  if (status == 0) {
    // Arguments go above the loaded function, and exactly nargs of them must be pushed. On success
    // the results stay on the stack for the caller.
    if (pushArguments) pushArguments(state_, lua, argumentContext);
    status = callLoaded(nargs, nresults, place, scriptName, chunk);
  }
  if (status != 0) fail(place, scriptName, chunk);
}

// Expects the error value on the stack top and pops it. Both ways out throw, so the code after a
// call to it is not reached on failure.
void LuaBase::Lease::fail(const char* place, const std::wstring& scriptName, const std::string& chunk) {
  const std::string message = boundedMessage(errorMessage(engine_, state_), budget_);
  engine_.lua_settop(state_, -2);
  // A failure reported within the repeat interval still reaches the caller as an exception, but is
  // not written to the script log again.
  if (!engine_.failures_.admit(scriptName, place, message, chunk)) {
    throw System::makeRepeatedException(place, message.c_str());
  }
  reportScriptError(scriptName, message, chunk);
  throw System::makeException(place, message.c_str());
}

// For failures with no error value on the Lua stack: nothing is popped, and the message is the
// caller's own.
void LuaBase::Lease::failAfterRun(const char* place, const char* message, const std::wstring& scriptName) {
  if (!engine_.failures_.admit(scriptName, place, message, "")) throw System::makeRepeatedException(place, message);
  throw System::makeException(place, message);
}

int LuaBase::loadCached(Lua::State* state, const std::string& chunk) {
  // The whole text is part of the key, so an edited chunk gets an entry of its own.
  const std::string key = "kinelo.chunk:" + chunk;
  lua_getfield(state, Lua::RegistryIndex, key.c_str());
  // The function left on the stack is the result, just as after a fresh load.
  if (lua_type(state, -1) == Lua::TypeFunction) return 0;
  lua_settop(state, -2);
  const int status = luaL_loadstring(state, chunk.c_str());
  // The error message stays on the stack for fail().
  if (status != 0) return status;
  std::vector<std::string>& cached = chunkCaches_[state];
  // A full cache is emptied at once: each registry field is set to nil so that its function can be
  // collected, and the list then starts again with the new chunk alone.
  if (cached.size() >= kChunkCacheLimit) {
    for (const std::string& old : cached) {
      lua_pushnil(state);
      lua_setfield(state, Lua::RegistryIndex, old.c_str());
    }
    cached.clear();
  }
  // lua_setfield pops one copy; the other remains to be called.
  lua_pushvalue(state, -1);
  lua_setfield(state, Lua::RegistryIndex, key.c_str());
  cached.push_back(key);
  return 0;
}

// Expects the function and nargs arguments on the stack. Returns the status of lua_pcall; when it
// is not 0, the error value is on top. A fault throws instead.
int LuaBase::Lease::callLoaded(int nargs, int nresults, const char* place, const std::wstring& scriptName,
                               const std::string& chunk) {
  LuaModule& lua = engine_;
  CallContext call{&lua, state_, nargs, nresults, 0};
  System::StructuredExceptionInfo info;
  bool ran = false;
  {
    RunErrorLines lines(engine_.failures_, scriptName, chunk);
    System::ErrorLineScope lineScope(lines);
    // The allocator may refuse memory only while runs is above 0, so the count covers the
    // protected call and nothing else.
    if (budget_) ++budget_->runs;
    ran = Platform::FaultGuard::run(callProtected, &call, info);
    if (budget_) --budget_->runs;
  }
  if (!ran) {
    // The fault left the state halfway through a call: it is never touched again.
    if (origin_ == ScriptOrigin::ProjectRun) {
      // Null tells the destructor not to close it.
      state_ = nullptr;
    } else {
      engine_.chunkCaches_.erase(state_);
      // The next lease at this depth finds the slot empty and makes a new state. The destructor
      // still lowers the depth as usual.
      engine_.pool(origin_).states[slot_] = nullptr;
    }
    // Keeps the destructor from closing the abandoned state on account of its budget.
    budget_ = nullptr;
    throw System::makeStructuredException("lua.pcall", place, info);
  }
  return call.status;
}

namespace {
// Lives on the stack of protect(); its address may go to Lua as light userdata because the call
// ends before protect() returns.
struct ProtectedBody {
  void (*body)(Lua::State*, LuaModule&, void*);
  void* context;
};
int protectedTrampoline(Lua::State* state) {
  // Not null here, since protect() opens a RunScope before the call.
  LuaModule& lua = *runningLuaModule();
  auto* protectedBody = static_cast<ProtectedBody*>(lua.lua_touserdata(state, 1));
  return luaBoundary(state, lua, [&] {
    protectedBody->body(state, lua, protectedBody->context);
    return 0;
  });
}
}  // namespace

// Runs host code that may raise Lua errors as a C function under lua_pcall, so an error ends in
// fail() rather than outside a protected call. The body has its own stack frame, with the light
// userdata at index 1, and returns no values.
void LuaBase::Lease::protect(void (*body)(Lua::State*, LuaModule&, void*), void* context, const char* place,
                             const std::wstring& scriptName) {
  LuaModule& lua = engine_;
  CallNesting nesting;
  RunScope scope(lua, state_, restricted());
  ProtectedBody protectedBody{body, context};
  lua.lua_pushcclosure(state_, protectedTrampoline, 0);
  lua.lua_pushlightuserdata(state_, &protectedBody);
  if (callLoaded(1, 0, place, scriptName, "") != 0) fail(place, scriptName, "");
}

double LuaBase::executeScript(const std::string& chunk) {
  const char* failure = nullptr;
  const double value = evaluate(chunk, failure);
  if (failure) throw System::makeException("Plugin::LuaBase::executeScript", failure);
  return value;
}

double LuaBase::evaluate(const std::string& chunk, const char*& failure) {
  failure = nullptr;
  std::lock_guard<LuaLock> guard(lock_);
  if (immediateAbandoned_) {
    // Dropped without closing, as the fault left it halfway through a call.
    immediate_ = nullptr;
    immediateAbandoned_ = false;
  }
  // No libraries are opened in this state, so a chunk has only the language itself and the globals
  // set by earlier chunks.
  if (!immediate_) immediate_ = newState("Plugin::LuaBase::getImmediateLuaState");
  Lua::State* state = immediate_;
  CallNesting nesting;
  RunScope scope(*this, state, true);
  setCompiler(*this, state, false);
  // Clears the result of the previous call, so that index 1 below is the new one.
  lua_settop(state, 0);
  if (luaL_loadstring(state, chunk.c_str()) != 0) {
    lua_settop(state, 0);
    failure = "loadstring failed";
    return 0;
  }
  CallContext call{this, state, 0, 1, 0};
  System::StructuredExceptionInfo info;
  if (!Platform::FaultGuard::run(callProtected, &call, info)) {
    // Remembered so that the next call makes a new state and closeStates leaves this one alone.
    immediateAbandoned_ = true;
    throw System::makeStructuredException("pcall", "Plugin::LuaBase::executeScript", info);
  }
  if (call.status != 0) {
    lua_settop(state, 0);
    failure = "pcall failed";
    return 0;
  }
  // "return 1 + 2" gives 3. A chunk that returns nothing yields nil, which reads as 0, as does any
  // value that is not a number.
  return lua_tonumber(state, 1);
}

// Turns a message such as [string "t[1] = x"]:3: text into the text followed by up to three source
// lines. A message that does not have this form is returned whole.
std::wstring LuaBase::formatScriptError(const std::string& message, const std::string& chunk) {
  size_t position = 0;
  int32_t brackets = 0;
  bool closed = false;
  for (; position < message.size(); ++position) {
    if (message[position] == '[') ++brackets;
    // Counting brackets finds the one that closes the chunk name even when the name contains some:
    // in [string "t[1] = x"] the count goes 1, 2, 1, 0.
    if (message[position] == ']' && --brackets == 0) {
      ++position;
      closed = true;
      break;
    }
  }
  if (!closed || position >= message.size() || message[position] != ':') return System::toWide(message);
  ++position;
  while (position < message.size() && message[position] == ' ') ++position;
  const size_t numberStart = position;
  while (position < message.size() && message[position] != ':' &&
         static_cast<unsigned char>(message[position]) >= 0x20) {
    ++position;
  }
  std::string number = message.substr(numberStart, position - numberStart);
  while (!number.empty() && number.back() == ' ') number.pop_back();
  if (position < message.size() && message[position] == ':') ++position;
  while (position < message.size() && static_cast<unsigned char>(message[position]) > 0x20) ++position;
  if (position < message.size()) ++position;
  const std::string text = message.substr(std::min(position, message.size()));
  char* end = nullptr;
  // With an empty number end stays null, which is why the test below checks for that before it
  // reads *end.
  const long line = number.empty() ? 0 : std::strtol(number.c_str(), &end, 10);
  if (text.empty() || number.empty() || *end != '\0') return System::toWide(message);

  std::wstring report = System::toWide(text);
  size_t cursor = 0;
  // A line ends at CR, LF or CR LF.
  auto lineEnd = [&] {
    while (cursor < chunk.size() && chunk[cursor] != '\r' && chunk[cursor] != '\n') ++cursor;
    // The end is taken before the terminator is skipped: in "a\r\nb" it is 1, while the cursor
    // moves on to 3.
    const size_t end = cursor;
    if (cursor < chunk.size() && chunk[cursor] == '\r') ++cursor;
    if (cursor < chunk.size() && chunk[cursor] == '\n' && (cursor == end || chunk[cursor - 1] == '\r')) ++cursor;
    return end;
  };
  for (long skipped = 0; skipped < line - 2 && cursor < chunk.size(); ++skipped) lineEnd();
  for (int shown = 0; shown < 3 && cursor < chunk.size(); ++shown) {
    const size_t begin = cursor;
    const size_t end = lineEnd();
    report += L"\r\n> " + System::toWide(std::string_view(chunk).substr(begin, end - begin));
  }
  return report;
}

void LuaBase::reportScriptError(const std::wstring& scriptName, const std::string& message, const std::string& chunk) {
  // The text goes in as an argument, so percent signs in a script's message are not read as format
  // codes.
  System::Log::script(scriptName, L"%ls", formatScriptError(message, chunk).c_str());
}

// The library is only named here; newState loads it when the first state is made.
LuaScript::LuaScript(LuaLock& lock) : LuaBase(lock, L"Lua5.1.4", "lua", L"liblua5.1-c++.so.0") {}

LuaJitScript::LuaJitScript(LuaLock& lock) : LuaBase(lock, L"LuaJIT2.1", "luaJIT", L"libluajit-5.1.so.2") {}

}  // namespace Plugin
