#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "effect/ScriptMovement.h"
#include "script/LuaBoundary.h"
#include "script/LuaBounds.h"
#include "script/LuaLock.h"
#include "script/LuaModule.h"

namespace Plugin {

// Where a script's code comes from, which decides the Lua state it runs on: the files installed
// with the program and the trusted files of the Script folder run on the pooled full states; code
// carried by a project runs on restricted states, which reach no files, processes or native code.
enum class ScriptOrigin : int32_t {
  TrustedFile,   // full pooled state, all standard libraries, compiler on
  ProjectBlock,  // restricted pooled state (text-object blocks), shared by depth
  ProjectRun,    // restricted private state for one run, closed afterwards
};

// A script engine as the registry keeps it.
class ScriptPlugin {
 public:
  ScriptPlugin(std::wstring displayName, std::string key, std::wstring libraryFile);
  virtual ~ScriptPlugin() = default;
  ScriptPlugin(const ScriptPlugin&) = delete;
  ScriptPlugin& operator=(const ScriptPlugin&) = delete;

  // Evaluates a chunk to a number on the engine's bare state; the base has no such state and
  // throws "not implement.".
  virtual double executeScript(const std::string& chunk);
  // The same without the error: failure names why the chunk did not evaluate, and nothing is
  // logged; the base sets "not implement.".
  virtual double evaluate(const std::string& chunk, const char*& failure);

  const std::wstring& displayName() const { return displayName_; }
  const std::string& key() const { return key_; }
  const std::wstring& libraryFile() const { return libraryFile_; }

 private:
  std::wstring displayName_;
  std::string key_;
  std::wstring libraryFile_;
};

// A Lua 5.1 engine: its library, a pool of full states and a pool of restricted states, each
// reused by nesting depth (at most four deep), and one bare state for calculations.
// Every operation runs with the Lua lock held (the instances hold it for their whole life).
class LuaBase : public ScriptPlugin, public LuaModule, public Effect::ScriptMovementEngine {
 public:
  static constexpr int32_t kPoolLimit = 4;
  // A run checks the clock every this many Lua instructions.
  static constexpr int kHookInstructions = 10000;
  // Pooled states keep the compiled chunks they ran, keyed by the whole chunk text (so a changed
  // script compiles anew), up to this many per state.
  static constexpr size_t kChunkCacheLimit = 32;
  // The registry key of the `obj` table a state was made with: every run that sets the object's
  // variables finds `obj` as that table again, whatever a script before it assigned to the name.
  static constexpr const char* kObjKey = "kinelo.obj";

  LuaBase(LuaLock& lock, std::wstring displayName, std::string key, std::wstring libraryFile);
  ~LuaBase() override;

  // A Lua state handed out for one run. Pooled states go back to their pool (as the script left
  // them); a private state is closed. A state that a processor fault left is abandoned: never
  // closed or reused, its pool slot is made anew on the next run at that depth.
  class Lease {
   public:
    Lease(LuaBase& engine, ScriptOrigin origin);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    Lua::State* state() const { return state_; }
    LuaBase& engine() const { return engine_; }
    ScriptOrigin origin() const { return origin_; }
    bool restricted() const { return origin_ != ScriptOrigin::TrustedFile; }
    // Sets package.path and package.cpath to the script's folder ("<folder>/?.lua",
    // "<folder>/?.so"); nothing on a restricted state.
    void setPackagePath(const std::wstring& folder);
    // Loads and calls chunk with nargs arguments already pushed after it would go (the arguments
    // are pushed by pushArguments after the chunk is loaded) and keeps nresults results on the
    // stack. A compile or run error is logged with the source lines around it under scriptName
    // and thrown with the Lua message (the same failure again within the engine's repeat interval
    // is thrown as a System::RepeatedError and not logged); a processor fault throws the
    // structured-exception error of "lua.pcall" with place.
    void run(const std::string& chunk, int nresults, const char* place, const std::wstring& scriptName, int nargs = 0,
             void (*pushArguments)(Lua::State*, LuaModule&, void*) = nullptr, void* argumentContext = nullptr);

