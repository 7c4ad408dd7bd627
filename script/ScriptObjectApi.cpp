// The `obj` functions and globals that read the object and the project, log, draw repeatable
// random numbers and offer small numeric and colour helpers.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/ColorConvert.h"
#include "plugin/OutputService.h"
#include "project/Layer.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/LuaBounds.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "script/ScriptEffect.h"

namespace Plugin::ScriptApi {

namespace {

// Taken when the program starts; "clock" counts from it.
const std::chrono::steady_clock::time_point kStartClock = std::chrono::steady_clock::now();

// The 64th nested table still prints. Opening a 65th inside it raises a script error, which bounds
// the C++ recursion of LineWriter.
constexpr int32_t kPrintDepthLimit = 64;

// The gate for everything that needs project data: a context without a scene ends in an exception,
// so callers use the returned reference without a check of their own.
Edit::Scene& sceneOf(const Effect::EffectContext& context) {
  if (!context.scene) {
    throw System::makeException("Plugin::ScriptPluginInstance::getRenderVideoTarget", "not effect script.");
  }
  return *context.scene;
}

// Frames per second as rate over scale, so 30000 and 1001 give about 29.97. A scale of zero or
// less counts as 1, which keeps the division defined.
double frameRate(const Edit::Scene& scene) {
  return static_cast<double>(scene.videoRate) / (scene.videoScale > 0 ? scene.videoScale : 1);
}

// ---- print ----

class LineWriter {
 public:
  // Keeps a reference and a raw state pointer, so a writer must not outlive the call it was made
  // in.
  LineWriter(LuaModule& lua, Lua::State* state) : lua_(lua), state_(state) {}

  // One argument or value: nil, booleans, numbers and strings (quoted in tables), tables.
  void value(int index, bool quoted) {
    // Strings get quotes inside tables but not at the top level or as keys, and quotes within a
    // string are not escaped. The output is meant for reading, not for parsing back.
    switch (lua_.lua_type(state_, index)) {
      case Lua::TypeNil: line += "nil"; break;
      case Lua::TypeBoolean: line += lua_.lua_toboolean(state_, index) ? "true" : "false"; break;
      case Lua::TypeNumber: text(index); break;
      case Lua::TypeString:
        if (quoted) line += '"';
        text(index);
        if (quoted) line += '"';
        break;
      case Lua::TypeTable: table(index); break;
      default: break;  // functions, userdata and threads write nothing
    }
  }

  // Grows across calls to value(). The caller adds the separators between arguments and takes the
  // finished text from here.
  std::string line;

 private:
  // The library's text form of a number or string, from a copy so that the value itself (a
  // traversal key) stays as it is.
  void text(int index) {
    lua_.lua_pushvalue(state_, index);
    size_t length = 0;
    const char* s = lua_.lua_tolstring(state_, -1, &length);
    if (s) line.append(s, length);
    // Pops the copy, so the stack is as high as before the call. The loops in table() rely on this
    // balance.
    lua_.lua_settop(state_, -2);
  }

  // Writes a sequence as {1,2} and a table without one as {key=value}. It calls value() for the
  // elements, which comes back here for nested tables.
  void table(int index) {
    // Makes the index absolute, because the pushes below would shift a relative one. With five
    // values on the stack, -1 becomes 5.
    if (index < 0) index = lua_.lua_gettop(state_) + 1 + index;
    const void* identity = lua_.lua_topointer(state_, index);
    // path_ holds just the tables still open around this one. A table that appears twice side by
    // side is therefore written twice, while one that contains itself raises an error instead of
    // recursing without end.
    if (std::find(path_.begin(), path_.end(), identity) != path_.end()) {
      throw ScriptError("print: table contains itself");
    }
    if (static_cast<int32_t>(path_.size()) >= kPrintDepthLimit) throw ScriptError("print: table nesting too deep");
    // Each nesting level leaves a key or value on the Lua stack while it recurses, so room is
    // requested per level before anything is pushed.
    if (!lua_.lua_checkstack(state_, 4)) throw ScriptError("stack overflow");
    path_.push_back(identity);
    line += '{';
    // A length of at least 1 selects the sequence form, and then named keys are left out: {1, 2,
    // x=3} prints as {1,2}.
    const size_t length = lua_.lua_objlen(state_, index);
    if (length >= 1) {
      for (size_t i = 1; i <= length; ++i) {
        if (i > 1) line += ',';
        lua_.lua_rawgeti(state_, index, static_cast<int>(i));
        value(-1, true);
        lua_.lua_settop(state_, -2);
      }
    } else {
      bool first = true;
      lua_.lua_pushnil(state_);
      // lua_next pops the key and pushes the next key and value, so the key must be on top again,
      // unchanged, at each turn.
      while (lua_.lua_next(state_, index) != 0) {
        if (!first) line += ',';
        first = false;
        value(-2, false);
        line += '=';
        value(-1, true);
        // Drops the value and leaves the key for the next lua_next.
        lua_.lua_settop(state_, -2);
      }
    }
    line += '}';
    // Closes this table, so that a later sibling may refer to it again.
    path_.pop_back();
  }

