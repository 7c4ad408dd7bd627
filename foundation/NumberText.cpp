/*
 * Converts numbers with one shared "C" locale object, so that a user's decimal comma changes
 * neither parsing nor output. The parsers report failure as an empty optional and do not throw.
 */
#include "foundation/NumberText.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace System::NumberText {

namespace {

locale_t cLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

}  // namespace

std::optional<int32_t> parseInt32(const char* text) {
  char* end = nullptr;
  // strtoll_l sets errno on overflow but does not clear it on success, so an old ERANGE would
  // reject a good number.
  errno = 0;
  const long long v = strtoll_l(text, &end, 10, cLocale());
  if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::optional<int32_t> parseWholeInt32(const std::string& text) {
  int32_t v = 0;
  const char* end = text.data() + text.size();
  // from_chars takes neither white space nor '+', so " 5", "+5" and "5px" are all refused.
  const auto [ptr, error] = std::from_chars(text.data(), end, v, 10);
  if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
  return v;
}

std::optional<float> parseFloat(const char* text) {
  char* end = nullptr;
  errno = 0;
  const float v = strtof_l(text, &end, cLocale());
  if (end == text || errno == ERANGE) return std::nullopt;
  return v;
}

std::optional<double> parseDouble(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double v = strtod_l(text, &end, cLocale());
  if (end == text || errno == ERANGE) return std::nullopt;
  return v;
}

std::string formatDouble(const char* format, double value) {
  // uselocale switches the calling thread only; the previous locale must be put back before
  // returning.
  const locale_t previous = uselocale(cLocale());
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof(buffer), format, value);
  uselocale(previous);
  if (n < 0) return {};
  // snprintf returns the full length even when it cut the text, so the length is capped at the 511
  // characters stored.
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof(buffer) - 1));
}

}  // namespace System::NumberText
