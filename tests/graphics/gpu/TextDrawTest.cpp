// The text engine drawn into GPU images and read back: tags against equivalent plain drawings,
// timing, Japanese vertical writing, edges, shadows, strikeout, colour glyphs and the
// per-character atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "graphics/Direct2DService.h"
#include "graphics/ResourceStrokeStyle.h"
#include "graphics/TextDraw.h"
#include "platform/draw/FontCollection.h"
#include "platform/draw/TextFactory.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

namespace Draw = Platform::Draw;
using GpuTest::Pixel;
using Settings = Media::TextDraw::Settings;

constexpr const wchar_t* kJapanese = L"Noto Sans CJK JP";
// testFonts registers the fixture file under this name, and the tests select the face by it.
constexpr const wchar_t* kColourTest = L"Kinelo Colour Test";  // tests/fixtures/fonts/make-colour-font.py
constexpr System::ColorRGBA kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// The installed fonts and the colour test face.
std::shared_ptr<Draw::FontCollection> testFonts() {
  // Built on the first call and shared by later ones, so the system fonts are enumerated once per
  // process. The system collection is flattened into records because the extra face has to be
  // added to the same list before the collection is created.
  static const std::shared_ptr<Draw::FontCollection> fonts = [] {
    const std::shared_ptr<Draw::FontCollection> system = Draw::FontCollection::createSystem();
    auto names = [](const Draw::LocalizedStrings& strings) {
      std::vector<Draw::LocalizedString> list;
      for (uint32_t i = 0; i < strings.getCount(); ++i)
        list.push_back({strings.getLocaleName(i), strings.getString(i)});
      return list;
    };
    std::vector<Draw::FontRecord> records;
    for (uint32_t f = 0; f < system->getFontFamilyCount(); ++f) {
      const Draw::FontFamily& family = system->getFontFamily(f);
      for (uint32_t k = 0; k < family.getFontCount(); ++k) {
        const Draw::FontRef font = family.getFont(k);
        Draw::FontRecord r;
        r.familyNames = names(family.getFamilyNames());
        // A font without GDI names gives null here, and its record then keeps an empty list.
        if (const Draw::LocalizedStrings* gdi = font->getGdiFamilyNames()) r.gdiFamilyNames = names(*gdi);
        r.weight = font->getWeight();
        r.stretch = font->getStretch();
        r.style = font->getStyle();
        r.file = font->file();
        r.faceIndex = font->faceIndex();
        records.push_back(std::move(r));
      }
    }
    // Weight, stretch, style and face index stay at the defaults of FontRecord.
    Draw::FontRecord colour;
    colour.familyNames = {{L"en-us", kColourTest}};
    colour.gdiFamilyNames = colour.familyNames;
    colour.file = KINELO_FIXTURE_DIR "/fonts/colour-test.ttf";
    records.push_back(std::move(colour));
    return Draw::FontCollection::create(std::move(records));
  }();
  return fonts;
}

// One drawing read back, with its pixels row by row from the top and no padding. When the measured
// size is zero the pixel list stays empty.
struct Drawn {
  uint32_t width = 0, height = 0;
  int32_t characters = 0;
  std::vector<Pixel> pixels;
  // The bounds check covers the combined index, not x alone: with a width of 10, at(12, 0) would
  // give pixel 2 of the next row. Callers therefore keep x below width.
  const Pixel& at(uint32_t x, uint32_t y) const { return pixels.at(y * width + x); }
};

class TextDrawTest : public GpuTest::GpuFixture {
 protected:
  // The text service is made before the base fixture starts and released after it ends, so it is
  // there for the whole life of the GPU set-up. The stroke style list is registered last and
  // withdrawn first, because the registered pointer refers to a member of this fixture.
  void SetUp() override {
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>(
        std::make_unique<Draw::TextFactory>(testFonts(), L"ja-jp"));
    GpuFixture::SetUp();
    Resource::StrokeStyleResource::setList(&strokeStyles);
  }
  void TearDown() override {
    Resource::StrokeStyleResource::setList(nullptr);
    GpuFixture::TearDown();
    direct2D.reset();
  }