    // Runs body(state, lua, context) inside a protected call on this state, under the time limit:
    // host code that sets or reads fields a script may have given metamethods. An error there is
    // logged under scriptName and thrown.
    void protect(void (*body)(Lua::State*, LuaModule&, void*), void* context, const char* place,
                 const std::wstring& scriptName);

    // Throws the failure of host code that finds the state unusable after scriptName ran on it (the
    // script replaced `obj`): the same failure again within the engine's repeat interval is thrown
    // as a System::RepeatedError, with no log line.
    [[noreturn]] void failAfterRun(const char* place, const char* message, const std::wstring& scriptName);

    // The runs of a trusted state go interpreted: its code is driven by values that project code
    // computed, and compiled traces run no hook that could stop them.
    void runInterpreted() { interpreted_ = true; }

   private:
    // The error lines that the call builds are bounded as failures of scriptName's chunk.
    int callLoaded(int nargs, int nresults, const char* place, const std::wstring& scriptName,
                   const std::string& chunk);
    // Reports the error on the stack top (unless reported within the repeat interval) and throws it.
    [[noreturn]] void fail(const char* place, const std::wstring& scriptName, const std::string& chunk);

    LuaBase& engine_;
    ScriptOrigin origin_;
    Lua::State* state_ = nullptr;
    int32_t slot_ = -1;
    MemoryBudget* budget_ = nullptr;  // a restricted state's
    bool interpreted_ = false;
  };

  // Evaluates chunk on the bare state (no libraries) and returns its first result as a number
  // (0 when it is none); throws "loadstring failed" or "pcall failed".
  double executeScript(const std::string& chunk) override;
  // A slider evaluates every half-typed text: here a chunk that does not load or run sets failure
  // to one of those texts and logs nothing. A fault still throws.
  double evaluate(const std::string& chunk, const char*& failure) override;

  // Writes the report of a Lua error to the log at SCRIPT level: the message after its position,
  // then up to three chunk lines from the line before the failing one.
  static void reportScriptError(const std::wstring& scriptName, const std::string& message, const std::string& chunk);
  static std::wstring formatScriptError(const std::string& message, const std::string& chunk);

  // The time a run may take, counted from the start of the outermost run on its thread; 10 s unless
  // changed. Process-wide.
  static void setTimeLimit(std::chrono::nanoseconds limit);
  static std::chrono::nanoseconds timeLimit();

  // A movement script's run, on a full pooled state (defined with the instances).
  std::unique_ptr<Effect::ScriptMovementInstance> createMovementInstance(const Effect::ScriptMovement& movement,
                                                                         const Effect::EffectItemNumber& item,
                                                                         const Effect::EffectTimePosition& position,
                                                                         const Effect::EffectContext& context) override;

  int32_t depth(ScriptOrigin origin) const;
  LuaLock& lock() const { return lock_; }

 private:
  struct Pool {
    std::vector<Lua::State*> states;  // null: abandoned, made anew on its next use
    int32_t depth = 0;
  };
  // luaL_loadstring through the state's cache of compiled chunks.
  int loadCached(Lua::State* state, const std::string& chunk);
  Pool& pool(ScriptOrigin origin);
  Lua::State* newState(const char* place, MemoryBudget* budget = nullptr);
  void closeState(Lua::State* state);
  MemoryBudget* budgetOf(Lua::State* state) const;
  void setTrustedCompiler(Lua::State* state, bool on);
  Lua::State* createFullState();
  Lua::State* createRestrictedState();
  void closeStates();

  LuaLock& lock_;
  Pool fullPool_;
  Pool restrictedPool_;
  Lua::State* immediate_ = nullptr;
  std::unordered_map<Lua::State*, std::vector<std::string>> chunkCaches_;
  std::unordered_set<Lua::State*> interpretedStates_;  // trusted states whose compiler is off for now
  std::unordered_map<Lua::State*, std::unique_ptr<MemoryBudget>> budgets_;
  FailureReports failures_;
  bool immediateAbandoned_ = false;
};

// The two engines; they differ only in their names and library.
class LuaScript final : public LuaBase {
 public:
  explicit LuaScript(LuaLock& lock);
};
class LuaJitScript final : public LuaBase {
 public:
  explicit LuaJitScript(LuaLock& lock);
};

}  // namespace Plugin
