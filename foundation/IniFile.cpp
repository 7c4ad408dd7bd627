/*
 * Reads ini text into a table of sections, each a table of keys to VALUE, gives typed access to
 * the texts and writes them back. parse serves both loadFile and loadMemory. Texts are converted
 * only when asked for, and a parsed value keeps a pointer to its file so that a failure can name
 * the file, section and key. Comments and unreadable lines are not stored, so Save does not write
 * them.
 */
#include "foundation/IniFile.h"

#include <cstdio>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniText.h"
#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "foundation/Text.h"

namespace System {

namespace {

const std::string& emptyName() {
  static const std::string name;
  return name;
}

const IniFile::KeyTable& emptyKeys() {
  static const IniFile::KeyTable keys;
  return keys;
}

const IniFile::VALUE& undefinedValue() {
  static const IniFile::VALUE value;
  return value;
}

// The noreturn mark lets toRGBA end in its catch block without a return value. The 0 asks
// getContextText for the value's own line.
[[noreturn]] void conversionFailed(const IniFile::VALUE& value, const char* place, const char* message) {
  const std::wstring context = value.getContextText(0);
  throw makeFormatException(place, message, L"%ls", context.c_str());
}

std::string upToNul(const std::string& s) {
  const size_t nul = s.find('\0');
  return nul == std::string::npos ? s : s.substr(0, nul);
}

}  // namespace

// ---- VALUE ----

int32_t IniFile::VALUE::toInt() const {
  constexpr const char* place = "System::IniFile::VALUE::toInt";
  if (text.empty()) conversionFailed(*this, place, "ini file parameter invalid format(int) or undefined.");
  const auto v = NumberText::parseInt32(text.c_str());
  if (!v) conversionFailed(*this, place, "ini file parameter invalid format(int) or undefined.");
  return *v;
}

int32_t IniFile::VALUE::toInt(int32_t defaultValue) const {
  // The default stands in for an empty text only: with default 5, an empty text gives 5 and "abc"
  // still throws. The float form works the same way.
  if (text.empty()) return defaultValue;
  const auto v = NumberText::parseInt32(text.c_str());
  if (!v) conversionFailed(*this, "System::IniFile::VALUE::toInt", "ini file parameter invalid format(int).");
  return *v;
}

float IniFile::VALUE::toFloat() const {
  constexpr const char* place = "System::IniFile::VALUE::toFloat";
  if (text.empty()) conversionFailed(*this, place, "ini file parameter invalid format(float) or undefined.");
  const auto v = NumberText::parseFloat(text.c_str());
  if (!v) conversionFailed(*this, place, "ini file parameter invalid format(float) or undefined.");
  return *v;
}

float IniFile::VALUE::toFloat(float defaultValue) const {
  if (text.empty()) return defaultValue;
  const auto v = NumberText::parseFloat(text.c_str());
  if (!v) conversionFailed(*this, "System::IniFile::VALUE::toFloat", "ini file parameter invalid format(float).");
  return *v;
}

double IniFile::VALUE::toDouble() const {
  constexpr const char* place = "System::IniFile::VALUE::toDouble";
  if (text.empty()) conversionFailed(*this, place, "ini file parameter invalid format(double) or undefined.");
  const auto v = NumberText::parseDouble(text.c_str());
  if (!v) conversionFailed(*this, place, "ini file parameter invalid format(double) or undefined.");
  return *v;
}

std::wstring IniFile::VALUE::toString() const {
  if (text.empty()) {
    conversionFailed(*this, "System::IniFile::VALUE::toString",
                     "ini file parameter invalid format(UTF8) or undefined.");
  }
  return toWide(text);
}

std::wstring IniFile::VALUE::toString(const std::wstring& defaultValue) const {
  return text.empty() ? defaultValue : toWide(text);
}

ColorRGBA IniFile::VALUE::toRGBA() const {
  try {
    return parseColorHexText(std::string_view(text));
  } catch (const std::exception&) {
    conversionFailed(*this, "System::IniFile::VALUE::toRGBA", "ini file parameter invalid format(RGB) or undefined.");
  }
}

ColorRGBA IniFile::VALUE::toRGBA(const ColorRGBA& defaultValue) const {
  if (text.empty()) return defaultValue;
  try {
    return parseColorHexText(std::string_view(text));
  } catch (const std::exception&) {
    conversionFailed(*this, "System::IniFile::VALUE::toRGBA", "ini file parameter invalid format(RGB).");
  }
}

std::vector<IniFile::VALUE> IniFile::VALUE::split(const char* separators) const {
  std::vector<VALUE> pieces;
  size_t start = 0;
  while (true) {
    // separators is a set of characters, each ending a piece. With "/", "a//b" gives "a", an empty
    // piece and "b", and an empty text gives one empty piece, so callers may read the first
    // without a check.
    const size_t pos = text.find_first_of(separators, start);
    VALUE piece;
    piece.file = file;
    // findKeyOf looks values up by address and a piece is in no table, so it points at the value
    // it was cut from. That value must outlive the piece if the piece is to report errors.
    piece.origin = this;
    piece.line = line;
    if (pos == std::string::npos) {
      piece.text = text.substr(start);
      pieces.push_back(std::move(piece));
      return pieces;
    }
    piece.text = text.substr(start, pos - start);
    pieces.push_back(std::move(piece));
    start = pos + 1;
  }
}

std::wstring IniFile::VALUE::getContextText(int32_t lineNumber) const {
  if (!file) return {};
  std::wstring context;
  if (!file->path().empty()) {
    context = L"file=" + file->path();
    // A nonzero argument replaces the stored line: parse passes the line of a repeated key, while
    // the value still carries the line of the first.
    const int32_t shown = lineNumber != 0 ? lineNumber : line;
    if (shown != 0) context += formatString(L"(line %d)", shown);
  }
  const std::string* section = nullptr;
  const std::string* key = nullptr;
  if (file->findKeyOf(origin ? origin : this, section, key)) {
    context += L" section=" + toWide(*section) + L" key=" + toWide(*key);
  }
  return context;
}

// ---- SectionRef ----

const IniFile::VALUE& IniFile::SectionRef::getValue(const char* key) const {
  if (const VALUE* v = keys_->find(key)) return *v;
  const std::wstring context = getContextText(key);
  throw makeFormatException("System::IniFile::SectionRef::getValue", "ini file parameter undefined.", L"%ls",
                            context.c_str());
}

const IniFile::VALUE& IniFile::SectionRef::findValue(const char* key) const {
  const VALUE* v = keys_->find(key);
  return v ? *v : undefinedValue();
}

std::wstring IniFile::SectionRef::getContextText(const char* key) const {
  return L" section=" + toWide(*name_) + L" key=" + toWide(key);
}

// ---- IniFile ----

IniFile::~IniFile() {
  if (!saveOnDestroy) return;
  // An exception that left a destructor would end the program. path_ is what loadFile last stored
  // without merge.
  try {
    Save(path_);
  } catch (const std::exception&) {
    // The builders' log lines are the report; destruction completes.
  }
}

bool IniFile::findKeyOf(const VALUE* value, const std::string*& section, const std::string*& key) const {
  for (const auto* s : sections_.entries()) {
    for (const auto* k : s->second.entries()) {
      // Addresses are compared, not texts: two keys may hold equal values, and a copy of a VALUE
      // is not found.
      if (&k->second == value) {
        section = &s->first;
        key = &k->first;
        return true;
      }
    }
  }
  return false;
}

void IniFile::parse(std::string_view text, ParseOptions options, const std::wstring& shownPath) {
  const auto [merge, convertAnsi, fromMemory] = options;
  KeyTable* current = nullptr;
  int32_t lineNumber = 0;
  size_t pos = 0;
  // Declared outside the loop because line is a view into it for the rest of the round.
  std::string converted;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (convertAnsi) {
      converted = toNarrow(fromLegacyCodePage(line));
      line = converted;
      if (line.empty()) continue;
    }
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // insert returns the entry already there for a repeated header, so its keys join the earlier
      // ones. "[Audio]" has 7 characters and the middle 5 are the name.
      current = &sections_.insert(line.substr(1, line.size() - 2)).first->second;
      // "[]" opens a section with an empty name, under which no key may stand.
      if (line.size() == 2) current = nullptr;
      continue;
    }
    // Only the first '=' separates: "a=b=c" has key "a" and value "b=c", and spaces are kept. A
    // key line before the first header has no section to go to and is dropped like a line without
    // '='.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || !current) {
      if (fromMemory) {
        Log::warn("System::IniFile::loadMemory", "illegal format. line=%d", lineNumber);
      } else {
        Log::warn("System::IniFile::loadFile", "ini file line illegal format. file=%ls(line %d)", shownPath.c_str(),
                  lineNumber);
      }
      continue;
    }
    // Keys and values that could not stand as they are were written encoded.
    const std::string_view rawKey = line.substr(0, eq);
    const std::string_view rawValue = line.substr(eq + 1);
    auto [entry, inserted] =
        IniText::isEncoded(rawKey) ? current->insert(IniText::decode(rawKey)) : current->insert(rawKey);
    // The first value of a key stands and later ones are not stored. With merge a file therefore
    // only adds keys that are not there yet, and repeats pass without a warning.
    if (inserted) {
      if (IniText::isEncoded(rawValue)) {
        entry->second.text = IniText::decode(rawValue);
      } else {
        entry->second.text.assign(rawValue);
      }
      entry->second.file = this;
      entry->second.line = lineNumber;
    } else if (fromMemory) {
      Log::warn("System::IniFile::loadMemory", "parameter duplicate key? line=%d", lineNumber);
    } else if (!merge) {
      const std::wstring context = entry->second.getContextText(lineNumber);
      Log::warn("System::IniFile::loadFile", "ini file parameter duplicate key? %ls", context.c_str());
    }
  }
}