  LuaModule& lua_;
  Lua::State* state_;
  // Identities of the tables being written, outermost first. Its size is also the nesting depth.
  std::vector<const void*> path_;
};

// ---- random numbers ----

struct RandomInput {
  // Unsigned, so that the products and sums in randomInput wrap instead of overflowing. The
  // callers cast it to int32_t for randomHash.
  uint32_t seed;
  int32_t frame;
};

// The default seed and frame, with the optional seed and frame arguments at seedIndex and
// seedIndex + 1 applied.
RandomInput randomInput(LuaModule& lua, Lua::State* state, int seedIndex) {
  // The default seed mixes the layer, the index and the moved item's own seed, so that equal calls
  // in different places tend to draw different numbers. Layer 2 with index 3 gives 3826 ^ 2271 =
  // 1581, before any item seed.
  LuaInstance& run = instance();
  const Effect::EffectContext& context = run.context();
  const int32_t layer = context.object ? context.object->layer : context.layer;
  uint32_t seed = static_cast<uint32_t>(layer) * 1913u;
  if (run.hasRenderObject()) seed ^= static_cast<uint32_t>(context.index) * 757u;
  if (run.movesItem()) seed ^= static_cast<uint32_t>(run.getEffectItem().getRandomSeed());
  // Counts the frame from the part's start. The subtraction is done unsigned because signed
  // overflow would be undefined.
  int32_t frame = static_cast<int32_t>(static_cast<uint32_t>(context.frame) - static_cast<uint32_t>(context.partFrame));
  const int top = lua.lua_gettop(state);
  // A nil seed keeps the default, so a script can pass nil here and still give a frame.
  if (top >= seedIndex && lua.lua_type(state, seedIndex) != Lua::TypeNil) {
    const int32_t given = checkInteger32(lua, state, seedIndex);
    if (given < 0) {
      // A negative seed replaces the default by its magnitude: -5 gives 5 on every layer and
      // index, which lets separate objects draw the same numbers. Subtracting from 0u also handles
      // INT32_MIN.
      seed = 0u - static_cast<uint32_t>(given);
    } else {
      // A seed of zero or more is added to the default, so the result still depends on the layer
      // and index.
      seed += static_cast<uint32_t>(given);
    }
  }
  if (top >= seedIndex + 1 && lua.lua_type(state, seedIndex + 1) != Lua::TypeNil) {
    frame = checkInteger32(lua, state, seedIndex + 1);
  }
  return {seed, frame};
}

// ---- getvalue ----

// Moves the copy to the time of argument timeIndex (seconds) counted from the section of argument
// timeIndex + 1, when given.
void applyValueTime(LuaModule& lua, Lua::State* state, Render::RenderObject& copy, int timeIndex) {
  const int top = lua.lua_gettop(state);
  // Without a time argument, or without an object to count from, the copy keeps its current time.
  if (top < timeIndex || !copy.object) return;
  const Effect::TimelineObject& object = *copy.object;
  const Edit::Scene& scene = sceneOf(copy);
  const double seconds = lua.luaL_checknumber(state, timeIndex);
  // Works in fractional scene frames. At 30 frames per second, 0.5 seconds into an object that
  // starts at 100 is frame 115.
  double frame = seconds * frameRate(scene) + object.start;
  if (top >= timeIndex + 1) {
    const int32_t section = checkInteger32(lua, state, timeIndex + 1);
    if (section < 0) {
      // A negative section counts from the object's end.
      frame += static_cast<double>(object.end) - object.start;
    } else if (section > 0) {
      const auto& offsets = object.sectionOffsets;
      // Section offsets are relative to the object's start. With start 100, end 220, offsets 40
      // and 80 and a time of 0.5 seconds at 30 frames per second, section 2 gives 115 + 80 = 195.
      // A section past the list counts from the end, so section 3 gives 235.
      frame += static_cast<size_t>(section) <= offsets.size() ? offsets[section - 1]
                                                              : static_cast<double>(object.end) - object.start;
    }
  }
  // Limited before the cast, because converting a double outside the int32_t range is undefined.
  const double limited = std::clamp(frame, -2147483648.0, 2147483647.0);
  copy.frame = static_cast<int32_t>(limited);
  // Keeps the fraction that copy.frame loses, so values can be read between two frames.
  copy.time = limited;
  // The section position is derived from frame and time, so it must be updated after both are set.
  // Items read from the copy would otherwise be evaluated at the old position.
  Render::updateSectionPosition(copy.position, object, copy.frame, copy.time);
}

// The view of an object that no effect has placed yet: only what the scene walk gives every object
// (the frame, the active camera, group control and composite, the layer's shift) stays.
Effect::OutputView startPlacement(const Effect::OutputView& view) {
  Effect::OutputView start;
  start.target = view.target;
  start.camera = view.camera;
  start.groupControl = view.groupControl;
  start.composite = view.composite;
  start.layerMatrix = view.layerMatrix;
  return start;
}

// Audio-only inputs and disabled ones do not count, so layerObject treats their objects as absent.
bool isVideoInput(const Effect::EffectBase& effect) {
  return effect.kind == Effect::EffectKind::Input &&
         (effect.media == Effect::EffectMedia::Video || effect.media == Effect::EffectMedia::VideoAudio) &&
         !effect.disabled;
}

}  // namespace

// Finds the object on layer k, counted from 1, at the copy's frame. Null stands for a layer out of
// range or hidden, no object at that frame, or an object whose first effect is not an enabled
// video input. The returned pointer shares ownership, so the caller can keep the object.
std::shared_ptr<Edit::Object> layerObject(const Render::RenderObject& copy, int64_t k) {
  const Edit::Scene& scene = sceneOf(copy);
  const int64_t index = k - 1;
  // lastLayer is inclusive, while the size check guards the vector access on its own.
  if (index < 0 || index > scene.lastLayer || index >= static_cast<int64_t>(scene.layers.size())) return nullptr;
  const Edit::LayerEntry& entry = *scene.layers[index];
  if (entry.layer && entry.layer->hide) return nullptr;
  // Uses the frame as it is in the copy now. getvalue calls this before applying a time argument,
  // so the object is picked at the current frame even when its value is then read at another time.
  const std::shared_ptr<Edit::Object>& object = entry.objectAtFrame(copy.frame);
  if (!object || object->effects.empty() || !isVideoInput(*object->effects.front())) return nullptr;
  return object;
}

namespace {

// The text of a layer target after "layer": the number and the key after its ".", if any. False
// when the number does not read.
bool parseLayerTarget(const std::string& rest, int64_t& k, std::string& key, bool& hasKey) {
  // Splits at the first dot: "2.x" gives k = 2 and key "x", and " 3 " gives k = 3 without a key.
  // Spaces around the number are dropped, and a control character ends it.
  size_t position = 0;
  while (position < rest.size() && rest[position] == ' ') ++position;
  size_t end = position;
  while (end < rest.size() && static_cast<unsigned char>(rest[end]) >= 0x20 && rest[end] != '.') ++end;
  std::string number = rest.substr(position, end - position);
  while (!number.empty() && number.back() == ' ') number.pop_back();
  // Set even when the number turns out to be invalid, so the caller must look at the return value
  // first.
  hasKey = end < rest.size() && rest[end] == '.';
  if (hasKey) key = rest.substr(end + 1);
  if (number.empty()) return false;
  // strtoll reports overflow through errno and does not reset it, so a stale ERANGE would reject a
  // valid number.
  errno = 0;
  char* stop = nullptr;
  const long long value = std::strtoll(number.c_str(), &stop, 10);
  // The whole text must be consumed, so "2a" fails instead of reading as 2.
  if (*stop != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  k = value;
  return true;
}

// Pushes the one value that key names, from the copy at its present time, and returns the result
// count. An unknown key raises a script error.
int pushViewValue(LuaModule& lua, Lua::State* state, Render::RenderObject& copy, const std::string& key) {
  const Effect::TimelineObject* object = copy.object.get();
  const Edit::Scene& scene = sceneOf(copy);
  const int32_t start = object ? object->start : 0;
  if (key == "time") {
    // Seconds from the object's start, the inverse of what applyValueTime computes without a
    // section. Without an object the count is from frame 0.
    lua.lua_pushnumber(state, (copy.time - start) / frameRate(scene));
    return 1;
  }
  if (key == "frame_s" || key == "frame_e") {
    lua.lua_pushinteger(state, key == "frame_s" ? start : (object ? object->end : 0));
    return 1;
  }
  // The placement the object's output gives it in the copy; the input itself places nothing.
  Effect::OutputView view;
  // The output directly after the input computes the view for the copy's time; otherwise the
  // copy's own view is used. An object that does not begin with an input reports the default view.
  Edit::Object* current = copy.currentObject();
  if (current && !current->effects.empty() && current->effects.front()->kind == Effect::EffectKind::Input) {
    view = current->effects.size() >= 2 && current->effects[1]->kind == Effect::EffectKind::Output
               ? current->effects[1]->getOutputView(copy)
               : copy.view;
  }
  const std::pair<const char*, float> fields[] = {
      {"x", view.x},          {"y", view.y},          {"z", view.z},        {"rx", view.rotationX},
      {"ry", view.rotationY}, {"rz", view.rotationZ}, {"sx", view.zoomX},   {"sy", view.zoomY},
      {"sz", view.zoomZ},     {"cx", view.centerX},   {"cy", view.centerY}, {"cz", view.centerZ},
      {"alpha", view.alpha},
  };
  for (const auto& [name, value] : fields) {
    if (key == name) {
      lua.lua_pushnumber(state, value);
      return 1;
    }
  }
  if (key == "zoom") {
    // The largest of the three axis zooms, as a percentage: 1, 2 and 1.5 give 200.
    lua.lua_pushnumber(state, std::max({view.zoomX, view.zoomY, view.zoomZ}) * 100.0);
    return 1;
  }
  if (key == "aspect") {
    const double sx = view.zoomX, sy = view.zoomY;
    // Positive when the object is taller than wide, negative when wider: zooms 1 and 2 give 0.5, 2
    // and 1 give -0.5, and equal ones 0. The larger zoom is the divisor, and the first test has
    // ruled out that it is zero or less.
    lua.lua_pushnumber(state, sx <= 0 && sy <= 0 ? 0.0 : sx < sy ? 1 - sx / sy : sy / sx - 1);
    return 1;
  }
  throw ScriptError("invalid get value target");
}

// obj.getvalue(effect, item, [time], [section]).
int getEffectItemValue(LuaModule& lua, Lua::State* state) {
  std::wstring effectName = System::toWide(checkString(lua, state, 1));
  const std::wstring label = System::toWide(checkString(lua, state, 2));
  int32_t occurrence = 0;
  // A trailing ":n" picks among effects of the same name, so "Blur:1" searches for "Blur" with
  // occurrence 1. If the text after the last colon is not a number from 0 to INT32_MAX, the colon
  // stays part of the name.
  const size_t colon = effectName.rfind(L':');
  if (colon != std::wstring::npos) {
    const std::wstring suffix = effectName.substr(colon + 1);
    wchar_t* stop = nullptr;
    errno = 0;
    const long long m = suffix.empty() ? 0 : std::wcstoll(suffix.c_str(), &stop, 10);
    if (!suffix.empty() && *stop == L'\0' && errno != ERANGE && m >= 0 && m <= INT32_MAX) {
      occurrence = static_cast<int32_t>(m);
      effectName.resize(colon);
    }
  }
  Render::RenderObject& target = instance().getRenderVideoTarget();
  const Edit::Object* object = target.currentObject();
  Effect::EffectItem* item = object ? object->findItem(label, effectName, occurrence) : nullptr;
  // An item that is not found gives the script no result instead of an error.
  if (!item) return 0;
  if (item->type >= 1 && item->type <= 4) {
    const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(item);
    if (!number) return 0;
    // The time is applied to a copy, so the object being rendered keeps its own time and section
    // position.
    Render::RenderObject copy = target;
    applyValueTime(lua, state, copy, 3);
    Effect::EffectTimePosition position = copy.position;
    // For items that ignore sections the whole object counts as one section. With start 10, end
    // 110 and time 35 the offset is 25, the length 100 and the position 0.25. The minimum length
    // of 1 avoids dividing by zero.
    if ((number->flags & Effect::EffectItemNumber::kIgnoreSections) && copy.object) {
      const Effect::TimelineObject& o = *copy.object;
      position = Effect::EffectTimePosition{};
      position.offset = copy.time - o.start;
      position.sectionLength = std::max(o.end - o.start, 1);
      position.objectPosition = position.offset / position.sectionLength;
    }
    lua.lua_pushnumber(state, number->movement->getValue(*number, position, copy));
    return 1;
  }
  // Items of other types come back as text. Any time and section arguments are not looked at here.
  const std::string text = item->toString();
  lua.lua_pushlstring(state, text.data(), text.size());
  return 1;
}

// ---- colours ----

// The progress over the object's life for the blending forms of RGB and HSV.
double lifeProgress() {
  // The end frame belongs to the object, hence the + 1: an object from 0 to 99 is at 0.5 at time
  // 50 and at 0.99 on its last frame. Without an object the result is 0, which selects the first
  // colour of a blend.
  const Effect::EffectContext& context = instance().context();
  if (!context.object) return 0;
  const double length = static_cast<double>(context.object->end) - context.object->start + 1;
  return (context.time - context.object->start) / length;
}

uint32_t packRgb(int64_t r, int64_t g, int64_t b) {
  // Clamps each channel before packing, as an excess would carry into its neighbour. 255, 128 and
  // 0 give 16744448, and 300 counts as 255.
  auto clamp = [](int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255)); };
  return clamp(r) * 65536u + clamp(g) * 256u + clamp(b);
}

uint32_t packHsv(double h, double s, double v) {
  double hue = h / 360.0;
  // Wraps the hue into one turn, negative angles included: -90 becomes -0.25 and then 0.75, which
  // is 270 degrees.
  hue -= std::floor(hue);
  const System::ColorRGBA color =
      Media::convertHsvToRgb(static_cast<float>(hue), static_cast<float>(s / 100.0), static_cast<float>(v / 100.0));
  return System::packColorRGB(color);
}

int bitOperation(Lua::State* state, uint64_t (*operation)(uint64_t, uint64_t)) {
  return call(state, [&](LuaModule& lua) {
    const auto a = static_cast<uint64_t>(checkInteger(lua, state, 1));
    const auto b = static_cast<uint64_t>(checkInteger(lua, state, 2));
    // The operation runs on 64 bits, but the low 32 are kept and pushed as an unsigned number. OR
    // of -1 and 0 therefore gives 4294967295, not -1.
    lua.lua_pushnumber(state, static_cast<double>(static_cast<uint32_t>(operation(a, b))));
    return 1;
  });
}

}  // namespace

