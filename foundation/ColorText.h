#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Colours as hexadecimal text: "rrggbb" or "rrggbbaa".
namespace System {

struct ColorRGBA {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const ColorRGBA&) const = default;
};

std::string toColorHexText(uint8_t red, uint8_t green, uint8_t blue);
std::string toColorHexText(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
// Six or eight hexadecimal digits (nothing else between them), blanks at both ends ignored; throws
// "RGB argument is invalid."
ColorRGBA parseColorHexText(std::string_view text);
ColorRGBA parseColorHexText(std::wstring_view text);
// The six-digit form only; a text of another length leaves the outputs untouched.
void parseColorHexBytes(std::string_view text, uint8_t& red, uint8_t& green, uint8_t& blue);
void parseColorHexBytes(std::wstring_view text, uint8_t& red, uint8_t& green, uint8_t& blue);

}  // namespace System
