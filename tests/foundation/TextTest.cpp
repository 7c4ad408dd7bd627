/*
 * Checks the text helpers on fixed inputs: time formatting, replacing, reading tokens and fields,
 * splitting and joining, cutting at a length limit, converting between encodings, and a loose
 * comparison. Helpers that edit a string change it in place, while the token and field readers
 * return a pointer to where the next read starts. Table-driven tests stream the input into the
 * failure message, so that a failing row can be found.
 */
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(TextTest, FormatTime) {
  struct Case {
    double seconds;
    const wchar_t* withHundredths;
    const wchar_t* withoutHundredths;
  };
  const Case cases[] = {
      {3725.456, L"01:02:05.45", L"01:02:05"},
      {-0.5, L"-00:00:00.50", L"-00:00:00"},
      {360000, L"100:00:00.00", L"100:00:00"},
      {59.99, L"00:00:59.99", L"00:00:59"},
  };
  for (const Case& c : cases) {
    wchar_t buffer[16];
    System::formatTime(buffer, c.seconds);
    EXPECT_STREQ(buffer, c.withHundredths) << c.seconds;
    System::formatTimeSeconds(buffer, c.seconds);
    EXPECT_STREQ(buffer, c.withoutHundredths) << c.seconds;
  }
}

TEST(TextTest, ReplaceAllDoesNotSearchInsertedText) {
  // The search goes on behind the inserted text. Starting again at the same place, it would find
  // an X in its own XX and never end.
  std::wstring text = L"aXbXc";
  System::replaceAll(text, L"X", L"XX");
  EXPECT_EQ(text, L"aXXbXXc");
}

TEST(TextTest, ExpandBracedVariables) {
  int calls = 0;
  auto lookup = [&](const std::wstring& name) -> std::wstring {
    ++calls;
    if (name == L"f") return L"10";
    if (name == L"n") return L"20";
    return L"";
  };
  // The lookup runs once for each named pair of braces, four times in all. The unknown name gives
  // an empty text, which leaves the spaces around it side by side.
  std::wstring text = L"frame {f} / {n} {unknown} {f}";
  System::expandBracedVariables(text, lookup);
  EXPECT_EQ(text, L"frame 10 / 20  10");
  EXPECT_EQ(calls, 4);  // the second {f} still asks the callback
  std::wstring braces = L"{}";
  System::expandBracedVariables(braces, lookup);
  EXPECT_EQ(braces, L"{}");
}

TEST(TextTest, TokenAndFieldReaders) {
  std::string out;
  const char* text = "  abc  ;def";
  const char* next = System::readToken(out, text, ';');
  EXPECT_EQ(out, "abc");
  EXPECT_STREQ(next, "def");

  // A line end stops the token too but is not consumed: next points at the newline, so a caller
  // can tell a line that ran out from a separator.
  const char* broken = "abc\nrest";
  next = System::readToken(out, broken, ';');
  EXPECT_EQ(out, "abc");
  EXPECT_EQ(*next, '\n');

  next = System::readField(out, " a b ;x", ';');
  EXPECT_EQ(out, " a b ");
  EXPECT_STREQ(next, "x");
  EXPECT_STREQ(System::skipField("skip,me", ','), "me");
}

