#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "script/LuaEngine.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Plugin {

// The key of an item that a script receives as a local of its chunk: "@local " and the local's name.
inline constexpr std::string_view kLocalKeyPrefix = "@local ";
inline std::string localKey(std::string_view name) { return std::string(kLocalKeyPrefix).append(name); }

// The shared record of a script: what it is called (the place of its log lines), where it lives
// (its folder feeds require), its text, its engine and where its code comes from.
struct ScriptRecord {
  std::wstring name;
  std::wstring folder;
  std::string text;                 // UTF-8
  std::string engine;               // "lua", "luaJIT"; empty: the default
  bool previousGeneration = false;  // the older zoom and aspect variables
  ScriptOrigin origin = ScriptOrigin::ProjectRun;
};

// A script effect as an effect run reads it: its record, its parameter items in the script's order
// with their keys, and the effect itself. The script effects implement it.
class ScriptSource {
 public:
  virtual ~ScriptSource() = default;
  virtual const ScriptRecord& scriptRecord() const = 0;
  virtual size_t itemCount() const = 0;
  virtual const std::string& itemKey(size_t index) const = 0;
  virtual const Effect::EffectItem& item(size_t index) const = 0;
  virtual const Effect::EffectBase& effect() const = 0;
};

}  // namespace Plugin
