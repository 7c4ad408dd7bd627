// Text formats and layouts of the drawing layer: sizes, trimming and hit testing on Japanese and
// Latin text, in wide-character positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/draw/Canvas.h"
#include "platform/draw/CoverageMask.h"
#include "platform/draw/FontFace.h"
#include "platform/draw/TextFactory.h"
#include "platform/draw/TextFormat.h"
#include "platform/draw/TextLayout.h"
#include "tests/graphics/DrawTestSupport.h"

namespace {

namespace Draw = Platform::Draw;

constexpr float kSize = 20.0f;
const std::wstring kJapaneseFamily = L"Noto Sans CJK JP";

// One text factory serves the whole suite, while the format is made anew for each test, so a test
// that changes it, such as the one for centred text, does not affect the next.
class DrawTextTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { factory = new Draw::TextFactory(); }
  static void TearDownTestSuite() {
    delete factory;
    factory = nullptr;
  }

  DrawTextTest() : format(*factory, kJapaneseFamily, 400, Draw::FontStyle::Normal, 5, kSize, L"") {
    // Without wrapping, a line ends only at a newline in the text. The line counts below, and the
    // tests that cut text at a narrow width, depend on this.
    format.setWordWrapping(Draw::WordWrapping::NoWrap);
  }

  // The face the layouts draw with, opened independently through the collection.
  std::shared_ptr<Draw::FontFace> face() {
    auto fonts = factory->getSystemFontCollection();
    uint32_t index = 0;
    // The ASSERT macros need a function that returns void, so failures here and below are reported
    // and the code runs on.
    EXPECT_TRUE(fonts->findFamilyName(kJapaneseFamily, index));
    std::shared_ptr<Draw::FontFace> f;
    EXPECT_EQ(
        Draw::FontFace::create(*fonts->getFontFamily(index).getFirstMatchingFont(400, 5, Draw::FontStyle::Normal), f),
        Draw::kOk);
    return f;
  }
  // The sum of the advances of a text's glyphs at kSize.
  float advances(const std::wstring& text) {
    // Adds up the plain advances, with design units scaled to pixels: 1000 units of a 1000-unit em
    // would be 20 pixels at kSize. Pair kerning is not counted, so Latin words are compared with a
    // wider tolerance than ideographs. Each wchar_t is taken as one whole character.
    auto f = face();
    float sum = 0;
    for (wchar_t c : text) {
      Draw::GlyphMetrics m;
      EXPECT_EQ(f->getDesignGlyphMetrics(f->getGlyphIndex(static_cast<char32_t>(c)), m), Draw::kOk);
      sum += m.advanceWidth * kSize / f->getMetrics().designUnitsPerEm;
    }
    return sum;
  }

  static Draw::TextFactory* factory;
  Draw::TextFormat format;
};

Draw::TextFactory* DrawTextTest::factory = nullptr;

TEST_F(DrawTextTest, MissingFamilyStandsInWithAJapaneseSansFace) {
  EXPECT_EQ(factory->resolveFamily(L"Yu Gothic UI"), "Noto Sans CJK JP");
  EXPECT_EQ(factory->resolveFamily(L"DejaVu Sans"), "DejaVu Sans");
  Draw::TextFormat missing(*factory, L"Yu Gothic UI", 400, Draw::FontStyle::Normal, 5, kSize, L"");
  EXPECT_EQ(missing.getFontFamilyName(), L"Yu Gothic UI");
  // Both draw the same face, so the same text has the same width.
  Draw::TextLayout a(L"日本語abc", missing, 65536, 65536);
  Draw::TextLayout b(L"日本語abc", format, 65536, 65536);
  EXPECT_FLOAT_EQ(a.getMetrics().width, b.getMetrics().width);
}

TEST_F(DrawTextTest, WidthAndHeightFollowTheFaceMetrics) {
  auto f = face();
  const Draw::FontMetrics& m = f->getMetrics();
  const float lineHeight = (m.ascent + m.descent + m.lineGap) * kSize / m.designUnitsPerEm;
  struct Case {
    std::wstring text;
    uint32_t lines;
  } cases[] = {{L"日本語漢字", 1}, {L"Layout", 1}, {L"テキスト\nLine", 2}, {L"", 1}};
  for (const Case& c : cases) {
    // A box of 65536 each way is far larger than the texts, so the measured sizes come from the
    // text and not from the box.
    Draw::TextLayout layout(c.text, format, 65536, 65536);
    const Draw::TextMetrics metrics = layout.getMetrics();
    EXPECT_EQ(metrics.lineCount, c.lines);
    EXPECT_NEAR(metrics.height, lineHeight * c.lines, 0.5f);
    EXPECT_FLOAT_EQ(metrics.layoutWidth, 65536);
  }
  Draw::TextLayout japanese(L"日本語漢字", format, 65536, 65536);
  EXPECT_NEAR(japanese.getMetrics().width, advances(L"日本語漢字"), 0.05f);
  EXPECT_NEAR(japanese.getMetrics().width, 5 * kSize, 0.05f) << "ideographs are one em each";
  Draw::TextLayout latin(L"Layout", format, 65536, 65536);
  EXPECT_NEAR(latin.getMetrics().width, advances(L"Layout"), 0.5f);
}

