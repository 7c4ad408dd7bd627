#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>

#include "script/LuaModule.h"

// Where program code meets Lua: the engine a run is in, the nesting of calls, and how a program
// exception leaves a function that Lua called.
namespace Plugin {

// The function table of the engine whose run is in progress on this thread (the innermost one);
// null outside a run. API and module host functions call Lua through it.
LuaModule* runningLuaModule();

// Counts the nesting of script runs and of API functions that call back into Lua or effects on
// this thread; past 200 it throws "C stack overflow", before the thread's stack runs out.
class CallNesting {
 public:
  static constexpr int32_t kLimit = 200;
  CallNesting();
  ~CallNesting();
  CallNesting(const CallNesting&) = delete;
  CallNesting& operator=(const CallNesting&) = delete;
};

// Runs an API or module host function body at its boundary with Lua: a program exception becomes
// a Lua error with its text, raised after the body's objects are gone. Lua's own errors pass through
// untouched (only std::exception is caught).
template <typename Body>
int luaBoundary(Lua::State* state, LuaModule& lua, Body&& body) {
  char message[1024];
  try {
    return body();
  } catch (const std::exception& error) {
    std::snprintf(message, sizeof(message), "%s", error.what());
  }
  return lua.luaL_error(state, "%s", message);
}

}  // namespace Plugin
