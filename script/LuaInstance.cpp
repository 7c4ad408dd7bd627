/*
 * Runs one script on a leased Lua state and carries values between the render object and the
 * script's `obj` table. An effect run gathers item values and object numbers, evaluates
 * expressions on a separate restricted lease, runs the text and then writes the changed `obj`
 * fields into the object's output view. A movement run only calls its text and returns one number.
 * Instances nest: each makes itself the current one and its destructor restores the one before, so
 * they must be destroyed in reverse order of construction.
 */
#include "script/LuaInstance.h"

#include <filesystem>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "foundation/Exception.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/ScriptEffect.h"
#include "script/ScriptItemVariables.h"
#include "script/ScriptVariables.h"

namespace Plugin {

namespace {

// The innermost living instance; guarded by the Lua lock.
LuaInstance* currentInstance = nullptr;

// The order is a contract: the array of offsets in setObjectVariables and the array of targets in
// readObjTable are matched to these names by index, so a change here needs the same change in
// both.
constexpr const char* kObjectFields[] = {"ox", "oy", "oz", "rx", "ry", "rz", "cx", "cy", "cz"};

size_t largest(const std::array<double, 3>& scale) {
  size_t index = 0;
  for (size_t i = 1; i < 3; ++i) {
    // The strict comparison keeps the first index on a tie, so {2, 2, 1} gives 0.
    if (scale[i] > scale[index]) index = i;
  }
  return index;
}

}  // namespace

// The previous generation sees the scale as the largest factor plus an aspect for x against y: {1,
// 2, 1} gives zoom 2 and aspect 0.5, {2, 1, 1} gives zoom 2 and aspect -0.5. Otherwise zoom and
// aspect keep the defaults of ScaleVariables and the factors travel in sx, sy and sz.
ScaleVariables scaleVariablesOf(bool previousGeneration, const std::array<double, 3>& scale) {
  ScaleVariables out;
  out.sx = scale[0];
  out.sy = scale[1];
  out.sz = scale[2];
  if (!previousGeneration) return out;
  out.zoom = scale[largest(scale)];
  const double sx = scale[0], sy = scale[1];
  // Without this case two zero factors would divide zero by zero. In the branches below the
  // divisor is the larger of the two and therefore positive.
  if (sx <= 0 && sy <= 0) {
    out.aspect = 0;
  } else if (sx < sy) {
    out.aspect = 1 - sx / sy;
  } else {
    out.aspect = sy / sx - 1;
  }
  return out;
}

// Turns the variables a script left back into factors, undoing scaleVariablesOf. For the previous
// generation, a current {1, 2, 1} with zoom raised from 2 to 4 and aspect still 0.5 becomes {2, 4,
// 2}.
std::array<double, 3> scaleFromVariables(bool previousGeneration, const std::array<double, 3>& current,
                                         const ScaleVariables& read) {
  std::array<double, 3> scale = current;
  if (previousGeneration) {
    const double top = current[largest(current)];
    // Rescales all three so that the largest becomes zoom, which keeps z in proportion. With no
    // positive factor there is no ratio to scale by, so each takes zoom itself.
    for (double& factor : scale) factor = top <= 0 ? read.zoom : factor * (read.zoom / top);
    // The larger of x and y after zooming, which differs from zoom when z is the largest factor.
    // Aspect then shrinks only one of the pair.
    const double m = std::max(scale[0], scale[1]);
    if (read.aspect < 0) {
      scale[0] = m;
      scale[1] = m * (1 + read.aspect);
    } else {
      scale[0] = m * (1 - read.aspect);
      scale[1] = m;
    }
    return scale;
  }
  // Here the current factors play no part: sx, sy and sz of 1 with zoom 2 and aspect 0.5 give {1,
  // 2, 2}.
  scale = {read.sx * read.zoom, read.sy * read.zoom, read.sz * read.zoom};
  if (read.aspect > 0) scale[0] *= 1 - read.aspect;
  if (read.aspect < 0) scale[1] *= 1 + read.aspect;
  return scale;
}

// Makes an effect script's instance. With a shared lease it runs on the caller's state and
// ownLease_ stays empty; otherwise it takes a lease of the record's origin. Source, context and
// shared lease are referred to, not copied, so they must outlive the instance.
LuaInstance::LuaInstance(LuaBase& engine, const ScriptSource& source, Render::RenderObject& context,
                         LuaBase::Lease* shared)
    : engine_(engine),
      record_(&source.scriptRecord()),
      lock_(engine.lock()),
      lease_(shared ? *shared : ownLease_.emplace(engine, source.scriptRecord().origin)),
      source_(&source),
      renderObject_(&context),
      context_(context) {
  savedCurrent_ = currentInstance;
  currentInstance = this;
}

// Makes a movement script's instance, which owns its record because no ScriptSource holds one. The
// item and position are kept as pointers and must outlive it.
LuaInstance::LuaInstance(LuaBase& engine, ScriptRecord record, const Effect::EffectContext& context,
                         const Effect::EffectItemNumber* item, const Effect::EffectTimePosition* position)
    : engine_(engine),
      ownRecord_(std::make_unique<ScriptRecord>(std::move(record))),
      record_(ownRecord_.get()),
      lock_(engine.lock()),
      lease_(ownLease_.emplace(engine, ScriptOrigin::TrustedFile)),
      context_(context),
      item_(item),
      position_(position) {
  savedCurrent_ = currentInstance;
  currentInstance = this;
}

LuaInstance::~LuaInstance() { currentInstance = savedCurrent_; }

LuaInstance* LuaInstance::current() { return currentInstance; }

// One state serves all instances, so a font set by one script would reach the next if
// executeEffect did not reset it before each run.
LuaInstance::FontState& LuaInstance::font() {
  static FontState state;
  return state;
}

Render::RenderObject& LuaInstance::getRenderVideoTarget() const {
  if (!renderObject_) {
    throw System::makeException("Plugin::ScriptPluginInstance::getRenderVideoTarget", "not effect script.");
  }
  return *renderObject_;
}

// A source whose effect is not a ScriptEffect fails the cast and throws just as a missing source
// does.
const Effect::ScriptEffect& LuaInstance::getEffect() const {
  const auto* effect = source_ ? dynamic_cast<const Effect::ScriptEffect*>(&source_->effect()) : nullptr;
  if (!effect) throw System::makeException("Plugin::ScriptPluginInstance::getEffect", "not effect script.");
  return *effect;
}

const Effect::EffectItemNumber& LuaInstance::getEffectItem() const {
  if (!item_) throw System::makeException("Plugin::ScriptPluginInstance::getEffectItem", "not movement script.");
  return *item_;
}

const Effect::EffectTimePosition& LuaInstance::getTargetSection() const {
  if (!position_) throw System::makeException("Plugin::ScriptPluginInstance::getTargetSection", "not movement script.");
  return *position_;
}

// Returns null for an unknown name or an item that is not a number, but throws through getEffect
// when the instance has no script effect.
const Effect::EffectItemNumber* LuaInstance::findNumberItem(const std::string& name) const {
  const Effect::ScriptEffect& effect = getEffect();
  const bool digit = !name.empty() && name[0] >= '0' && name[0] <= '9';
  // A name that starts with a digit is a track number, so "0" looks up "track0"; other names go
  // through localKey.
  const Effect::EffectItem* item = effect.findItem(digit ? "track" + name : localKey(name));
  if (!item || item->type != 1) return nullptr;
  return &item->to<Effect::EffectItemNumber>();
}

namespace {
// Passes the numbers through the void pointer of Lease::protect, which takes a plain function and
// so no captures. It holds only a pointer, so the vector must live until the call returns.
struct ObjectNumbers {
  const std::vector<std::pair<std::string, double>>* numbers;
  // Runs in a protected call: `obj` may carry metamethods.
  static void set(Lua::State* state, LuaModule& lua, void* context) {
    lua.lua_getfield(state, Lua::GlobalsIndex, "obj");
    if (lua.lua_type(state, -1) != Lua::TypeTable) {
      throw System::makeException("Plugin::LuaInstance::VariableAccessSection::VariableAccessSection",
                                  "obj table not defined");
    }
    for (const auto& [name, number] : *static_cast<ObjectNumbers*>(context)->numbers) {
      lua.lua_pushnumber(state, number);
      // Index -2 is `obj`, below the number just pushed. The call pops the number, so `obj` is on
      // top again for the next field.
      lua.lua_setfield(state, -2, name.c_str());
    }
    lua.lua_settop(state, -2);
  }
};
}  // namespace

// Refreshes the number fields of `obj` from the render object's present state; item variables are
// not rebuilt.
void LuaInstance::writeObjTable() {
  ScriptVariables variables;
  setObjectVariables(variables);
  ObjectNumbers numbers{&variables.objectNumbers()};
  lease_.protect(ObjectNumbers::set, &numbers, "Plugin::LuaInstance::setObjectVariables", record_->name);
}

// Needs an effect instance, since the render object and source are used unchecked. Throws when the
// object has no scene.
void LuaInstance::setObjectVariables(ScriptVariables& variables) const {
  const Render::RenderObject& context = *renderObject_;
  const Edit::Scene* scene = context.scene;
  if (!scene) throw System::makeException("Plugin::LuaInstance::setObjectVariables", "not effect script.");
  const double rate = scene->videoRate;
  // The frame rate is videoRate over videoScale, such as 30000 / 1001. A scale of zero or less
  // counts as 1, which keeps the division for framerate valid.
  const double scale = scene->videoScale > 0 ? scene->videoScale : 1;
  const Effect::TimelineObject* object = context.object.get();
  const int32_t start = object ? object->start : 0;
  const int32_t end = object ? object->end : 0;
  // Counted from the object's start and the part's offset: start 100, end 199, time 130 and
  // partFrame 20 give frame 10 and totalframe 80 when timeOverrun is 0. The end frame is
  // inclusive, hence the + 1 below.
  const double frame = context.time - start - context.partFrame + context.timeOverrun;
  const double totalFrame = static_cast<double>(end) - start - context.partFrame + 1;
  uint64_t id = 0;
  // The first object of a group list takes precedence over the current object; with neither, id
  // stays 0.
  if (context.groupList && !context.groupList->empty()) {
    id = context.groupList->front()->serial;
  } else if (const Edit::Object* current = context.currentObject()) {
    id = current->serial;
  }
  auto add = [&](const char* name, double value) { variables.addObjectNumber(name, value); };
  add("w", image ? image->getWidth() : 0);
  add("h", image ? image->getHeight() : 0);
  add("index", context.index);
  add("num", context.num);
  add("id", static_cast<double>(id));
  add("effect_id", static_cast<double>(source_->effect().id));
  add("frame", frame);
  add("time", frame * scale / rate);
  add("totalframe", totalFrame);
  add("totaltime", totalFrame * scale / rate);
  add("framerate", rate / scale);
  add("screen_w", scene->width);
  add("screen_h", scene->height);
  // Scripts count layers from 1.
  add("layer", context.layer + 1);
  if (source_->effect().media != Effect::EffectMedia::Video) return;
  const Effect::OutputView& view = context.view;
  const Effect::OutputView placed = const_cast<Render::RenderObject&>(context).callOutputEffect();
  // x, y and z are what callOutputEffect's result differs by from the object's own view. They are
  // not read back after a run; a script moves the object through ox, oy and oz.
  add("x", placed.x - view.x);
  add("y", placed.y - view.y);
  add("z", placed.z - view.z);
  const float offsets[] = {view.x,         view.y,       view.z,       view.rotationX, view.rotationY,
                           view.rotationZ, view.centerX, view.centerY, view.centerZ};
  for (size_t i = 0; i < std::size(kObjectFields); ++i) add(kObjectFields[i], offsets[i]);
  const ScaleVariables scaleVariables =
      scaleVariablesOf(record_->previousGeneration, {view.zoomX, view.zoomY, view.zoomZ});
  add("zoom", scaleVariables.zoom);
  add("aspect", scaleVariables.aspect);
  if (!record_->previousGeneration) {
    add("sx", scaleVariables.sx);
    add("sy", scaleVariables.sy);
    add("sz", scaleVariables.sz);
  }
  add("alpha", view.alpha);
}

namespace {
// The fields read back after a run, in kObjectFields order, then zoom, aspect, sx, sy, sz, alpha.
struct ReadBack {
  // The six extra slots match kExtra in read, which fills the array through a running index
  // without a bounds check. Both must grow together.
  double values[std::size(kObjectFields) + 6] = {};
  bool objTable = false;