  // White text with the remaining settings at their defaults, so two drawings differ just by what
  // a test changes.
  static Settings plain(const wchar_t* text, float size = 40, const wchar_t* font = kJapanese) {
    Settings s;
    s.text = text;
    s.fontName = font;
    s.size = size;
    s.textColor = {1, 1, 1, 1};
    return s;
  }

  // Measured, then drawn into a new cleared image of the measured size.
  Drawn draw(const Settings& settings) {
    Media::TextDraw text(settings);
    // Layout has to run before the sizes and the character count are read, since the image is
    // allocated from them.
    text.layout(nullptr);
    Drawn d{text.imageWidth(), text.imageHeight(), text.characterCount(), {}};
    // A text without area returns here, before an image of zero size would be requested.
    if (d.width == 0 || d.height == 0) return d;
    Media::ResourceBuffer image(d.width, d.height);
    const float clear[4] = {0, 0, 0, 0};
    image.clear(clear);
    text.drawToResource(image);
    d.pixels = readPixels(image.texture.get());
    return d;
  }

  // The per-character records of a drawing into the atlas.
  std::vector<Media::TextDraw::Character> characters(const Settings& settings) {
    Media::TextDraw text(settings);
    text.layout(nullptr);
    // Switches drawToResource from the whole text to separate cells; it is set after layout and
    // before the atlas is sized and drawn.
    text.perCharacter = true;
    text.characters().reserve(static_cast<size_t>(text.characterCount()));
    // At least one pixel each way, so that a text with no cells still gets a valid image.
    Media::ResourceBuffer atlas(std::max(text.atlasWidth(), 1u), std::max(text.atlasHeight(), 1u));
    const float clear[4] = {0, 0, 0, 0};
    atlas.clear(clear);
    text.drawToResource(atlas);
    return text.characters();
  }

  // Compares exactly, without tolerance. The sizes come first, so that equal positions in the two
  // lists mean the same pixel, and an empty list fails, so two drawings that produced nothing
  // cannot pass as equal.
  static void expectSame(const Drawn& a, const Drawn& b, const std::string& what) {
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    ASSERT_FALSE(a.pixels.empty()) << what;
    EXPECT_TRUE(a.pixels == b.pixels) << what;
  }
  // The threshold leaves out partly covered pixels at the rim of a glyph.
  static bool opaque(const Pixel& p) { return p[3] > 0.9f; }

  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  Resource::StrokeStyleList strokeStyles;
};

TEST_F(TextDrawTest, TagsDrawAsTheirPlainEquivalents) {
  struct Case {
    const char* what;
    Settings tagged, plain;
  };
  // Takes the settings by value and returns the changed copy, which lets a table row be written as
  // one expression.
  auto with = [](Settings s, auto change) {
    change(s);
    return s;
  };
  // Relative sizes start from the size in the settings: 30 * 2 = 60, 40 + 4 = 44 and 40 - 4 = 36.
  // The minus row is compared with another tag instead of plain text at 36, because the line keeps
  // the height of size 40 in both. The four-digit row relies on no preset being loaded under that
  // name; ColourNamesArePresetColours covers the other outcome.
  const std::vector<Case> cases = {
      {"size", plain(L"<s60>ab"), plain(L"ab", 60)},
      {"times the size", plain(L"<s*2>ab", 30), plain(L"ab", 60)},
      {"plus", plain(L"<s+4>ab"), plain(L"ab", 44)},
      {"minus (a line never shrinks)", plain(L"<s-4>ab"), plain(L"<s36>ab")},
      {"colour", plain(L"<#ff0000>a"), with(plain(L"a"), [](Settings& s) { s.textColor = kRed; })},
      {"edge colour", with(plain(L"<#,0000ff>a"), [](Settings& s) { s.edgeRatio = 0.1f; }),
       with(plain(L"a"),
            [](Settings& s) {
              s.edgeRatio = 0.1f;
              s.edgeColor = kBlue;
            })},
      {"empty colour tag restores", plain(L"<#ff0000,00ff00><#>a"), plain(L"a")},
      {"four digits name no preset", plain(L"<#ff00>a"), plain(L"a")},
      {"bold", plain(L"<s,,B>ab"), with(plain(L"ab"), [](Settings& s) { s.bold = true; })},
      {"bare size tag restores", with(plain(L"<s,,B><s>ab"), [](Settings& s) { s.edgeRatio = 0.05f; }),
       with(plain(L"ab"), [](Settings& s) { s.edgeRatio = 0.05f; })},
      {"font", plain(L"<@Noto Sans CJK JP>ab", 40, kColourTest), plain(L"ab")},
      {"size keeps the font of the font tag", plain(L"<@Kinelo Colour Test><s60>BC"), plain(L"BC", 60, kColourTest)},
      {"tab and carriage return", plain(L"a\tb\rc"), plain(L"abc")},
      {"speed", plain(L"<r0>ab"), plain(L"ab")},
  };
  for (const Case& c : cases) expectSame(draw(c.tagged), draw(c.plain), c.what);
}

