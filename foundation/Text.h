#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers shared across the program. Narrow text is UTF-8, wide text is std::wstring (UTF-32).
namespace System {

// UTF-8 to wide text; invalid sequences become U+FFFD.
std::wstring toWide(std::string_view utf8);
// UTF-8 to wide text keeping every byte that is not UTF-8 as the code point U+DC80 + byte: for
// names read from the file system or from a file that stores them, so that toNarrow gives the
// same bytes back. The toolkit and the screen show such a byte as U+FFFD.
std::wstring toWideKeepingBytes(std::string_view bytes);
// Wide text to UTF-8 (paths, file contents): a byte kept by toWideKeepingBytes becomes that byte,
// any other value that is no code point becomes U+FFFD.
std::string toNarrow(std::wstring_view wide);
// A NUL-terminated narrow text of the program (UTF-8) into out; null or empty gives the empty text.
void ansiToWide(const char* text, std::wstring& out);
// Orders two texts as people read them: letter case, letter width and hiragana against katakana
// make no difference, symbols and spaces are passed over, and runs of digits compare as numbers
// ("a2" before "a10"). -1, 0 or +1.
int compareTextIgnoreCase(std::wstring_view a, std::wstring_view b);
// The two halves of compareTextIgnoreCase, for ordering many texts: the key of a text, made once,
// and the comparison of two keys. compareTextSortKeys(textSortKey(a), textSortKey(b)) is
// compareTextIgnoreCase(a, b).
std::wstring textSortKey(std::wstring_view text);
int compareTextSortKeys(std::wstring_view x, std::wstring_view y);
// Wide <-> UTF-16 (the texts of plug-in records); unpaired surrogates and invalid code points
// become U+FFFD. fromUtf16 of null is empty.
std::u16string toUtf16(std::wstring_view wide);
std::wstring fromUtf16(const char16_t* utf16);

// The code page of files written by the desktop program of old (default "CP932").
void setLegacyCodePage(const std::string& codePage);
std::string legacyCodePage();
std::wstring fromLegacyCodePage(std::string_view bytes);
std::string toLegacyCodePage(std::wstring_view text);

// printf into a string of at most 1023 characters (a longer result is cut).
std::string formatNarrow(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The length of the longest prefix of the UTF-8 text of at most limit bytes that ends on a character
// boundary: texts cut to a buffer never end in a broken character.
size_t utf8PrefixLength(std::string_view text, size_t limit);
std::string formatNarrowV(const char* format, va_list args);
std::wstring formatString(const wchar_t* format, ...);
std::wstring formatStringV(const wchar_t* format, va_list args);

void replaceAll(std::wstring& text, std::wstring_view search, std::wstring_view replacement);
void expandBracedVariables(std::wstring& text, const std::function<std::wstring(const std::wstring&)>& valueOf);
bool startsWith(std::string_view text, std::string_view prefix);
void trimSpaces(std::wstring& text);

// Field readers over a NUL-terminated narrow text. Each returns the position to continue at.
const char* readToken(std::string& out, const char* position, char separator);
const char* readField(std::string& out, const char* position, char separator);
const char* skipField(const char* position, char separator);

// Times as "[-]hh:mm:ss.cc" and "[-]hh:mm:ss" into a buffer of 16 wide characters.
void formatTime(wchar_t (&buffer)[16], double seconds);
void formatTimeSeconds(wchar_t (&buffer)[16], double seconds);

std::vector<std::string> splitCommaList(std::string_view text);
std::vector<std::string> splitString(std::string_view text, char separator);
std::vector<std::wstring> splitString(std::wstring_view text, wchar_t separator);
void trimFloatText(std::string& text);
// The value with six decimals, trailing zeros and a trailing point removed ("1.5", "2", "-0.5").
std::wstring formatNumberShort(double value);
std::wstring joinStrings(const std::vector<std::wstring>& list, wchar_t separator);

namespace Process {
// Sets the calling thread's priority from a number in section "Config" of "system.conf".
void SetThreadPriority(const char* settingName);
// Where that number comes from; the setting service installs its lookup at start-up.
void setPriorityLookup(std::function<int(const char* settingName)> lookup);
}  // namespace Process

}  // namespace System
