// Custom objects, "スクリプト制御" and script filters rendered by the video worker in 160 x 90 scenes
// on the device and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemReference.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/FigureLoad.h"
#include "effects/objects/GroupControl.h"
#include "effects/objects/ImageLoad.h"
#include "effects/objects/SceneLoad.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "graphics/ImageService.h"
#include "render/CacheService.h"
#include "script/ScriptEffect.h"
#include "script/ScriptRegistry.h"
#include "script/ScriptService.h"
#include "script/TextInput.h"
#include "tests/effects/MediaFileFixture.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::FrameResult;
using RenderTest::Pixel;

// Pixels are premultiplied RGBA: red at alpha 0.5 is expected below as {0.5, 0, 0, 0.5}.
constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kRed{1, 0, 0, 1};

Effect::EffectItemFontSelect::FontSource testFonts() { return {{L"DejaVu Sans", L"Noto Sans CJK JP"}, L"DejaVu Sans"}; }

// Script effects come either from a script file's prototype or as a text held by the effect
// itself. Tests put them into an object's chain, render it, and judge the pixels read back
// together with the log lines.
class ScriptObjectsTest : public RenderTest::DrawingRenderFixture {
 protected:
  // Runs before the suite's first test, because a font list that was already built would not take
  // its names from this source.
  static void SetUpTestSuite() { Effect::EffectItemFontSelect::installFontSource(&testFonts); }

  // A script file's prototype of kind T holding the text, then an instance of it as the registry
  // makes one.
  template <typename T>
  std::shared_ptr<T> fromFile(const std::string& text) {
    // The prototype needs its resource before the script is set on it, and shareResource() then
    // gives the instance that same resource. T must be the type that create() makes, or the cast
    // gives null.
    auto prototype = std::make_shared<T>(L"Test");
    prototype->createResource();
    ScriptTest::setScript(*prototype, {L"Test", text}, L"/scripts");
    auto effect = std::dynamic_pointer_cast<T>(prototype->create());
    effect->shareResource(*prototype);
    // Keeps the prototype alive as long as the fixture, even after project.clear() has dropped the
    // object made from it.
    prototypes.push_back(prototype);
    return effect;
  }
  // Script control has no file and no prototype: the text sits in the effect, so it gets its own
  // resource and is tied to the test's engine here.
  std::shared_ptr<Effect::ScriptEdit> scriptEdit(const std::wstring& text) {
    auto edit = std::make_shared<Effect::ScriptEdit>();
    edit->createResource();
    ScriptTest::useEngineUnderTest(*edit);
    edit->script.text = text;
    return edit;
  }
  // A red 20 x 20 square in the middle, then the filters.
  void squareWith(std::vector<std::shared_ptr<Effect::EffectBase>> filters) {
    // The output comes before the filters, so a script reads and changes the placement the output
    // gave. The square covers x 70 to 89 and y 35 to 54, with the probe point (80, 45) inside it.
    std::vector<std::shared_ptr<Effect::EffectBase>> chain{std::make_shared<RenderTest::SolidInput>(kRed, 20, 20),
                                                           std::make_shared<Effect::VideoOutput>()};
    for (auto& filter : filters) chain.push_back(std::move(filter));
    addObject(scene160(), 0, std::move(chain));
  }
  std::vector<std::string> exceptions(const std::string& place) {
    std::vector<std::string> out;
    for (const GpuTest::LogLine& line : logLines()) {
      // The place must match whole, but the text only at its start: rfind() with position 0 tests
      // for a prefix.
      if (line.type == "WARN" && line.place == place && line.text.rfind("script exception: ", 0) == 0) {
        out.push_back(line.text);
      }
    }
    return out;
  }

  System::Singleton<Plugin::ScriptService> scripts;
  std::vector<std::shared_ptr<Effect::EffectBase>> prototypes;
};

