#pragma once

#include <memory>
#include <string>

#include "effect/MovementBase.h"

namespace Effect {

class ScriptMovement;

// One evaluation of a movement script inside the script engine.
class ScriptMovementInstance {
 public:
  virtual ~ScriptMovementInstance() = default;
  // Loads and runs the script text (UTF-8) and returns its first result as a number; a load or
  // run error throws the script error with the script's message.
  virtual double executeMovement(const std::string& scriptText) = 0;
};

// A script engine as the movements see it; the script host implements it. Serialising access to
// the engine across threads is the engine's task.
class ScriptMovementEngine {
 public:
  virtual ~ScriptMovementEngine() = default;
  virtual std::unique_ptr<ScriptMovementInstance> createMovementInstance(const ScriptMovement& movement,
                                                                         const EffectItemNumber& item,
                                                                         const EffectTimePosition& position,
                                                                         const EffectContext& context) = 0;
};

// The script host's engines by name ("lua", "luaJIT").
class ScriptMovementHost {
 public:
  virtual ~ScriptMovementHost() = default;
  // The named engine, the default one for null; throws "not found script plugin." when unknown.
  virtual ScriptMovementEngine& findScriptPlugin(const std::string* engineName) = 0;
};

// A movement written as a script: the header sets its options, the body gives the value.
// Each evaluation runs in a fresh instance of the script engine.
class ScriptMovement : public MovementBase {
 public:
  ScriptMovement(ScriptMovementHost& host, std::wstring name, std::wstring path, std::string text);

  // Reads the header directives of the script text and chooses the engine. labelTarget receives a
  // "--label" text (or nothing when null); engineName is the engine the registry named for the
  // file (null: the default). A directive that fails ends the reading with a WARN line.
  void makeScriptParams(std::wstring* labelTarget, const std::string* engineName);
  // A new text for the same file; the header is not read again.
  void setScriptText(std::string text) { text_ = std::move(text); }

  // Errors are logged and give 0.
  double getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                  const EffectContext& context) const override;

  const std::wstring& scriptName() const { return name_; }
  const std::wstring& path() const { return path_; }
  const std::string& text() const { return text_; }
  const std::wstring& information() const { return information_; }
  ScriptMovementEngine* engine() const { return engine_; }

 private:
  void readDirective(const std::string& line, std::wstring* labelTarget, bool& engineChosen);

  ScriptMovementHost& host_;
  std::wstring name_;  // name points into it
  std::wstring path_;
  std::string text_;
  std::wstring information_;
  ScriptMovementEngine* engine_ = nullptr;
};

}  // namespace Effect
