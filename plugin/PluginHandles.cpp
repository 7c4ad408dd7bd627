/*
 * Builds the function tables through which plug-ins log, translate text and read style settings,
 * and implements the functions behind them. A registry's create fills a heap record whose first
 * member is the table and returns a pointer to that table; the functions that need the host's data
 * cast the handle back to the record. A handle therefore has to come from create: a copy of the
 * table has no record behind it. The function bodies run inside hostCall, so an error is stored
 * for the guard and the plug-in gets null, 0 or simply a return.
 */
#include "plugin/PluginHandles.h"

#include "foundation/ColorText.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "foundation/SettingService.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "plugin/PluginGuard.h"

namespace Plugin {

namespace {

// Used when a font entry is missing or its size does not parse.
constexpr float kDefaultFontSize = 13.0f;

// The table's functions carry no log type in their arguments, so the type is a template argument
// and each table entry gets its own instantiation.
template <const System::Log::Type& type>
void writeLine(LOG_HANDLE* handle, const KCHAR* message) {
  hostCall([&] {
    const auto* record = reinterpret_cast<const LogHandleRecord*>(handle);
    System::Log::write(type, record->place, System::fromUtf16(message));
  });
}

ConfigHandleRecord& recordOf(CONFIG_HANDLE* handle) { return *reinterpret_cast<ConfigHandleRecord*>(handle); }

// A style value without adding the key when the settings lack it; empty when there are no settings.
std::string styleValue(Setting::SectionHandle Setting::SettingService::*section, const char* key) {
  // The member pointer selects the font, color or layout section, so the getters share one lookup.
  // A null key gives the same empty text as missing settings.
  const Setting::SettingService* settings = Setting::SettingService::instance();
  if (!settings || !key) return {};
  return (settings->*section).find(key).text;
}

std::wstring translateIn(const std::wstring& text, const wchar_t* section) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateSection(text.c_str(), section);
}

const KCHAR* translate(CONFIG_HANDLE* handle, const KCHAR* text) {
  return hostCall<const KCHAR*>(nullptr, [&] {
    ConfigHandleRecord& record = recordOf(handle);
    // Kept apart from languageText, so a get_language_text call does not invalidate the pointer
    // returned here.
    record.translated = System::toUtf16(translateIn(System::fromUtf16(text), record.section.c_str()));
    return record.translated.c_str();
  });
}

const KCHAR* getLanguageText(CONFIG_HANDLE* handle, const KCHAR* section, const KCHAR* text) {
  return hostCall<const KCHAR*>(nullptr, [&] {
    ConfigHandleRecord& record = recordOf(handle);
    record.languageText = System::toUtf16(translateIn(System::fromUtf16(text), System::fromUtf16(section).c_str()));
    return record.languageText.c_str();
  });
}

FONT_INFO* getFontInfo(CONFIG_HANDLE* handle, const char* key) {
  return hostCall<FONT_INFO*>(nullptr, [&] {
    ConfigHandleRecord& record = recordOf(handle);
    std::wstring family = Setting::Style::DefaultFamily;
    float size = kDefaultFontSize;
    const std::string value = styleValue(&Setting::SettingService::fontSection, key);
    // An entry reads "size,family": "16,Some Font" gives size 16 and that family, "16" keeps the
    // default family, and "abc" falls back to size 13. The "DefaultFamily" key is left out of this
    // parsing and gets the default family at the default size, as a null key does.
    if (std::string_view(key ? key : "") != "DefaultFamily" && !value.empty()) {
      const std::vector<std::string> parts = System::splitString(std::string_view(value), ',');
      size = System::NumberText::parseFloat(parts[0].c_str()).value_or(kDefaultFontSize);
      if (parts.size() > 1) family = System::toWide(parts[1]);
    }
    record.fontName = System::toUtf16(family);
    // Taken again after every assignment, since assigning fontName may move its buffer.
    record.font.name = record.fontName.c_str();
    record.font.size = size;
    return &record.font;
  });
}

// 0xRRGGBB of "rrggbb" or "rrggbbaa" (alpha dropped); black when it does not parse.
int32_t packColor(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  std::string digits = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // "ff800080" becomes "ff8000", which packs to 0xFF8000.
  if (digits.size() == 8) digits.resize(6);
  uint8_t r = 0, g = 0, b = 0;
  System::parseColorHexBytes(std::string_view(digits), r, g, b);
  return static_cast<int32_t>((uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b));
}

int32_t getColorCode(CONFIG_HANDLE*, const char* key) {
  return hostCall<int32_t>(0, [&] {
    const std::string value = styleValue(&Setting::SettingService::colorSection, key);
    if (value.empty()) return 0;
    // Only the first color of a comma-separated list counts here; getColorCodeIndex reaches the
    // others. A missing entry returns 0, the same value as black.
    return packColor(System::splitString(std::string_view(value), ',')[0]);
  });
}

int32_t getColorCodeIndex(CONFIG_HANDLE*, const char* key, int32_t index) {
  return hostCall<int32_t>(0, [&] {
    const std::string value = styleValue(&Setting::SettingService::colorSection, key);
    if (value.empty()) return 0;
    const std::vector<std::string> parts = System::splitString(std::string_view(value), ',');
    // A negative index asks for the number of colors. For "ff0000,00ff00", -1 gives 2, 1 gives
    // 0x00FF00 and 2 gives 0. This test has to precede the cast below, which would turn -1 into a
    // huge index and return 0.
    if (index < 0) return static_cast<int32_t>(parts.size());
    if (static_cast<size_t>(index) >= parts.size()) return 0;
    return packColor(parts[static_cast<size_t>(index)]);
  });
}

int32_t getLayoutSize(CONFIG_HANDLE*, const char* key) {
  return hostCall<int32_t>(0, [&] {
    const std::string value = styleValue(&Setting::SettingService::layoutSection, key);
    if (value.empty()) return 0;
    // Text that does not parse as a number counts as 0, like a missing entry.
    return System::NumberText::parseInt32(value.c_str()).value_or(0);
  });
}

}  // namespace

