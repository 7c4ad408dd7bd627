// The resource wrappers: lazily made resources, stroke styles, brushes and text formats from the
// style settings, the text engine's face, the native controls' fonts and the colour conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "foundation/SettingService.h"
#include "graphics/ColorConvert.h"
#include "graphics/ComResource.h"
#include "graphics/ResourceBrush.h"
#include "graphics/ResourceFontFace.h"
#include "graphics/ResourceStrokeStyle.h"
#include "graphics/ResourceText.h"
#include "tests/graphics/DrawTestSupport.h"

namespace {

namespace Draw = Platform::Draw;

// Runs f and returns the text of the std::runtime_error it throws. When f does not throw, the
// result is empty, so a later find() for an expected phrase yields npos and the test fails instead
// of passing by accident. Exceptions of other types travel on to the test framework.
std::string messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return {};
}

TEST(DrawComResourceTest, WithoutAGeneratorTheErrorNamesTheInterface) {
  Media::ComResource<Draw::SolidColorBrush> brush;
  const std::string brushError = messageOf([&] { brush.createResource(); });
  EXPECT_NE(brushError.find("resource generator not set."), std::string::npos);
  // The expected text holds the interface name ID2D1SolidColorBrush, not the Draw type the holder
  // is instantiated with, so the mapping from type to name is pinned here too. The layout below
  // does the same for IDWriteTextLayout.
  EXPECT_NE(brushError.find("Media::ComResource<struct ID2D1SolidColorBrush>::createResource()"), std::string::npos);
  Media::ComResource<Draw::TextLayout> layout;
  EXPECT_NE(messageOf([&] { layout.createResource(); }).find("Media::ComResource<struct IDWriteTextLayout>"),
            std::string::npos);
}

TEST(DrawComResourceTest, GeneratorRunsOnceUntilTheHolderIsCleared) {
  int calls = 0;
  Media::ComResource<Draw::SolidColorBrush> brush([&](std::shared_ptr<Draw::SolidColorBrush>& made) {
    ++calls;
    made = std::make_shared<Draw::SolidColorBrush>(Draw::Color{1, 0, 0, 1});
  });
  Draw::SolidColorBrush* first = brush.createResource();
  EXPECT_EQ(brush.createResource(), first);
  EXPECT_EQ(calls, 1);
  // reset() drops the resource but keeps the generator: the next createResource() runs it again
  // and takes calls from 1 to 2.
  brush.reset();
  brush.createResource();
  EXPECT_EQ(calls, 2);
  auto replacement = std::make_shared<Draw::SolidColorBrush>(Draw::Color{0, 1, 0, 1});
  // A ready-made resource can be put in from outside, and get() then returns that very object.
  brush.set(replacement);
  EXPECT_EQ(brush.get(), replacement.get());
}

TEST(DrawComResourceTest, GeneratorThatThrowsLeavesTheHolderEmpty) {
  Media::ComResource<Draw::SolidColorBrush> brush([](std::shared_ptr<Draw::SolidColorBrush>& made) {
    // The out parameter is filled before the throw on purpose of the check below: get() must still
    // be null, so a result from a failed generator may not reach the holder.
    made = std::make_shared<Draw::SolidColorBrush>(Draw::Color{});
    throw std::runtime_error("no brush");
  });
  EXPECT_THROW(brush.createResource(), std::runtime_error);
  EXPECT_EQ(brush.get(), nullptr);
}

class DrawStyleResourceTest : public DrawTest::ServiceTest {
 protected:
  // The installed style settings are loaded too; the keys of these tests replace theirs.
  DrawStyleResourceTest() {
    // Eight hex digits are red, green, blue and alpha: 80 is 128, which gives an alpha of 128 /
    // 255. Six digits, as in the list below, mean an opaque colour.
    setStyle("Color", "Back", "ff000080");
    setStyle("Color", "List", "ff0000,00ff00,0000ff");
    setStyle("Font", "DefaultFamily", "Noto Sans CJK JP");
    setStyle("Font", "Control", "12");
    setStyle("Font", "EditControl", "14,DejaVu Sans");
    setStyle("Font", "Footer", "big");
  }
  // Writes the text straight into the settings in memory and adds the key if it is not there.
  // Objects that read a key when they are made, such as GdiFontList, see the change only if they
  // are made afterwards.
  void setStyle(const char* section, const char* key, const char* text) {
    settings->styleConf.getOrAddValue(section, key).text = text;
  }
  System::Singleton<Setting::SettingService> settings;
};