TEST(TextTest, SplitKeepsEmptyPieces) {
  using V = std::vector<std::string>;
  // An empty text gives one empty piece, not an empty list: there is one piece more than there are
  // separators.
  EXPECT_EQ(System::splitCommaList(""), V{""});
  EXPECT_EQ(System::splitCommaList("a,,b"), (V{"a", "", "b"}));
  EXPECT_EQ(System::splitCommaList("a,"), (V{"a", ""}));
  EXPECT_EQ(System::splitString(std::string_view("1 2"), ' '), (V{"1", "2"}));
  EXPECT_EQ(System::splitString(std::wstring_view(L"x|y"), L'|'), (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(TextTest, TrimAndJoin) {
  // Trailing zeros go only behind a decimal point, and the point goes too when nothing is left
  // after it: 2.000 becomes 2, while 100 keeps its zeros.
  const std::pair<const char*, const char*> floats[] = {
      {"1.500", "1.5"}, {"2.000", "2"}, {"100", "100"}, {"0.0", "0"}, {"", ""}};
  for (const auto& [in, expected] : floats) {
    std::string s = in;
    System::trimFloatText(s);
    EXPECT_EQ(s, expected) << in;
  }
  std::wstring spaced = L"  a b  ";
  System::trimSpaces(spaced);
  EXPECT_EQ(spaced, L"a b");
  std::wstring tabbed = L"\ta ";
  System::trimSpaces(tabbed);
  EXPECT_EQ(tabbed, L"\ta");
  EXPECT_EQ(System::joinStrings({}, L';'), L"");
  EXPECT_EQ(System::joinStrings({L"a"}, L';'), L"a");
  EXPECT_EQ(System::joinStrings({L"a", L"b", L"c"}, L';'), L"a;b;c");
  EXPECT_TRUE(System::startsWith("--@track", "--@"));
  EXPECT_TRUE(System::startsWith("x", ""));
  EXPECT_FALSE(System::startsWith("-", "--"));
}

TEST(TextTest, FormatStringCutsAt1023) {
  const std::wstring big(2000, L'w');
  EXPECT_EQ(System::formatString(L"%ls", big.c_str()).size(), 1023u);
  EXPECT_EQ(System::formatString(L"%d-%ls", 5, L"x"), L"5-x");
  EXPECT_EQ(System::formatNarrow("%s", std::string(1500, 'n').c_str()).size(), 1023u);
}

// Texts cut to 1023 bytes end on a character boundary, however the characters fall on the limit.
TEST(TextTest, CutsAt1023KeepWholeCharacters) {
  TestSupport::LogCapture capture;
  // The characters take 2, 3 and 4 bytes, and 0 to 3 leading letters shift them against the limit.
  // With 3 bytes and no shift, 341 characters fill the 1023 exactly; with a shift of 1, only 340
  // fit and the text ends at 1021.
  for (const char* character : {"\xC3\xA9", "\xE3\x81\x82", "\xF0\x9F\x98\x80"}) {
    for (size_t shift = 0; shift < 4; ++shift) {
      std::string text(shift, 'a');
      while (text.size() < 1500) text += character;
      const size_t width = std::strlen(character);
      const auto expectWhole = [&](const std::string& cut, size_t from, const char* what) {
        EXPECT_LE(cut.size(), 1023u) << what;
        // At most width - 1 bytes may be lost, so dropping a whole character too many fails as
        // well.
        EXPECT_GT(cut.size(), 1023u - width) << what;
        EXPECT_EQ(System::toNarrow(System::toWide(cut)), cut) << what << " ends in a broken character";
        EXPECT_EQ((cut.size() - from - shift) % width, 0u) << what;
      };
      expectWhole(System::formatNarrow("%s", text.c_str()), 0, "formatNarrow");
      const System::Error e = System::makeException("P::q", text.c_str());
      expectWhole(e.what(), 0, "exception");
      char line[1024];
      System::Log::formatLine(line, "INFO", "p", text.c_str());
      const std::string logged(line);
      const size_t head = logged.find("] [p] ") + 6;
      expectWhole(logged, head, "log line");
      EXPECT_EQ(System::utf8PrefixLength(text, 2000), text.size());
    }
  }
}

TEST(TextTest, Conversions) {
  // The literal is split because a hex escape takes in every hex digit that follows, and a is one.
  EXPECT_EQ(System::toWide("\xE3\x81\x82"
                           "a"),
            L"\u3042a");
  EXPECT_EQ(System::toNarrow(L"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(System::toWide("\xFF"), L"\uFFFD");
  // Shift_JIS "あ" from the legacy code page.
  EXPECT_EQ(System::fromLegacyCodePage("\x82\xA0"), L"\u3042");
  EXPECT_EQ(System::toLegacyCodePage(L"\u3042"), "\x82\xA0");
}

// Nothing fails to convert: the empty text stays empty, and each broken sequence gives one U+FFFD
// without taking the characters after it along.
TEST(TextTest, ConversionsOfEmptyAndBrokenTexts) {
  const std::pair<std::string, std::wstring> toWide[] = {
      {"", L""},
      {"\xE3\x81"
       "a",
       L"\uFFFDa"},                     // cut short before an ASCII letter
      {"\xC0\x80", L"\uFFFD"},          // an overlong NUL
      {"\xED\xA0\x80", L"\uFFFD"},      // a surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD"},  // past U+10FFFF
      {"a\x80"
       "b",
       L"a\uFFFDb"},  // a lone continuation byte
  };
  for (const auto& [utf8, wide] : toWide) {
    EXPECT_EQ(System::toWide(utf8), wide) << testing::PrintToString(utf8);
  }
  // 0x110000 lies just past the last code point, and only a wchar_t wider than 16 bits can hold
  // it.
  const std::pair<std::wstring, std::string> toNarrow[] = {
      {L"", ""},
      {std::wstring(1, static_cast<wchar_t>(0xD800)), "\xEF\xBF\xBD"},
      {std::wstring(1, static_cast<wchar_t>(0x110000)) + L"x", "\xEF\xBF\xBDx"},
  };
  for (const auto& [wide, utf8] : toNarrow) {
    EXPECT_EQ(System::toNarrow(wide), utf8) << testing::PrintToString(utf8);
  }
}

TEST(TextTest, CompareTextIgnoreCaseReadsLikePeople) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int expected;
  };
  // The result is exactly -1, 0 or 1. Zero does not mean identical: clip007 and clip7 compare
  // equal, so a set ordered by this comparison would hold only one of them.
  const Case cases[] = {
      {L"clip2", L"clip10", -1},  // digits as numbers
      {L"clip10", L"clip2", 1},
      {L"clip007", L"clip7", 0},                         // leading zeros do not count
      {L"Media", L"media", 0},                           // case
      {L"\uFF2D\uFF45\uFF44\uFF49\uFF41", L"media", 0},  // full-width letters
      {L"\u3042\u3044", L"\u30A2\u30A4", 0},             // hiragana and katakana
      {L"my-clip", L"my clip", 0},                       // symbols and spaces are passed over
      {L"a", L"b", -1},
      {L"ab", L"a", 1},
      {L"", L"", 0},
      {L"", L"a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(System::compareTextIgnoreCase(c.a, c.b), c.expected)
        << System::toNarrow(c.a) << " / " << System::toNarrow(c.b);
  }
}

}  // namespace
