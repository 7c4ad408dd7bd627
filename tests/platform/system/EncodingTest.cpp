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

}  // namespace
