#include "platform/system/Encoding.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// GLib's compatibility composition and case folding, taken the long way.
std::wstring foldedByGlib(const std::wstring& text) {
  const std::string utf8 = Platform::Encoding::wideToUtf8(text);
  gchar* normal = g_utf8_normalize(utf8.data(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFKC);
  gchar* folded = g_utf8_casefold(normal, -1);
  std::wstring out = Platform::Encoding::utf8ToWide(folded);
  g_free(folded);
  g_free(normal);
  return out;
}

TEST(EncodingTest, FoldingGivesWhatGlibGivesForAsciiAndBeyond) {
  std::wstring ascii;
  for (wchar_t c = 1; c < 0x80; ++c) ascii.push_back(c);
  const std::wstring texts[] = {
      ascii,
      L"DSC0042.PNG",
      L"Mixed Case-Name_01.avi",
      L"\uFF2D\uFF45\uFF44\uFF49\uFF41",  // full-width letters
      L"\u00C9T\u00C9 ABC",               // a letter beyond ASCII among ASCII ones
      L"\uFF76\uFF9E",                    // half-width katakana with its voicing mark
      L"Stra\u00DFe",
  };
  for (const std::wstring& text : texts) {
    EXPECT_EQ(Platform::Encoding::foldCompatibilityAndCase(text), foldedByGlib(text))
        << Platform::Encoding::wideToUtf8(text);
  }
  EXPECT_EQ(Platform::Encoding::foldCompatibilityAndCase(L"AbC-Z@[`{"), L"abc-z@[`{");
  EXPECT_EQ(Platform::Encoding::foldCompatibilityAndCase(L""), L"");
}

// Each byte that is not part of valid UTF-8 comes through the wide text as U+DC80 + byte and back
// as itself; the display form of the same wide text is valid UTF-8 with one U+FFFD for each such
// byte, as the display form of the bytes themselves.
TEST(EncodingTest, KeptBytesComeBackForPathsAndShowAsReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::wstring wide;
    std::string display;
  };
  const std::wstring e9(1, static_cast<wchar_t>(0xDCE9)), e8(1, static_cast<wchar_t>(0xDCE8));
  const Case cases[] = {
      {"", L"", ""},
      {"caf\xC3\xA9", L"caf\u00E9", "caf\xC3\xA9"},  // valid text is decoded as always
      {"caf\xE9", L"caf" + e9, "caf\uFFFD"},         // a Latin-1 byte
      {"caf\xE8", L"caf" + e8, "caf\uFFFD"},         // another one: another wide text
      // A cut sequence keeps its one byte; the letter after it is read as a letter.
      {"\xE3\x81"
       "a",
       std::wstring{static_cast<wchar_t>(0xDCE3), static_cast<wchar_t>(0xDC81), L'a'}, "\uFFFD\uFFFDa"},
      // The UTF-8 form of a surrogate, even of a kept byte, is three kept bytes.
      {"\xED\xB3\xA9",
       std::wstring{static_cast<wchar_t>(0xDCED), static_cast<wchar_t>(0xDCB3), static_cast<wchar_t>(0xDCA9)},
       "\uFFFD\uFFFD\uFFFD"},
      {"\xC0\x80\xFF\xF4\x90\x80\x80\xF0\x9F\x98\x80",  // overlong, 0xFF, past U+10FFFF, then valid
       std::wstring{static_cast<wchar_t>(0xDCC0), static_cast<wchar_t>(0xDC80), static_cast<wchar_t>(0xDCFF),
                    static_cast<wchar_t>(0xDCF4), static_cast<wchar_t>(0xDC90), static_cast<wchar_t>(0xDC80),
                    static_cast<wchar_t>(0xDC80), static_cast<wchar_t>(0x1F600)},
       "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\U0001F600"},
  };
  for (const Case& c : cases) {
    const std::wstring wide = Platform::Encoding::utf8ToWideKeepingBytes(c.bytes);
    EXPECT_EQ(wide, c.wide) << testing::PrintToString(c.bytes);
    EXPECT_EQ(Platform::Encoding::wideToUtf8(wide), c.bytes) << testing::PrintToString(c.bytes);
    const std::string shown = Platform::Encoding::wideToDisplayUtf8(wide);
    EXPECT_EQ(shown, c.display) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr));
    EXPECT_EQ(Platform::Encoding::displayUtf8(c.bytes), c.display) << testing::PrintToString(c.bytes);
  }
  // Every lone byte and every pair of bytes comes back.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(Platform::Encoding::wideToUtf8(Platform::Encoding::utf8ToWideKeepingBytes(bytes)), bytes)
          << testing::PrintToString(bytes);
    }
  }
  // Surrogates that no byte was kept in stay U+FFFD in both forms.
  const std::wstring others{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDC7F), static_cast<wchar_t>(0xDD00)};
  EXPECT_EQ(Platform::Encoding::wideToUtf8(others), "\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Platform::Encoding::wideToDisplayUtf8(others), "\uFFFD\uFFFD\uFFFD");
}

}  // namespace
