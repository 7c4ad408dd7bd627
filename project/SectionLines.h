#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/IniText.h"
#include "foundation/NumberText.h"

// Builds the "[section]" and "key=value" lines of project and scene files, each ending in CR LF.
// Numbers are written in the "C" locale.
namespace Edit::SectionLines {

// Through the ini encoder: a value or key that could break its line is written encoded, and a
// section name that could is refused.
inline void addSection(std::string& out, std::string_view name) { System::IniText::appendSection(out, name); }

inline void add(std::string& out, std::string_view key, std::string_view value) {
  System::IniText::appendLine(out, key, value);
}

inline void appendInt(std::string& out, int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof(digits), value);
  out.append(digits, result.ptr);
}

inline void addInt(std::string& out, std::string_view key, int64_t value) {
  out += key;
  out += '=';
  appendInt(out, value);
  out += "\r\n";
}

// "%f": six decimals.
inline void addFloat(std::string& out, std::string_view key, double value) {
  add(out, key, System::NumberText::formatDouble("%f", value));
}

}  // namespace Edit::SectionLines