// The script instance running now. Outside a run it throws, so functions that may be called
// without one, such as logScript, ask LuaInstance::current() themselves.
LuaInstance& instance() {
  LuaInstance* current = LuaInstance::current();
  if (!current) throw System::makeException("Plugin::ScriptPluginInstance::getEffect", "not effect script.");
  return *current;
}

void logScript(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = System::formatNarrowV(format, args);
  va_end(args);
  LuaInstance* current = LuaInstance::current();
  // The finished text is passed as an argument of "%s", so percent signs in it are not read as
  // format directives. Without a running instance the line gets an empty name.
  System::Log::script(current ? current->record().name : std::wstring(), "%s", text.c_str());
}

// A pure function of seed and frame, with no state kept between calls, which is what makes the
// drawn numbers repeatable. Arithmetic is unsigned and wraps. Changing a constant or the order of
// steps changes the numbers existing scripts get.
uint64_t randomHash(int32_t seed, int32_t frame) {
  const auto a = static_cast<uint64_t>(static_cast<int64_t>(seed));
  const auto b = static_cast<uint64_t>(static_cast<int64_t>(frame));
  uint64_t h = a * 135829u + b * 97553u;
  h = (h ^ (h << 17) ^ 0x137BD137BD137BD1ull) + a;
  h = (h ^ (h >> 19) ^ 0x37BD137BD137BD13ull) + b;
  h = (h ^ (h << 41) ^ 0x7BD137BD137BD137ull) + a;
  h = (h ^ (h >> 47) ^ 0xBD137BD137BD137Bull) + b;
  h = h * 97554u + (h % 135829u);
  h = h ^ (h << 17) ^ 0x137BD137BD137BD1ull;
  h = h ^ (h >> 19) ^ 0x37BD137BD137BD13ull;
  h = h ^ (h << 41) ^ 0x7BD137BD137BD137ull;
  h = h ^ (h >> 47) ^ 0xBD137BD137BD137Bull;
  return h;
}

