#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "effect/ScriptMovement.h"
#include "script/LuaEngine.h"
#include "script/ScriptSource.h"
#include "script/ScriptVariables.h"

namespace Effect {
class EffectItemNumber;
class ScriptEffect;
}  // namespace Effect
namespace Media {
class ResourceBuffer;
}  // namespace Media
namespace Platform::Gpu {
class Buffer;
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
  // An effect run: the state is chosen by the record's origin, unless the run is given the lease of
  // a state to run on (the blocks of one text share one).
  LuaInstance(LuaBase& engine, const ScriptSource& source, Render::RenderObject& context,
              LuaBase::Lease* shared = nullptr);
  // A movement run of a script file, on a full pooled state, for the item it moves.
  LuaInstance(LuaBase& engine, ScriptRecord record, const Effect::EffectContext& context,
              const Effect::EffectItemNumber* item = nullptr, const Effect::EffectTimePosition* position = nullptr);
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

  // ---- what the API functions act on ----
  // The render object of an effect run; throws "not effect script." for a movement run.
  Render::RenderObject& getRenderVideoTarget() const;
  // The script effect of an effect run; throws "not effect script." otherwise.
  const Effect::ScriptEffect& getEffect() const;
  // The item a movement run moves and its time position; throw "not movement script." otherwise.
  const Effect::EffectItemNumber& getEffectItem() const;
  const Effect::EffectTimePosition& getTargetSection() const;
  // The context of the run: the render object of an effect run, the movement's context otherwise.
  const Effect::EffectContext& context() const { return context_; }
  bool hasRenderObject() const { return renderObject_ != nullptr; }
  bool movesItem() const { return item_ != nullptr; }
  // A number item of the script by name: a leading digit names "track<name>", anything else
  // "@local <name>"; null when there is none of type 1.
  const Effect::EffectItemNumber* findNumberItem(const std::string& name) const;
  LuaBase::Lease& lease() { return lease_; }

  // Between the steps of a run: readObjTable takes the values of the script's `obj` table into the
  // render object; writeObjTable writes the render object's variables into that table.
  void readObjTable();
  void writeObjTable();

  // How the pixel functions read and write: 0 colour and opacity, 1 "rgb", 2 "yc"; the buffer read
  // and the one written (0 the object's image, 1 the scene frame); the blend mode (-1 none).
  struct PixelOptions {
    int32_t type = 0;
    int32_t get = 0;
    int32_t put = 0;
    int32_t blend = -1;
  };
  // A CPU copy of a buffer that getpixel reads, and the buffer it came from.
  struct PixelCopy {
    std::vector<uint8_t> pixels;  // B, G, R, A rows, top first
    const void* source = nullptr;
    uint32_t width = 0, height = 0;
    void clear() { *this = PixelCopy(); }
  };

  // The font that obj.load's text kinds draw with: one for the process, set back to these values
  // at the start of every effect run. Guarded by the Lua lock.
  struct FontState {
    std::wstring name;  // empty: the text engine's default
    float size = 40;
    int32_t type = 0;  // decoration, used clamped to 0..6
    std::array<float, 4> color1{1, 1, 1, 1};
    std::array<float, 4> color2{0, 0, 0, 1};
    bool bold = false;
    bool italic = false;
    float letterSpacing = 0;
    float lineSpacing = 0;
  };
  static FontState& font();

  std::shared_ptr<Media::ResourceBuffer> image;  // the object's image the script works on; may be empty
  // Where obj.draw and obj.drawpoly draw instead of the frame: a temporary image, or none.
  std::shared_ptr<Media::ResourceBuffer> drawTarget;
  std::wstring messageText;
  float sceneChangeRatio = 0;
  bool drawn = false;
  std::chrono::steady_clock::time_point startTime;  // taken just before the script runs
  PixelOptions pixelOptions;
  PixelCopy pixelCopy;
  std::shared_ptr<Platform::Gpu::Buffer> pixelConstants;  // the pixel shaders' 32 bytes, made on first use

 private:
  void setObjectVariables(ScriptVariables& variables) const;

  LuaBase& engine_;
  std::unique_ptr<ScriptRecord> ownRecord_;  // a movement's record
  const ScriptRecord* record_;
  std::unique_lock<LuaLock> lock_;
  std::optional<LuaBase::Lease> ownLease_;  // none while the run is on a state given to it
  LuaBase::Lease& lease_;
  const ScriptSource* source_ = nullptr;
  Render::RenderObject* renderObject_ = nullptr;
  const Effect::EffectContext& context_;
  const Effect::EffectItemNumber* item_ = nullptr;
  const Effect::EffectTimePosition* position_ = nullptr;
  LuaInstance* savedCurrent_ = nullptr;
};

}  // namespace Plugin