TEST_F(TextDrawTest, SizesAreLimitedTo1To1000) {
  // One size lies above the range and one below: 2000 has to measure like 1000, and 0.5 like 1.
  for (const auto& [tag, size] : {std::pair{L"<s2000>B", 1000.0f}, std::pair{L"<s0.5>B", 1.0f}}) {
    Media::TextDraw tagged(plain(tag, 40, kColourTest)), limit(plain(L"B", size, kColourTest));
    tagged.layout(nullptr);
    limit.layout(nullptr);
    EXPECT_FLOAT_EQ(tagged.maxX(), limit.maxX()) << size;
    EXPECT_FLOAT_EQ(limit.maxX(), size) << "one advance of 1000 units";
  }
}

TEST_F(TextDrawTest, MalformedTagsAreText) {
  struct Case {
    const wchar_t* text;
    int32_t characters;
  };
  // The count tells whether a tag was taken: a recognised tag adds nothing, while a rejected one
  // counts each of its characters, so <x>a gives 4 and <p1,2>a gives 1. In <s60<s>a the unclosed
  // start is four characters of text, the inner <s> is a tag, and the last letter makes 5. A
  // surrogate pair counts as one character, a lone half as one of its own. The lone half is
  // written as two adjacent literals because the letter a would otherwise be read as another digit
  // of the hexadecimal escape.
  const Case cases[] = {
      {L"<x>a", 4},
      {L"<s60a", 5},
      {L"<p10>a", 6},
      {L"<p1,2>a", 1},
      {L"<#ff0000", 8},
      {L"<w>a", 4},
      {L"<s.>a", 5},
      {L"<r>a", 1},
      {L"<c>a", 1},
      {L"<>", 2},
      {L"<s60<s>a", 5},
      {L"\xD83D\xDE00", 1},
      {L"\xD83D"
       L"a",
       2},
      {L"", 0},
  };
  for (const Case& c : cases) {
    Media::TextDraw text(plain(c.text));
    text.layout(nullptr);
    EXPECT_EQ(text.characterCount(), c.characters) << System::toNarrow(c.text);
  }
}

TEST_F(TextDrawTest, AnEmptyTextDrawsNothing) {
  Media::TextDraw text(plain(L""));
  text.layout(nullptr);
  EXPECT_EQ(text.characterCount(), 0);
  // Even without characters the layout holds one line.
  EXPECT_TRUE(text.lines().size() == 1u);
  Media::ResourceBuffer image(8, 8);
  // A coloured background reveals both a stray glyph and a drawing that clears its target first.
  const float blue[4] = {0, 0, 1, 1};
  image.clear(blue);
  text.drawToResource(image);
  const std::vector<Pixel> pixels = readPixels(image.texture.get());
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](const Pixel& p) { return p == Pixel{0, 0, 1, 1}; }));
}