void IniFile::loadFile(const std::wstring& path) { loadFile(path, LoadOptions{}); }

void IniFile::loadFile(const std::wstring& path, LoadOptions options) {
  // Without merge the object is emptied and takes the new path even if the file turns out missing,
  // so a later save on destruction goes there. With merge the path and the stored values stay.
  if (!options.merge) {
    path_ = path;
    FileName::expandVariable(path_);
    sections_.clear();
  }
  std::wstring expanded = path;
  FileName::expandVariable(expanded);
  std::string bytes;
  if (!File::exists(expanded) || !File::readBytes(expanded, bytes)) return;
  parse(bytes, {.merge = options.merge, .convertAnsi = options.convertAnsi}, path);
  Log::verbose("System::IniFile::loadFile", L"load ini file : %ls (section=%d)", expanded.c_str(),
               static_cast<int>(sections_.size()));
}

void IniFile::loadMemory(const char* text) {
  // Nothing is cleared first: the text adds to what is loaded, and null counts as empty.
  parse(text ? std::string_view(text) : std::string_view(), {.fromMemory = true}, {});
}

void IniFile::Save(const std::wstring& path) const {
  Log::verbose("System::IniFile::Save::Save", L"saveFile : %ls", path.c_str());
  // The whole text is put together before the file is opened, so a failure while building it does
  // not reach the file.
  std::string out;
  out.reserve(64 * 1024);
  for (const auto* s : sections_.entries()) {
    IniText::appendSection(out, upToNul(s->first));
    for (const auto* k : s->second.entries()) IniText::appendLine(out, k->first, k->second.text);
  }
  std::wstring expanded = path;
  FileName::expandVariable(expanded);
  File file;
  file.open(expanded, 1);
  file.write(out.data(), static_cast<int32_t>(out.size()));
  file.close();
}