  // Runs in a protected call: `obj` may carry metamethods.
  static void read(Lua::State* state, LuaModule& lua, void* context) {
    auto& out = *static_cast<ReadBack*>(context);
    lua.lua_getfield(state, Lua::GlobalsIndex, "obj");
    // Leaves objTable false, so that readObjTable reports the failure after the protected call has
    // ended.
    if (lua.lua_type(state, -1) != Lua::TypeTable) return;
    out.objTable = true;
    static const char* const kExtra[] = {"zoom", "aspect", "sx", "sy", "sz", "alpha"};
    size_t index = 0;
    auto field = [&](const char* name) {
      lua.lua_getfield(state, -1, name);
      // A field that is nil or not convertible reads as 0, so a script that clears obj.alpha gets
      // alpha 0.
      out.values[index++] = lua.lua_tonumber(state, -1);
      lua.lua_settop(state, -2);
    };
    for (const char* name : kObjectFields) field(name);
    for (const char* name : kExtra) field(name);
  }
};
}  // namespace

// Both ways of failing throw before the view is touched, so a failed read leaves the object's
// placement as it was.
void LuaInstance::readObjTable() {
  if (source_->effect().media != Effect::EffectMedia::Video) return;
  ReadBack read;
  lease_.protect(ReadBack::read, &read, "Plugin::LuaInstance::getObjectVariables", record_->name);
  if (!read.objTable) {
    lease_.failAfterRun("Plugin::LuaInstance::VariableAccessSection::VariableAccessSection", "obj table not defined",
                        record_->name);
  }
  Effect::OutputView& view = renderObject_->view;
  float* targets[] = {&view.x,         &view.y,       &view.z,       &view.rotationX, &view.rotationY,
                      &view.rotationZ, &view.centerX, &view.centerY, &view.centerZ};
  const double* values = read.values;
  for (size_t i = 0; i < std::size(kObjectFields); ++i) *targets[i] = static_cast<float>(values[i]);
  const double* extra = values + std::size(kObjectFields);
  ScaleVariables scale;
  scale.zoom = extra[0];
  scale.aspect = extra[1];
  if (!record_->previousGeneration) {
    scale.sx = extra[2];
    scale.sy = extra[3];
    scale.sz = extra[4];
  }
  // The view's present factors are the base that the previous generation's zoom and aspect are
  // applied to.
  const auto factors = scaleFromVariables(record_->previousGeneration, {view.zoomX, view.zoomY, view.zoomZ}, scale);
  view.zoomX = static_cast<float>(factors[0]);
  view.zoomY = static_cast<float>(factors[1]);
  view.zoomZ = static_cast<float>(factors[2]);
  view.alpha = static_cast<float>(extra[5]);
}

void LuaInstance::executeEffect(const std::string& text) {
  if (!source_) throw System::makeException("Plugin::ScriptPluginInstance::getEffect", "not effect script.");
  // A pooled or shared state may arrive with values from an earlier run on its stack.
  engine_.lua_settop(lease_.state(), 0);
  lease_.setPackagePath(record_->folder);
  ScriptVariables variables;
  for (size_t i = 0; i < source_->itemCount(); ++i) {
    addScriptItemVariable(variables, source_->itemKey(i), source_->item(i), context_);
  }
  setObjectVariables(variables);
  // Expressions are evaluated before the run that uses their results, on a restricted state even
  // when the script is trusted. The block returns that lease before the script starts.
  if (variables.hasExpressions()) {
    lease_.runInterpreted();
    LuaBase::Lease evaluation(engine_, ScriptOrigin::ProjectBlock);
    variables.evaluate(evaluation, record_->name);
  }
  font() = FontState();
  // Taken after the expressions, so their evaluation is not counted.
  startTime = std::chrono::steady_clock::now();
  variables.run(lease_, text, 0, "Plugin::LuaInstance::executeEffect", record_->name);
  readObjTable();
  // The script put the object into the frame itself: its output only shows the handles, and the
  // caller gets no image to draw a second time. A filter object's effects work on the frame, which
  // they hand on.
  Render::RenderObject& target = getRenderVideoTarget();
  if (drawn && image && !target.singleObject) {
    // Uses the image's size, so it must come before the reset.
    target.applyPartialFilterAudio(static_cast<int32_t>(image->width), static_cast<int32_t>(image->height));
    image.reset();
  }
}

// Sets no `obj` variables and returns the script's first result, or 0 when that is not a number.
// The value is read before the stack is cleared.
double LuaInstance::executeMovement(const std::string& text) {
  Lua::State* state = lease_.state();
  engine_.lua_settop(state, 0);
  lease_.setPackagePath(record_->folder);
  startTime = std::chrono::steady_clock::now();
  lease_.run(text, 1, "Plugin::LuaInstance::executeMovement", record_->name);
  const double value = engine_.lua_tonumber(state, -1);
  engine_.lua_settop(state, 0);
  return value;
}

// The instance keeps the addresses of item and position, so the caller must keep both alive as
// long as it. The script's parent folder becomes its package path.
std::unique_ptr<Effect::ScriptMovementInstance> LuaBase::createMovementInstance(
    const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
    const Effect::EffectTimePosition& position, const Effect::EffectContext& context) {
  ScriptRecord record;
  record.name = movement.scriptName();
  record.folder = std::filesystem::path(movement.path()).parent_path().wstring();
  record.text = movement.text();
  record.engine = key();
  record.origin = ScriptOrigin::TrustedFile;
  return std::make_unique<LuaInstance>(*this, std::move(record), context, &item, &position);
}

}  // namespace Plugin
