// The paragraph-at-a-time layout of edited texts: after every kind of edit its metrics, caret
// boxes, point hits and range boxes are those of one layout of the whole text, and its paragraphs
// are the text's runs between line feeds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/ParagraphLayout.h"
#include "platform/draw/TextFactory.h"
#include "platform/draw/TextFormat.h"
#include "platform/draw/TextLayout.h"

namespace {

namespace Draw = Platform::Draw;

// Large enough that no line or paragraph of the unwrapped tests reaches its edge. It is also the
// height of every reference layout, while the wrapped and aligned tests choose their own width.
constexpr float kBox = 65536.0f;
// Positions and sizes are floats that the two layouts may reach by different sums, so they are
// compared to a thousandth and not for equality.
constexpr float kTolerance = 1e-3f;

class ParagraphLayoutTest : public testing::Test {
 protected:
  // One factory serves the whole suite. Every format is made from it, and each is a local of a
  // test body, so all of them are gone before TearDownTestSuite deletes it.
  static void SetUpTestSuite() { factory = new Draw::TextFactory(); }
  static void TearDownTestSuite() {
    delete factory;
    factory = nullptr;
  }

  // The alignment does more than move the lines: expectSameAsWhole expects a Leading text to be
  // split at its line feeds, and a text of another alignment to stay one paragraph.
  static std::unique_ptr<Draw::TextFormat> makeFormat(float size, Draw::WordWrapping wrapping,
                                                      Draw::TextAlignment alignment = Draw::TextAlignment::Leading) {
    auto format =
        std::make_unique<Draw::TextFormat>(*factory, L"Noto Sans CJK JP", 400, Draw::FontStyle::Normal, 5, size, L"");
    format->setWordWrapping(wrapping);
    format->setTextAlignment(alignment);
    return format;
  }

  // Positions, lengths and the text flag must match exactly, the geometry within kTolerance. These
  // are EXPECT checks, so one bad box reports all its differing fields, each with the place in
  // where.
  static void expectSameBox(const Draw::HitTestMetrics& got, const Draw::HitTestMetrics& want,
                            const std::string& where) {
    EXPECT_EQ(got.textPosition, want.textPosition) << where;
    EXPECT_EQ(got.length, want.length) << where;
    EXPECT_EQ(got.isText, want.isText) << where;
    EXPECT_NEAR(got.left, want.left, kTolerance) << where;
    EXPECT_NEAR(got.top, want.top, kTolerance) << where;
    EXPECT_NEAR(got.width, want.width, kTolerance) << where;
    EXPECT_NEAR(got.height, want.height, kTolerance) << where;
  }

