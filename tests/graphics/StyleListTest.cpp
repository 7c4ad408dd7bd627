// The style brushes and pictures of a window: the table, the brush kinds, the fallback of a bad
// colour key to the installed colour, and the built-in pictures.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/SettingService.h"
#include "graphics/ImageResource.h"
#include "graphics/RenderTargetWindow.h"
#include "graphics/ResourceBrush.h"
#include "graphics/StyleColorDefaults.h"
#include "tests/graphics/DrawTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

namespace Draw = Platform::Draw;
using Window::StyleBitmapList;
using Window::StyleBrushList;

// The digits are red, green, blue and alpha from the highest byte down, each scaled to 0 to 1:
// 0x204080ff gives 32/255, 64/255, 128/255 and 1.
Draw::Color rgba(uint32_t hex) {
  return {((hex >> 24) & 0xFF) / 255.0f, ((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f,
          (hex & 0xFF) / 255.0f};
}

// Each test gets its own window target, and so its own empty set of brushes and pictures. Members
// are destroyed in reverse order, so the target goes before the window it was created for.
class StyleListTest : public DrawTest::ServiceTest {
 protected:
  // The target must exist before a brush or picture is asked for. The finder is set on the class
  // and not on one service object, so it outlasts this fixture unless it is taken back.
  StyleListTest() : window(8, 8) {
    target.createRenderTarget(window);
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
  }
  // Leaves no finder behind for the tests that run after this one.
  ~StyleListTest() override { Media::ImageService::setResourceFinder(nullptr); }
  // Changes the configuration in memory. A brush already made keeps its colour, so a test must
  // call this before it first asks for the brush.
  void setColor(const char* key, const char* text) { settings->styleConf.getOrAddValue("Color", key).text = text; }
  // The entry stays in the section with an empty text, and would even be added if it were absent.
  // An emptied key has to fall back like a malformed one.
  void removeColor(const char* key) { settings->styleConf.getOrAddValue("Color", key).text.clear(); }

  System::Singleton<Setting::SettingService> settings;
  System::Singleton<Media::ImageService> images;
  DrawTest::TestWindow window;
  Media::RenderTargetWindow target;
};

TEST_F(StyleListTest, TheTableHasItsPositionsKeysAndKinds) {
  using Kind = StyleBrushList::Kind;
  const auto& table = StyleBrushList::definitions();
  ASSERT_EQ(table.size(), 88u);
  // The table is read by enumerator, so the two must stay in step. An entry put into one of them
  // alone shifts all that follow, and the rows spread down to the last position, 87, show it as a
  // wrong key or kind.
  const struct {
    StyleBrushList::Index index;
    size_t position;
    const char* key;
    Kind kind;
  } cases[] = {
      {StyleBrushList::Background, 0, "Background", Kind::Solid},
      {StyleBrushList::BorderHalf, 9, "Border", Kind::SolidHalfAlpha},
      {StyleBrushList::Footer, 10, "Footer", Kind::Solid},
      {StyleBrushList::FooterProgress, 11, "FooterProgress", Kind::ListColor1},
      {StyleBrushList::FooterProgressBar, 12, "FooterProgress", Kind::ListColor2},
      {StyleBrushList::ObjectVideo, 38, "ObjectVideo", Kind::Gradient},
      {StyleBrushList::ObjectControl, 50, "ObjectControl", Kind::Gradient},
      {StyleBrushList::ObjectAudioFade, 52, "ObjectAudio", Kind::Fade},
      {StyleBrushList::ObjectTempBufferFade, 55, "ObjectTempBuffer", Kind::Fade},
      {StyleBrushList::ObjectWaveformDim, 60, "ObjectWaveform", Kind::ListColor2},
      {StyleBrushList::OutsideDisplay, 81, "OutsideDisplay", Kind::Solid},
      {StyleBrushList::LevelMeterGreenDim, 87, "LevelMeterGreen", Kind::ListColor2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<size_t>(c.index), c.position);
    EXPECT_STREQ(table[c.index].key, c.key) << c.position;
    EXPECT_EQ(table[c.index].kind, c.kind) << c.position;
  }
  std::set<std::string> keys;
  for (const auto& d : table) keys.insert(d.key);
  // Eight fewer than the 88 rows, because some rows share a key and differ in kind, such as
  // FooterProgress and FooterProgressBar.
  EXPECT_EQ(keys.size(), 80u) << "distinct colour keys";
}

TEST_F(StyleListTest, EveryKeyHasItsInstalledColourAsTheFallback) {
  // The fallback table is the installed file's section, key for key.
  System::IniFile installed;
  std::wstring path = L"%AppInstall%/style.conf";
  // Replaces the variable within path itself, so this has to come before the file is loaded.
  System::FileName::expandVariable(path);
  installed.loadFile(path);
  size_t count = 0;
  for (const auto* entry : installed.getSection("Color").keys().entries()) {
    const char* fallback = Resource::defaultStyleColor(entry->first.c_str());
    // The next line compares with the fallback as a C string, so a null has to stop the test here.
    ASSERT_NE(fallback, nullptr) << entry->first;
    EXPECT_EQ(entry->second.text, fallback) << entry->first;
    ++count;
  }
  // Without this count an empty or unread section would pass, as the loop would check nothing.
  EXPECT_GE(count, 80u);
  // The other direction: the loop above shows that each installed key has a fallback, this one
  // that each key a brush uses has one.
  for (const auto& d : StyleBrushList::definitions()) EXPECT_NE(Resource::defaultStyleColor(d.key), nullptr) << d.key;
}

TEST_F(StyleListTest, BrushKindsTakeTheirColoursFromTheKey) {
  // All keys are set before the first brush is asked for, because each brush takes its colour when
  // it is made.
  setColor("Border", "204080ff");
  // Six digits leave out the alpha, which then counts as ff, as the expected 0x112233ff shows.
  setColor("FooterProgress", "112233");
  setColor("ObjectWaveform", "ff0000,00ff00,0000ff");
  setColor("ObjectVideo", "ff0000,00ff00,0000ff");
  setColor("ObjectAudio", "40608080");
  StyleBrushList& b = target.brushes;
  EXPECT_EQ(b.solid(StyleBrushList::Border).getColor(), rgba(0x204080ff));
  Draw::Color half = rgba(0x204080ff);
  // The alpha of the key is ff, so half of it is 0.5. Red, green and blue stay as they are.
  half.a = 0.5f;
  EXPECT_EQ(b.solid(StyleBrushList::BorderHalf).getColor(), half) << "half the alpha";
  // One colour in a list key: both list brushes take it.
  EXPECT_EQ(b.solid(StyleBrushList::FooterProgress).getColor(), rgba(0x112233ff));
  EXPECT_EQ(b.solid(StyleBrushList::FooterProgressBar).getColor(), rgba(0x112233ff));
  // Three: the second list brush takes the second, the gradient runs from the first to the third.
  EXPECT_EQ(b.solid(StyleBrushList::ObjectWaveform).getColor(), rgba(0xff0000ff));
  EXPECT_EQ(b.solid(StyleBrushList::ObjectWaveformDim).getColor(), rgba(0x00ff00ff));
  const Draw::LinearGradientBrush& gradient = b.gradient(StyleBrushList::ObjectVideo);
  // Three colours in the key still make two stops: the middle one, 00ff00, has no part in the
  // gradient.
  ASSERT_EQ(gradient.getStops().size(), 2u);
  EXPECT_EQ(gradient.getStops()[0].color, rgba(0xff0000ff));
  EXPECT_EQ(gradient.getStops()[1].color, rgba(0x0000ffff));
  // A fade of one colour: from transparent to the colour's own alpha.
  const Draw::LinearGradientBrush& fade = b.gradient(StyleBrushList::ObjectAudioFade);
  // The transparent end keeps the red, green and blue of the colour and differs from the other end
  // in its alpha alone, 00 against 80.
  EXPECT_EQ(fade.getStops()[0].color, rgba(0x40608000));
  EXPECT_EQ(fade.getStops()[1].color, rgba(0x40608080));
  EXPECT_THROW(b.gradient(StyleBrushList::Border), std::runtime_error) << "not a gradient";
}

TEST_F(StyleListTest, ABrushKeepsTheColourItWasMadeWith) {
  setColor("Text", "ff0000");
  Draw::SolidColorBrush& text = target.brushes.solid(StyleBrushList::Text);
  setColor("Text", "00ff00");
  // The addresses are compared, not the colours: the second request must return the same object,
  // so references that callers hold stay good after a change of the setting.
  EXPECT_EQ(&target.brushes.solid(StyleBrushList::Text), &text);
  EXPECT_EQ(text.getColor(), rgba(0xff0000ff));
}

TEST_F(StyleListTest, ABadColourKeyFallsBackToTheInstalledColourWithAWarning) {
  const struct {
    const char* key;
    const char* text;  // null: the key is missing
    StyleBrushList::Index index;
    uint32_t expected;
  } cases[] = {
      {"OutsideDisplay", nullptr, StyleBrushList::OutsideDisplay, 0x101010ff},
      {"Footer", "not a colour", StyleBrushList::Footer, 0x181818ff},
      {"Background", "12345", StyleBrushList::Background, 0x202020ff},
      {"Background", "ff0000,00ff00", StyleBrushList::Background, 0x202020ff},
      {"FooterProgress", "1c3048,zz", StyleBrushList::FooterProgressBar, 0x2c62a8ff},
  };
  for (const auto& c : cases) {
    if (c.text) {
      setColor(c.key, c.text);
    } else {
      removeColor(c.key);
    }
    // A brush keeps its first colour and Background occurs twice, so each case needs a target that
    // has made no brush yet.
    Media::RenderTargetWindow fresh;
    fresh.createRenderTarget(window);
    // Capturing starts after the target is created and before the brush is made, so the messages
    // counted are those of the brush.
    TestSupport::LogCapture log;
    // The index operator returns the general brush type. The cast holds because each index in the
    // table above names a brush of a single colour.
    EXPECT_EQ(static_cast<Draw::SolidColorBrush&>(fresh.brushes[c.index]).getColor(), rgba(c.expected)) << c.key;
    const auto warnings = log.texts("WARN", "Resource::ColorBrush::create");
    // Exactly one warning for each bad key, and the next line reads the first entry, so an empty
    // list has to stop here.
    ASSERT_EQ(warnings.size(), 1u) << c.key;
    EXPECT_NE(warnings[0].find(c.key), std::string::npos) << warnings[0];
    EXPECT_TRUE(log.texts("ERROR", "Exception").empty()) << c.key;
    // Every other brush of the window is unaffected.
    EXPECT_EQ(fresh.brushes.solid(StyleBrushList::WindowBorder).getColor(), rgba(0x3c3c3cff));
  }
}

TEST_F(StyleListTest, AKeyTheProgramDoesNotInstallStillRaises) {
  // OwnKey is not in the installed colours, so there is nothing to fall back to and the bad text
  // must end in an exception and not in an invented colour.
  settings->styleConf.getOrAddValue("Color", "OwnKey").text = "bad";
  EXPECT_THROW(Resource::ColorBrush::create("OwnKey"), std::runtime_error);
}

TEST_F(StyleListTest, NothingIsMadeBeforeTheTargetExists) {
  Media::RenderTargetWindow bare;
  // The failed request must leave no half-made entry, which the isMade check after it confirms.
  EXPECT_THROW(bare.brushes[StyleBrushList::Background], std::runtime_error);
  EXPECT_FALSE(bare.brushes.isMade(StyleBrushList::Background));
  EXPECT_THROW(bare.bitmaps[StyleBitmapList::Gear], std::runtime_error);
  // The result is dropped on purpose: asking for the brush is what makes it.
  target.brushes[StyleBrushList::Background];
  EXPECT_TRUE(target.brushes.isMade(StyleBrushList::Background));
}

TEST_F(StyleListTest, TheTwentyFourPicturesAreSmallPicturesWithAlpha) {
  std::set<int32_t> ids;
  for (size_t i = 0; i < StyleBitmapList::Count; ++i) {
    const auto index = static_cast<StyleBitmapList::Index>(i);
    ids.insert(StyleBitmapList::resourceId(index));
    Draw::Bitmap& bitmap = target.bitmaps[index];
    ASSERT_EQ(bitmap.width(), 32) << i;
    ASSERT_EQ(bitmap.height(), 32) << i;
    const Draw::PixelRows rows = bitmap.pixels();
    int opaque = 0, clear = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Four bytes to a pixel with the alpha last. Rows are stepped by the stride, which may be
        // larger than the 128 bytes that 32 pixels take.
        const uint8_t a = rows.data[y * rows.stride + x * 4 + 3];
        opaque += a == 255;
        clear += a == 0;
      }
    }
    EXPECT_GT(opaque, 40) << "picture " << i << " draws something";
    const bool onBlack = index == StyleBitmapList::ArrowUp || index == StyleBitmapList::ArrowDown;
    // The two arrows must have no fully transparent pixel, and each other picture at least one.
    EXPECT_EQ(clear == 0, onBlack) << "picture " << i;
    EXPECT_EQ(&target.bitmaps[index], &bitmap) << "decoded once";
  }
  // A number used for two pictures would make the set smaller than 24.
  EXPECT_EQ(ids.size(), 24u);
  EXPECT_EQ(StyleBitmapList::resourceId(StyleBitmapList::CameraGreen), 136);
  EXPECT_EQ(StyleBitmapList::resourceId(StyleBitmapList::Magnifier), 163);
  // The green camera is green, its grey twin grey.
  const auto centre = [&](StyleBitmapList::Index index) {
    // One point is read in both pictures, so the comparison of the green camera with the grey one
    // is made at the same spot.
    return DrawTest::pixelAt(target.bitmaps[index].pixels(), 12, 18);
  };
  EXPECT_GT(centre(StyleBitmapList::CameraGreen).g, centre(StyleBitmapList::CameraGreen).r + 0.2f);
  EXPECT_NEAR(centre(StyleBitmapList::CameraGrey).r, centre(StyleBitmapList::CameraGrey).g, 0.01f);
  EXPECT_LT(centre(StyleBitmapList::CameraGrey).r, 0.8f);
}

TEST_F(StyleListTest, AnUnknownPictureRaisesTheResourceError) {
  // A try block in place of EXPECT_THROW, because the message is checked too: it must name both
  // the call that failed and the method it failed in.
  try {
    images->loadFromResource(99);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("FindResource"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Media::ImageService::loadFromResource"), std::string::npos) << e.what();
  }
  ASSERT_NE(Media::ImageResource::find(107), nullptr) << "the window icon";
  const void* data = nullptr;
  size_t size = 0;
  // A resource name is "#" and the number in decimal. Anything after the digits, or a missing "#",
  // must be refused and not read as 133.
  EXPECT_TRUE(Media::ImageResource::finder()(L"#133", data, size));
  EXPECT_GT(size, 8u);
  EXPECT_FALSE(Media::ImageResource::finder()(L"#133x", data, size));
  EXPECT_FALSE(Media::ImageResource::finder()(L"133", data, size));
}

}  // namespace
