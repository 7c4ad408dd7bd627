/*
 * Reads curve presets from text files into a map keyed by name, and writes a single preset back in
 * the same format. A load clears the map, then sends the shipped file and each user file through
 * registerMovementParams, which parses the lines and hands each preset to registerPreset. Problems
 * with one file or one name are shown as a message and do not stop the remaining files. Lists and
 * lookups return pointers into the map, so they last only until the next load.
 */
#include "effect/MovementParamsManager.h"

#include "effect/ItemText.h"
#include "effect/MessageHost.h"
#include "effect/PresetName.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

struct Entry {
  std::string key;
  std::string value;
};

// "key=value" lines; comments (";"), empty lines and lines without exactly one "=" are skipped.
std::vector<Entry> readEntries(const std::string& text) {
  std::vector<Entry> entries;
  for (std::string& line : System::splitString(text, '\n')) {
    // Saved files end their lines with "\r\n"; splitting at '\n' leaves the '\r', which would
    // otherwise become part of the last number's text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == ';') continue;
    std::vector<std::string> parts = System::splitString(line, '=');
    if (parts.size() != 2) continue;
    entries.push_back({std::move(parts[0]), std::move(parts[1])});
  }
  return entries;
}

std::vector<double> readValues(const std::string& text) {
  std::vector<double> values;
  // An empty value is a preset without numbers, the counterpart of the bare "params=" that saving
  // writes for an empty list.
  if (text.empty()) return values;
  for (const std::string& part : System::splitString(text, ',')) {
    values.push_back(ItemText::parseDouble(part, "Effect::MovementParamsManager::registerMovementParams"));
  }
  return values;
}

}  // namespace

MovementParamsDefine::MovementParamsDefine(std::wstring name, std::vector<double> values, int32_t index)
    : MenuDefineBase("Params", name, index, L"", true), values(std::move(values)), name_(std::move(name)) {}

void MovementParamsDefine::saveMovementParamsFile(const std::wstring& path, const std::vector<double>& values) {
  System::Log::info("Effect::MovementParamsDefine::saveMovementParamsFile", L"save movement params file : %ls",
                    path.c_str());
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  std::string line = "params";
  for (size_t i = 0; i < values.size(); ++i) {
    line += i == 0 ? '=' : ',';
    ItemText::appendTrimmedDouble(line, values[i]);
  }
  // The loop adds the '=' together with the first number. Without values it never runs, and a line
  // lacking '=' would be skipped by readEntries.
  if (values.empty()) line += '=';
  line += "\r\n";
  System::File file;
  file.open(expanded, 1);
  file.write(line);
  file.close();
}

void MovementParamsManager::loadMovementParams() {
  // Without this, a second load would report the presets it already holds as duplicates.
  // nextIndex_ is not reset, so reloaded presets get higher indexes than before.
  presets_.clear();
  // The shipped file goes first because the first holder of a name keeps it: a user preset with
  // the same name is the one refused.
  registerMovementParams(L"%AppInstall%/preset.params", true);
  std::wstring pattern = L"%Default%/*.params";
  System::FileName::expandVariable(pattern);
  for (const System::File::FileInfo& file : System::File::enumFiles(pattern)) {
    registerMovementParams(file.path, false);
  }
}

void MovementParamsManager::registerMovementParams(const std::wstring& path, bool shipped) {
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  // A file that is not there holds no presets; only one that is there and cannot be read is worth
  // the error its reading logs.
  if (!System::File::exists(expanded)) return;
  std::string text;
  if (!System::File::readBytes(expanded, text)) return;
  try {
    const std::wstring stem = System::FileName::getNameWithoutExtension(expanded);
    const std::vector<Entry> entries = readEntries(text);
    // A lone entry is named after its file and its key is ignored: "ease.params" holding
    // "params=0.2,0.8" registers "ease".
    if (entries.size() == 1) {
      registerPreset(stem, readValues(entries[0].value));
      return;
    }
    for (const Entry& entry : entries) {
      std::wstring name = System::toWide(entry.key);
      // The file name keeps equal keys of different user files apart: "soft" in "mine.params"
      // becomes "soft@mine".
      if (!shipped) name += L"@" + stem;
      registerPreset(std::move(name), readValues(entry.value));
    }
  } catch (const std::exception& e) {
    // Entries registered before the failing one stay; those after it in the file are dropped.
    showError(L"Failed to register movement params. [%ls]\n\n%ls", expanded.c_str(), System::toWide(e.what()).c_str());
  }
}

void MovementParamsManager::registerPreset(std::wstring name, std::vector<double> values) {
  const int32_t index = nextIndex_++;
  if (presets_.find(name) != presets_.end()) {
    showError(L"Failed to register movement params. [%ls]\n\n%ls", name.c_str(),
              L"Duplicate params with the same key exist.");
    return;
  }
  // The name is moved into the new entry during the same call, so the map key, which the log line
  // also uses, needs its own copy.
  const std::wstring key = name;
  presets_.try_emplace(key, std::move(name), std::move(values), index);
  System::Log::info("Effect::MovementParamsManager::registerMovementParams", L"register movement params [%ls]",
                    key.c_str());
}

std::vector<MovementParamsDefine*> MovementParamsManager::getMovementParamsList() {
  return Menu::sortedDefines(presets_);
}

std::vector<std::wstring> MovementParamsManager::getMovementParamsLabels() {
  return Menu::collectLabels(getMovementParamsList());
}

// Returns null for an unknown name. Adding further presets does not move existing ones, so the
// pointer holds until loadMovementParams clears the map.
MovementParamsDefine* MovementParamsManager::findMovementParams(std::wstring_view name) {
  const auto found = presets_.find(name);
  return found == presets_.end() ? nullptr : &found->second;
}

std::wstring MovementParamsManager::getUserPresetPath(const std::wstring& name) {
  if (!isValidPresetName(name)) {
    throw System::makeException("Effect::MovementParamsManager::getUserPresetPath", "invalid preset name.",
                                System::toNarrow(name).c_str());
  }
  std::wstring path = L"%Default%/" + name + L".params";
  System::FileName::expandVariable(path);
  return path;
}

}  // namespace Effect
