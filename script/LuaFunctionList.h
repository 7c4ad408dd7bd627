#pragma once

#include "script/LuaApi.h"

namespace Plugin {

// The functions registered into every new Lua state: the globals and the fields of `obj`. Each
// list ends with an empty entry.
const Lua::Reg* globalFunctionList();
const Lua::Reg* objFunctionList();

}  // namespace Plugin