int data(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const std::string name = checkString(lua, state, 1);
    const Effect::ScriptEffect& effect = instance().getEffect();
    Effect::EffectItem* item = effect.findItem("data." + name);
    // The type is checked before the conversion to EffectItemData. An empty buffer ends in the
    // same error as an unknown name, so a script does not receive a pointer to no data.
    if (item && item->type == 21) {
      auto& bytes = item->to<Effect::EffectItemData>().bytes;
      if (!bytes.empty()) {
        // The script gets the address of the item's own bytes, not a copy. It is valid only while
        // that buffer is neither resized nor freed.
        lua.lua_pushlightuserdata(state, bytes.data());
        return 1;
      }
    }
    throw ScriptError("invalid data name");
  });
}

// Looks up one named fact. The result count depends on the name: "bpm" gives three values,
// "image_max" two and the others one.
int getinfo(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const std::string key = checkString(lua, state, 1);
    LuaInstance& run = instance();
    using Seconds = std::chrono::duration<double>;
    if (key == "filter") {
      lua.lua_pushboolean(state, run.context().singleObject);
      return 1;
    }
    if (key == "clock") {
      lua.lua_pushnumber(state, Seconds(std::chrono::steady_clock::now() - kStartClock).count());
      return 1;
    }
    if (key == "script_time") {
      // In milliseconds since this run's startTime, unlike "clock", which is in seconds since the
      // program started.
      const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - run.startTime);
      lua.lua_pushnumber(state, elapsed.count());
      return 1;
    }
    if (key == "script_path") {
      const std::string path = System::toNarrow(run.record().folder) + "/";
      lua.lua_pushlstring(state, path.data(), path.size());
      return 1;
    }
    if (key == "saving") {
      const OutputService* output = OutputService::instance();
      // Without an output service the answer is false, not an error.
      lua.lua_pushboolean(state, output && output->isOutputRunning());
      return 1;
    }
    if (key == "bpm") {
      const Edit::Scene& scene = sceneOf(run.context());
      lua.lua_pushnumber(state, scene.tempoBpm);
      lua.lua_pushinteger(state, scene.tempoBeat);
      lua.lua_pushnumber(state, scene.tempoOffset);
      return 3;
    }
    if (key == "image_max") {
      lua.lua_pushinteger(state, 16384);
      lua.lua_pushinteger(state, 16384);
      return 2;
    }
    if (key == "version") {
      lua.lua_pushinteger(state, 2003700);
      return 1;
    }
    throw ScriptError("invalid get info name");
  });
}