  // Everything the edit asks of a layout, against one layout of the whole text in a box of the
  // width: metrics, the caret at every position both ways, hits over a grid of points reaching
  // past every edge, and the boxes of ranges (every range of short texts, a sample of long ones).
  static void expectSameAsWhole(const Draw::ParagraphLayout& layout, const std::wstring& text,
                                const Draw::TextFormat& format, float width, const std::string& name) {
    SCOPED_TRACE(name);
    const Draw::TextLayout whole(text, format, width, kBox);
    // The loops below take their bounds from text, so a wrong length ends the comparison here.
    // ASSERT returns from this function alone: the calling test goes on with its next case.
    ASSERT_EQ(layout.textLength(), text.size());
    const Draw::TextMetrics got = layout.getMetrics(), want = whole.getMetrics();
    EXPECT_EQ(got.lineCount, want.lineCount);
    EXPECT_NEAR(got.height, want.height, kTolerance);
    EXPECT_NEAR(got.width, want.width, kTolerance);
    EXPECT_NEAR(got.widthIncludingTrailingWhitespace, want.widthIncludingTrailingWhitespace, kTolerance);
    EXPECT_NEAR(got.left, want.left, kTolerance);
    const auto n = static_cast<uint32_t>(text.size());
    // The last position, n + 1, lies one past the end of the text, so both layouts must also treat
    // a position out of range alike.
    for (uint32_t p = 0; p <= n + 1; ++p) {
      for (bool trailing : {false, true}) {
        float gx = 0, gy = 0, wx = 0, wy = 0;
        const std::string where = "position " + std::to_string(p) + (trailing ? " trailing" : "");
        expectSameBox(layout.hitTestTextPosition(p, trailing, gx, gy), whole.hitTestTextPosition(p, trailing, wx, wy),
                      where);
        EXPECT_NEAR(gx, wx, kTolerance) << where;
        EXPECT_NEAR(gy, wy, kTolerance) << where;
      }
    }
    // About 23 rows of points over the text, but at least one pixel apart: a height of 920 gives
    // steps of 40, and a height of 20 gives 1.0 in place of 0.87. The lower bound keeps the number
    // of points small for short texts.
    const float step = std::max(want.height / 23.0f, 1.0f);
    for (float y = -7.5f; y < want.height + 8; y += step) {
      // Steps of 5.25 from -6.5 give x = -6.5, -1.25, 4.0, 9.25 and so on, so the points fall at
      // changing places within the characters and not on a regular pixel grid.
      for (float x = -6.5f; x < want.widthIncludingTrailingWhitespace + 12; x += 5.25f) {
        bool gt = false, gi = false, wt = false, wi = false;
        const Draw::HitTestMetrics g = layout.hitTestPoint(x, y, gt, gi);
        const Draw::HitTestMetrics w = whole.hitTestPoint(x, y, wt, wi);
        const std::string where = "point " + std::to_string(x) + ", " + std::to_string(y);
        expectSameBox(g, w, where);
        EXPECT_EQ(gt, wt) << where;
        EXPECT_EQ(gi, wi) << where;
      }
    }
    // Up to 24 characters every start and length is tried. Above that the stride is n / 11, which
    // is 2 for 25 characters and 17 for 195. It cannot become 0, with which the loops would not
    // end.
    const uint32_t stride = n <= 24 ? 1 : n / 11;
    for (uint32_t s = 0; s <= n; s += stride) {
      // Length 0 asks for the boxes of an empty range. With a stride of 1 the longest range from
      // each start ends one past the text, at n + 1.
      for (uint32_t length = 0; s + length <= n + 1; length += stride) {
        // Both layouts get the same last two arguments. As they are unequal and not zero, a layout
        // that dropped or swapped them would give other boxes.
        const auto g = layout.hitTestTextRange(s, length, 3, 5);
        const auto w = whole.hitTestTextRange(s, length, 3, 5);
        const std::string where = "range " + std::to_string(s) + " + " + std::to_string(length);
        // The box loop indexes both lists by the size of g, so the sizes must agree before it
        // runs.
        ASSERT_EQ(g.size(), w.size()) << where;
        for (size_t i = 0; i < g.size(); ++i) expectSameBox(g[i], w[i], where + " box " + std::to_string(i));
      }
    }
    // The paragraphs are the runs between line feeds, stacked without gaps.
    std::vector<std::pair<uint32_t, uint32_t>> runs, laid;
    // The line feed belongs to no run. "ab\n\n\ncd" gives (0, 2), (3, 0), (4, 0), (5, 2), and
    // "abc\n" gives (0, 3) and an empty last run (4, 0). An empty text still has one run, (0, 0).
    if (format.getTextAlignment() == Draw::TextAlignment::Leading) {
      for (size_t start = 0;;) {
        const size_t feed = text.find(L'\n', start);
        runs.emplace_back(static_cast<uint32_t>(start),
                          static_cast<uint32_t>((feed == std::wstring::npos ? text.size() : feed) - start));
        if (feed == std::wstring::npos) break;
        // After a line feed at the very end, start equals the size of the text. The next find then
        // returns npos, an empty run is added and the loop ends.
        start = feed + 1;
      }
    } else {
      // Centred and trailing texts are expected as a single paragraph that holds its line feeds,
      // so the one run covers all n characters.
      runs.emplace_back(0, n);
    }
    double top = 0;
    // Each paragraph must begin where the heights before it add up to, and its own layout must
    // hold just its own characters, without the line feed.
    for (const Draw::ParagraphLayout::Paragraph& p : layout.paragraphs()) {
      laid.emplace_back(p.start, p.length);
      EXPECT_NEAR(p.top, top, kTolerance);
      EXPECT_EQ(p.layout->textLength(), p.length);
      top += p.metrics.height;
    }
    // Comparing the whole lists also catches a paragraph too many or too few, which the loop above
    // would not notice.
    EXPECT_EQ(laid, runs);
  }

