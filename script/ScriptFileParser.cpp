/*
 * Turns a script file into named entries and installs an entry in a script effect. Loading first
 * normalizes the bytes to UTF-8 without a byte-order mark, then either keeps the text whole under
 * the file's stem or cuts it at its "@" lines. A failure is logged rather than thrown, so the
 * caller gets the entries collected so far, possibly none.
 */
#include <string_view>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "platform/system/Encoding.h"
#include "script/ScriptEffect.h"

namespace Effect {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only the plain space is trimmed; a tab stays part of the name. Text made of nothing but spaces
// yields an empty string, which splitSections treats as a missing name.
std::wstring trimSpaces(std::wstring text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  const size_t last = text.find_last_not_of(L' ');
  return text.substr(first, last - first + 1);
}

// Splits the text at the lines that begin with "@"; the text before the first such line belongs
// to no script, and a header without a name drops its section.
void splitSections(const std::string& text, const std::wstring& stem, std::vector<ScriptEntry>& out) {
  const std::string_view all = text;
  bool inSection = false;
  std::wstring sectionName;
  size_t sectionStart = 0;
  // Closes the open section at end, exclusive. With stem "@s", the text "@a\nx\n@b\ny" gives "a@s"
  // holding "x\n" and "b@s" holding "y".
  auto finish = [&](size_t end) {
    if (inSection && !sectionName.empty()) {
      out.push_back({sectionName + stem, std::string(all.substr(sectionStart, end - sectionStart))});
    }
  };
  for (size_t at = 0; at < all.size();) {
    const ScriptFileParser::Line line = ScriptFileParser::lineAt(all, at);
    if (line.text.starts_with('@')) {
      finish(at);
      inSection = true;
      sectionName = trimSpaces(System::toWide(line.text.substr(1)));
      sectionStart = line.next;
    }
    at = line.next;
  }
  finish(all.size());
}

}  // namespace

// "\r\n" counts as one line end, a lone '\r' or '\n' as one too. For any start below text.size()
// next lies beyond start, which is what lets the loop in splitSections finish. From 0 in
// "ab\r\ncd" the text is "ab" and next is 4.
ScriptFileParser::Line ScriptFileParser::lineAt(std::string_view text, size_t start) {
  const size_t stop = text.find_first_of("\r\n", start);
  const size_t end = stop == std::string_view::npos ? text.size() : stop;
  size_t next = end;
  if (next < text.size()) next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
  return {text.substr(start, end - start), next};
}

std::vector<ScriptEntry> ScriptFileParser::loadScriptFile(const std::wstring& path, bool convertFromLegacy,
                                                          bool sectioned) {
  std::vector<ScriptEntry> entries;
  try {
    const std::wstring stem = sectioned ? std::wstring() : System::FileName::getNameWithoutExtension(path);
    System::File file;
    file.open(path, 0);
    const auto size = static_cast<uint32_t>(file.size());
    std::string text(size, '\0');
    if (size > 0) file.readBlock(text.data(), static_cast<int32_t>(size));
    // Older files were written in the legacy code page; those already in UTF-8 stay as they are.
    if (convertFromLegacy && !Platform::Encoding::isValidUtf8(text)) {
      text = System::toNarrow(System::fromLegacyCodePage(text));
    }
    // A byte-order mark would hide a header on the first line and is no Lua.
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    // A sectioned file has an empty stem, so its entries bear the section name alone; otherwise
    // the stem, "@" included, is appended to each section name.
    if (sectioned || stem.starts_with(L'@')) {
      splitSections(text, stem, entries);
    } else {
      entries.push_back({stem, std::move(text)});
    }
  } catch (const std::exception& e) {
    System::Log::warn("Effect::ScriptFileParser::loadScriptFile", "script file load faild.\n%s", e.what());
  }
  return entries;
}

void ScriptFileParser::setScript(ScriptEffect& effect, ScriptEntry entry, const std::wstring& folder,
                                 std::wstring* label, const std::string* engineName) {
  if (!effect.resource_) effect.createResource();
  ScriptInfo& info = effect.resource_->info;
  info.name = std::move(entry.name);
  info.text = std::move(entry.text);
  info.folder = folder;
  info.origin = Plugin::ScriptOrigin::TrustedFile;
  // Taken from info.name, because entry.name has already been moved from. makeScriptParams comes
  // last, once name, text and folder are in place.
  effect.name = info.name.c_str();
  if (engineName && *engineName == "lua") info.previousGeneration = true;
  effect.makeScriptParams(label, engineName);
}

// Replaces the text only; name, folder and origin stay. The shaders are dropped along with the
// text they were held beside.
void ScriptFileParser::releaseScriptText(ScriptEffect& effect, ScriptEntry entry) {
  if (!effect.resource_) return;
  effect.resource_->info.text = std::move(entry.text);
  effect.resource_->shaders.reset();
}

}  // namespace Effect
