#pragma once

#include <cstddef>
#include <cstdint>

// The Lua 5.1 C interface as the script host calls it: the engines are shared libraries loaded at
// run time, so only the types and constants are declared here; every call goes through the
// function table of Plugin::LuaModule.
namespace Plugin::Lua {

struct State;  // the interpreter's opaque lua_State
struct Debug;  // lua_Debug; the host never reads it

using Number = double;
using Integer = std::ptrdiff_t;
using CFunction = int (*)(State*);
using Hook = void (*)(State*, Debug*);
// lua_Alloc: (context, block, old size, new size); a new size of 0 frees.
using Alloc = void* (*)(void*, void*, size_t, size_t);

// luaL_Reg: a name and function pair; a list ends with a null name.
struct Reg {
  const char* name;
  CFunction func;
};

constexpr int RegistryIndex = -10000;
constexpr int GlobalsIndex = -10002;
constexpr int FirstUpvalueIndex = -10003;

constexpr int TypeNone = -1;
constexpr int TypeNil = 0;
constexpr int TypeBoolean = 1;
constexpr int TypeLightUserdata = 2;
constexpr int TypeNumber = 3;
constexpr int TypeString = 4;
constexpr int TypeTable = 5;
constexpr int TypeFunction = 6;
constexpr int TypeUserdata = 7;
constexpr int TypeThread = 8;

constexpr int MaskCount = 1 << 3;
constexpr int GcCollect = 2;
constexpr int MultipleResults = -1;

// luaJIT_setmode: the whole compiler on or off.
constexpr int JitModeEngine = 0x0000;
constexpr int JitModeOff = 0x0000;
constexpr int JitModeOn = 0x0100;
constexpr int JitModeFlush = 0x0200;

}  // namespace Plugin::Lua
