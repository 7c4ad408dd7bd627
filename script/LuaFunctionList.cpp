#include "script/LuaFunctionList.h"

namespace Plugin {

namespace {
constexpr Lua::Reg kGlobalFunctions[] = {
    {nullptr, nullptr},
};
constexpr Lua::Reg kObjFunctions[] = {
    {nullptr, nullptr},
};
}  // namespace

const Lua::Reg* globalFunctionList() { return kGlobalFunctions; }
const Lua::Reg* objFunctionList() { return kObjFunctions; }

}  // namespace Plugin
