#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "effect/ScriptMovement.h"
#include "script/LuaEngine.h"
#include "script/ScriptSource.h"
#include "script/ScriptVariables.h"

namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderObject;
}

namespace Plugin {

// The zoom and aspect variables of a script and the scale factors they stand for.
struct ScaleVariables {
  double zoom = 1, aspect = 0;
  double sx = 1, sy = 1, sz = 1;  // the current generation's own factors
};
// What a script sees for the scale factors sx, sy, sz.
ScaleVariables scaleVariablesOf(bool previousGeneration, const std::array<double, 3>& scale);
// The scale factors after a script left read in its variables; current are the factors before.
std::array<double, 3> scaleFromVariables(bool previousGeneration, const std::array<double, 3>& current,
                                         const ScaleVariables& read);

// One run of a script: holds the Lua lock and a state for its whole life and binds the script to
// what is being rendered. The API functions act on current(), the innermost living instance.
// Created, run once and destroyed on one thread.
class LuaInstance : public Effect::ScriptMovementInstance {
 public:
  // An effect run: the state is chosen by the record's origin.
  LuaInstance(LuaBase& engine, const ScriptSource& source, Render::RenderObject& context);
  // A movement run of a script file, on a full pooled state.
  LuaInstance(LuaBase& engine, ScriptRecord record, const Effect::EffectContext& context);
  ~LuaInstance() override;
  LuaInstance(const LuaInstance&) = delete;
  LuaInstance& operator=(const LuaInstance&) = delete;

  // Hands the parameter items and the object's variables to the script, runs text (UTF-8) and
  // takes the object's changed values back. A failed run is logged and thrown; nothing is read back.
  void executeEffect(const std::string& text);
  // Runs text and returns its first result as a number.
  double executeMovement(const std::string& text) override;

  static LuaInstance* current();
  const ScriptRecord& record() const { return *record_; }
  LuaBase& engine() const { return engine_; }

  std::shared_ptr<Media::ResourceBuffer> image;  // the object's image the script works on; may be empty
  std::wstring messageText;
  float sceneChangeRatio = 0;
  bool drawn = false;

 private:
  void setObjectVariables(ScriptVariables& variables) const;
  void getObjectVariables();

  LuaBase& engine_;
  std::unique_ptr<ScriptRecord> ownRecord_;  // a movement's record
  const ScriptRecord* record_;
  std::unique_lock<LuaLock> lock_;
  LuaBase::Lease lease_;
  const ScriptSource* source_ = nullptr;
  Render::RenderObject* renderObject_ = nullptr;
  const Effect::EffectContext& context_;
  LuaInstance* savedCurrent_ = nullptr;
};

}  // namespace Plugin
