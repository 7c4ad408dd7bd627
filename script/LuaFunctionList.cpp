/*
 * Pairs the names that scripts call with the C++ functions behind them, in one table for the
 * globals and one for the fields of `obj`, and hands out a pointer to each. The tables have static
 * storage, so the pointers stay valid and the caller frees nothing.
 */
#include "script/LuaFunctionList.h"

#include "script/ScriptApi.h"
#include "script/ScriptModuleService.h"

namespace Plugin {

namespace {
using namespace ScriptApi;
// The null entry must stay last, since the getter passes on no length.
constexpr Lua::Reg kGlobalFunctions[] = {
    {"print", print},       {"debug_print", print}, {"mes", mes},         {"rand", rand},     {"rand1", rand1},
    {"rotation", rotation}, {"OR", bitOr},          {"AND", bitAnd},      {"XOR", bitXor},    {"SHIFT", shift},
    {"RGB", rgb},           {"HSV", hsv},           {"setfont", setfont}, {nullptr, nullptr},
};
// Functions that are also globals, such as mes and rand, point to the same C++ function here.
constexpr Lua::Reg kObjFunctions[] = {
    {"module", ScriptModuleService::luaModule},
    {"data", data},
    {"getinfo", getinfo},
    {"mes", mes},
    {"rand", rand},
    {"rand1", rand1},
    {"getvalue", getvalue},
    {"interpolation", interpolation},
    {"effect", effect},
    {"filter", filter},
    {"multiobject", multiobject},
    {"getaudio", getaudio},
    {"getpoint", getpoint},
    {"setanchor", setanchor},
    {"pixeloption", pixeloption},
    {"getpixel", getpixel},
    {"putpixel", putpixel},
    {"copypixel", copypixel},
    {"getpixeldata", getpixeldata},
    {"putpixeldata", putpixeldata},
    {"copybuffer", copybuffer},
    {"clearbuffer", clearbuffer},
    {"pixelshader", pixelshader},
    {"computeshader", computeshader},
    {"draw", draw},
    {"drawpoly", drawpoly},
    {"load", load},
    {"setfont", setfont},
    {"getoption", getoption},
    {"setoption", setoption},
    {nullptr, nullptr},
};
}  // namespace

const Lua::Reg* globalFunctionList() { return kGlobalFunctions; }
const Lua::Reg* objFunctionList() { return kObjFunctions; }

}  // namespace Plugin