int print(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int count = lua.lua_gettop(state);
    if (count == 0) return 0;
    const System::Log::Type* type = &System::Log::SCRIPT;
    int first = 1;
    // A level word counts only when something follows it, so print("@warn") alone writes the text
    // "@warn" at the normal script level.
    if (count >= 2 && lua.lua_type(state, 1) == Lua::TypeString) {
      size_t length = 0;
      const char* text = lua.lua_tolstring(state, 1, &length);
      // The view points into Lua's string, which stays alive because the argument remains on the
      // stack.
      const std::string_view word(text, length);
      const std::pair<std::string_view, const System::Log::Type*> types[] = {
          {"@info", &System::Log::INFO},
          {"@warn", &System::Log::WARN},
          {"@error", &System::Log::ERROR},
          {"@verbose", &System::Log::VERBOSE},
      };
      for (const auto& [name, chosen] : types) {
        if (word == name) {
          type = chosen;
          first = 2;
        }
      }
    }
    LineWriter writer(lua, state);
    for (int i = first; i <= count; ++i) {
      const int kind = lua.lua_type(state, i);
      if (kind == Lua::TypeFunction || kind == Lua::TypeUserdata || kind == Lua::TypeLightUserdata ||
          kind == Lua::TypeThread) {
        // Skipped before the separator is added, so functions, userdata and threads leave no
        // double spaces.
        continue;
      }
      if (!writer.line.empty()) writer.line += ' ';
      writer.value(i, false);
    }
    // The line is built before it is admitted, so a table that contains itself raises its error
    // before the admission check is reached.
    uint64_t suppressed = 0;
    if (!admitScriptLine(suppressed)) return 0;
    const std::wstring& name = instance().record().name;
    // The count of dropped lines is written ahead of the line that was let through, so the log
    // shows the gap where it occurred.
    if (suppressed) {
      System::Log::write(System::Log::WARN, name,
                         L"... " + std::to_wstring(suppressed) + L" lines from scripts suppressed");
    }
    cutScriptLine(writer.line);
    System::Log::write(*type, name, System::toWide(writer.line));
    return 0;
  });
}