TEST_F(DrawTextTest, TrailingWhiteSpaceCountsOnlyInTheWiderWidth) {
  Draw::TextLayout layout(L"日本  ", format, 65536, 65536);
  const Draw::TextMetrics m = layout.getMetrics();
  EXPECT_NEAR(m.width, 2 * kSize, 0.05f);
  // The two spaces at the end add their advances to this width alone; the plain width stops after
  // the second ideograph, at 2 * 20 = 40.
  EXPECT_NEAR(m.widthIncludingTrailingWhitespace, 2 * kSize + advances(L"  "), 0.05f);
}

TEST_F(DrawTextTest, TrimmingEndsTheLineWithAnEllipsisInsideTheWidth) {
  const std::wstring text = L"日本語のとても長いテキストと Latin words";
  Draw::TextLayout layout(text, format, 65536, 65536);
  // Measured before the width is limited: the check further down that it exceeds 300 shows that
  // the text really had to be cut to fit 100.
  const float full = layout.getMetrics().width;
  Draw::EllipsisTrimmingSign sign(format);
  layout.setTrimming(Draw::TrimmingGranularity::Character, &sign);
  layout.setMaxWidth(100);
  const Draw::TextMetrics trimmed = layout.getMetrics();
  EXPECT_LE(trimmed.width, 100.0f);
  // The result must lie between 60 and 100. The lower bound leaves two ems of slack, so a cut that
  // drops far more text than needed fails.
  EXPECT_GT(trimmed.width, 100.0f - 2 * kSize) << "cut at the last character that fits";
  EXPECT_EQ(trimmed.lineCount, 1u);
  EXPECT_GT(full, 300.0f);
  // A text that fits is left whole.
  Draw::TextLayout shortText(L"日本", format, 65536, 65536);
  shortText.setTrimming(Draw::TrimmingGranularity::Character, &sign);
  shortText.setMaxWidth(100);
  EXPECT_NEAR(shortText.getMetrics().width, 2 * kSize, 0.05f);
}

TEST_F(DrawTextTest, HitTestPointCountsWideCharacters) {
  // "日本" is six UTF-8 bytes: positions past it would be wrong if they were bytes.
  Draw::TextLayout layout(L"日本ab", format, 65536, 65536);
  const float a = advances(L"a");
  struct Case {
    float x;
    uint32_t position;
    bool trailing;
    bool inside;
  } cases[] = {
      {5, 0, false, true},
      {15, 0, true, true},
      {25, 1, false, true},
      {2 * kSize + a * 0.25f, 2, false, true},
      {2 * kSize + a * 1.75f, 3, true, true},
      {500, 3, true, false},
  };
  for (const Case& c : cases) {
    bool trailing = false, inside = false;
    const Draw::HitTestMetrics m = layout.hitTestPoint(c.x, kSize / 2, trailing, inside);
    EXPECT_EQ(m.textPosition, c.position) << "x=" << c.x;
    EXPECT_EQ(trailing, c.trailing) << "x=" << c.x;
    EXPECT_EQ(inside, c.inside) << "x=" << c.x;
  }
}

TEST_F(DrawTextTest, HitTestTextPositionGivesTheCaretPoint) {
  Draw::TextLayout layout(L"日本ab", format, 65536, 65536);
  const float a = advances(L"a");
  float x = 0, y = 0;
  // The leading side of position 2 is the left edge of "a", after two ideographs: 2 * 20 = 40.
  // With trailing set, the point moves to its right edge, 40 + a.
  layout.hitTestTextPosition(2, false, x, y);
  EXPECT_NEAR(x, 2 * kSize, 0.05f);
  EXPECT_FLOAT_EQ(y, 0);
  layout.hitTestTextPosition(2, true, x, y);
  EXPECT_NEAR(x, 2 * kSize + a, 0.05f);
  // Position 4 equals the text length and is valid: it is where the caret stands after the last
  // character. Larger positions end at the same place.
  layout.hitTestTextPosition(4, false, x, y);
  EXPECT_NEAR(x, layout.getMetrics().widthIncludingTrailingWhitespace, 0.05f) << "the end of the text";
  layout.hitTestTextPosition(99, false, x, y);
  EXPECT_NEAR(x, layout.getMetrics().widthIncludingTrailingWhitespace, 0.05f) << "beyond the end clamps";
}

