#include "script/LuaFunctionList.h"

#include "script/ScriptModuleService.h"

namespace Plugin {

namespace {
constexpr Lua::Reg kGlobalFunctions[] = {
    {nullptr, nullptr},
};
constexpr Lua::Reg kObjFunctions[] = {
    {"module", ScriptModuleService::luaModule},
    {nullptr, nullptr},
};
}  // namespace

const Lua::Reg* globalFunctionList() { return kGlobalFunctions; }
const Lua::Reg* objFunctionList() { return kObjFunctions; }

}  // namespace Plugin
