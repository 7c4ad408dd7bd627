/*
 * Holds the colours of a palette and converts them to and from a text file with one
 * "index=rrggbb|name" line per entry. Loading starts from blank entries and lets each readable
 * line fill the one it names; saving builds the whole text from the entries first and then writes
 * it. The path comes from the palette's name, while splitName and isValidKey deal with keys that
 * carry a group in front of the name.
 */
#include "effect/PaletteDefine.h"

#include <cmath>

#include "effect/ItemText.h"
#include "effect/MessageHost.h"
#include "effect/PresetName.h"
#include "foundation/ColorText.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/GlobalTables.h"
#include "foundation/IniText.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

// Limits the channel before the cast, since a value outside 0 to 255 would not survive in a byte.
// 0.5 becomes 127.5 and rounds to 128; a channel loaded as byte / 255 comes back as the same byte.
uint8_t toByte(float channel) {
  float scaled = channel * 255.0f;
  if (!(scaled > 0.0f)) scaled = 0.0f;  // NaN as well
  if (scaled > 255.0f) scaled = 255.0f;
  return static_cast<uint8_t>(std::lround(scaled));
}

std::string_view trimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// One "index=rrggbb[|name]" line into the entries; false when it does not parse.
bool readLine(std::string_view line, std::vector<PaletteEntry>& entries) {
  const std::vector<std::string> parts = System::splitString(line, '=');
  if (parts.size() != 2) return false;
  int32_t index = 0;
  if (ItemText::readInt(parts[0], index) != ItemText::ParseResult::ok) return false;
  // The index comes from the file and is used to address the entries directly, so one outside the
  // list rejects the line.
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return false;
  // A name with a line break was written encoded.
  const std::vector<std::string> pieces = System::splitString(System::IniText::decode(parts[1]), '|');
  const std::string_view colorText = trimSpaces(pieces[0]);
  // The length is checked after trimming and before parsing, so shorter or longer colour texts are
  // refused here.
  if (colorText.size() != 6) return false;
  uint8_t red = 0, green = 0, blue = 0;
  try {
    System::parseColorHexBytes(colorText, red, green, blue);
  } catch (const std::exception&) {
    return false;
  }
  // The entry is first touched once the line has parsed, so a bad line changes nothing. If an
  // index appears twice, the later line replaces both colour and name, and clears the name when it
  // has none.
  PaletteEntry& entry = entries[static_cast<size_t>(index)];
  entry.color = {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
  entry.name = pieces.size() >= 2 ? System::toWide(pieces[1]) : std::wstring();
  return true;
}

}  // namespace

// Each base colour fills a row of eight entries, from full strength down to one eighth: a channel
// of 0.8 gives 0.8 at k = 0 and 0.4 at k = 4. Only the first entry of a row is named. kEntryCount
// must be at least eight times the number of base colours, or the writes run past the list.
void PaletteDefine::setDefaultColors() {
  entries.assign(kEntryCount, PaletteEntry{});
  for (size_t row = 0; row < Global::ColorNames.size(); ++row) {
    const Global::ColorName& base = Global::ColorNames[row];
    for (size_t k = 0; k < 8; ++k) {
      const float shade = static_cast<float>(8 - k) / 8.0f;
      entries[row * 8 + k].color = {base.red * shade, base.green * shade, base.blue * shade, 1.0f};
    }
    entries[row * 8].name = base.name;
  }
}

std::wstring PaletteDefine::getPalettePath(const std::wstring& name) {
  std::wstring path = L"%Default%/" + name + L".palette";
  System::FileName::expandVariable(path);
  return path;
}

// A failure ends in a message and is not passed on, so the caller cannot tell whether the file was
// written; savePaletteFile lets the exception through.
void PaletteDefine::save(const PaletteDefine& palette) {
  try {
    savePaletteFile(getPalettePath(palette.name), palette.entries);
  } catch (const std::exception&) {
    showError(L"%ls", L"パレットの保存に失敗しました");
  }
}

// Returns the name first and the group second, the reverse of their order in the key:
// "Basic.Sunset" gives {"Sunset", "Basic"}. A key with no dot, several dots, or a dot at either
// end comes back whole as the name, with an empty group.
std::pair<std::wstring, std::wstring> PaletteDefine::splitName(const std::wstring& key) {
  const size_t dot = key.find(L'.');
  if (dot != std::wstring::npos && dot > 0 && dot + 1 < key.size() && key.find(L'.', dot + 1) == std::wstring::npos) {
    return {key.substr(dot + 1), key.substr(0, dot)};
  }
  return {key, std::wstring()};
}

bool PaletteDefine::isValidKey(const std::wstring& key) {
  const auto [name, group] = splitName(key);
  return isValidPresetName(name) && (group.empty() || isValidPresetName(group));
}

std::vector<PaletteEntry> PaletteDefine::loadPaletteFile(const std::wstring& path) {
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  System::File file;
  file.open(expanded, 0);
  std::string text(static_cast<size_t>(file.size()), '\0');
  // An empty file skips the read and yields a palette of blank entries.
  if (!text.empty()) file.readBlock(text.data(), static_cast<int32_t>(text.size()));
  file.close();

  // Starts at full size, so entries without a line in the file keep their default and the result
  // has kEntryCount entries whatever the file holds.
  std::vector<PaletteEntry> entries(kEntryCount);
  for (std::string& line : System::splitString(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == ';') continue;
    // The result is ignored on purpose of loading the rest: a line that does not parse is skipped
    // and the following ones still count.
    readLine(line, entries);
  }
  return entries;
}

void PaletteDefine::savePaletteFile(const std::wstring& path, const std::vector<PaletteEntry>& entries) {
  System::Log::info("Effect::PaletteDefine::savePaletteFile", L"save palette file : %ls", path.c_str());
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  std::string out;
  out.reserve(entries.size() * 16);
  std::string value;
  for (size_t j = 0; j < entries.size(); ++j) {
    const PaletteEntry& entry = entries[j];
    // Alpha is not written; readLine sets it to 1 on loading.
    value = System::toColorHexText(toByte(entry.color[0]), toByte(entry.color[1]), toByte(entry.color[2]));
    if (!entry.name.empty()) {
      value += '|';
      value += System::toNarrow(entry.name);
    }
    System::IniText::appendLine(out, std::to_string(j), value);
  }
  // The file is opened only after the text is complete, so an error while building it leaves the
  // existing file untouched.
  System::File file;
  file.open(expanded, 1);
  file.write(out);
  file.close();
}

}  // namespace Effect
