#pragma once

#include <cstddef>
#include <string>

#include "script/LuaApi.h"

namespace Plugin {

// X(name, result, parameters): the functions every engine library must export, in look-up order.
#define KINELO_LUA_REQUIRED_FUNCTIONS(X)                              \
  X(luaL_checknumber, Lua::Number, (Lua::State*, int))                \
  X(luaL_checkinteger, Lua::Integer, (Lua::State*, int))              \
  X(luaL_checklstring, const char*, (Lua::State*, int, size_t*))      \
  X(lua_pcall, int, (Lua::State*, int, int, int))                     \
  X(lua_tolstring, const char*, (Lua::State*, int, size_t*))          \
  X(luaL_loadstring, int, (Lua::State*, const char*))                 \
  X(lua_settop, void, (Lua::State*, int))                             \
  X(luaL_register, void, (Lua::State*, const char*, const Lua::Reg*)) \
  X(luaL_openlibs, void, (Lua::State*))                               \
  X(luaL_newstate, Lua::State*, ())                                   \
  X(lua_close, void, (Lua::State*))                                   \
  X(lua_pushnumber, void, (Lua::State*, Lua::Number))                 \
  X(lua_setfield, void, (Lua::State*, int, const char*))              \
  X(lua_pushnil, void, (Lua::State*))                                 \
  X(lua_getfield, void, (Lua::State*, int, const char*))              \
  X(lua_tonumber, Lua::Number, (Lua::State*, int))                    \
  X(lua_tointeger, Lua::Integer, (Lua::State*, int))                  \
  X(lua_pushinteger, void, (Lua::State*, Lua::Integer))               \
  X(lua_gettop, int, (Lua::State*))                                   \
  X(lua_createtable, void, (Lua::State*, int, int))                   \
  X(lua_pushboolean, void, (Lua::State*, int))                        \
  X(lua_isnumber, int, (Lua::State*, int))                            \
  X(lua_isstring, int, (Lua::State*, int))                            \
  X(lua_sethook, int, (Lua::State*, Lua::Hook, int, int))             \
  X(luaL_error, int, (Lua::State*, const char*, ...))                 \
  X(lua_settable, void, (Lua::State*, int))                           \
  X(lua_type, int, (Lua::State*, int))                                \
  X(lua_gettable, void, (Lua::State*, int))                           \
  X(lua_pushstring, void, (Lua::State*, const char*))                 \
  X(lua_pushlightuserdata, void, (Lua::State*, void*))                \
  X(lua_touserdata, void*, (Lua::State*, int))                        \
  X(lua_toboolean, int, (Lua::State*, int))                           \
  X(lua_isuserdata, int, (Lua::State*, int))                          \
  X(lua_newuserdata, void*, (Lua::State*, size_t))                    \
  X(lua_next, int, (Lua::State*, int))                                \
  X(lua_objlen, size_t, (Lua::State*, int))                           \
  X(lua_rawget, void, (Lua::State*, int))                             \
  X(lua_rawgeti, void, (Lua::State*, int, int))                       \
  X(lua_rawseti, void, (Lua::State*, int, int))                       \
  X(lua_pushvalue, void, (Lua::State*, int))                          \
  X(luaL_checktype, void, (Lua::State*, int, int))                    \
  X(luaopen_base, int, (Lua::State*))                                 \
  X(luaopen_math, int, (Lua::State*))                                 \
  X(luaopen_string, int, (Lua::State*))                               \
  X(luaopen_table, int, (Lua::State*))                                \
  X(lua_pushcclosure, void, (Lua::State*, Lua::CFunction, int))       \
  X(lua_call, void, (Lua::State*, int, int))                          \
  X(lua_checkstack, int, (Lua::State*, int))                          \
  X(lua_pushlstring, void, (Lua::State*, const char*, size_t))        \
  X(luaopen_os, int, (Lua::State*))                                   \
  X(lua_topointer, const void*, (Lua::State*, int))                   \
  X(lua_error, int, (Lua::State*))                                    \
  X(lua_newstate, Lua::State*, (Lua::Alloc, void*))                   \
  X(lua_replace, void, (Lua::State*, int))                            \
  X(lua_insert, void, (Lua::State*, int))                             \
  X(lua_rawset, void, (Lua::State*, int))                             \
  X(lua_setfenv, int, (Lua::State*, int))                             \
  X(lua_setmetatable, int, (Lua::State*, int))                        \
  X(lua_gc, int, (Lua::State*, int, int))                             \
  X(lua_getallocf, Lua::Alloc, (Lua::State*, void**))

// Exported by LuaJIT only; null for an engine without them.
#define KINELO_LUA_OPTIONAL_FUNCTIONS(X)          \
  X(luaJIT_setmode, int, (Lua::State*, int, int)) \
  X(luaopen_bit, int, (Lua::State*))

// One engine library and the table of its functions. The library is loaded on the first state
// creation and resolved completely or not at all: a library lacking one required name is freed
// again, so the next attempt starts from the beginning. No locking of its own: loadModule runs under
// the script service's Lua lock, freeModule when the engine is destroyed.
class LuaModule {
 public:
#define KINELO_LUA_FIELD(name, result, parameters) result(*name) parameters = nullptr;
  KINELO_LUA_REQUIRED_FUNCTIONS(KINELO_LUA_FIELD)
  KINELO_LUA_OPTIONAL_FUNCTIONS(KINELO_LUA_FIELD)
#undef KINELO_LUA_FIELD

  LuaModule() = default;
  LuaModule(const LuaModule&) = delete;
  LuaModule& operator=(const LuaModule&) = delete;

  // libraryFile is a bare file name ("libluajit-5.1.so.2") found along the loader's search path, or
  // a path. Does nothing when loaded; throws "LoadLibrary" or "GetProcAddress" (naming the missing
  // function) errors.
  void loadModule(const std::wstring& libraryFile);
  // Does nothing when not loaded; throws "FreeLibrary" when the loader refuses.
  void freeModule();
  bool isLoaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace Plugin