  static Draw::TextFactory* factory;
};

Draw::TextFactory* ParagraphLayoutTest::factory = nullptr;

TEST_F(ParagraphLayoutTest, AFreshLayoutAnswersAsOneLayoutOfTheWholeText) {
  struct Case {
    const char* name;
    std::wstring text;
  };
  // The last text is joined from parts because a NUL inside a literal would end the string when it
  // is converted. The emoji is one or two wchar_t, depending on the platform, and positions count
  // these units.
  const Case cases[] = {
      {"empty", L""},
      {"one line", L"abc"},
      {"a line feed at the end", L"abc\n"},
      {"only line feeds", L"\n\n"},
      {"empty paragraphs between", L"ab\n\n\ncd"},
      {"Japanese and Latin lines of different widths", L"あいうえお\nxy\nかきくけこさしす\n"},
      {"trailing spaces and a tab", L"ab   \n\tcd \n  "},
      {"an emoji and a NUL", std::wstring(L"A\U0001F600B\n") + L'\0' + L"x\nz"},
  };
  const auto format = makeFormat(17.0f, Draw::WordWrapping::NoWrap);
  for (const Case& c : cases) {
    // A new layout for each case, so no paragraph of an earlier text can be reused and the results
    // are those of a first setText.
    Draw::ParagraphLayout layout(kBox, kBox);
    layout.setText(c.text, *format);
    expectSameAsWhole(layout, c.text, *format, kBox, c.name);
  }
}

TEST_F(ParagraphLayoutTest, EditsRelayOnlyWhatChangedAndStillAnswerAsTheWholeText) {
  std::wstring lines;
  // Line i repeats one character i % 7 + 1 times, so the lengths run from 1 to 7 and start again,
  // and no two lines share a character. With the line feeds this makes 195 characters: 155 in the
  // lines and 40 feeds.
  for (int i = 0; i < 40; ++i)
    lines += std::wstring(static_cast<size_t>(i % 7 + 1), static_cast<wchar_t>(L'あ' + i)) + L"\n";
  // The positions of each edit are those of the text left by the edits before it, so the order
  // matters: "the character taken back" removes the x that the first edit put at 30. A from of
  // npos means that the edit ends at the end of the text.
  struct Edit {
    const char* name;
    size_t from, count;
    std::wstring insert;
  };
  // Applied in turn to the same layout.
  const Edit edits[] = {
      {"a character typed in a middle line", 30, 0, L"x"},
      {"the character taken back", 30, 1, L""},
      {"a line feed splits a line", 31, 0, L"\n"},
      {"the line feed removed joins them again", 31, 1, L""},
      {"a line feed and its neighbours replaced by text", 9, 3, L"WW"},
      {"many lines pasted into a line", 50, 0, L"one\ntwo\n\nthree\nfour\n"},
      {"a range across five paragraphs deleted", 20, 40, L""},
      {"a range across paragraphs replaced by lines", 5, 25, L"p\nq\nr"},
      {"typed at the very start", 0, 0, L"s"},
      {"a line feed at the very start", 0, 0, L"\n"},
      {"typed at the very end", std::wstring::npos, 0, L"e"},
      {"a line feed at the very end", std::wstring::npos, 0, L"\n"},
      {"the last line feed removed", std::wstring::npos, 1, L""},
      {"the same text again", 0, 0, L""},
      {"a repeated character doubled", 3, 0, L"\x3042"},
      {"everything replaced", 0, std::wstring::npos, L"new\ntext"},
      {"everything deleted", 0, std::wstring::npos, L""},
      {"lines into the empty text", 0, 0, L"a\nb\n\nc"},
  };
  const auto format = makeFormat(15.0f, Draw::WordWrapping::NoWrap);
  Draw::ParagraphLayout layout(kBox, kBox);
  std::wstring text = lines;
  layout.setText(text, *format);
  for (const Edit& e : edits) {
    // Removing the last character from a text of 100 gives from = 99. With a count of 0, from is
    // the size itself, and the insertion is appended.
    const size_t from = e.from == std::wstring::npos ? text.size() - e.count : e.from;
    // A count of npos is cut by replace to what remains of the text, which is how "everything
    // replaced" and "everything deleted" cover it whole.
    text.replace(from, e.count, e.insert);
    // The layout gets the complete new text and is not told where the edit was, so it has to work
    // from the text it held before.
    layout.setText(text, *format);
    expectSameAsWhole(layout, text, *format, kBox, e.name);
  }
  // Another format lays everything out again in it.
  const auto bigger = makeFormat(24.0f, Draw::WordWrapping::NoWrap);
  // The text is unchanged here, so a layout that compared only the text would keep the paragraphs
  // of the smaller font and fail on their heights.
  layout.setText(text, *bigger);
  expectSameAsWhole(layout, text, *bigger, kBox, "a larger font");
}

TEST_F(ParagraphLayoutTest, WrappedAndAlignedFormatsAnswerAsTheWholeText) {
  const std::wstring text =
      L"the quick brown fox jumps over the lazy dog\nshort\n\nanother line that wraps around twice here";
  struct Case {
    const char* name;
    Draw::WordWrapping wrapping;
    Draw::TextAlignment alignment;
    float width;
  };
  const Case cases[] = {
      {"wrapped at 90 pixels", Draw::WordWrapping::Wrap, Draw::TextAlignment::Leading, 90.0f},
      {"wrapped at 200 pixels", Draw::WordWrapping::Wrap, Draw::TextAlignment::Leading, 200.0f},
      {"centred lines align to the widest", Draw::WordWrapping::NoWrap, Draw::TextAlignment::Center, 400.0f},
      {"trailing", Draw::WordWrapping::NoWrap, Draw::TextAlignment::Trailing, 400.0f},
  };
  for (const Case& c : cases) {
    const auto format = makeFormat(14.0f, c.wrapping, c.alignment);
    // The width must be the one given to the reference layout, since it decides where lines wrap
    // and where aligned lines stand.
    Draw::ParagraphLayout layout(c.width, kBox);
    std::wstring edited = text;
    layout.setText(edited, *format);
    expectSameAsWhole(layout, edited, *format, c.width, std::string(c.name) + ", fresh");
    // The insertion falls inside "brown" and lengthens the first line from 43 to 53 characters,
    // which moves its wraps. The two line feeds after "short" are then at 59 and 60, so erasing
    // position 60 takes out the empty paragraph.
    edited.insert(12, L"very very ");
    edited.erase(60, 1);
    layout.setText(edited, *format);
    expectSameAsWhole(layout, edited, *format, c.width, std::string(c.name) + ", edited");
  }
}

TEST_F(ParagraphLayoutTest, TheParagraphsOfABandOfHeights) {
  const auto format = makeFormat(16.0f, Draw::WordWrapping::NoWrap);
  Draw::ParagraphLayout layout(kBox, kBox);
  layout.setText(L"a\nb\nc\nd\ne", *format);
  const auto& ps = layout.paragraphs();
  ASSERT_EQ(ps.size(), 5u);
  // The cases use h as the height of all five paragraphs, which hold one letter each in the same
  // font, so paragraph i begins at i * h. The check below keeps the bands from collapsing to
  // nothing.
  const double h = ps[0].metrics.height;
  ASSERT_GT(h, 5.0);
  struct Case {
    const char* name;
    double y0, y1;
    size_t first, last;
  };
  // The result is a half-open pair: 1.5 h to 3.5 h touches paragraphs 1, 2 and 3 and gives (1, 4).
  // A band that just meets an edge does not include the neighbour, as the last two cases show. A
  // band outside the text gives an empty pair, (0, 0) above it and (5, 5) below it.
  const Case cases[] = {
      {"all", -100, 10 * h, 0, 5},
      {"above the text", -100, -1, 0, 0},
      {"below the text", 5 * h + 1, 10 * h, 5, 5},
      {"inside the second line", 1.2 * h, 1.8 * h, 1, 2},
      {"from the middle of the second to the middle of the fourth", 1.5 * h, 3.5 * h, 1, 4},
      {"ending where the third begins", 0.5 * h, ps[2].top, 0, 2},
      {"beginning where the second ends", ps[2].top, ps[2].top + 1, 2, 3},
  };
  for (const Case& c : cases) {
    const auto [first, last] = layout.paragraphsBetween(c.y0, c.y1);
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
  }
}

}  // namespace