TEST_F(TextDrawTest, CharactersAppearByTheirTimes) {
  // At speed 10 characters follow each other by 0.1 s.
  auto timed = [&](const wchar_t* text, double elapsed) {
    Settings s = plain(text);
    s.speed = 10;
    s.elapsed = elapsed;
    return s;
  };
  auto times = [&](const wchar_t* text) {
    std::vector<float> list;
    // An elapsed time of 100 s is past the last character of these texts, so none is missing for
    // being too early.
    for (const auto& c : characters(timed(text, 100))) list.push_back(c.time);
    return list;
  };
  auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
    // The lengths are compared first because the loop indexes both lists by the length of the
    // first.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::abs(a[i] - b[i]) > 1e-5f) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(times(L"abc<w1>de"), {0, 0.1f, 0.2f, 1.3f, 1.4f}));
  // The starred wait is multiplied by the characters since the previous wait: three before the
  // first give 0.3 + 1.5 = 1.8 for d, and two before the second give 2.0 + 1.0 = 3.0 for f.
  EXPECT_TRUE(near(times(L"abc<w*0.5>de<w*0.5>f"), {0, 0.1f, 0.2f, 1.8f, 1.9f, 3.0f}));
  EXPECT_TRUE(near(times(L"ab<c1>c"), {1.2f})) << "the page before the clear is gone by then";
  Media::TextDraw total(timed(L"abc<w1>d", 0));
  total.layout(nullptr);
  // The last character appears at 1.3 s and takes its own 0.1 s, which makes 1.4. The elapsed time
  // of 0 does not shorten the total.
  EXPECT_NEAR(total.displayTime(), 1.4, 1e-9);

  // Speed 10 at 0.25 s: the first three characters, as a text of only those.
  const Drawn partial = draw(timed(L"ABCDEF", 0.25));
  const Drawn three = draw(plain(L"ABC"));
  // The image is measured for the whole text even while part of it is hidden. This makes sure
  // there are columns to the right of the third character, which the loop below expects to be
  // blank.
  ASSERT_GT(partial.width, three.width);
  for (uint32_t y = 0; y < std::min(partial.height, three.height); ++y) {
    for (uint32_t x = 0; x < partial.width; ++x) {
      const Pixel expected = x < three.width ? three.at(x, y) : Pixel{0, 0, 0, 0};
      ASSERT_EQ(partial.at(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(TextDrawTest, AClearStartsANewPageWhereTheFirstBegan) {
  auto shown = [&](double elapsed) {
    // The characters are due at 0, 0.1, 0.2 and 0.3 s, with the clear between the second and the
    // third. Thus 0.15 s shows the first page complete and 0.25 s shows one character of the
    // second.
    Settings s = plain(L"AB<c>AB");
    s.speed = 10;
    s.elapsed = elapsed;
    return characters(s);
  };
  const auto before = shown(0.15);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].index, 0);
  const auto after = shown(0.25);
  ASSERT_EQ(after.size(), 1u) << "the first page is gone, the third character is due";
  // Numbering runs on across pages; it does not restart at a clear.
  EXPECT_EQ(after[0].index, 2);
  EXPECT_FLOAT_EQ(after[0].centerX, before[0].centerX);
  EXPECT_FLOAT_EQ(after[0].centerY, before[0].centerY);
}

TEST_F(TextDrawTest, JapaneseTakesTheDesignAdvancesAndVerticalForms) {
  Media::TextDraw horizontal(plain(L"あい"));
  horizontal.layout(nullptr);
  EXPECT_FLOAT_EQ(horizontal.maxX(), 80.0f) << "two full-width advances of 1000 units at 40 pixels";

  Resource::FontFace face;
  face.setFont(kJapanese, 40, {.vertical = true});
  // Brackets and the small kana have separate glyphs for vertical writing, so the two lookups must
  // differ.
  for (char32_t c : {U'「', U'」', U'ゃ'}) {
    Resource::FontGlyph across, down;
    across.setGlyph(face, c);
    down.setGlyphVertical(face, c);
    EXPECT_NE(across.glyph, down.glyph) << "the vertical form of " << static_cast<uint32_t>(c);
  }
  Resource::FontGlyph kana;
  kana.setGlyphVertical(face, U'テ');
  EXPECT_FLOAT_EQ(kana.offsetY, static_cast<float>(kana.design.verticalOriginY) * face.scale);
  EXPECT_EQ(kana.design.verticalOriginY, 880) << "the face's VORG";

  Settings vertical = plain(L"「テスト」ゃ");
  vertical.vertical = true;
  Media::TextDraw column(vertical);
  column.layout(nullptr);
  EXPECT_FLOAT_EQ(column.maxY(), 240.0f) << "six vertical advances";
  EXPECT_FLOAT_EQ(column.maxX(), 40.0f);
  const Drawn image = draw(vertical);
  EXPECT_TRUE(std::any_of(image.pixels.begin(), image.pixels.end(), opaque));

  // Columns move left; alignment 0.5 centres the short column on the long one.
  vertical.text = L"あいう\nあ";
  vertical.lineAlignment = 0.5f;
  // The line break gets no cell, so index 3 is the second column's character. That column is 40
  // long beside 120, so it starts (120 - 40) / 2 = 40 down, level with the second character of the
  // first column.
  const auto cells = characters(vertical);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_FLOAT_EQ(cells[3].centerX, cells[0].centerX - 40.0f);
  EXPECT_FLOAT_EQ(cells[3].centerY, cells[1].centerY);
}

TEST_F(TextDrawTest, EdgesShadowsAndStrikeout) {
  const uint32_t middle = 35;  // a row through the stems of "I" at 80 pixels
  // The edge: edge-coloured pixels lie outside the fill along a row.
  Settings edged = plain(L"I", 80);
  edged.textColor = kRed;
  edged.edgeColor = kBlue;
  edged.edgeRatio = 0.1f;
  const Drawn edge = draw(edged);
  // Walks in from the left to the first solid pixel, then on to the first strongly red one; the
  // distance between them is the visible width of the edge. Both loops stop at the image width, as
  // x must not run into the next row.
  uint32_t first = 0;
  while (first < edge.width && !opaque(edge.at(first, middle))) ++first;
  ASSERT_LT(first, edge.width);
  EXPECT_GT(edge.at(first, middle)[2], 0.9f) << "the edge comes first";
  uint32_t fill = first;
  while (fill < edge.width && edge.at(fill, middle)[0] < 0.9f) ++fill;
  ASSERT_LT(fill, edge.width) << "then the fill";
  // The stroke is 80 * 0.1 = 8 pixels wide and centred on the outline, so 4 lie outside the glyph;
  // one is allowed for the soft rim.
  EXPECT_GE(fill - first, 3u) << "the outer half of an 8-pixel edge";

  // The shadow: the fill again, offset by size * 0.05 in the edge colour.
  Settings shadowed = plain(L"I");
  shadowed.textColor = kRed;
  shadowed.edgeColor = kGreen;
  shadowed.shadowAlpha = 1;
  const Drawn flat = draw(plain(L"I"));
  const Drawn shadow = draw(shadowed);
  // Ends one past the last solid pixel of the row. Testing right > 0 first keeps right - 1 from
  // wrapping round.
  uint32_t right = flat.width;
  while (right > 0 && !opaque(flat.at(right - 1, 18))) --right;
  ASSERT_GT(right, 0u);
  EXPECT_TRUE(opaque(shadow.at(right - 1, 18)));
  EXPECT_GT(shadow.at(right - 1, 18)[0], 0.9f) << "the text over its shadow";
  // The last solid pixel, (right - 1, 18), moved by 40 * 0.05 = 2 both ways lands on (right + 1,
  // 20).
  const Pixel& offset = shadow.at(right + 1, 20);
  EXPECT_TRUE(opaque(offset));
  EXPECT_GT(offset[1], 0.9f) << "the shadow 2 pixels right and down";

  // The strikeout: one line across the run, over the gap between the glyphs.
  const Drawn struck = draw(plain(L"<s,,S>II"));
  const Drawn open = draw(plain(L"II"));
  ASSERT_EQ(struck.width, open.width);
  // Counts the separate solid stretches in a row: two stems give 2, and a line drawn across them
  // gives 1.
  auto runs = [](const Drawn& d, uint32_t y) {
    int count = 0;
    bool in = false;
    for (uint32_t x = 0; x < d.width; ++x) {
      const bool on = opaque(d.at(x, y));
      if (on && !in) ++count;
      in = on;
    }
    return count;
  };
  int lines = 0;
  for (uint32_t y = 0; y < struck.height; ++y) {
    // Rows where the plain text already has one stretch or none are left out, as a strikeout could
    // not be told apart there.
    if (runs(open, y) == 2 && runs(struck, y) == 1) ++lines;
  }
  EXPECT_GE(lines, 1) << "rows where the strikeout joins the two stems";
  EXPECT_LE(lines, 4) << "one thin line";
}

TEST_F(TextDrawTest, ColourGlyphsKeepTheirColoursWithoutEdge) {
  Settings emoji = plain(L"\xD83D\xDE00", 64, L"Noto Color Emoji");
  emoji.edgeRatio = 0.2f;
  emoji.edgeColor = kBlue;
  const Drawn face = draw(emoji);
  ASSERT_EQ(face.characters, 1);
  auto yellow = [](const Pixel& p) { return p[3] > 0.9f && p[0] > 0.8f && p[1] > 0.6f && p[2] < 0.4f; };
  // Accepts lower alpha than the yellow test, so that a half-covered edge pixel would be counted
  // as well.
  auto blue = [](const Pixel& p) { return p[3] > 0.5f && p[2] > 0.8f && p[0] < 0.2f && p[1] < 0.2f; };
  EXPECT_GT(std::count_if(face.pixels.begin(), face.pixels.end(), yellow), 500);
  EXPECT_EQ(std::count_if(face.pixels.begin(), face.pixels.end(), blue), 0) << "no edge";

  // The fixture's layers at size 100 (0.1 pixels a unit, baseline at 80): red on the left, green
  // on the right, the bar under the baseline in the text colour.
  Settings layers = plain(L"A", 100, kColourTest);
  // Blue may appear in the bar alone, and yellow, the edge colour, nowhere: the coloured layers
  // ignore both settings.
  layers.textColor = kBlue;
  layers.edgeRatio = 0.1f;
  layers.edgeColor = {1, 1, 0, 1};
  const Drawn colr = draw(layers);
  // Makes sure that row 90, below the baseline, exists before it is read.
  ASSERT_GE(colr.height, 96u);
  EXPECT_EQ(colr.at(27, 45), (Pixel{1, 0, 0, 1}));
  EXPECT_EQ(colr.at(72, 45), (Pixel{0, 1, 0, 1}));
  EXPECT_EQ(colr.at(50, 90), (Pixel{0, 0, 1, 1}));
  EXPECT_EQ(colr.at(50, 45)[3], 0.0f) << "between the layers, and no edge";
}

TEST_F(TextDrawTest, CellsAtTheirCentresRebuildTheWholeText) {
  Settings s = plain(L"BCB\nCB", 40, kColourTest);
  const Drawn whole = draw(s);
  ASSERT_FALSE(whole.pixels.empty());

  Media::TextDraw text(s);
  text.layout(nullptr);
  text.perCharacter = true;
  Media::ResourceBuffer atlas(text.atlasWidth(), text.atlasHeight());
  const float clear[4] = {0, 0, 0, 0};
  atlas.clear(clear);
  text.drawToResource(atlas);
  // Three cells for the first line and two for the second; the line break has none.
  ASSERT_EQ(text.characters().size(), 5u);

  std::vector<Pixel> rebuilt(whole.pixels.size(), Pixel{0, 0, 0, 0});
  int32_t cells = 0;
  text.drawCharacters(atlas, [&](std::unique_ptr<Media::ResourceBuffer> cell, int32_t index, float, float x, float y,
                                 float) {
    // Cells arrive in text order, numbered from 0 without gaps.
    EXPECT_EQ(index, cells++);
    // The callback gets the centre of a cell, so half its size is taken off to find the corner. A
    // corner on a whole pixel lets the cell be copied pixel for pixel without filtering.
    const float left = x - cell->width * 0.5f, top = y - cell->height * 0.5f;
    ASSERT_EQ(left, std::round(left)) << "cells land on whole pixels here";
    const std::vector<Pixel> pixels = readPixels(cell->texture.get());
    for (uint32_t cy = 0; cy < cell->height; ++cy) {
      for (uint32_t cx = 0; cx < cell->width; ++cx) {
        const int32_t px = static_cast<int32_t>(left) + static_cast<int32_t>(cx);
        const int32_t py = static_cast<int32_t>(top) + static_cast<int32_t>(cy);
        // A cell may reach past the measured image, so positions are signed and what falls outside
        // is skipped.
        if (px < 0 || py < 0 || px >= static_cast<int32_t>(whole.width) || py >= static_cast<int32_t>(whole.height)) {
          continue;
        }
        const Pixel& src = pixels[cy * cell->width + cx];
        Pixel& dst = rebuilt[static_cast<size_t>(py) * whole.width + static_cast<size_t>(px)];
        // Blends over what is there with premultiplied colours, alpha included, since neighbouring
        // cells may overlap. With a source alpha of 0.25, three quarters of the old value remain.
        for (int k = 0; k < 4; ++k) dst[k] = src[k] + dst[k] * (1 - src[3]);
      }
    }
  });
  EXPECT_EQ(cells, 5);
  float worst = 0;
  for (size_t i = 0; i < rebuilt.size(); ++i) {
    for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(rebuilt[i][k] - whole.pixels[i][k]));
  }
  // One step of an 8-bit channel is allowed for rounding in the blending.
  EXPECT_LE(worst, 1.0f / 255) << "the cells reproduce the whole drawing";
}

}  // namespace

namespace {

// A colour value that is no six-digit colour names a preset colour of the palettes.
TEST_F(TextDrawTest, ColourNamesArePresetColours) {
  std::wstring folder = L"%Default%";
  // Replaces the variable in the string itself, so the folder is a real path from here on.
  System::FileName::expandVariable(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path palette = std::filesystem::path(folder) / "text-test.palette";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // service below is created. The second preset is blue but named ff00, which shows that the name
  // is looked up.
  std::ofstream(palette) << "0=00ff00|みどり\r\n1=0000ff|ff00\r\n";
  Effect::BuiltinEffectTable none;
  std::optional<System::Singleton<Effect::EffectService>> effects(std::in_place, none);
  // The file can go once the service exists: the lookup below still has to find the preset.
  // Removing it before the assertions also keeps it from staying behind when one fails.
  std::filesystem::remove(palette);
  ASSERT_NE((*effects)->palettes().findPresetColor(L"みどり"), nullptr);

  auto coloured = [](const wchar_t* text, const System::ColorRGBA& colour) {
    Settings s = plain(text);
    s.textColor = colour;
    return s;
  };
  expectSame(draw(plain(L"<#みどり>a")), draw(coloured(L"a", kGreen)), "a preset's name");
  expectSame(draw(plain(L"<#ff00>a")), draw(coloured(L"a", kBlue)), "four digits naming a preset");
  expectSame(draw(plain(L"<#ff01>a")), draw(plain(L"a")), "a name no preset has");
  // Ends the service here, before the table it was given goes out of scope, and takes the presets
  // away from later tests.
  effects.reset();
}

}  // namespace
