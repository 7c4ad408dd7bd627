// The `obj` functions of movement scripts (the points of the item they move) and of effect
// scripts' anchors on the preview.
#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effect/AnchorList.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "foundation/IniFile.h"
#include "foundation/Matrix4.h"
#include "foundation/SettingService.h"
#include "project/Layer.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "script/ScriptEffect.h"

namespace Plugin::ScriptApi {

namespace {

constexpr uint32_t kTwoCoordinateFlag = 0x800000;
constexpr uint32_t kThreeCoordinateFlag = 0x1000000;
// More anchors than any preview can show; a larger count is a script's mistake.
constexpr int64_t kAnchorLimit = 1 << 20;

// Frames per second, as a rate over a scale: 30000 over 1001 gives about 29.97. Without a scene it
// is 1, so dividing by it leaves frame counts as they are, and a scale of zero or less counts as 1
// to keep the division defined.
double rateOf(const Effect::EffectContext& context) {
  const Edit::Scene* scene = context.scene;
  if (!scene) return 1;
  return static_cast<double>(scene->videoRate) / (scene->videoScale > 0 ? scene->videoScale : 1);
}

// Has to run before a variable number of results is pushed: Lua guarantees a C function 20 free
// stack slots and does not check pushes beyond them. The limit is tested first, which also keeps a
// large count within int for the cast.
void reserve(LuaModule& lua, Lua::State* state, int64_t count) {
  if (count > 1000000 || !lua.lua_checkstack(state, static_cast<int>(count))) throw ScriptError("too many results");
}

// Answers getpoint when its first argument is a word. Further arguments start at stack index 2,
// and the return value is the number of results pushed. Without an object, start and end are both
// 0, so the branches below must cope with a zero length.
int pointText(LuaModule& lua, Lua::State* state, LuaInstance& run, const std::string& key) {
  const Effect::EffectItemNumber& item = run.getEffectItem();
  const Effect::EffectContext& context = run.context();
  const Effect::TimelineObject* object = context.object.get();
  const int32_t start = object ? object->start : 0;
  const int32_t end = object ? object->end : 0;
  const double rate = rateOf(context);
  const int top = lua.lua_gettop(state);
  if (key == "index") {
    lua.lua_pushnumber(state, item.getSectionPosition(context, context.time));
    return 1;
  }
  if (key == "num") {
    lua.lua_pushinteger(state, static_cast<Lua::Integer>(item.values.size()));
    return 1;
  }
  if (key == "param") {
    const std::span<const double> params = item.getMovementParams();
    if (params.empty()) throw ScriptError("no set param");
    reserve(lua, state, static_cast<int64_t>(params.size()));
    for (double value : params) lua.lua_pushnumber(state, value);
    return static_cast<int>(params.size());
  }
  if (key == "accelerate" || key == "decelerate") {
    const int32_t bit =
        key == "accelerate" ? Effect::EffectItemNumber::kAcceleration : Effect::EffectItemNumber::kDeceleration;
    lua.lua_pushboolean(state, (item.flags & bit) != 0);
    return 1;
  }
  if (key == "time") {
    if (top < 2) {
      lua.lua_pushnumber(state, (context.time - start) / rate);
      return 1;
    }
    const int64_t j = checkInteger(lua, state, 2);
    const auto points = static_cast<int64_t>(item.values.size());
    double frames = static_cast<double>(end) - start;
    // Seconds from the object's start to point j. With four points on frames 0 to 90 and offsets
    // {30, 60}, j = 1 gives 30 frames, j = 2 gives 60, and j = 3 or more the full 90; zero and
    // negative j give 0. An inner point without an offset gets the full length plus one frame.
    if (j <= 0) {
      frames = 0;
    } else if (j < points - 1) {
      const auto& offsets = object ? object->sectionOffsets : std::vector<int32_t>();
      frames = static_cast<size_t>(j) <= offsets.size() ? offsets[static_cast<size_t>(j) - 1]
                                                        : static_cast<double>(end) - start + 1;
    }
    lua.lua_pushnumber(state, frames / rate);
    return 1;
  }
  if (key == "timecontrol") {
    const Effect::EffectTimePosition& position = run.getTargetSection();
    const std::string option = checkString(lua, state, 2);
    double f = position.objectPosition;
    // A third argument is a time in seconds, turned into a share of the object's length and held
    // to 0 to 1: second 1 of a 4-second object is 0.25. An object with no length gives 0 instead
    // of a division by zero.
    if (top >= 3) {
      const double length = (static_cast<double>(end) - start) / rate;
      f = length > 0 ? std::clamp(lua.luaL_checknumber(state, 3) / length, 0.0, 1.0) : 0.0;
    }
    const double g = item.applyTimeCurve(f);
    if (option == "index") {
      lua.lua_pushnumber(state, item.getSectionPosition(context, start + (static_cast<double>(end) - start) * g));
    } else if (option == "time") {
      lua.lua_pushnumber(state, g * (static_cast<double>(end) - start) / rate);
    } else if (option == "value") {
      lua.lua_pushnumber(state, g);
    } else {
      throw ScriptError("invalid get point timecontrol option");
    }
    return 1;
  }
  if (key == "framerate") {
    lua.lua_pushnumber(state, rate);
    return 1;
  }
  if (key == "link") {
    const Effect::EffectItemNumberGroup* group = item.group;
    // An item outside a linked group reports itself as a group of one, index 0 of 1. The index
    // counts from 0 in member order.
    int64_t index = 0, size = 1;
    if (group && group->linked && !group->members.empty()) {
      const auto& members = group->members;
      const auto self = std::find(members.begin(), members.end(), &item);
      size = static_cast<int64_t>(members.size());
      if (self != members.end()) index = (self - members.begin()) % size;
    }
    lua.lua_pushinteger(state, static_cast<Lua::Integer>(index));
    lua.lua_pushinteger(state, static_cast<Lua::Integer>(size));
    return 2;
  }
  if (key == "default") {
    const Effect::EffectTimePosition& position = run.getTargetSection();
    int64_t section = position.section;
    double offset = position.offset;
    double length = position.sectionLength;
    // Straight interpolation between the values on both sides of the current section: with values
    // {0, 10, 30}, section 1 and offset 5 of 20, the result is 10 + 20 * 5 / 20 = 15. With the
    // flag set the sections are passed over and one line runs from the first value to the last
    // across the whole object.
    if (item.flags & Effect::EffectItemNumber::kIgnoreSections) {
      section = 0;
      offset = context.time - start;
      length = std::max(end - start, 1);
    }
    const double a = item.valueAt(section);
    const double b = item.valueAt(item.flags & Effect::EffectItemNumber::kIgnoreSections
                                      ? static_cast<int64_t>(item.values.size()) - 1
                                      : section + 1);
    lua.lua_pushnumber(state, a + (b - a) * offset / (length > 0 ? length : 1));
    return 1;
  }
  throw ScriptError("invalid get point target");
}

// The numbers of the table at index in traversal order (the array part first, in order).
std::vector<float> tableNumbers(LuaModule& lua, Lua::State* state, int index) {
  // index must count from the bottom of the stack, since the key pushed below would shift a
  // negative one. Entries of other types, numeric strings included, are left out and the later
  // numbers move up: {1, "a", 2} gives 1, 2.
  std::vector<float> values;
  if (!lua.lua_checkstack(state, 3)) throw ScriptError("stack overflow");
  lua.lua_pushnil(state);
  while (lua.lua_next(state, index) != 0) {
    if (lua.lua_type(state, -1) == Lua::TypeNumber) values.push_back(static_cast<float>(lua.lua_tonumber(state, -1)));
    // Pops the value and leaves the key, which lua_next needs to find the following entry.
    lua.lua_settop(state, -2);
  }
  return values;
}

enum class LineKind { None, Line, Loop, Star, Arm, Mesh };

// What the words after the count in setanchor ask for. valuesTable is a stack index, with 0 for no
// table, as Lua's indices start at 1; coordinates is the numbers per point, 2 or 3; parts is 2 for
// an in/out set.
struct AnchorOptions {
  int valuesTable = 0;
  int32_t coordinates = 2;
  bool small = false;
  int32_t parts = 1;
  std::array<float, 4> color{1, 1, 1, 1};
  LineKind lines = LineKind::None;
  LineKind beforeMesh = LineKind::None;  // what a mesh that does not fit the count leaves
  int64_t meshWidth = 0, meshHeight = 0;
};

// Walks the arguments from the third on. A word that takes numbers moves i past them; unknown
// words, and such words without their numbers, are skipped without an error. Where words or tables
// compete, the last one wins.
AnchorOptions readOptions(LuaModule& lua, Lua::State* state) {
  AnchorOptions options;
  const int top = lua.lua_gettop(state);
  auto numberAt = [&](int i) { return i <= top && lua.lua_type(state, i) == Lua::TypeNumber; };
  for (int i = 3; i <= top; ++i) {
    const int type = lua.lua_type(state, i);
    if (type == Lua::TypeTable) {
      options.valuesTable = i;
      continue;
    }
    if (type != Lua::TypeString) continue;
    const std::string word = checkString(lua, state, i);
    if (word == "xyz") {
      options.coordinates = 3;
    } else if (word == "small") {
      options.small = true;
    } else if (word == "inout") {
      options.parts = 2;
    } else if (word == "color" && numberAt(i + 1)) {
      const auto rgb = static_cast<uint32_t>(checkInteger(lua, state, ++i));
      options.color = {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1};
    } else if (word == "rgba" && numberAt(i + 1)) {
      const auto rgba = static_cast<uint32_t>(checkInteger(lua, state, ++i));
      options.color = {((rgba >> 24) & 255) / 255.0f, ((rgba >> 16) & 255) / 255.0f, ((rgba >> 8) & 255) / 255.0f,
                       (rgba & 255) / 255.0f};
    } else if (word == "line") {
      options.lines = LineKind::Line;
    } else if (word == "loop") {
      options.lines = LineKind::Loop;
    } else if (word == "star") {
      options.lines = LineKind::Star;
    } else if (word == "arm") {
      options.lines = LineKind::Arm;
    } else if (word == "mesh" && numberAt(i + 1) && numberAt(i + 2)) {
      // A grid is at least 2 by 2, which also keeps the width usable as a divisor when the mesh is
      // drawn.
      options.meshWidth = std::max<int64_t>(checkInteger(lua, state, i + 1), 2);
      options.meshHeight = std::max<int64_t>(checkInteger(lua, state, i + 2), 2);
      // A second mesh word must not remember the first as its fallback: in "line", "mesh", 3, 3,
      // "mesh", 4, 4 the fallback stays Line.
      if (options.lines != LineKind::Mesh) options.beforeMesh = options.lines;
      options.lines = LineKind::Mesh;
      i += 2;
    }
  }
  return options;
}

std::array<float, 4> styleColor(const char* key, const std::array<float, 4>& fallback) {
  const Setting::SettingService* settings = Setting::SettingService::instance();
  if (!settings) return fallback;
  const System::IniFile::VALUE* value = settings->styleConf.getSection("Color").keys().find(key);
  if (!value) return fallback;
  const System::ColorRGBA color = value->toRGBA();
  return {color.r, color.g, color.b, color.a};
}

bool layerLocked(const Edit::Scene* scene, const Edit::Object& object) {
  if (!scene || object.layer < 0 || object.layer >= static_cast<int32_t>(scene->layers.size())) return false;
  const auto& layer = scene->layers[static_cast<size_t>(object.layer)]->layer;
  return layer && layer->lock;
}

}  // namespace

int getpoint(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    LuaInstance& run = instance();
    const Effect::EffectItemNumber& item = run.getEffectItem();
    if (lua.lua_type(state, 1) != Lua::TypeNumber) return pointText(lua, state, run, checkString(lua, state, 1));
    const int64_t k = checkInteger(lua, state, 1);
    item.clampValueIndex(k);
    const int top = lua.lua_gettop(state);
    if (top == 1) {
      lua.lua_pushnumber(state, item.valueAt(k));
      return 1;
    }
    // With a second argument the script asks for the same point k in neighbouring items of the
    // group: offset -1 and count 3 push the values of the siblings at -1, 0 and 1. A count below 1
    // returns nothing.
    const int64_t offset = checkInteger(lua, state, 2);
    const int64_t count = top >= 3 ? checkInteger(lua, state, 3) : 1;
    if (count < 1) return 0;
    reserve(lua, state, count);
    for (int64_t j = 0; j < count; ++j) {
      const int64_t step = std::clamp<int64_t>(offset + j, INT32_MIN, INT32_MAX);
      lua.lua_pushnumber(state, item.getGroupSibling(static_cast<int32_t>(step)).valueAt(k));
    }
    return static_cast<int>(count);
  });
}

