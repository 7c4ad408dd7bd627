// Custom objects, "スクリプト制御" and script filters rendered by the video worker in 160 x 90 scenes
// on the device and read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/objects/BasicOutput.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using RenderTest::FrameResult;
using RenderTest::Pixel;

constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kRed{1, 0, 0, 1};

class ScriptObjectsTest : public RenderTest::DrawingRenderFixture {
 protected:
  // A script file's prototype of kind T holding the text, then an instance of it as the registry
  // makes one.
  template <typename T>
  std::shared_ptr<T> fromFile(const std::string& text) {
    auto prototype = std::make_shared<T>(L"Test");
    prototype->createResource();
    Effect::ScriptFileParser::setScript(*prototype, {L"Test", text}, L"/scripts", nullptr, nullptr);
    auto effect = std::dynamic_pointer_cast<T>(prototype->create());
    effect->shareResource(*prototype);
    prototypes.push_back(prototype);
    return effect;
  }
  std::shared_ptr<Effect::ScriptEdit> scriptEdit(const std::wstring& text) {
    auto edit = std::make_shared<Effect::ScriptEdit>();
    edit->createResource();
    edit->script.text = text;
    return edit;
  }
  // A red 20 x 20 square in the middle, then the filters.
  void squareWith(std::vector<std::shared_ptr<Effect::EffectBase>> filters) {
    std::vector<std::shared_ptr<Effect::EffectBase>> chain{std::make_shared<RenderTest::SolidInput>(kRed, 20, 20),
                                                           std::make_shared<Effect::VideoOutput>()};
    for (auto& filter : filters) chain.push_back(std::move(filter));
    addObject(scene160(), 0, std::move(chain));
  }
  std::vector<std::string> exceptions(const std::string& place) {
    std::vector<std::string> out;
    for (const GpuTest::LogLine& line : logLines()) {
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
  auto custom = fromFile<Effect::ScriptInput>("obj.load(\"figure\", \"四角形\", 0xff0000, 40)\nerror(\"broken\")");
  addObject(scene160(), 0, {custom, std::make_shared<Effect::VideoOutput>()});
  const FrameResult f = frame();
  ASSERT_TRUE(f.completed);
  for (const Pixel& p : f.pixels) ASSERT_EQ(p[3], 0);
  const std::vector<std::string> lines = exceptions("Effect::ScriptInput::inputVideo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("broken"), std::string::npos) << lines[0];
}

TEST_F(ScriptObjectsTest, ScriptControlAndScriptFiltersWorkOnTheObjectsImage) {
  struct Case {
    const char* what;
    bool fromFile;
    std::string text;
    Pixel centre;  // the square's middle
    bool exception;
  };
  const Case cases[] = {
      {"an empty script leaves the picture", false, "", kRed, false},
      {"the placement read back", false, "obj.alpha = 0.5", {0.5f, 0, 0, 0.5f}, false},
      {"a script filter's file", true, "obj.alpha = obj.alpha * 0.25", {0.25f, 0, 0, 0.25f}, false},
      {"a new image replaces it", false, "obj.load(\"figure\", \"四角形\", 0x0000ff, 10)", {0, 0, 1, 1}, false},
      {"a removed image ends the chain", true, "obj.load(\"figure\", \"四角形\", 0xffffff, 0)", kClear, false},
      {"an error draws nothing", false, "error(\"broken\")", kClear, true},
  };
  for (const Case& k : cases) {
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

}  // namespace
