/*
 * Converts text between UTF-8, UTF-32, UTF-16 and a settable legacy code page, and formats,
 * compares, trims and splits it. Platform::Encoding does the conversions except those to and from
 * UTF-16, which are worked out here. Comparing takes two stages, a folded key for each text and
 * then a walk over both keys, so a sort can keep the keys. Two process-wide settings, the legacy
 * code page and the priority lookup, are each guarded by their own mutex, and SetThreadPriority
 * changes nothing until a lookup is installed.
 */
#include "foundation/Text.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <regex>

#include "foundation/Exception.h"
#include "platform/system/Encoding.h"
#include "platform/system/Process.h"

namespace System {

namespace {

// Counts the terminator, so at most 1023 characters of a result are kept.
constexpr size_t kFormatLimit = 1024;

std::mutex g_codePageMutex;
std::string g_legacyCodePage = "CP932";

std::mutex g_priorityMutex;
std::function<int(const char*)> g_priorityLookup;

}  // namespace

std::wstring toWide(std::string_view utf8) { return Platform::Encoding::utf8ToWide(utf8); }
std::wstring toWideKeepingBytes(std::string_view bytes) { return Platform::Encoding::utf8ToWideKeepingBytes(bytes); }
std::string toNarrow(std::wstring_view wide) { return Platform::Encoding::wideToUtf8(wide); }

std::u16string toUtf16(std::wstring_view wide) {
  std::u16string out;
  out.reserve(wide.size());
  for (const wchar_t w : wide) {
    auto c = static_cast<uint32_t>(w);
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // U+1F600 leaves 0xF600 here: the upper ten bits 0x3D give 0xD83D, the lower ten bits 0x200
      // give 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

std::wstring fromUtf16(const char16_t* utf16) {
  std::wstring out;
  if (!utf16) return out;
  for (const char16_t* p = utf16; *p; ++p) {
    const uint32_t c = *p;
    // Reading p[1] stays inside the text: *p is not the terminator, so p[1] is at worst the
    // terminator, which fails the range test.
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00)));
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back(L'\uFFFD');
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

void setLegacyCodePage(const std::string& codePage) {
  std::lock_guard lock(g_codePageMutex);
  // An empty name restores the default.
  g_legacyCodePage = codePage.empty() ? "CP932" : codePage;
}

std::string legacyCodePage() {
  std::lock_guard lock(g_codePageMutex);
  // A copy made under the lock, so the caller holds nothing that another thread could replace.
  return g_legacyCodePage;
}

std::wstring fromLegacyCodePage(std::string_view bytes) {
  // The temporary string lives until the whole call has returned, which keeps the c_str() pointer
  // valid.
  return Platform::Encoding::codePageToWide(bytes, legacyCodePage().c_str());
}

std::string toLegacyCodePage(std::wstring_view text) {
  return Platform::Encoding::wideToCodePage(text, legacyCodePage().c_str());
}

size_t utf8PrefixLength(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  // text[n] is readable because the text is longer than limit. For the bytes 61 C3 A9 and limit 2,
  // A9 continues a character, so n drops to 1, where C3 starts one, and only "a" is kept.
  size_t n = limit;
  // The first byte left out continues a character: the whole character goes.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

std::string formatNarrowV(const char* format, va_list args) {
  // One byte more than is kept: it tells whether the last kept byte ends a character.
  char buffer[kFormatLimit + 1];
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  if (n < 0) return {};
  // vsnprintf returns the length of the uncut result, which can exceed the buffer, so it is
  // clamped to the bytes really written.
  const std::string_view written(buffer, std::min<size_t>(static_cast<size_t>(n), kFormatLimit));
  return std::string(buffer, utf8PrefixLength(written, kFormatLimit - 1));
}

std::string formatNarrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = formatNarrowV(format, args);
  va_end(args);
  return s;
}

std::wstring formatStringV(const wchar_t* format, va_list args) {
  // vswprintf reports a result that does not fit as a failure, so retry with a larger buffer
  // before cutting to the limit.
  wchar_t buffer[kFormatLimit];
  va_list copy;
  // A va_list can be walked only once, so each attempt consumes a copy and args stays fresh for
  // the next.
  va_copy(copy, args);
  const int n = std::vswprintf(buffer, kFormatLimit, format, copy);
  va_end(copy);
  if (n >= 0) return std::wstring(buffer, static_cast<size_t>(n));
  // Tries 4096, 16384, 65536 and 262144 characters. A format that fails for another reason than
  // size fails in all four and ends as the empty text.
  for (size_t size = kFormatLimit * 4; size <= kFormatLimit * 256; size *= 4) {
    std::wstring big(size, L'\0');
    va_copy(copy, args);
    const int m = std::vswprintf(big.data(), size, format, copy);
    va_end(copy);
    if (m >= 0) {
      big.resize(std::min<size_t>(static_cast<size_t>(m), kFormatLimit - 1));
      return big;
    }
  }
  return {};
}

std::wstring formatString(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring s = formatStringV(format, args);
  va_end(args);
  return s;
}

void replaceAll(std::wstring& text, std::wstring_view search, std::wstring_view replacement) {
  // An empty search text is found at every position, and the loop would not end.
  if (search.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(search, pos)) != std::wstring::npos) {
    text.replace(pos, search.size(), replacement);
    // Goes on behind the inserted text, so replacing "a" by "aa" ends.
    pos += replacement.size();
  }
}

void ansiToWide(const char* text, std::wstring& out) {
  if (!text || !*text) {
    out.clear();
    return;
  }
  out = toWide(text);
}

std::wstring textSortKey(std::wstring_view text) {
  std::wstring folded = Platform::Encoding::foldCompatibilityAndCase(text);
  // Folded in place: the key never grows, and one buffer serves both steps.
  size_t n = 0;
  for (wchar_t c : folded) {
    // Katakana lie 0x60 above their hiragana: U+30A2 becomes U+3042.
    if (c >= 0x30a1 && c <= 0x30f6) c = static_cast<wchar_t>(c - 0x60);
    // What iswspace and iswpunct accept depends on the C locale; these symbols are dropped under
    // any locale. A text of nothing but symbols gets an empty key, which sorts before all other
    // keys.
    const bool cjkSymbol = (c >= 0x3000 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) || c == 0x30fb;
    if (cjkSymbol || std::iswspace(static_cast<wint_t>(c)) || std::iswpunct(static_cast<wint_t>(c))) continue;
    folded[n++] = c;
  }
  folded.resize(n);
  return folded;
}

namespace {

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

int compareTextSortKeys(std::wstring_view x, std::wstring_view y) {
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (isDigit(x[i]) && isDigit(y[j])) {
      // Leading zeros do not count; then the longer run is the larger number.
      while (i < x.size() && x[i] == L'0') ++i;
      while (j < y.size() && y[j] == L'0') ++j;
      size_t ei = i, ej = j;
      while (ei < x.size() && isDigit(x[ei])) ++ei;
      while (ej < y.size() && isDigit(y[ej])) ++ej;
      // For "a2" and "a10" the runs are 1 and 2 digits long, which decides without converting to a
      // number, so long runs cannot overflow. "007" and "7" both come down to one digit and go on
      // as equal.
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      for (; i < ei; ++i, ++j) {
        if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
      }
      // The runs had equal length, so both positions now stand just behind them. Each run held at
      // least one digit, zeros included, so the loop advances.
      continue;
    }
    if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < x.size()) return 1;
  if (j < y.size()) return -1;
  return 0;
}

int compareTextIgnoreCase(std::wstring_view a, std::wstring_view b) {
  return compareTextSortKeys(textSortKey(a), textSortKey(b));
}

void expandBracedVariables(std::wstring& text, const std::function<std::wstring(const std::wstring&)>& valueOf) {
  static const std::wregex pattern(L"\\{(.+?)\\}");
  // The match iterator points into the text it searches, so it walks a copy while text itself
  // changes.
  const std::wstring copy = text;
  for (auto it = std::wsregex_iterator(copy.begin(), copy.end(), pattern); it != std::wsregex_iterator(); ++it) {
    const std::wstring whole = (*it)[0].str();
    const std::wstring value = valueOf((*it)[1].str());
    replaceAll(text, whole, value);
  }
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void trimSpaces(std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) {
    text.clear();
    return;
  }
  // A character other than a space exists here, so last is valid and not before first. "  a b "
  // gives 2 and 4, hence a length of 3.
  const size_t last = text.find_last_not_of(L' ');
  text = text.substr(first, last - first + 1);
}

namespace {

// Reads up to the separator or a control character; returns where it stopped.
const char* scanField(const char* p, char separator) {
  while (static_cast<unsigned char>(*p) >= 0x20 && *p != separator) ++p;
  return p;
}

// Steps over the separator but not over the terminator or another control character. At the end of
// the text the position stays put, and further reads give empty fields.
const char* after(const char* stop, char separator) {
  return (*stop == separator && separator != '\0') ? stop + 1 : stop;
}

}  // namespace

const char* readToken(std::string& out, const char* position, char separator) {
  const char* p = position;
  while (*p == ' ') ++p;
  const char* stop = scanField(p, separator);
  // Spaces around the token go, those inside stay: " a b , c" split at a comma gives "a b" and
  // continues at " c". The bound p keeps a token of length zero from running backwards.
  const char* end = stop;
  while (end > p && end[-1] == ' ') --end;
  out.assign(p, end);
  return after(stop, separator);
}

const char* readField(std::string& out, const char* position, char separator) {
  // Unlike readToken, this keeps the spaces around the field.
  const char* stop = scanField(position, separator);
  out.assign(position, stop);
  return after(stop, separator);
}

const char* skipField(const char* position, char separator) { return after(scanField(position, separator), separator); }

namespace {

void formatClock(wchar_t (&buffer)[16], double seconds, bool hundredths) {
  // The sign is printed apart from the digits because the whole hours of -0.5 are 0 and would lose
  // it; the result is "-00:00:00.50".
  const wchar_t* sign = seconds < 0 ? L"-" : L"";
  const double a = std::fabs(seconds);
  const long long s = static_cast<long long>(a);
  const int h = static_cast<int>(s / 3600);
  const int m = static_cast<int>(s % 3600 / 60);
  const int sec = static_cast<int>(s % 60);
  if (hundredths) {
    // Cut, not rounded: 3723.5 seconds give "01:02:03.50". Sixteen characters hold a sign, five
    // digits of hours, the remaining nine characters and the terminator.
    const int c = static_cast<int>(static_cast<long long>(a * 100) % 100);
    std::swprintf(buffer, 16, L"%ls%02d:%02d:%02d.%02d", sign, h, m, sec, c);
  } else {
    std::swprintf(buffer, 16, L"%ls%02d:%02d:%02d", sign, h, m, sec);
  }
}

// Gives one piece more than there are separators, empty ones included: "a,,b," becomes "a", "",
// "b", "", and an empty text gives one empty piece.
template <typename String, typename Char>
std::vector<String> splitAt(std::basic_string_view<Char> text, Char separator) {
  std::vector<String> pieces;
  size_t start = 0;
  while (true) {
    const size_t pos = text.find(separator, start);
    if (pos == std::basic_string_view<Char>::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

}  // namespace

void formatTime(wchar_t (&buffer)[16], double seconds) { formatClock(buffer, seconds, true); }
void formatTimeSeconds(wchar_t (&buffer)[16], double seconds) { formatClock(buffer, seconds, false); }

std::vector<std::string> splitCommaList(std::string_view text) { return splitAt<std::string, char>(text, ','); }

std::vector<std::string> splitString(std::string_view text, char separator) {
  return splitAt<std::string, char>(text, separator);
}

std::vector<std::wstring> splitString(std::wstring_view text, wchar_t separator) {
  return splitAt<std::wstring, wchar_t>(text, separator);
}

void trimFloatText(std::string& text) {
  // Without a point the zeros belong to the whole number: "100" must not become "1".
  if (text.empty() || text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

std::wstring formatNumberShort(double value) {
  std::string text = formatNarrow("%f", value);
  trimFloatText(text);
  // The formatted number is plain ASCII, so widening it byte by byte is enough.
  return std::wstring(text.begin(), text.end());
}

std::wstring joinStrings(const std::vector<std::wstring>& list, wchar_t separator) {
  std::wstring out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back(separator);
    out += list[i];
  }
  return out;
}

namespace Process {

void setPriorityLookup(std::function<int(const char*)> lookup) {
  std::lock_guard lock(g_priorityMutex);
  g_priorityLookup = std::move(lookup);
}

void SetThreadPriority(const char* settingName) {
  int value = 0;
  {
    std::lock_guard lock(g_priorityMutex);
    // The lookup runs with the mutex held, so it must not call setPriorityLookup or
    // SetThreadPriority itself.
    if (g_priorityLookup) value = g_priorityLookup(settingName);
  }
  // Zero, which is also the value without a lookup, leaves the priority as it is.
  if (value == 0) return;
  const int error = Platform::Process::setCurrentThreadPriority(value);
  if (error != 0) {
    // The error code travels in errno, as the call below has no parameter for it.
    errno = error;
    // Built for its log line only: a thread that keeps its priority still works.
    (void)makeLastErrorException("::SetThreadPriority", "System::Process::SetThreadPriority");
  }
}

}  // namespace Process

}  // namespace System
