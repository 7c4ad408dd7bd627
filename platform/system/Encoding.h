#pragma once

#include <string>
#include <string_view>

// Text encodings: UTF-8 narrow text, UTF-32 wide text (wchar_t), and legacy code pages through iconv.
namespace Platform::Encoding {

// UTF-8 to wide text; an invalid sequence becomes U+FFFD.
std::wstring utf8ToWide(std::string_view text);
// UTF-8 to wide text that keeps every byte, for names of the file system and the texts that store
// them: each byte that is not part of a valid sequence becomes the lone code point U+DC80 + byte
// (U+DC80..U+DCFF never occur in valid text), which wideToUtf8 turns back into that byte.
std::wstring utf8ToWideKeepingBytes(std::string_view bytes);
// Wide text to UTF-8 for paths and file contents: a kept byte (U+DC80..U+DCFF) becomes that byte
// again, any other value that is no code point becomes U+FFFD.
std::string wideToUtf8(std::wstring_view text);
// The same, appended to out.
void appendUtf8(std::string& out, std::wstring_view text);
// Wide text to valid UTF-8 for the toolkit, pango and the screen: every value that is no code point,
// a kept byte among them, becomes U+FFFD, so each wide character gives one character.
std::string wideToDisplayUtf8(std::wstring_view text);
void appendDisplayUtf8(std::string& out, std::wstring_view text);
// Bytes as valid UTF-8 for the toolkit: valid text as it is, each byte that is not part of a valid
// sequence as U+FFFD (as wideToDisplayUtf8 shows it once kept).
std::string displayUtf8(std::string_view bytes);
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