// A path without a separator is returned whole, and one ending in a separator gives an empty name.
std::wstring pluginFileName(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

LOG_HANDLE* LogHandleRegistry::create(const std::wstring& pluginPath) {
  auto record = std::make_unique<LogHandleRecord>();
  record->table.log = &writeLine<System::Log::PLUGIN>;
  record->table.info = &writeLine<System::Log::INFO>;
  record->table.warn = &writeLine<System::Log::WARN>;
  record->table.error = &writeLine<System::Log::ERROR>;
  record->table.verbose = &writeLine<System::Log::VERBOSE>;
  record->place = L"Plugin::" + pluginFileName(pluginPath);
  std::lock_guard lock(mutex_);
  records_.push_back(std::move(record));
  // The deque holds owning pointers, so the record stays at its address as more are added. back()
  // is read while the lock is still held, so it is the record just pushed.
  return &records_.back()->table;
}

ConfigHandleRegistry::ConfigHandleRegistry() {
  std::wstring path = L"%AppData%";
  System::FileName::expandVariable(path);
  if (path.empty() || path.back() != L'/') path.push_back(L'/');
  // Set once, before any handle exists. The tables point into this string's buffer, so changing it
  // later would leave handles already given out with a dangling path.
  appDataPath_ = System::toUtf16(path);
}

CONFIG_HANDLE* ConfigHandleRegistry::create(const std::wstring& pluginPath) {
  auto record = std::make_unique<ConfigHandleRecord>();
  // Shared by all handles of this registry, unlike the text buffers, which belong to one record
  // each.
  record->table.app_data_path = appDataPath_.c_str();
  record->table.translate = &translate;
  record->table.get_language_text = &getLanguageText;
  record->table.get_font_info = &getFontInfo;
  record->table.get_color_code = &getColorCode;
  record->table.get_layout_size = &getLayoutSize;
  record->table.get_color_code_index = &getColorCodeIndex;
  record->section = pluginFileName(pluginPath);
  std::lock_guard lock(mutex_);
  records_.push_back(std::move(record));
  return &records_.back()->table;
}

}  // namespace Plugin
