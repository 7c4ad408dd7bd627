#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "script/LuaApi.h"
#include "script/LuaBoundary.h"
#include "script/LuaModule.h"

namespace Edit {
class Object;
}
namespace Platform::Gpu {
class SamplerState;
}
namespace Render {
class RenderObject;
}
namespace Plugin {
class LuaInstance;
}

// What the functions of the `obj` table and the script globals share: the running instance, the
// boundary with Lua, argument reading and the script's log lines.
namespace Plugin::ScriptApi {

// An error the script made (a bad argument value): raised as a Lua error with its text.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The running instance; a function called outside any run acts on nothing.
LuaInstance& instance();

// A number as a 64-bit integer, truncated toward zero; out of range saturates, NaN is 0.
inline int64_t saturatingInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// A required integer argument (the library's argument error when it is none).
inline int64_t checkInteger(LuaModule& lua, Lua::State* state, int index) {
  return saturatingInteger(lua.luaL_checknumber(state, index));
}
// Its low 32 bits.
inline int32_t checkInteger32(LuaModule& lua, Lua::State* state, int index) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(checkInteger(lua, state, index))));
}
inline std::string checkString(LuaModule& lua, Lua::State* state, int index) {
  size_t length = 0;
  const char* text = lua.luaL_checklstring(state, index, &length);
  return std::string(text, length);
}

// Whether an optional argument is given: present and not nil.
inline bool isGiven(LuaModule& lua, Lua::State* state, int index) {
  return lua.lua_gettop(state) >= index && lua.lua_type(state, index) != Lua::TypeNil;
}
// An optional number argument; fallback when it is not given.
inline double optionalNumber(LuaModule& lua, Lua::State* state, int index, double fallback) {
  return isGiven(lua, state, index) ? lua.luaL_checknumber(state, index) : fallback;
}

// Thrown when Lua code that a function called failed: its error value, left on the stack top, is
// raised again unchanged once the function's objects are gone.
class PassedError : public std::exception {
 public:
  const char* what() const noexcept override { return "error in a called function"; }
};

// Runs an API function's body at the boundary: program exceptions and script errors become Lua
// errors with their text. The body gets the engine's function table.
template <typename Body>
int call(Lua::State* state, Body&& body) {
  LuaModule& lua = *runningLuaModule();
  bool passed = false;
  const int results = luaBoundary(state, lua, [&] {
    try {
      return body(lua);
    } catch (const PassedError&) {
      passed = true;
      return 0;
    }
  });
  if (passed) return lua.lua_error(state);
  return results;
}

// A SCRIPT line with the running script's name as the place.
void logScript(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- what the buffer functions share ----
// The optional text argument at index, empty when absent or nil.
std::string optionalText(LuaModule& lua, Lua::State* state, int index);
// "tempbuffer" or a name of the temporary image cache ("cache:" and anything after it).
inline bool isTemporaryName(const std::string& name) { return name == "tempbuffer" || name.rfind("cache:", 0) == 0; }
// The script's line for a buffer name that names nothing usable.
void logInvalidBuffer(const std::string& name);
// A file a script names: absolute when it begins with "/", else in the script's folder; "\" is a
// separator as in scripts written elsewhere.
std::wstring scriptFilePath(const std::string& name, const std::wstring& folder);
// The sampler state of a keyword ("clip", "clamp", "loop", "mirror", "dot"); others raise
// "invalid shader sampler type".
Platform::Gpu::SamplerState* samplerOf(const std::string& keyword);
// The object on layer k (from 1) at the copy's frame whose first effect is a switched-on video
// input; null for a layer out of range, hidden, empty there or holding anything else.
std::shared_ptr<Edit::Object> layerObject(const Render::RenderObject& copy, int64_t k);
// 0xRRGGBB as an opaque colour.
std::array<float, 4> opaqueColor(int64_t rgb);

// ---- the functions as registered (the two lists) ----
// object state and utilities
int data(Lua::State* state);
int getinfo(Lua::State* state);
int print(Lua::State* state);
int mes(Lua::State* state);
int rand(Lua::State* state);
int rand1(Lua::State* state);
int getvalue(Lua::State* state);
int interpolation(Lua::State* state);
int rotation(Lua::State* state);
int bitOr(Lua::State* state);
int bitAnd(Lua::State* state);
int bitXor(Lua::State* state);
int shift(Lua::State* state);
int rgb(Lua::State* state);
int hsv(Lua::State* state);
// effects, filters and audio
int effect(Lua::State* state);
int filter(Lua::State* state);
int multiobject(Lua::State* state);
int getaudio(Lua::State* state);
// anchors and movement points
int getpoint(Lua::State* state);
int setanchor(Lua::State* state);
// pixel access
int pixeloption(Lua::State* state);
int getpixel(Lua::State* state);
int putpixel(Lua::State* state);
int copypixel(Lua::State* state);
int getpixeldata(Lua::State* state);
int putpixeldata(Lua::State* state);
// How many times getpixel has read a buffer back from the device.
uint64_t pixelReadBacks();
// whole buffers
int copybuffer(Lua::State* state);
int clearbuffer(Lua::State* state);
// script shaders
int pixelshader(Lua::State* state);
int computeshader(Lua::State* state);
// drawing the object's image
int draw(Lua::State* state);
int drawpoly(Lua::State* state);
// loading images and text
int load(Lua::State* state);
int setfont(Lua::State* state);
// options
int getoption(Lua::State* state);
int setoption(Lua::State* state);

// The hash behind obj.rand and obj.rand1.
uint64_t randomHash(int32_t seed, int32_t frame);

}  // namespace Plugin::ScriptApi