TEST_F(ScriptObjectsTest, ACustomObjectShowsTheImageItsScriptLoads) {
  // Size 40 in the middle of 160 x 90 covers x from 80 - 20 = 60 to 99 and y from 45 - 20 = 25 to
  // 64. The probes sit on two corners and one pixel outside the left, right and top edges.
  auto custom = fromFile<Effect::ScriptInput>("obj.load(\"figure\", \"四角形\", 0xff0000, 40)");
  addObject(scene160(), 0, {custom, std::make_shared<Effect::VideoOutput>()});
  const FrameResult f = frame();
  ASSERT_TRUE(f.completed);
  expectPixel(f.at(60, 25), kRed, "the square's top-left pixel");
  expectPixel(f.at(99, 64), kRed, "its bottom-right pixel");
  expectPixel(f.at(59, 45), kClear, "left of it");
  expectPixel(f.at(100, 45), kClear, "right of it");
  expectPixel(f.at(80, 24), kClear, "above it");
  EXPECT_TRUE(exceptions("Effect::ScriptInput::inputVideo").empty());
}

TEST_F(ScriptObjectsTest, ACustomObjectWhoseScriptFailsShowsNothingAndLogsTheError) {
  // The load succeeds before error() stops the script, so an image already exists; the test fails
  // if that half-finished result is shown.
  auto custom = fromFile<Effect::ScriptInput>("obj.load(\"figure\", \"四角形\", 0xff0000, 40)\nerror(\"broken\")");
  addObject(scene160(), 0, {custom, std::make_shared<Effect::VideoOutput>()});
  const FrameResult f = frame();
  ASSERT_TRUE(f.completed);
  for (const Pixel& p : f.pixels) ASSERT_EQ(p[3], 0);
  const std::vector<std::string> lines = exceptions("Effect::ScriptInput::inputVideo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("broken"), std::string::npos) << lines[0];
}

// The logging filter placed after the script tells apart two results that look alike in the frame:
// an image drawn fully clear, and a chain that ended because no image was left.
TEST_F(ScriptObjectsTest, ScriptControlAndScriptFiltersWorkOnTheObjectsImage) {
  struct Case {
    const char* what;
    bool fromFile;
    std::string text;
    Pixel centre;  // the square's middle
    bool exception;
  };
  // In the third case the script reads alpha as 1 before it multiplies, which gives 0.25. In the
  // fifth a figure of size 0 leaves no image. The error case comes last, so its log line cannot be
  // counted in an earlier one.
  const Case cases[] = {
      {"an empty script leaves the picture", false, "", kRed, false},
      {"the placement read back", false, "obj.alpha = 0.5", {0.5f, 0, 0, 0.5f}, false},
      {"a script filter's file", true, "obj.alpha = obj.alpha * 0.25", {0.25f, 0, 0, 0.25f}, false},
      {"a new image replaces it", false, "obj.load(\"figure\", \"四角形\", 0x0000ff, 10)", {0, 0, 1, 1}, false},
      {"a removed image ends the chain", true, "obj.load(\"figure\", \"四角形\", 0xffffff, 0)", kClear, false},
      {"an error draws nothing", false, "error(\"broken\")", kClear, true},
  };
  for (const Case& k : cases) {
    // Events left over from the case before would make ranAfter true even where the chain ended.
    log.clear();
    auto after = std::make_shared<RenderTest::ScaleFilter>(1.0f, "after", &log);
    std::shared_ptr<Effect::EffectBase> script;
    if (k.fromFile) {
      script = fromFile<Effect::ScriptFilter>(k.text);
    } else {
      script = scriptEdit(System::toWide(k.text));
    }
    squareWith({script, after});
    const FrameResult f = frame();
    ASSERT_TRUE(f.completed) << k.what;
    expectPixel(f.at(80, 45), k.centre, k.what);
    expectPixel(f.at(20, 10), kClear, k.what);
    const bool ranAfter = !log.events().empty();
    EXPECT_EQ(ranAfter, k.centre[3] > 0) << k.what << ": the later filter runs only on an image";
    const char* place = k.fromFile ? "Effect::ScriptFilter::filterVideo" : "Effect::ScriptEdit::filterVideo";
    EXPECT_EQ(exceptions(place).size(), k.exception ? 1u : 0u) << k.what;
    project.clear();
  }
}

// An image object shows the VRAM cache's picture of its file, which every object of the file shares;
// a custom object that takes it as the object before and paints over it paints its own copy: the
// image object shows its file as it is in the next frame too.
TEST_F(ScriptObjectsTest, ACustomObjectPaintingThePictureBeforeItLeavesTheSharedPictureAlone) {
  const std::filesystem::path folder = TestSupport::makeScratchFolder("script-shared-picture");
  // A 4 x 4 picture of one colour at 4 bytes a pixel. Red, green and blue differ, so swapped
  // channels would show; the expected pixel lists the same numbers in RGBA order.
  std::vector<uint8_t> pixels(4 * 4 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 192;  // BGRA
    pixels[i + 1] = 128;
    pixels[i + 2] = 64;
    pixels[i + 3] = 255;
  }
  const std::wstring file = (folder / "picture.png").wstring();
  Media::ImageService().saveToFile(file, pixels.data(), 4, 4, 16, Media::ImageService::PixelFormat::BGRA32,
                                   Media::ImageService::ContainerFormat::Png);
  MediaFixture::Services services;
  // Without a cache budget the picture might not be shared at all, and the test would then prove
  // nothing.
  ASSERT_GT(Cache::CacheService::instance()->vram.setting.megabytes, 0);
  Edit::Scene& scene = scene160();
  auto image = std::make_shared<Effect::ImageLoad>();
  image->file.path = file;
  auto output = std::make_shared<Effect::VideoOutput>();
  // Moves the image object from x 80 to 120, clear of the custom object in the middle. The small
  // pictures cover x 118 to 121 and 78 to 81, so one frame shows both.
  output->x.setValue(40, 0);
  addObject(scene, 0, {image, output});
  addObject(scene, 1,
            {fromFile<Effect::ScriptInput>("obj.load('before')\n"
                                           "for y = 0, 3 do for x = 0, 3 do obj.putpixel(x, y, 0xffffff, 1) end end"),
             std::make_shared<Effect::VideoOutput>()});
  const Pixel picture{64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1};
  // One frame is not enough: the image object may be drawn before the layer above it paints, so
  // damage to the shared picture might first show in the second frame.
  for (int n = 0; n < 2; ++n) {
    const FrameResult f = frame();
    ASSERT_TRUE(f.completed) << "frame " << n;
    expectPixel(f.at(80, 45), {1, 1, 1, 1}, "the custom object's painted copy, frame " + std::to_string(n));
    expectPixel(f.at(120, 45), picture, "the image object, frame " + std::to_string(n));
  }
  EXPECT_TRUE(exceptions("Effect::ScriptInput::inputVideo").empty());
  // services is a local that is destroyed at the end of this body, before the fixture's own
  // members, so the worker and the objects are dropped first.
  worker.reset();
  project.clear();
}

// The output stays in each chain but must not add the picture again once the script has drawn it.
// A second drawing would show at dx 0, which each case expects to be clear.
TEST_F(ScriptObjectsTest, AnObjectItsScriptDrewItselfIsNotDrawnAgainByItsOutput) {
  constexpr Pixel kGreen{0, 1, 0, 1};
  enum class Kind { Custom, FilterFile, ScriptControl };
  struct Case {
    const char* what;
    Kind kind;
    std::string text;
    Pixel colour;
    std::vector<int32_t> copies;  // the squares' centres, in pixels right of the frame's centre
  };
  // In the last case index runs from 0 to 3, so index * 30 - 45 gives -45, -15, 15 and 45. Setting
  // ox back to 0 leaves the object in the gap from -5 to 4 between the two inner squares.
  const Case cases[] = {
      {"a custom object that draws its square",
       Kind::Custom,
       "obj.load(\"figure\", \"四角形\", 0x00ff00, 20) obj.draw(40, 0)",
       kGreen,
       {40}},
      {"an animation effect that draws the square", Kind::FilterFile, "obj.draw(40, 0)", kRed, {40}},
      {"script control drawing the square", Kind::ScriptControl, "obj.draw(-40, 0)", kRed, {-40}},
      {"four copies and the object left in the middle",
       Kind::FilterFile,
       "obj.multiobject(4, function() obj.ox = obj.index * 30 - 45 end) obj.ox = 0",
       kRed,
       {-45, -15, 15, 45}},
  };
  for (const Case& k : cases) {
    if (k.kind == Kind::Custom) {
      addObject(scene160(), 0, {fromFile<Effect::ScriptInput>(k.text), std::make_shared<Effect::VideoOutput>()});
    } else if (k.kind == Kind::FilterFile) {
      squareWith({fromFile<Effect::ScriptFilter>(k.text)});
    } else {
      squareWith({scriptEdit(System::toWide(k.text))});
    }
    const FrameResult f = frame();
    ASSERT_TRUE(f.completed) << k.what;
    // Each square is 20 pixels wide: its middle is lit, and every 30 pixels from the frame's
    // centre that no square covers is clear.
    for (int32_t dx = -60; dx <= 60; dx += 10) {
      bool covered = false;
      // Half open, because a 20-pixel square reaches from c - 10 to c + 9. For the copy at 40, dx
      // 30 is inside but not the middle and is skipped, 40 must be lit and 50 must be clear.
      for (int32_t c : k.copies) covered = covered || (dx >= c - 10 && dx < c + 10);
      if (covered && std::find(k.copies.begin(), k.copies.end(), dx) == k.copies.end()) continue;
      expectPixel(f.at(static_cast<uint32_t>(80 + dx), 45), covered ? k.colour : kClear,
                  std::string(k.what) + " at " + std::to_string(dx));
    }
    EXPECT_TRUE(exceptions("Effect::ScriptInput::inputVideo").empty()) << k.what;
    EXPECT_TRUE(exceptions("Effect::ScriptFilter::filterVideo").empty()) << k.what;
    project.clear();
  }
}

TEST_F(ScriptObjectsTest, AnObjectItsScriptDrewItselfStillShowsItsOutputsHandles) {
  // The edit preview asks for the handles; the output publishes its handles for the picture
  // whether the object's output or the script drew it.
  struct Case {
    const char* what;
    std::string text;
  };
  // Both scripts move the square 40 pixels to the right, one through the output and one by drawing
  // it, so the pictures match and the handle counts can be compared.
  const Case cases[] = {{"left to the output", "obj.ox = 40"}, {"drawn by the script", "obj.draw(40, 0)"}};
  size_t handles[2] = {};
  for (size_t i = 0; i < std::size(cases); ++i) {
    squareWith({fromFile<Effect::ScriptFilter>(cases[i].text)});
    const FrameResult f = render(Render::RenderTaskType::EditPreview, 1, 0);
    ASSERT_TRUE(f.completed) << cases[i].what;
    expectPixel(f.at(120, 45), kRed, cases[i].what);
    expectPixel(f.at(80, 45), kClear, cases[i].what);
    handles[i] = f.anchors;
    project.clear();
  }
  // Needed because two zeros would pass the comparison below.
  EXPECT_GT(handles[0], 0u);
  EXPECT_EQ(handles[1], handles[0]);
}

TEST_F(ScriptObjectsTest, FontAndFigureParametersOfAScriptFileReachItsScript) {
  // The parameters' defaults decide the figure and its size: a 20-pixel red square in the middle
  // only when both names arrive. The font is the last of the program's list (built once for the
  // process, by whichever test asks first).
  const auto& fonts = Effect::EffectItemFontSelect::getFontList().entries();
  ASSERT_FALSE(fonts.empty());
  const std::string font = System::toNarrow(*fonts.rbegin()->second);
  struct Case {
    const char* what;
    std::string header;
  };
  // The forms with @ pass the value as f or g, the plain ones as font or figure; the body takes
  // whichever is set.
  const Case cases[] = {
      {"--font and --figure", "--font@f:Font," + font + "\n--figure@g:Figure,四角形\n"},
      {"the plain forms", "--font:Font," + font + "\n--figure:Figure,四角形\n"},
      {"a dialog's /fig field", "--font@f:Font," + font + "\n--dialog:Shape/fig,local g=\"四角形\";\n"},
  };
  // On the right of the local statement, font and figure still mean the outer variables, since
  // Lua's new locals begin after it. A wrong font name gives size 40, whose square starts at x 60
  // and would light the probe at 65.
  const std::string body =
      "local font, figure = f or font, g or figure\n"
      "obj.load(\"figure\", figure, 0xff0000, font == \"" +
      font + "\" and 20 or 40)\n";
  Plugin::ScriptRegistry registry(*scripts);
  const std::filesystem::path folder = TestSupport::makeScratchFolder("script-objects/font-figure");
  // The effect keeps a pointer to its registry key, as it does to the registry's own keys.
  static const std::wstring kKey = L"Shape";
  for (const Case& k : cases) {
    const std::filesystem::path file = folder / "Shape.obj2";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the registry reads it. Each case overwrites the last one's file.
    std::ofstream(file, std::ios::binary) << k.header << body;
    std::vector<Effect::ScriptEntry> entries = registry.loadScriptFile(file.wstring(), false, false);
    ASSERT_EQ(entries.size(), 1u) << k.what;
    std::shared_ptr<Effect::EffectBase> prototype = registry.makeScriptEffect(Effect::ScriptEffectKind::Input, kKey);
    prototype->createResource();
    registry.setScript(*prototype, std::move(entries[0]), folder.wstring(), nullptr, ScriptTest::engineUnderTest());
    dynamic_cast<Effect::ScriptEffect&>(*prototype).resource()->info.previousGeneration = false;
    std::shared_ptr<Effect::EffectBase> custom = prototype->create();
    custom->shareResource(*prototype);
    prototypes.push_back(prototype);
    addObject(scene160(), 0, {custom, std::make_shared<Effect::VideoOutput>()});
    const FrameResult f = frame();
    ASSERT_TRUE(f.completed) << k.what;
    expectPixel(f.at(70, 35), kRed, std::string(k.what) + ": the square's top-left pixel");
    expectPixel(f.at(89, 54), kRed, std::string(k.what) + ": its bottom-right pixel");
    expectPixel(f.at(65, 45), kClear, std::string(k.what) + ": left of it");
    EXPECT_EQ(exceptions("Effect::ScriptInput::inputVideo"), std::vector<std::string>{}) << k.what;
    project.clear();
  }
}

TEST_F(ScriptObjectsTest, GetValueOfALayerReadsThePlacementItsOutputGivesTheObjectThere) {
  // Layers 2 to 5 hold objects of every input kind, each placed by its standard output with values
  // of its own; layer 6 a group control and layer 7 nothing. The square on layer 1, which a script
  // control has moved, faded and enlarged, prints its own placement, then, for each layer, whether
  // it counts as an object and every key's value.
  Edit::Scene& scene = scene160();
  makeScene(2);
  auto image = std::make_shared<Effect::ImageLoad>();
  // No picture can be loaded from this path, yet the object's placement must still be readable.
  image->file.path = L"/nonexistent/picture.png";
  auto figure = std::make_shared<Effect::FigureLoad>();
  auto text = std::make_shared<Effect::TextInput>();
  text->createResource();
  ScriptTest::useEngineUnderTest(*text);
  text->text.text = L"A";
  text->alignmentSelect.value = 4;
  auto shown = std::make_shared<Effect::SceneLoad>();
  shown->scene.value = 2;
  const std::shared_ptr<Effect::EffectBase> inputs[] = {image, figure, text, shown};
  // k is the layer as scripts count it, from 1. addObject() counts from 0, hence k - 1, and inputs
  // begins at layer 2, hence k - 2. Scaling by k makes a value read from the wrong layer stand
  // out.
  for (int32_t k = 2; k <= 5; ++k) {
    auto output = std::make_shared<Effect::VideoOutput>();
    output->x.setValue(10.0 * k, 0);
    output->y.setValue(-5.0 * k, 0);
    output->z.setValue(2.0 * k, 0);
    output->rotationX.setValue(4.0 * k, 0);
    output->rotationY.setValue(5.0 * k, 0);
    output->rotationZ.setValue(6.0 * k, 0);
    output->centerX.setValue(1.0 * k, 0);
    output->centerY.setValue(2.0 * k, 0);
    output->centerZ.setValue(3.0 * k, 0);
    // These three are the same on each layer. The script reads them in other units: zoom stays
    // 150, aspect 20 becomes 0.2, and a transparency of 25 becomes an alpha of 0.75.
    output->zoom.setValue(150, 0);
    output->aspect.setValue(20, 0);
    output->transparency.setValue(25, 0);
    addObject(scene, k - 1, {inputs[k - 2], output}, 5, 50);
  }
  addObject(scene, 5, {std::make_shared<Effect::GroupControl>()}, 0, 99);
  // select('#') counts returned values, so shown() can tell a call that returns nothing, printed
  // as 'none', from one that returns nil. Three decimals make the numbers comparable as text.
  auto reader = fromFile<Effect::ScriptFilter>(
      "local keys = {'x', 'y', 'z', 'rx', 'ry', 'rz', 'sx', 'sy', 'sz', 'cx', 'cy', 'cz', 'alpha', 'zoom',\n"
      "              'aspect', 'time', 'frame_s', 'frame_e'}\n"
      "local function shown(...)\n"
      "  if select('#', ...) == 0 then return 'none' end\n"
      "  local v = ...\n"
      "  return type(v) == 'number' and string.format('%.3f', v) or tostring(v)\n"
      "end\n"
      "print(shown(obj.getvalue('x')) .. ' ' .. shown(obj.getvalue('alpha')) .. ' ' .. shown(obj.getvalue('zoom')))\n"
      "for layer = 2, 7 do\n"
      "  local line = {shown(obj.getvalue('layer' .. layer))}\n"
      "  for _, key in ipairs(keys) do line[#line + 1] = shown(obj.getvalue('layer' .. layer .. '.' .. key)) end\n"
      "  print(table.concat(line, ' '))\n"
      "end\n");
  // Script control must come before the reader, which then sees 7 and 0.5, and the zoom of 2 as
  // 200 because getvalue gives it in per cent.
  addObject(scene, 0,
            {std::make_shared<RenderTest::SolidInput>(kRed, 20, 20), std::make_shared<Effect::VideoOutput>(),
             scriptEdit(L"obj.ox = 7 obj.alpha = 0.5 obj.zoom = 2"), reader},
            0, 99);
  // Frame 10 of scene 1 lies within the 5 to 50 span of layers 2 to 5, 5 / 30 = 0.167 seconds
  // after their start.
  ASSERT_TRUE(render(Render::RenderTaskType::OneOff, 1, 10).completed);

  std::vector<std::string> expected = {"7.000 0.500 200.000"};
  for (int32_t k = 2; k <= 5; ++k) {
    char line[512];
    // Zoom 150 % with the aspect 20 narrows x to 1.2; the object began 5 frames ago at 30 fps.
    std::snprintf(line, sizeof(line),
                  "true %.3f %.3f %.3f %.3f %.3f %.3f 1.200 1.500 1.500 %.3f %.3f %.3f 0.750 150.000 0.200 0.167 "
                  "5.000 50.000",
                  10.0 * k, -5.0 * k, 2.0 * k, 4.0 * k, 5.0 * k, 6.0 * k, 1.0 * k, 2.0 * k, 3.0 * k);
    expected.push_back(line);
  }
  std::string nothing = "false";
  // One "none" for each of the 18 keys in the reader's list; a key added there changes this count.
  for (int i = 0; i < 18; ++i) nothing += " none";
  expected.push_back(nothing);  // the group control is no object with a picture of its own
  expected.push_back(nothing);
  std::vector<std::string> printed;
  for (const GpuTest::LogLine& line : logLines()) {
    if (line.type == "SCRIPT" && line.place == "Test") printed.push_back(line.text);
  }
  EXPECT_EQ(printed, expected);
  EXPECT_TRUE(exceptions("Effect::ScriptFilter::filterVideo").empty());
}

}  // namespace
