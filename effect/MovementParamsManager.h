#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "effect/MenuDefineBase.h"

namespace Effect {

// A named time curve that the time-curve window offers ready-made: its numbers in file order.
class MovementParamsDefine : public Menu::MenuDefineBase {
 public:
  MovementParamsDefine(std::wstring name, std::vector<double> values, int32_t index);

  const std::wstring& getName() const override { return name_; }

  // One user preset file: the single line "params=" and the values, "\r\n". File errors are
  // passed on; a failed write leaves any previous file as it was.
  static void saveMovementParamsFile(const std::wstring& path, const std::vector<double>& values);

  std::vector<double> values;

 private:
  std::wstring name_;
};

// The movement parameter presets: the shipped "%AppInstall%/preset.params" with many presets and
// the user's "%Default%/*.params" files with one each. UI thread only.
class MovementParamsManager {
 public:
  // Empties the presets (their menu settings are written back) and reads every file again.
  void loadMovementParams();
  // Registers the presets of one file; a shipped file names them by their keys.
  void registerMovementParams(const std::wstring& path, bool shipped);

  std::vector<MovementParamsDefine*> getMovementParamsList();
  std::vector<std::wstring> getMovementParamsLabels();
  MovementParamsDefine* findMovementParams(std::wstring_view name);

  // "%Default%/<name>.params", expanded, for a new preset's name; throws "invalid preset name."
  // for a name with ".", "/" or "\", or an empty one.
  static std::wstring getUserPresetPath(const std::wstring& name);

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
  };

  void registerPreset(std::wstring name, std::vector<double> values);

  std::unordered_map<std::wstring, MovementParamsDefine, NameHash, std::equal_to<>> presets_;
  int32_t nextIndex_ = 0;
};

}  // namespace Effect