int mes(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const std::string text = checkString(lua, state, 1);
    // Appends, so several calls in one run add up to one text.
    instance().messageText += System::toWide(text);
    return 0;
  });
}

int rand(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    int64_t low = checkInteger(lua, state, 1);
    int64_t high = checkInteger(lua, state, 2);
    if (low > high) std::swap(low, high);
    // The number of values in the range, both ends included, computed unsigned so that a wide
    // range cannot overflow. The full 64-bit range wraps to 0 and is rejected before the modulo
    // below would divide by it.
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
    if (span == 0) throw ScriptError("invalid rand range");
    const RandomInput input = randomInput(lua, state, 3);
    const uint64_t h = randomHash(static_cast<int32_t>(input.seed), input.frame);
    // For a range of 1 to 6 the span is 6, and a hash with remainder 4 gives 5. No generator
    // advances, so the same arguments at the same place and frame draw the same number again; a
    // script varies the seed to get several.
    const auto value = static_cast<int64_t>(static_cast<uint64_t>(low) + h % span);
    lua.lua_pushnumber(state, static_cast<double>(value));
    return 1;
  });
}

int rand1(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const RandomInput input = randomInput(lua, state, 1);
    const uint64_t h = randomHash(static_cast<int32_t>(input.seed), input.frame);
    // The low 32 bits divided by 2^32, so the result lies from 0 up to but not including 1:
    // 0x80000000 gives 0.5.
    lua.lua_pushnumber(state, static_cast<double>(h & 0xFFFFFFFFu) * (1.0 / 4294967296.0));
    return 1;
  });
}