IniFile::SectionRef IniFile::getSection(std::string_view name) const {
  // The reference points into this object's table, so it must not outlive the IniFile; a missing
  // section gets the shared empty one and reads as having no keys.
  if (const auto* entry = sections_.findEntry(name)) return SectionRef(entry->first, entry->second);
  return SectionRef(emptyName(), emptyKeys());
}

IniFile::SectionRef IniFile::getIndexedSection(std::string_view name, int32_t index) const {
  // name need not end in NUL, hence the length passed for it. "Effect" with index 3 gives
  // "Effect.3"; the composed name is cut after 63 characters.
  char composed[64];
  std::snprintf(composed, sizeof(composed), "%.*s.%d", static_cast<int>(name.size()), name.data(), index);
  return getSection(composed);
}

IniFile::KeyTable& IniFile::getOrAddSection(std::string_view name) { return sections_.insert(name).first->second; }

IniFile::VALUE& IniFile::getOrAddValue(std::string_view section, std::string_view key) {
  auto [entry, inserted] = getOrAddSection(section).insert(key);
  // A new value needs its file for error texts; an existing one is returned unchanged.
  if (inserted) entry->second.file = this;
  return entry->second;
}

void IniFile::writeValue(File& file, std::string_view key, std::wstring_view value) {
  std::string line;
  // appendLine is also what Save uses, so a key written this way has the same form as a saved one.
  // The section header must already be in the file.
  IniText::appendLine(line, key, toNarrow(value));
  file.write(line.data(), static_cast<int32_t>(line.size()));
}

}  // namespace System