TEST_F(DrawTextTest, HitTestTextRangeGivesOneBoxPerLine) {
  Draw::TextLayout layout(L"日本語\n漢字文字", format, 65536, 65536);
  // Five positions from 1 cover 本, 語, the newline, 漢 and 字. The first line starts one ideograph
  // in, at 10 + 20 = 30, and the second begins at position 4 with two characters, at x 10. The
  // last two arguments are an origin added to each box, so the second top is 100 plus the height
  // of the first box.
  const std::vector<Draw::HitTestMetrics> boxes = layout.hitTestTextRange(1, 5, 10, 100);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].textPosition, 1u);
  EXPECT_NEAR(boxes[0].left, 10 + kSize, 0.05f);
  EXPECT_NEAR(boxes[0].width, 2 * kSize, 0.05f);
  EXPECT_FLOAT_EQ(boxes[0].top, 100);
  EXPECT_EQ(boxes[1].textPosition, 4u);
  EXPECT_EQ(boxes[1].length, 2u);
  EXPECT_NEAR(boxes[1].left, 10, 0.05f);
  EXPECT_NEAR(boxes[1].width, 2 * kSize, 0.05f);
  EXPECT_NEAR(boxes[1].top, 100 + boxes[0].height, 0.05f);
}

TEST_F(DrawTextTest, NulCharactersKeepTheirPositionsAndTakeNoWidth) {
  // The length is given because a wstring made from the literal alone would end at the NUL and
  // hold one character.
  const std::wstring text(L"日\0本", 3);
  Draw::TextLayout layout(text, format, 65536, 65536);
  EXPECT_EQ(layout.textLength(), 3u);
  EXPECT_NEAR(layout.getMetrics().width, 2 * kSize, 0.05f);
  float x = 0, y = 0;
  layout.hitTestTextPosition(2, false, x, y);
  // The NUL sits at position 1, so the ideograph after it keeps position 2 but starts right behind
  // the first one, at 20.
  EXPECT_NEAR(x, kSize, 0.05f);
}

// A byte of a file name that is not UTF-8 (kept as U+DC80 + byte) reaches pango as U+FFFD: the
// layout is that of the same text with U+FFFD, one position for each such byte.
TEST_F(DrawTextTest, KeptBytesOfFileNamesAreLaidOutAsReplacementCharacters) {
  const std::wstring kept = L"caf" + std::wstring{static_cast<wchar_t>(0xDCE9), static_cast<wchar_t>(0xDCE8)};
  Draw::TextLayout layout(kept, format, 65536, 65536);
  Draw::TextLayout shown(L"caf\uFFFD\uFFFD", format, 65536, 65536);
  EXPECT_EQ(layout.textLength(), 5u);
  // Makes sure the replacement characters have a width of their own; without this the equality
  // below would also hold if both layouts simply dropped them.
  EXPECT_GT(shown.getMetrics().width, advances(L"caf"));
  EXPECT_FLOAT_EQ(layout.getMetrics().width, shown.getMetrics().width);
  float x = 0, y = 0, shownX = 0;
  // Position 4 is the second kept byte, after "caf" and the first one, so its caret includes the
  // width of one replacement character.
  layout.hitTestTextPosition(4, false, x, y);
  shown.hitTestTextPosition(4, false, shownX, y);
  EXPECT_FLOAT_EQ(x, shownX);
  // setText() has to make the same replacement as the constructor, and with one more character in
  // front the kept bytes also stand at other positions.
  layout.setText(L"a" + kept);
  shown.setText(L"acaf\uFFFD\uFFFD");
  EXPECT_FLOAT_EQ(layout.getMetrics().width, shown.getMetrics().width) << "a text set again";
}

TEST_F(DrawTextTest, CentredTextSitsInTheMiddleOfTheBox) {
  // Set before the layout is made, since the layout takes its alignment from the format passed to
  // its constructor.
  format.setTextAlignment(Draw::TextAlignment::Center);
  Draw::TextLayout layout(L"日本", format, 200, 50);
  // The free space of 200 - 40 = 160 is split evenly, so the text starts at 80. Hit testing counts
  // that offset too: position 0 below is at 80, not at 0.
  EXPECT_NEAR(layout.getMetrics().left, (200 - 2 * kSize) / 2, 0.05f);
  float x = 0, y = 0;
  layout.hitTestTextPosition(0, false, x, y);
  EXPECT_NEAR(x, 80, 0.05f);
}

