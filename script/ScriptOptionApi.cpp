// obj.getoption and obj.setoption: how the object is drawn, where the script draws, and the camera.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"
#include "effects/objects/CameraControl.h"
#include "foundation/Text.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"
#include "render/WalkStore.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "script/ScriptEffect.h"

namespace Plugin::ScriptApi {

namespace {

// Answers a script's questions about its running object and changes how that object is drawn,
// where drawing goes and which camera values apply. getoption and setoption take the option name
// from argument 1 and pass it to getOption or setOption, which compare it against one name after
// another. Both work on the run returned by instance(), and the settings land on its current
// render object or on the run itself. Camera values take a separate path: they are written to a
// state record in the object's walkStore, and reading them back looks for a kept record first.
constexpr int32_t kLargestBlendMode = 30;

// Keys are views of string literals, which live as long as the program, so the map holds no
// dangling text. The numbers have gaps: 13 to 19 and 24 to 29 have no keyword, yet a script can
// still pass them as plain numbers.
const std::unordered_map<std::string_view, int32_t>& blendKeywords() {
  static const std::unordered_map<std::string_view, int32_t> keywords{
      {"none", 0},  {"add", 1},        {"sub", 2},         {"mul", 3},        {"screen", 4},     {"overlay", 5},
      {"light", 6}, {"dark", 7},       {"brightness", 8},  {"chroma", 9},     {"shadow", 10},    {"light_dark", 11},
      {"diff", 12}, {"alpha_add", 20}, {"alpha_add2", 21}, {"alpha_max", 22}, {"alpha_sub", 23}, {"rgba_add", 30},
  };
  return keywords;
}

// The camera control the object is filmed by (or, for a camera's own scripts, the camera itself).
Effect::CameraControl* cameraControlOf(const Render::RenderObject& target) {
  const Edit::Object* camera = target.view.camera.get();
  // The control is expected as the first effect in the camera object's list; one placed further
  // down is not found, and the result is null as if there were no camera.
  if (!camera || camera->effects.empty()) return nullptr;
  return dynamic_cast<Effect::CameraControl*>(camera->effects.front().get());
}

Effect::CameraControl& requireCamera(const Render::RenderObject& target) {
  Effect::CameraControl* camera = cameraControlOf(target);
  if (!camera) throw ScriptError("no camera control");
  return *camera;
}

// The camera values in the scripts' order; the up vector is stored with its sign flipped.
constexpr const char* kCameraFields[] = {"x", "y", "z", "d", "tx", "ty", "tz", "rz", "ux", "uy", "uz"};

// The order must match kCameraFields and setCameraValues index by index, since the three are tied
// together by position alone. The sign flip cancels out over a round trip: a script's uy of 1 is
// stored as up.y = -1 and read back here as 1.
std::array<float, 11> cameraValues(const Effect::CameraData& c) {
  return {c.eye.x, c.eye.y, c.eye.z, c.focal, c.target.x, c.target.y, c.target.z, c.tilt, -c.up.x, -c.up.y, -c.up.z};
}

void setCameraValues(Effect::CameraData& c, const std::array<float, 11>& v) {
  // The fourth component is 1 for the two positions and 0 for the up direction, so a translation
  // moves the former and leaves the latter unchanged.
  c.eye = {v[0], v[1], v[2], 1};
  c.focal = v[3];
  c.target = {v[4], v[5], v[6], 1};
  c.tilt = v[7];
  c.up = {-v[8], -v[9], -v[10], 0};
}

// Needs a scene and a current object; without either the answer is false rather than an error.
bool isFocused(const Render::RenderObject& target) {
  const Edit::Object* current = target.currentObject();
  return target.scene && current && target.scene->focusSerial() == current->serial;
}

// The name of the filter script offset places from the running effect in the object's list, or "".
std::string scriptNameAt(const Render::RenderObject& target, const Effect::ScriptEffect& own, int64_t offset,
                         bool skip) {
  const Edit::Object* current = target.currentObject();
  if (!current) return {};
  const auto& effects = current->effects;
  auto it = std::find_if(effects.begin(), effects.end(), [&](const auto& effect) { return effect.get() == &own; });
  if (it == effects.end()) return {};
  auto index = static_cast<int64_t>(it - effects.begin());
  const auto count = static_cast<int64_t>(effects.size());
  // Walks one effect at a time, and a skipped disabled effect does not use up the offset. With the
  // list A, B (disabled), own, an offset of -1 and skip set, index 1 is passed over and index 0
  // brings the offset to 0, so A is chosen. Running off either end gives "", and offset 0 stays on
  // the running effect.
  while (offset != 0) {
    const int64_t step = offset > 0 ? 1 : -1;
    index += step;
    if (index < 0 || index >= count) return {};
    if (skip && effects[static_cast<size_t>(index)]->disabled) continue;
    offset -= step;
  }
  const auto* script = dynamic_cast<const Effect::ScriptEffect*>(effects[static_cast<size_t>(index)].get());
  if (!script || script->kind != Effect::EffectKind::Filter) return {};
  return System::toNarrow(script->name);
}

int getOption(LuaModule& lua, Lua::State* state, const std::string& option) {
  LuaInstance& run = instance();
  if (option == "track_mode") {
    const Effect::EffectItemNumber* item = run.findNumberItem(checkString(lua, state, 2));
    if (!item) throw ScriptError("invalid track name");
    // An item without movement is reported as the integer 0 and not by its name, so scripts get
    // two different result types from this option.
    if (std::wcscmp(item->movement->name, L"移動無し") == 0) {
      lua.lua_pushinteger(state, 0);
    } else {
      const std::string name = System::toNarrow(item->movement->name);
      lua.lua_pushlstring(state, name.data(), name.size());
    }
  } else if (option == "section_num") {
    const Effect::TimelineObject* object = run.context().object.get();
    // The offsets mark the boundaries between sections, so two offsets mean three sections.
    // Without a timeline object the answer is 1.
    lua.lua_pushinteger(state, object ? static_cast<Lua::Integer>(object->sectionOffsets.size()) + 1 : 1);
  } else if (option == "multi_object") {
    lua.lua_pushboolean(state, run.getRenderVideoTarget().num != 1);
  } else if (option == "camera_mode") {
    lua.lua_pushboolean(state, cameraControlOf(run.getRenderVideoTarget()) != nullptr);
  } else if (option == "camera_param") {
    Render::RenderObject& target = run.getRenderVideoTarget();
    const Effect::CameraControl& camera = requireCamera(target);
    const Effect::CameraState* kept = camera.findState(target);
    // A record already kept for this target wins, so values set earlier through setoption are what
    // a script reads back. Without one the values are computed afresh.
    const std::array<float, 11> values = cameraValues(kept ? kept->own : camera.makeCameraData(target));
    lua.lua_createtable(state, 0, 11);
    // lua_setfield pops the number it stores, which leaves the table on top for the next round and
    // as the single result.
    for (size_t i = 0; i < values.size(); ++i) {
      lua.lua_pushnumber(state, values[i]);
      lua.lua_setfield(state, -2, kCameraFields[i]);
    }
  } else if (option == "gui") {
    Render::RenderObject& target = run.getRenderVideoTarget();
    const Effect::ScriptEffect& own = run.getEffect();
    lua.lua_pushboolean(state, target.anchors != nullptr && isFocused(target) && !own.locked);
  } else if (option == "script_name") {
    const Effect::ScriptEffect& own = run.getEffect();
    const int count = lua.lua_gettop(state);
    const int64_t offset = count >= 2 ? checkInteger(lua, state, 2) : 0;
    const bool skip = count >= 3 && lua.lua_toboolean(state, 3) != 0;
    // The render object is tested first because the target is needed to find the effect list;
    // without one the script gets an empty name.
    const std::string name =
        run.hasRenderObject() ? scriptNameAt(run.getRenderVideoTarget(), own, offset, skip) : std::string();
    lua.lua_pushlstring(state, name.data(), name.size());
  } else {
    throw ScriptError("invalid get option name");
  }
  // The branches above either leave exactly one value on the stack or throw, and a new option has
  // to do the same.
  return 1;
}

void setDrawTarget(LuaModule& lua, Lua::State* state, LuaInstance& run) {
  const std::string kind = checkString(lua, state, 2);
  if (kind == "tempbuffer" || kind == "tmp") {
    Render::RenderObject& target = run.getRenderVideoTarget();
    // With no cache there is nowhere to keep a temporary image, so drawing falls back to the
    // frame, just as for "framebuffer".
    if (!target.resourceCache) {
      run.drawTarget.reset();
      return;
    }
    if (lua.lua_gettop(state) >= 3) {
      // Sizes are clamped before the cast to unsigned: -5 becomes 0 instead of a huge width.
      // Giving a width means argument 4 is read as the height too.
      const int64_t w = std::clamp<int64_t>(checkInteger(lua, state, 3), 0, Media::ResourceBuffer::kMaxSize);
      const int64_t h = std::clamp<int64_t>(checkInteger(lua, state, 4), 0, Media::ResourceBuffer::kMaxSize);
      run.drawTarget =
          target.resourceCache->getOrCreate("tempbuffer", static_cast<uint32_t>(w), static_cast<uint32_t>(h));
      // Passing a size starts from a fully transparent image, even when the cache hands back an
      // existing one. An image without a texture has nothing to clear.
      if (run.drawTarget->texture) {
        const float clear[4] = {0, 0, 0, 0};
        run.drawTarget->clear(clear);
      }
    } else {
      // Without a size the existing image is used with its contents intact, so a script can return
      // to it and draw on top. If none exists the pointer is null, which is also how the frame is
      // selected.
      run.drawTarget = target.resourceCache->find("tempbuffer");
    }
  } else if (kind == "framebuffer" || kind == "frm") {
    run.drawTarget.reset();
  } else {
    throw ScriptError("invalid drawtarget type");
  }
}

void setOption(LuaModule& lua, Lua::State* state, const std::string& option) {
  LuaInstance& run = instance();
  if (option == "focus_mode") {
    const std::string mode = checkString(lua, state, 2);
    // These flags are only ever switched on here, and an unknown mode is ignored without an error.
    if (mode == "fixed_size") run.getRenderVideoTarget().fixedSize = true;
    if (mode == "no_resize") run.getRenderVideoTarget().noResize = true;
  } else if (option == "drawtarget" || option == "dst") {
    setDrawTarget(lua, state, run);
  } else if (option == "sampler") {
    const std::string keyword = lua.lua_gettop(state) >= 2 ? optionalText(lua, state, 2) : std::string();
    // A missing or empty keyword sets a null sampler, which removes an earlier choice; an unknown
    // one throws in samplerOf.
    Platform::Gpu::SamplerState* sampler = keyword.empty() ? nullptr : samplerOf(keyword);
    run.getRenderVideoTarget().view.sampler = sampler;
  } else if (option == "blend") {
    int32_t mode = 0;
    // lua_isnumber also accepts numeric strings, so "3" is taken as a number and not looked up as
    // a keyword. Out-of-range numbers are clamped: 45 becomes 30 and -1 becomes 0.
    if (lua.lua_isnumber(state, 2)) {
      mode = static_cast<int32_t>(std::clamp<int64_t>(checkInteger(lua, state, 2), 0, kLargestBlendMode));
    } else {
      // The key is a view of a temporary string, which lives until the end of this statement and
      // so outlasts the lookup.
      const auto found = blendKeywords().find(checkString(lua, state, 2));
      if (found == blendKeywords().end()) throw ScriptError("invalid blend type");
      mode = found->second;
    }
    run.getRenderVideoTarget().view.blendMode = mode;
  } else if (option == "culling") {
    const bool on = checkInteger(lua, state, 2) != 0;
    run.getRenderVideoTarget().view.culling = on;
  } else if (option == "billboard") {
    const int32_t mode = checkInteger32(lua, state, 2);
    run.getRenderVideoTarget().view.billboard = mode;
  } else if (option == "draw_state") {
    run.drawn = lua.lua_toboolean(state, 2) != 0;
  } else if (option == "camera_param") {
    Render::RenderObject& target = run.getRenderVideoTarget();
    Effect::CameraControl& camera = requireCamera(target);
    std::array<float, 11> values{};
    for (size_t i = 0; i < values.size(); ++i) {
      lua.lua_getfield(state, 2, kCameraFields[i]);
      // A field missing from the table reads as nil and converts to 0, so a script must pass the
      // full set: {x = 100} alone also sets d and the target to 0.
      values[i] = static_cast<float>(lua.lua_tonumber(state, -1));
      lua.lua_settop(state, -2);
    }
    if (target.walkStore) {
      // The camera's scope takes its own record as the one in use after its scripts have run.
      Effect::CameraState& kept = target.walkStore->get<Effect::CameraState>(&camera);
      setCameraValues(kept.own, values);
      // In free view the values in use are left alone, while the script's values are still
      // recorded in own and returned by getoption.
      if (!kept.freeView) kept.data = kept.own;
    }
  } else if (option == "antialias" || option == "shadow") {
    // Accepted for older scripts; nothing to change.
  } else {
    // Unlike getoption, an unknown name is logged and the script carries on, as no result is
    // expected.
    logScript("invalid set option name=%s", option.c_str());
  }
}

}  // namespace

Platform::Gpu::SamplerState* samplerOf(const std::string& keyword) {
  static const std::unordered_map<std::string_view, size_t> entries{
      {"clip", 0}, {"clamp", 1}, {"loop", 2}, {"mirror", 3}, {"dot", 5}};
  const auto found = entries.find(keyword);
  if (found == entries.end()) throw ScriptError("invalid shader sampler type");
  return (*Media::BuiltinShaders::get().samplers)[found->second].createResource();
}

int getoption(Lua::State* state) {
  return call(state, [&](LuaModule& lua) { return getOption(lua, state, checkString(lua, state, 1)); });
}

int setoption(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    setOption(lua, state, checkString(lua, state, 1));
    return 0;
  });
}

}  // namespace Plugin::ScriptApi
