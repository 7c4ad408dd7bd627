#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Number readers of the item text forms, with the messages the section reader logs.
namespace Effect::ItemText {

enum class ParseResult { ok, invalid, outOfRange };

// The readers below without the error: for texts that may legitimately hold something else.
ParseResult readInt(std::string_view text, int32_t& out);
ParseResult readDouble(std::string_view text, double& out);

// Decimal integer: leading blanks and a sign, reading stops at the first non-digit. Throws
// "invalid stoi argument" without digits, "stoi argument out of range" beyond 32 bits.
int32_t parseInt(std::string_view text, const char* place);
// The standard text-to-double conversion in the "C" locale; trailing text is ignored. Throws
// "invalid stod argument" without a number, "stod argument out of range" on overflow.
double parseDouble(std::string_view text, const char* place);
// 0..15 for a hexadecimal digit, -1 for any other character.
int hexDigit(char c);
// Four hex digits at the position, a 16-bit unit written low byte first ("0010" is 0x1000), as the
// legacy files store text and colours. Throws "invalid hex format" at the place otherwise.
uint16_t readLegacyUnit(std::string_view text, size_t at, const char* place);
// "%f", then trailing zeros and a bare point removed (0.500000 -> 0.5, 2.000000 -> 2).
void appendTrimmedDouble(std::string& out, double value);

}  // namespace Effect::ItemText