int getvalue(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int count = lua.lua_gettop(state);
    // The type is read before the string conversion, because Lua's conversion can turn a number on
    // the stack into a string in place.
    const bool numberTarget = lua.lua_type(state, 1) == Lua::TypeNumber;
    const std::string target = checkString(lua, state, 1);
    LuaInstance& run = instance();
    if (target == "scenechange") {
      lua.lua_pushnumber(state, run.sceneChangeRatio);
      return 1;
    }
    // The type of the second argument separates the two call forms: a number is a time, anything
    // else means an effect and an item name.
    if (count > 1 && lua.lua_type(state, 2) != Lua::TypeNumber) return getEffectItemValue(lua, state);
    const Effect::EffectItemNumber* item = nullptr;
    if (numberTarget) {
      // Numbers and "track." names look for a number item of the script. If none is found, the
      // target falls through to the layer and view names.
      item = run.findNumberItem(target);
    } else if (System::startsWith(target, "track.")) {
      item = run.findNumberItem(target.substr(6));
    }
    // Object, view and time are changed below on this copy, so reading a value does not disturb
    // the render in progress.
    Render::RenderObject copy = run.getRenderVideoTarget();
    std::string key = target;
    if (!item && System::startsWith(target, "layer")) {
      int64_t k = 0;
      bool hasKey = false;
      if (!parseLayerTarget(target.substr(5), k, key, hasKey)) {
        logScript("invalid layer parameter");
        return 0;
      }
      std::shared_ptr<Edit::Object> other = layerObject(copy, k);
      if (!hasKey) {
        // "layer2" without a key asks whether the layer has a usable object there, and "layer2.x"
        // reads a value from it.
        lua.lua_pushboolean(state, other != nullptr);
        return 1;
      }
      if (!other) return 0;
      copy.setCurrentObject(other);
      // The other object is placed from where the scene walk starts every object, not from what
      // this object's effects made of its own placement.
      copy.view = startPlacement(copy.view);
      copy.skipOutputPosition = false;
    } else if (!item) {
      // When the current object does not begin with an input, the first object of the group list
      // stands in for it.
      const Edit::Object* current = copy.currentObject();
      if (current && !current->effects.empty() && current->effects.front()->kind != Effect::EffectKind::Input &&
          copy.groupList && !copy.groupList->empty()) {
        copy.setCurrentObject(copy.groupList->front());
      }
    }
    // Applied after the object is chosen, because the time is counted from the start and sections
    // of the copy's object.
    if (count >= 2) applyValueTime(lua, state, copy, 2);
    if (item) {
      lua.lua_pushnumber(state, static_cast<float>(item->getValue(copy)));
      return 1;
    }
    return pushViewValue(lua, state, copy, key);
  });
}

int interpolation(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int count = lua.lua_gettop(state);
    // One parameter and four points make 5, 9 or 13 arguments for one, two or three dimensions.
    const int dimensions = count < 9 ? 1 : count < 13 ? 2 : 3;
    const double t = lua.luaL_checknumber(state, 1);
    // Unused dimensions stay zero, so the distances and the curve can run over three without a
    // special case.
    std::array<std::array<double, 3>, 4> p{};
    for (int point = 0; point < 4; ++point) {
      // The points follow the parameter one after another: in two dimensions the y of the third
      // point is argument 2 + 2 * 2 + 1 = 7.
      for (int d = 0; d < dimensions; ++d) p[point][d] = lua.luaL_checknumber(state, 2 + point * dimensions + d);
    }
    auto distance = [&](int a, int b) {
      double sum = 0;
      for (int d = 0; d < 3; ++d) sum += (p[b][d] - p[a][d]) * (p[b][d] - p[a][d]);
      return std::sqrt(sum);
    };
    const double d01 = distance(0, 1), d12 = distance(1, 2), d23 = distance(2, 3);
    std::array<double, 3> result = p[1];
    // Coinciding middle points give the second point as the result. This also keeps both divisors
    // below above zero.
    if (d12 != 0) {
      const double u = 1 - t;
      for (int d = 0; d < 3; ++d) {
        // q1 and q2 are the inner control points of a cubic Bezier curve from the second point to
        // the third, weighted by the point distances. For 0, 10, 20 and 30 both are 15, and t =
        // 0.5 gives 15. The outer points shape the curve, which does not run through them here.
        const double q1 = p[1][d] + ((p[2][d] - p[1][d]) * d01 + (p[1][d] - p[0][d]) * d12) / (2 * (d12 + d01));
        const double q2 = p[2][d] - ((p[3][d] - p[2][d]) * d12 + (p[2][d] - p[1][d]) * d23) / (2 * (d23 + d12));
        result[d] = u * u * u * p[1][d] + 3 * u * u * t * q1 + 3 * u * t * t * q2 + t * t * t * p[2][d];
      }
    }
    for (int d = 0; d < dimensions; ++d) lua.lua_pushnumber(state, result[d]);
    return dimensions;
  });
}

