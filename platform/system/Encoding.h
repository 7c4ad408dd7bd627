#pragma once

#include <string>
#include <string_view>

// Text encodings: UTF-8 narrow text, UTF-32 wide text (wchar_t), and legacy code pages through iconv.
namespace Platform::Encoding {

// UTF-8 to wide text; an invalid sequence becomes U+FFFD.
std::wstring utf8ToWide(std::string_view text);
// Wide text to UTF-8; a value that is no code point becomes U+FFFD.
std::string wideToUtf8(std::wstring_view text);
// The same, appended to out.
void appendUtf8(std::string& out, std::wstring_view text);
// True when the bytes form valid UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

// The text in its compatibility composition (NFKC: full-width letters and half-width kana become
// their ordinary forms) with the case folded, for comparisons that ignore both.
std::wstring foldCompatibilityAndCase(std::wstring_view text);

// Bytes in the named code page ("CP932", "CP1252", ...) to wide text. Bytes that do not convert
// become U+FFFD. An unknown code page falls back to reading the bytes as UTF-8.
std::wstring codePageToWide(std::string_view bytes, const char* codePage);
// Wide text to the named code page; characters that have no form there become '?'.
std::string wideToCodePage(std::wstring_view text, const char* codePage);

}  // namespace Platform::Encoding