TEST_F(DrawTextTest, DrawnTextStaysInsideItsClippedBox) {
  auto surface = std::make_shared<Draw::Surface>(200, 40);
  Draw::Canvas canvas(surface);
  // Seven characters of 20 need about 140 pixels, far more than the 60 of the box, so the clipping
  // flag given to drawTextLayout() has work to do.
  Draw::TextLayout layout(L"日本語テキスト", format, 60, 30);
  Draw::SolidColorBrush black({0, 0, 0, 1});
  canvas.beginDraw();
  canvas.drawTextLayout({10, 5}, layout, black, true);
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  float inside = 0, outside = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      const float a = surface->readPixel(x, y).a;
      (x >= 10 && x < 70 && y >= 5 && y < 35 ? inside : outside) += a;
    }
  }
  EXPECT_GT(inside, 50.0f) << "glyphs were drawn";
  EXPECT_EQ(outside, 0.0f) << "nothing outside the box";
}

TEST_F(DrawTextTest, TheGlyphsCoverageDrawsWhatTheLayoutDraws) {
  // Japanese and Latin glyphs, a size of its own, a box that cuts the text, a brush that lets the
  // background through, over a background of several colours.
  Draw::TextFormat small(*factory, kJapaneseFamily, 400, Draw::FontStyle::Normal, 5, 11.5f, L"");
  struct Case {
    const wchar_t* text;
    const Draw::TextFormat* format;
    float width, height;
    Draw::Color colour;
  };
  const Case cases[] = {
      {L"オブジェクト 12-3", &format, 400, 40, {0.25f, 0.9f, 0.25f, 1}},
      {L"Waveform g/j, AVWA", &small, 400, 40, {1, 1, 1, 0.6f}},
      {L"日本語テキスト", &format, 55, 16, {0.1f, 0.1f, 0.8f, 1}},
  };
  Draw::LinearGradientBrush backdrop({{0, {0.8f, 0, 0, 1}}, {1, {0.1f, 0.4f, 0.2f, 1}}});
  backdrop.setStartPoint({0, 0});
  backdrop.setEndPoint({240, 0});
  for (const Case& c : cases) {
    Draw::TextLayout layout(c.text, *c.format, c.width, c.height);
    // The mask is made from the same layout that is drawn directly, and is placed at the same
    // offset (7, 3), so a difference can come only from the way of drawing.
    const std::shared_ptr<Draw::CoverageMask> glyphs = Draw::CoverageMask::text(layout);
    ASSERT_FALSE(glyphs->empty());
    auto direct = std::make_shared<Draw::Surface>(240, 48), masked = std::make_shared<Draw::Surface>(240, 48);
    // This surface receives the backdrop and no text. It is the reference that tells which bytes
    // the glyphs changed.
    auto plain = std::make_shared<Draw::Surface>(240, 48);
    Draw::Canvas a(direct), b(masked), none(plain);
    const Draw::SolidColorBrush brush(c.colour);
    for (Draw::Canvas* canvas : {&a, &b, &none}) {
      canvas->beginDraw();
      canvas->fillRectangle({0, 0, 240, 48}, backdrop);
    }
    a.drawTextLayout({7, 3}, layout, brush, true);
    b.fillMask(*glyphs, 7, 3, brush);
    ASSERT_EQ(a.endDraw(), Draw::kOk);
    ASSERT_EQ(b.endDraw(), Draw::kOk);
    ASSERT_EQ(none.endDraw(), Draw::kOk);
    const Draw::PixelRows pa = direct->pixels(), pb = masked->pixels(), pn = plain->pixels();
    int differing = 0, largest = 0, changed = 0;
    for (int32_t y = 0; y < 48; ++y) {
      // Walks over bytes, not pixels: 240 * 4 = 960 for a row, so the counts below are of colour
      // channels. Each surface is indexed with its own stride.
      for (int32_t x = 0; x < 240 * 4; ++x) {
        const int d = std::abs(pa.data[y * pa.stride + x] - pb.data[y * pb.stride + x]);
        differing += d != 0;
        largest = std::max(largest, d);
        changed += pa.data[y * pa.stride + x] != pn.data[y * pn.stride + x];
      }
    }
    // Without this check, two drawings that both left out the text would compare as equal and
    // pass.
    EXPECT_GT(changed, 40) << "glyphs were drawn";
    EXPECT_LE(largest, 1) << "at most one level apart where glyphs overlap";
    EXPECT_LT(differing, 8) << "the same pixels but for rounding";
  }
}

}  // namespace
