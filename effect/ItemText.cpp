/*
 * Reads numbers out of item text and writes doubles back in short form. readInt and readDouble
 * report a ParseResult and touch their output only on ok; parseInt and parseDouble wrap them and
 * turn the other two results into exceptions that carry the caller's place.
 */
#include "effect/ItemText.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "foundation/Exception.h"
#include "foundation/NumberText.h"
#include "foundation/Text.h"

namespace Effect::ItemText {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Created on first use and kept for the whole run, so strtod_l expects '.' as the decimal point
// whatever the process locale is.
locale_t cLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}
}  // namespace

ParseResult readInt(std::string_view text, int32_t& out) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  // The sign is taken by hand because from_chars accepts no '+'. Only one is consumed, so "+-5" is
  // invalid.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  uint64_t magnitude = 0;
  const auto [stop, error] = std::from_chars(first, last, magnitude);
  // On overflow from_chars still moves past the digits, so this test catches only text without
  // digits.
  if (stop == first) return ParseResult::invalid;
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is out of
  // range.
  const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  if (error == std::errc::result_out_of_range || magnitude > limit) return ParseResult::outOfRange;
  // Negated in 64 bits, since 2147483648 does not fit an int32_t before the sign is applied.
  out = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  return ParseResult::ok;
}

ParseResult readDouble(std::string_view text, double& out) {
  // strtod needs a terminated string; item fields are short.
  const std::string copy(text);
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old ERANGE would spoil the test
  // below.
  errno = 0;
  const double v = strtod_l(copy.c_str(), &end, cLocale());
  if (end == copy.c_str()) return ParseResult::invalid;
  // Files hold decimal numbers only: strtod's "nan", "inf" and hexadecimal forms are not numbers here.
  for (const char* c = copy.c_str(); c != end; ++c) {
    // Only the part strtod consumed is checked: "0x10" fails on its 'x', while "5px" ends before
    // the 'p' and reads as 5.
    if (!isBlank(*c) && !(*c >= '0' && *c <= '9') && *c != '+' && *c != '-' && *c != '.' && *c != 'e' && *c != 'E') {
      return ParseResult::invalid;
    }
  }
  // Too large or too small to be held (overflow and underflow alike) is out of range.
  if (errno == ERANGE || !std::isfinite(v)) return ParseResult::outOfRange;
  out = v;
  return ParseResult::ok;
}

int32_t parseInt(std::string_view text, const char* place) {
  int32_t v = 0;
  switch (readInt(text, v)) {
    case ParseResult::invalid: throw System::makeException(place, "invalid stoi argument");
    case ParseResult::outOfRange: throw System::makeException(place, "stoi argument out of range");
    case ParseResult::ok: break;
  }
  return v;
}

double parseDouble(std::string_view text, const char* place) {
  double v = 0;
  switch (readDouble(text, v)) {
    case ParseResult::invalid: throw System::makeException(place, "invalid stod argument");
    case ParseResult::outOfRange: throw System::makeException(place, "stod argument out of range");
    case ParseResult::ok: break;
  }
  return v;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint16_t readLegacyUnit(std::string_view text, size_t at, const char* place) {
  int d[4];
  for (int k = 0; k < 4; ++k) {
    // The bounds test comes first, so text that ends early counts as a bad digit and is never read
    // past its end.
    d[k] = at + k < text.size() ? hexDigit(text[at + k]) : -1;
    if (d[k] < 0) throw System::makeException(place, "invalid hex format");
  }
  // The second pair of digits is the high byte: "3412" becomes 0x1234.
  return static_cast<uint16_t>((d[2] << 12) | (d[3] << 8) | (d[0] << 4) | d[1]);
}

// "%f" keeps six decimals, so 1.23456789 is written as 1.234568.
void appendTrimmedDouble(std::string& out, double value) {
  std::string text = System::NumberText::formatDouble("%f", value);
  System::trimFloatText(text);
  out += text;
}

}  // namespace Effect::ItemText
