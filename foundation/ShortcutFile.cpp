/*
 * Converts key bindings to and from numbered ini sections. Reading walks the numbers upwards and
 * drops entries it cannot use, while writing fills a new table and saves it whole. Numbers come
 * from list positions, so a list read with skipped entries is written back without gaps.
 */
#include "foundation/ShortcutFile.h"

#include <cstdio>
#include <unordered_set>

#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "platform/system/Encoding.h"

namespace System::ShortcutFile {

namespace {
constexpr const char* kReadPlace = "System::ShortcutFile::read";
}  // namespace

std::vector<Binding> read(const std::wstring& path, int32_t largestCode) {
  std::vector<Binding> bindings;
  std::unordered_set<std::wstring> names;
  IniFile file;
  file.loadFile(path);
  char name[32];
  for (int32_t index = 0;; ++index) {
    std::snprintf(name, sizeof(name), "shortcut.%d", index);
    const IniFile::KeyTable* keys = file.sections().find(name);
    // The first gap ends the list: with sections 0, 1 and 3, section 3 is not read.
    if (!keys) break;
    // A damaged section costs its own binding only.
    const IniFile::VALUE* nameValue = keys->find("name");
    const IniFile::VALUE* codeValue = keys->find("code");
    if (!nameValue || !codeValue) {
      Log::warn(kReadPlace, "ini file parameter undefined. [%s] %s", name, nameValue ? "code" : "name");
      continue;
    }
    // A code read loosely ("0x4025" as 0, "-5") would silently take a key away from its command.
    const auto code = NumberText::parseWholeInt32(codeValue->text);
    if (!code || *code < 0 || *code > largestCode) {
      Log::warn(kReadPlace, "ini file parameter invalid format(int) or undefined. [%s] code=%s %ls", name,
                codeValue->text.c_str(), codeValue->getContextText(0).c_str());
      continue;
    }
    std::wstring key = nameValue->toString(std::wstring());
    // Names are recorded only after the code has passed its checks, so a damaged entry does not
    // block a later good one of the same name. The set takes a copy, which leaves key intact for
    // the move.
    if (names.insert(key).second) bindings.push_back({std::move(key), *code});
  }
  return bindings;
}

void write(const std::wstring& path, const std::vector<Binding>& bindings) {
  // Starts empty and loads nothing from path, so bindings absent from the list are not carried
  // over.
  IniFile file;
  char section[32];
  for (size_t i = 0; i < bindings.size(); ++i) {
    std::snprintf(section, sizeof(section), "shortcut.%zu", i);
    file.getOrAddValue(section, "name").text = Platform::Encoding::wideToUtf8(bindings[i].name);
    file.getOrAddValue(section, "code").text = std::to_string(bindings[i].code);
  }
  file.Save(path);
}

}  // namespace System::ShortcutFile