int rotation(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    // Takes four x, y pairs, a zoom and an angle in degrees. Any other argument count gives no
    // results.
    if (lua.lua_gettop(state) != 10) return 0;
    float values[10];
    for (int i = 0; i < 10; ++i) values[i] = static_cast<float>(lua.luaL_checknumber(state, i + 1));
    const float zoom = values[8];
    const float angle = values[9] * 0.017453292f;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
      const float x = values[i * 2], y = values[i * 2 + 1];
      // Rotates about the origin, then scales: the point 1, 0 with zoom 2 and 90 degrees becomes
      // about 0, 2.
      lua.lua_pushnumber(state, zoom * (x * c - y * s));
      lua.lua_pushnumber(state, zoom * (x * s + y * c));
    }
    return 8;
  });
}

int bitOr(Lua::State* state) {
  return bitOperation(state, [](uint64_t a, uint64_t b) { return a | b; });
}
int bitAnd(Lua::State* state) {
  return bitOperation(state, [](uint64_t a, uint64_t b) { return a & b; });
}
int bitXor(Lua::State* state) {
  return bitOperation(state, [](uint64_t a, uint64_t b) { return a ^ b; });
}

int shift(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int32_t value = checkInteger32(lua, state, 1);
    const int32_t count = checkInteger32(lua, state, 2);
    if (count >= 0) {
      // Shifted as unsigned and read back as signed 32 bits, so 1 shifted by 31 gives -2147483648.
      // The count is taken modulo 32, so 32 leaves the value unchanged.
      const auto shifted = static_cast<int32_t>(static_cast<uint32_t>(value) << (count % 32));
      lua.lua_pushnumber(state, shifted);
    } else {
      // A negative count shifts right and keeps the sign: -8 with count -1 gives -4. It is negated
      // in 64 bits because -INT32_MIN does not fit in 32.
      const int64_t places = -static_cast<int64_t>(count) % 64;
      lua.lua_pushnumber(state, static_cast<double>(static_cast<int64_t>(value) >> places));
    }
    return 1;
  });
}

int rgb(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int count = lua.lua_gettop(state);
    // The argument count picks the form: fewer than 3 split a colour, 3 to 5 pack one, 6 or more
    // blend two. 0xFF8000 splits into 255, 128 and 0.
    if (count < 3) {
      const int64_t color = checkInteger(lua, state, 1);
      lua.lua_pushinteger(state, (color >> 16) & 255);
      lua.lua_pushinteger(state, (color >> 8) & 255);
      lua.lua_pushinteger(state, color & 255);
      return 3;
    }
    if (count < 6) {
      lua.lua_pushnumber(
          state, packRgb(checkInteger32(lua, state, 1), checkInteger32(lua, state, 2), checkInteger32(lua, state, 3)));
      return 1;
    }
    double channels[6];
    for (int i = 0; i < 6; ++i) channels[i] = static_cast<double>(checkInteger(lua, state, i + 1));
    const double p = lifeProgress();
    int64_t mixed[3];
    for (int i = 0; i < 3; ++i) {
      // Blends each channel linearly between the first three arguments and the next three. From 0
      // to 255 at progress 0.5 gives 127.5, which rounds to 128. packRgb then limits the result to
      // a byte.
      mixed[i] = saturatingInteger(std::round(channels[i] * (1 - p) + channels[i + 3] * p));
    }
    lua.lua_pushnumber(state, packRgb(mixed[0], mixed[1], mixed[2]));
    return 1;
  });
}

// Uses the same three forms as rgb, with the hue in degrees and saturation and value in percent.
int hsv(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int count = lua.lua_gettop(state);
    if (count < 3) {
      const int64_t color = checkInteger(lua, state, 1);
      const Media::ColorHSV hsv =
          Media::convertRgbToHsv(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f);
      lua.lua_pushnumber(state, hsv.h * 360.0);
      lua.lua_pushnumber(state, hsv.s * 100.0);
      lua.lua_pushnumber(state, hsv.v * 100.0);
      return 3;
    }
    if (count < 6) {
      lua.lua_pushnumber(state, packHsv(lua.luaL_checknumber(state, 1), lua.luaL_checknumber(state, 2),
                                        lua.luaL_checknumber(state, 3)));
      return 1;
    }
    double values[6];
    for (int i = 0; i < 6; ++i) values[i] = lua.luaL_checknumber(state, i + 1);
    const double p = lifeProgress();
    // The hue is blended as a plain number, not along the shorter way round: from 350 to 10 the
    // middle is 180. A script that wants to cross 0 can pass 370 as the end, since packHsv wraps
    // it.
    auto mix = [&](int i) { return values[i] * (1 - p) + values[i + 3] * p; };
    lua.lua_pushnumber(state, packHsv(mix(0), mix(1), mix(2)));
    return 1;
  });
}

}  // namespace Plugin::ScriptApi
