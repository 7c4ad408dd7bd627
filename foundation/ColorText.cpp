/*
 * Converts colours between numbers and hexadecimal text. The narrow and wide overloads share one
 * template for each result type, which trims the ends, checks the length and reads the digits in
 * pairs; a character that is no digit ends the parse with an exception.
 */
#include "foundation/ColorText.h"

#include <cstdio>
#include <stdexcept>

namespace System {

namespace {

// Only the space character is trimmed; a tab stays part of the text and counts in its length. The
// view shrinks and no text is copied.
template <typename Char>
std::basic_string_view<Char> trimBlanks(std::basic_string_view<Char> text) {
  while (!text.empty() && text.front() == Char(' ')) text.remove_prefix(1);
  while (!text.empty() && text.back() == Char(' ')) text.remove_suffix(1);
  return text;
}

[[noreturn]] void invalid() { throw std::runtime_error("RGB argument is invalid."); }

// The character arrives as 32 bits, so a wide character outside ASCII cannot wrap round onto a
// digit.
int hexDigit(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  invalid();
}

// One pair of hexadecimal digits. Signs, "0x" and blanks inside the colour are refused: "-f-f-f"
// or "0x0x0x" is no colour.
template <typename Char>
int hexPair(std::basic_string_view<Char> text, size_t at) {
  return hexDigit(static_cast<uint32_t>(text[at])) * 16 + hexDigit(static_cast<uint32_t>(text[at + 1]));
}

// "ff8000" gives r = 255 / 255 = 1, g = (8 * 16 + 0) / 255, about 0.502, and b = 0; with only six
// digits alpha is 1.
template <typename Char>
ColorRGBA parseText(std::basic_string_view<Char> text) {
  text = trimBlanks(text);
  if (text.size() != 6 && text.size() != 8) invalid();
  ColorRGBA c;
  c.r = hexPair(text, 0) / 255.0f;
  c.g = hexPair(text, 2) / 255.0f;
  c.b = hexPair(text, 4) / 255.0f;
  c.a = text.size() == 8 ? hexPair(text, 6) / 255.0f : 1.0f;
  return c;
}

template <typename Char>
void parseBytes(std::basic_string_view<Char> text, uint8_t& r, uint8_t& g, uint8_t& b) {
  text = trimBlanks(text);
  // Empty or all-blank text throws, while any other wrong length returns quietly: "fff" keeps the
  // caller's three values.
  if (text.empty()) invalid();
  if (text.size() != 6) return;
  r = static_cast<uint8_t>(hexPair(text, 0));
  g = static_cast<uint8_t>(hexPair(text, 2));
  b = static_cast<uint8_t>(hexPair(text, 4));
}

}  // namespace

std::string toColorHexText(uint8_t red, uint8_t green, uint8_t blue) {
  // Six digits and the terminator need 7 bytes.
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "%02x%02x%02x", red, green, blue);
  return buffer;
}

std::string toColorHexText(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  char buffer[10];
  std::snprintf(buffer, sizeof(buffer), "%02x%02x%02x%02x", red, green, blue, alpha);
  return buffer;
}

ColorRGBA parseColorHexText(std::string_view text) { return parseText(text); }
ColorRGBA parseColorHexText(std::wstring_view text) { return parseText(text); }
void parseColorHexBytes(std::string_view text, uint8_t& r, uint8_t& g, uint8_t& b) { parseBytes(text, r, g, b); }
void parseColorHexBytes(std::wstring_view text, uint8_t& r, uint8_t& g, uint8_t& b) { parseBytes(text, r, g, b); }

}  // namespace System
