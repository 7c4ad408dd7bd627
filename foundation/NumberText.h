#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Numbers to and from text in the "C" locale, whatever the user's locale is.
namespace System::NumberText {

// Leading white space, an optional sign, at least one digit; stops at the first other character.
// Empty when there is no digit or the value leaves the 32-bit range.
std::optional<int32_t> parseInt32(const char* text);
// The whole text is one decimal integer: an optional '-' and digits, nothing before or after.
std::optional<int32_t> parseWholeInt32(const std::string& text);
// The standard text-to-float conversion (decimal, hexadecimal, exponent, "inf", "nan"); trailing
// text is ignored. Empty when no number starts the text or the result over- or underflows.
std::optional<float> parseFloat(const char* text);
std::optional<double> parseDouble(const char* text);

// printf-style formatting of one double in the "C" locale ("%f", "%.3f", "%g", ...).
std::string formatDouble(const char* format, double value);

}  // namespace System::NumberText