TEST_F(DrawStyleResourceTest, StrokeStylesHaveTheirCapsJoinsAndDashes) {
  const Draw::StrokeStyle* dashed = strokeStyles.get(0);
  EXPECT_EQ(dashed->properties().dashStyle, Draw::DashStyle::Custom);
  EXPECT_EQ(dashed->dashes(), (std::vector<float>{3, 3}));
  EXPECT_EQ(strokeStyles.get(1)->dashes(), (std::vector<float>{2, 2}));
  const Draw::StrokeStyle* round = strokeStyles.get(2);
  EXPECT_EQ(round->properties().startCap, Draw::CapStyle::Round);
  EXPECT_EQ(round->properties().lineJoin, Draw::LineJoin::Round);
  EXPECT_TRUE(round->dashes().empty());
  EXPECT_EQ(strokeStyles.get(3)->properties().lineJoin, Draw::LineJoin::Bevel);
  EXPECT_EQ(strokeStyles.get(2), round) << "made once";
  // A default-made StrokeStyleResource finds its styles through the list that the ServiceTest
  // constructor installed with setList(), so its round style is the very object at index 2 here.
  EXPECT_EQ(Resource::StrokeStyleResource().roundStyle(), round);
}

TEST_F(DrawStyleResourceTest, BrushesTakeTheirColoursFromTheStyle) {
  EXPECT_EQ(Resource::ColorBrush::create("Back")->getColor(), (Draw::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(Resource::ColorBrush::create("List", 1)->getColor(), (Draw::Color{0, 1, 0, 1}));
  // The list has the indices 0 to 2, so 7 falls back to the blue at 2 instead of failing.
  EXPECT_EQ(Resource::ColorBrush::create("List", 7)->getColor(), (Draw::Color{0, 0, 1, 1})) << "beyond: the last";
  auto gradient = Resource::GradientBrush::createFromStyle("List");
  // Three colours still give two stops: the gradient runs from the first entry, red, to the last,
  // blue, and the green between them is left out.
  ASSERT_EQ(gradient->getStops().size(), 2u);
  EXPECT_EQ(gradient->getStops()[0].color, (Draw::Color{1, 0, 0, 1}));
  EXPECT_EQ(gradient->getStops()[1].color, (Draw::Color{0, 0, 1, 1}));
  EXPECT_EQ(gradient->getStartPoint(), (Draw::Point{0, 0}));
  // With an alpha given, both stops take the last colour of the list: blue runs from that alpha,
  // here 0, to fully opaque. Red and green play no part.
  auto fading = Resource::GradientBrush::createFromStyle("List", 0.0f);
  EXPECT_EQ(fading->getStops()[0].color, (Draw::Color{0, 0, 1, 0}));
  EXPECT_EQ(fading->getStops()[1].color, (Draw::Color{0, 0, 1, 1}));
}

TEST_F(DrawStyleResourceTest, TextFormatsComeFromTheFontKeys) {
  Resource::TextFormatList formats;
  EXPECT_EQ(formats[0].getName(), L"Noto Sans CJK JP") << "a size alone takes the default family";
  EXPECT_FLOAT_EQ(formats[0].get()->getFontSize(), 12);
  EXPECT_EQ(formats[1].getName(), L"Noto Sans CJK JP");
  // The second format has the control size times 0.8, so 12 becomes 9.6. The size stays a
  // fraction; it is not cut to whole pixels as the GDI font heights are.
  EXPECT_FLOAT_EQ(formats[1].get()->getFontSize(), 12 * 0.8f);
  EXPECT_EQ(formats[2].getName(), L"DejaVu Sans");
  EXPECT_EQ(formats[2].get()->getWordWrapping(), Draw::WordWrapping::NoWrap);
  // Making the list did not throw: a format is built on its first get(), so a bad size surfaces
  // there. The failure is not remembered as a result, and a second get() throws again.
  const std::string error = messageOf([&] { formats[7].get(); });
  EXPECT_NE(error.find("ini file parameter invalid format(float) or undefined."), std::string::npos) << error;
  EXPECT_THROW(formats[7].get(), std::runtime_error) << "tried again on the next use";
  const float height = formats[0].getLineHeight();
  // The line height includes the face's ascent, descent and gap, so it lies above the font size of
  // 12 but below twice that size.
  EXPECT_GT(height, 12.0f);
  EXPECT_LT(height, 24.0f);
  // Two calls must return the same pointer, so the sign is kept by the format and not made anew
  // for each call.
  EXPECT_EQ(formats[0].getTrimmingSign(), formats[0].getTrimmingSign());
}

TEST_F(DrawStyleResourceTest, TextSizeIsTheWidthRoundedUp) {
  Resource::TextFormatList formats;
  const int32_t size = Resource::TextLayout::getSize(*formats[0].get(), L"日本語");
  // Three ideographs of one em each at size 12 make 3 * 12 = 36.
  EXPECT_EQ(size, 36);
  auto layout = Resource::TextLayout::create(*formats[0].get(), L"日本語のテキスト", 0);
  EXPECT_EQ(layout->textLength(), 8u);
  Resource::TextLayout::setTrimming(*layout, -5, formats[0].getTrimmingSign());
  // A negative width counts as zero: the -5 passed to setTrimming() ends up as a maximum width of
  // 0.
  EXPECT_EQ(layout->getMaxWidth(), 0.0f);
}

TEST_F(DrawStyleResourceTest, ControlFontsReadTheStyleKey) {
  Resource::GdiFontList fonts;
  EXPECT_EQ(fonts.normal.faceName, L"Noto Sans CJK JP");
  EXPECT_EQ(fonts.normal.height, 12);
  EXPECT_EQ(fonts.normal.weight, 400);
  EXPECT_EQ(fonts.bold.weight, 700);
  setStyle("Font", "Control", "9.7,Yu Gothic UI");
  Resource::GdiFontList other;
  // The height is cut to a whole number, not rounded: 9.7 gives 9, where rounding would give 10.
  EXPECT_EQ(other.normal.height, 9);
  // faceName keeps the name the settings ask for, while family holds the installed one it resolves
  // to. The two differ when the requested font is not there.
  EXPECT_EQ(other.normal.faceName, L"Yu Gothic UI");
  EXPECT_EQ(other.normal.family, "Noto Sans CJK JP") << "drawn with the installed stand-in";
  // There is no number before the comma. Unlike TextFormatList, this list reads its key in the
  // constructor, so making it is what throws.
  setStyle("Font", "Control", ",x");
  EXPECT_NE(messageOf([] { Resource::GdiFontList bad; }).find("ini file parameter invalid format(float) or undefined."),
            std::string::npos);
}

TEST_F(DrawStyleResourceTest, FontFaceMetricsAreInPixels) {
  Resource::FontFace face;
  face.setFont(L"Noto Sans CJK JP", 40, {.strikeout = true});
  const Draw::FontMetrics& m = face.face.get()->getMetrics();
  // Metrics are in design units and the scale turns them into pixels. With 1000 units per em, for
  // example, size 40 would give 0.04, and an ascent of 880 units would become 35.2 pixels.
  EXPECT_FLOAT_EQ(face.scale, 40.0f / m.designUnitsPerEm);
  EXPECT_FLOAT_EQ(face.ascent, m.ascent * face.scale);
  EXPECT_FLOAT_EQ(face.lineAdvance, (m.ascent + m.lineGap + m.descent) * face.scale);
  EXPECT_GT(face.strikeoutThickness, 0.0f);
  EXPECT_GT(face.strikeoutPosition, 0.0f);
  // The same object is set up again. Vertical text takes its metrics from the size alone: the
  // ascent is half of 40 and the advance is 40. Strikeout is not asked for this time, so the
  // thickness left by the first call must go back to 0. The reference m belongs to the first face
  // and is not read any more.
  face.setFont(L"Noto Sans CJK JP", 40, {.bold = true, .vertical = true});
  EXPECT_FLOAT_EQ(face.ascent, 20.0f);
  EXPECT_FLOAT_EQ(face.lineAdvance, 40.0f);
  EXPECT_EQ(face.strikeoutThickness, 0.0f);
}

TEST_F(DrawStyleResourceTest, GlyphOutlineFitsTheEmBox) {
  Resource::FontFace face;
  face.setFont(L"Noto Sans CJK JP", 100, {});
  Draw::PathGeometry outline;
  Draw::PathGeometry::Sink* sink = outline.open();
  ASSERT_EQ(face.face.get()->getGlyphRunOutline(100, face.face.get()->getGlyphIndex(U'口'), *sink), Draw::kOk);
  // The outline call adds figures to the sink but leaves it open, so the test closes it before it
  // asks for the bounds.
  ASSERT_EQ(sink->close(), Draw::kOk);
  EXPECT_EQ(outline.fillMode(), Draw::FillMode::Winding);
  const Draw::Rect b = outline.getBounds();
  // Above the baseline (y < 0), inside one em horizontally.
  EXPECT_GT(b.left, 0.0f);
  EXPECT_LT(b.right, 100.0f);
  EXPECT_LT(b.top, -60.0f);
  EXPECT_LE(b.bottom, 15.0f);
  // Index 0 is the answer for a character the face does not have; the lookup does not fail.
  EXPECT_EQ(face.face.get()->getGlyphIndex(U'\U0010FFFD'), 0) << "no glyph";
}

// Hue is a fraction of a full turn. For magenta, red is the largest part and (g - b) / 6 = -1/6,
// which wraps to 5/6; for (1, 0.5, 0) it is 0.5 / 6 = 1/12. Grey and black have no spread between
// the parts, so hue and saturation are both expected as 0. The table is run in both directions.
TEST(DrawColorTest, RgbAndHsvConvertBothWays) {
  struct Case {
    float r, g, b, h, s, v;
  } cases[] = {
      {1, 0, 0, 0, 1, 1},
      {0, 1, 0, 1.0f / 3, 1, 1},
      {0, 0, 1, 2.0f / 3, 1, 1},
      {1, 0, 1, 5.0f / 6, 1, 1},
      {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
      {0, 0, 0, 0, 0, 0},
      {1, 0.5f, 0, 1.0f / 12, 1, 1},
  };
  for (const Case& c : cases) {
    const Media::ColorHSV hsv = Media::convertRgbToHsv(c.r, c.g, c.b);
    EXPECT_NEAR(hsv.h, c.h, 1e-6) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(hsv.s, c.s, 1e-6);
    EXPECT_NEAR(hsv.v, c.v, 1e-6);
    const System::ColorRGBA rgb = Media::convertHsvToRgb(c.h, c.s, c.v);
    EXPECT_NEAR(rgb.r, c.r, 1e-6);
    EXPECT_NEAR(rgb.g, c.g, 1e-6);
    EXPECT_NEAR(rgb.b, c.b, 1e-6);
    EXPECT_EQ(rgb.a, 1.0f);
  }
  // Hues wrap around: -1/6 and 5/6 are the same colour.
  const System::ColorRGBA wrapped = Media::convertHsvToRgb(-1.0f / 6, 1, 1);
  EXPECT_NEAR(wrapped.r, 1, 1e-6);
  EXPECT_NEAR(wrapped.b, 1, 1e-6);
}

TEST(DrawColorTest, ColourBytesRoundHalfAwayFromZeroAndClamp) {
  // The first part is 10.5 / 255, so it scales to 10.5 and must become 11; rounding half to even
  // would give 10. The parts 2 and -1 lie outside the range and end at 255 and 0.
  const auto bytes = Media::convertColorToBytes({0.5f / 255 + 10.0f / 255, 2.0f, -1.0f, 0.0f});
  EXPECT_EQ(bytes[0], 11);
  EXPECT_EQ(bytes[1], 255);
  EXPECT_EQ(bytes[2], 0);
  // Converting a NaN to an integer is undefined in C++, so the conversion has to catch it before
  // the cast; the agreed result is 0.
  EXPECT_EQ(Media::convertColorToBytes({std::nanf(""), 1, 0, 1})[0], 0);
}

}  // namespace