// Settles the point count and the values first, then adds the points, then the lines between them.
// Once the effect is found on the current object, the script gets the point count back even if
// nothing is drawn, so its result does not depend on the focus. Values given directly as a table
// get lines but no points.
int setanchor(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    LuaInstance& run = instance();
    Render::RenderObject& target = run.getRenderVideoTarget();
    const Effect::ScriptEffect& own = run.getEffect();
    Edit::Object* current = target.currentObject();
    // The points are added with a shared pointer to the effect, so it is looked up on the current
    // object. Past the next check current is not null, which the later uses of *current rely on.
    const std::shared_ptr<Effect::EffectBase> ownShared = current ? current->findSharedEffect(&own) : nullptr;
    if (!ownShared) return 0;
    const bool fromTable = lua.lua_type(state, 1) == Lua::TypeTable;
    const std::string name = fromTable ? std::string() : checkString(lua, state, 1);
    const int64_t count = checkInteger(lua, state, 2);
    if (count < 0 || count > kAnchorLimit) throw ScriptError("invalid anchor count");
    AnchorOptions options = readOptions(lua, state);
    const int32_t d = options.coordinates;

    // The count argument holds for a table or a table's name; for track and variable items n is
    // replaced by the number of values in the longest item. With too few items for the coordinates
    // n becomes 0 and the call ends below.
    int64_t n = count;
    std::vector<float> values;
    auto largestPoints = [](const std::vector<Effect::EffectItemNumber*>& items, size_t first) {
      int64_t points = 0;
      for (size_t i = 0; i < first && i < items.size(); ++i) {
        points = std::max<int64_t>(points, static_cast<int64_t>(items[i]->values.size()));
      }
      return points;
    };
    if (fromTable) {
      values = tableNumbers(lua, state, 1);
    } else if (name == "track") {
      std::vector<Effect::EffectItemNumber*> tracks;
      for (int32_t c = 0; c < d; ++c) {
        if (Effect::EffectItemNumber* track = own.getTrackItem(c)) tracks.push_back(track);
      }
      n = tracks.size() < static_cast<size_t>(d) ? 0 : largestPoints(tracks, tracks.size());
      values = own.getTrackAnchorValues(target, d, static_cast<int32_t>(n));
    } else if (name.find(',') != std::string::npos) {
      const std::vector<Effect::EffectItemNumber*> found = own.findVariableItems(name);
      n = found.size() < static_cast<size_t>(d) ? 0 : largestPoints(found, static_cast<size_t>(d));
      values = own.getVariableAnchorValues(target, name, d, static_cast<int32_t>(n));
    } else {
      values = own.getTableAnchorValues(name);
    }
    if (n == 0) {
      lua.lua_pushinteger(state, 0);
      return 1;
    }
    const bool focused = target.scene && current && target.scene->focusSerial() == current->serial;
    // Anchors show for the focused object alone, and not when the effect or the layer is locked.
    // Leaving here also skips the filling of missing values, so the script's table stays
    // untouched.
    if (!target.anchors || own.locked || layerLocked(target.scene, *current) || !focused) {
      lua.lua_pushinteger(state, static_cast<Lua::Integer>(n));
      return 1;
    }
    const size_t wanted = static_cast<size_t>(n) * static_cast<size_t>(d);
    if (values.size() != wanted && options.valuesTable) values = tableNumbers(lua, state, options.valuesTable);
    // Missing numbers become 0. A global table with the anchor's name is then rewritten as one
    // flat list from index 1, so the script computes with the values the anchors show.
    if (values.size() < wanted) {
      values.resize(wanted, 0.0f);
      if (!fromTable) {
        lua.lua_getfield(state, Lua::GlobalsIndex, name.c_str());
        if (lua.lua_type(state, -1) == Lua::TypeTable) {
          const int global = lua.lua_gettop(state);
          for (size_t i = 0; i < wanted; ++i) {
            lua.lua_pushinteger(state, static_cast<Lua::Integer>(i + 1));
            lua.lua_pushnumber(state, values[i]);
            lua.lua_settable(state, global);
          }
        }
        lua.lua_settop(state, -2);
      }
    }
    values.resize(wanted);

    const Effect::OutputView view = target.callOutputEffect();
    const System::Matrix4 matrix = target.getGroupMatrix(view) * target.getCameraMatrix(view);
    // Point k as a position with w = 1; lists of two coordinates get z = 0. With d = 3, point 2
    // comes from values[6] to values[8].
    auto point = [&](int64_t k) {
      const size_t at = static_cast<size_t>(k) * static_cast<size_t>(d);
      return System::Vector4{values[at], values[at + 1], d == 3 ? values[at + 2] : 0.0f, 1.0f};
    };
    Anchor::AnchorList& anchors = *target.anchors;
    if (!fromTable) {
      auto shared = std::make_shared<Anchor::AnchorItem::Param::SharedAnchor>();
      shared->values = values;
      shared->name = name;
      const std::shared_ptr<Edit::Object> object = target.currentObjectShared();
      for (int64_t k = 0; k < n; ++k) {
        uint32_t flags = d == 2 ? kTwoCoordinateFlag : kThreeCoordinateFlag;
        // The first half of an in/out set gets 1 and the second 2: of 4 points, 0 and 1 are in, 2
        // and 3 out.
        if (options.parts == 2) flags |= 2 * k < n ? 1u : 2u;
        const auto id = static_cast<uint32_t>(k);
        Anchor::AnchorItem& item = options.small
                                       ? anchors.addSmallPoint(object, ownShared, id, point(k), matrix, flags)
                                       : anchors.addMediumPoint(object, ownShared, id, point(k), matrix, flags);
        item.shared = shared;
      }
    }
    // The grid has to cover the count exactly, once per part: 3 by 2 with "inout" needs 12. If
    // not, the lines fall back to the kind named before the mesh, or to none.
    if (options.lines == LineKind::Mesh && options.meshWidth * options.meshHeight * options.parts != count) {
      options.lines = options.beforeMesh;
    }
    if (options.lines == LineKind::None) {
      lua.lua_pushinteger(state, static_cast<Lua::Integer>(n));
      return 1;
    }
    const int64_t half = n / options.parts;
    const System::Vector4 origin = System::transform({0, 0, 0, 1}, matrix);
    for (int32_t part = 0; part < options.parts; ++part) {
      std::array<float, 4> color = options.color;
      if (options.parts == 2) color = styleColor(part == 0 ? "AnchorIn" : "AnchorOut", options.color);
      const int64_t base = part * half;
      auto at = [&](int64_t k) { return System::transform(point(base + k), matrix); };
      auto line = [&](const System::Vector4& a, const System::Vector4& b) {
        const System::Vector4 points[2] = {a, b};
        anchors.addPath(&own, points, 2, &color);
      };
      for (int64_t k = 0; k < half; ++k) {
        switch (options.lines) {
          case LineKind::Line:
          case LineKind::Loop:
          case LineKind::Arm:
            // For three points Line draws 0-1 and 1-2; the last point then adds 2-0 for Loop or
            // 2-origin for Arm. Loop needs a second point, or it would draw a line of no length.
            if (k + 1 < half) {
              line(at(k), at(k + 1));
            } else if (options.lines == LineKind::Loop && half > 1) {
              line(at(k), at(0));
            } else if (options.lines == LineKind::Arm) {
              line(at(k), origin);
            }
            break;
          case LineKind::Star: line(at(k), origin); break;
          case LineKind::Mesh:
            // Links to the left and to the row above, with none for the first column or row: at
            // width 3, point 4 joins 3 and 1. This way an edge is drawn once.
            if (k % options.meshWidth > 0) line(at(k), at(k - 1));
            if (k >= options.meshWidth) line(at(k), at(k - options.meshWidth));
            break;
          case LineKind::None: break;
        }
      }
    }
    lua.lua_pushinteger(state, static_cast<Lua::Integer>(n));
    return 1;
  });
}

}  // namespace Plugin::ScriptApi
