/*
 * Checks the script calls that run other effects on the current image: obj.effect with a named
 * filter, obj.effect without arguments, and obj.multiobject. Each test hands run() a script and an
 * image, then compares the returned image, the frame or the log. A known filter stands after the
 * script in the object's effect list, so its halving of the colour shows in the numbers whether
 * and how often the rest of the list ran. Log lines and the frame's content pile up over the runs
 * of one test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effects/filters/BlurFilter.h"
#include "foundation/Singleton.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/graphics/gpu/GpuTestSupport.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/script/gpu/ScriptDrawTestSupport.h"

namespace {

using GpuTest::Pixel;

// A 16 x 8 scene whose object is a solid input, an output that composes at the view's position,
// the script and a filter that halves the picture.
class ScriptEffectApiTest : public GpuTest::GpuFixture {
 protected:
  void SetUp() override {
    GpuFixture::SetUp();
    // The service is built on the table, which is declared before it as a member and therefore
    // destroyed after it.
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
    scene = std::make_unique<Edit::Scene>(0, 0);
    scene->width = 16;
    scene->height = 8;
    script = std::make_shared<Effect::ScriptFilter>(L"Test");
    script->createResource();
    half = std::make_shared<RenderTest::ScaleFilter>(0.5f);
    object = std::make_shared<Edit::Object>(nullptr);
    object->layer = 0;
    object->end = 59;
    // The order matters: the halving filter follows the script, so it is what obj.effect() without
    // arguments and the rounds of obj.multiobject run.
    object->effects = {std::make_shared<RenderTest::SolidInput>(Pixel{1, 1, 1, 1}, 2, 2),
                       std::make_shared<RenderTest::OffsetOutput>(), script, half};
    frame = std::make_unique<Media::RenderBuffer>();
    frame->createTexture2D(16, 8);
    // Transparent black, so a pixel that nothing was drawn on reads as four zeros.
    const Pixel clear{0, 0, 0, 0};
    context().clearRenderTargetView(frame->createRenderTargetView(), clear.data());
    target.scene = scene.get();
    target.renderKind = Effect::EffectContext::RenderKind::Video;
    target.view.target = frame.get();
    target.groupList = std::make_shared<std::vector<std::shared_ptr<Edit::Object>>>(1, object);
    target.setCurrentObject(object);
  }
  void TearDown() override {
    // Cleared before the frame is freed, since it holds a plain pointer to it.
    target = Render::RenderObject();
    object.reset();
    script.reset();
    frame.reset();
    effects.reset();
    GpuFixture::TearDown();
  }

  // The folder is just a name here, as no script in these tests loads a file.
  Effect::ScriptEffect::RunResult run(const std::string& text, std::shared_ptr<Media::ResourceBuffer> image) {
    ScriptTest::setScript(*script, {L"Test", text}, L"/scripts");
    return script->runEffectScript(target, std::move(image), text);
  }
  std::vector<std::string> scriptLines() {
    std::vector<std::string> out;
    for (const GpuTest::LogLine& line : logLines()) {
      // Keeps the lines logged under the name that run() gives the script. Lines of earlier runs
      // in the same test are included.
      if (line.place == "Test") out.push_back(line.text);
    }
    return out;
  }
  // A picture whose texels differ, exact in half floats.
  static std::vector<Pixel> pattern(uint32_t w, uint32_t h) {
    std::vector<Pixel> pixels;
    for (uint32_t y = 0; y < h; ++y) {
      // Sixteenths need few binary digits: x 11 and y 9 give 0.6875 and 0.5625 without rounding,
      // so pictures can be compared for equality.
      for (uint32_t x = 0; x < w; ++x) pixels.push_back({x / 16.0f, y / 16.0f, 0.25f, 1});
    }
    return pixels;
  }

  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
  std::unique_ptr<Edit::Scene> scene;
  std::shared_ptr<Effect::ScriptFilter> script;
  std::shared_ptr<RenderTest::ScaleFilter> half;
  std::shared_ptr<Edit::Object> object;
  std::unique_ptr<Media::RenderBuffer> frame;
  Render::RenderObject target;
  System::Singleton<Plugin::ScriptService> scripts;
};

TEST_F(ScriptEffectApiTest, AnotherFilterRunsOnTheImageWithTheGivenParameters) {
  ASSERT_NE(effects->get().registerEffect<Effect::BlurFilter>(), nullptr);
  auto source = std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeImage(12, 10, pattern(12, 10)));
  // One value is a number and one a numeric string, and both must arrive. The unknown name
  // 'nothing' is logged but does not stop the filter or the other parameters.
  const auto result = run("obj.effect('放射ブラー', '範囲', 30, 'X', '5', 'nothing', 1)", source);
  ASSERT_NE(result.image, nullptr);

  // The same filter run directly.
  auto direct = std::dynamic_pointer_cast<Effect::BlurFilter>(effects->get().getEffect(L"放射ブラー"));
  ASSERT_NE(direct, nullptr);
  direct->range.setValue(30, 0);
  direct->x.setValue(5, 0);
  // A copy, so whatever the direct run changes in it does not reach the fixture's target.
  Render::RenderObject plain = target;
  // A new picture of the same pattern keeps the expected result independent of what the script run
  // did to source.
  auto expected =
      direct->filterVideo(plain, std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeImage(12, 10, pattern(12, 10))));
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(result.image->width, expected->width);
  EXPECT_EQ(result.image->height, expected->height);
  EXPECT_EQ(readPixels(result.image->texture.get()), readPixels(expected->texture.get()));
  EXPECT_EQ(scriptLines(), (std::vector<std::string>{"invalid filter effect param. effect=放射ブラー param=nothing"}));
}

TEST_F(ScriptEffectApiTest, WhatIsNoVideoFilterOrNoImageChangesNothing) {
  auto source = std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeSolidImage(2, 2, {1, 0, 0, 1}));
  // An input effect is no filter.
  effects->get().registerEffect<ScriptDrawTest::NoPictureInput>();
  auto result = run("obj.effect('solid') obj.effect('unknown')", source);
  // Compares the pointers: the very same buffer comes back, not an equal copy.
  EXPECT_EQ(result.image, source);
  EXPECT_EQ(scriptLines(),
            (std::vector<std::string>{"invalid filter effect. effect=solid", "invalid filter effect. effect=unknown"}));
  // Without an image the call does nothing at all.
  result = run("obj.effect('unknown') obj.effect()", nullptr);
  EXPECT_EQ(result.image, nullptr);
  // Still the two lines of the first run, so the second run logged nothing, not even for the
  // unknown name.
  EXPECT_EQ(scriptLines().size(), 2u);
}

TEST_F(ScriptEffectApiTest, WithoutArgumentsTheFollowingFiltersRunNowUnlessInAFilterObject) {
  auto source = std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeSolidImage(2, 2, {1, 1, 1, 1}));
  auto result = run("obj.effect()", source);
  ASSERT_NE(result.image, nullptr);
  // White halved once gives 0.5 in all four channels of the 2 x 2 picture.
  EXPECT_EQ(readPixels(result.image->texture.get()), std::vector<Pixel>(4, Pixel{0.5f, 0.5f, 0.5f, 0.5f}));
  // With this flag set the call leaves the following filters alone, and the image given comes back
  // itself.
  target.singleObject = true;
  result = run("obj.effect()", source);
  EXPECT_EQ(result.image, source);
}

TEST_F(ScriptEffectApiTest, MultiobjectDrawsOneCopyPerIndex) {
  auto source = std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeSolidImage(2, 2, {1, 1, 1, 1}));
  const auto result = run(
      "local seen = {}\n"
      "obj.multiobject(3, function() obj.ox = obj.index * 4 - 4 seen[#seen + 1] = obj.index .. '/' .. obj.num end)\n"
      "print(table.concat(seen, ' '))",
      source);
  EXPECT_TRUE(result.drawn);
  EXPECT_EQ(scriptLines(), (std::vector<std::string>{"0/3 1/3 2/3"}));
  // Copies centred 4 pixels apart, each through the filter after the script (halved once more per
  // round, as each round starts from the previous result).
  const std::vector<Pixel> pixels = readPixels(frame->texture.get());
  auto at = [&](uint32_t x, uint32_t y) { return pixels[y * 16 + x]; };
  EXPECT_EQ(at(3, 3), (Pixel{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(at(7, 4), (Pixel{0.25f, 0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(at(12, 4), (Pixel{0.125f, 0.125f, 0.125f, 0.125f}));
  EXPECT_EQ(at(5, 3), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(at(14, 3), (Pixel{0, 0, 0, 0}));
}

TEST_F(ScriptEffectApiTest, MultiobjectLimitsCountsAndNesting) {
  auto source = std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeSolidImage(2, 2, {1, 1, 1, 1}));
  // A count of 0 never calls the function, yet the run counts as drawn; the frame stays as it was
  // cleared.
  auto result = run("obj.multiobject(0, function() error('never') end)", source);
  EXPECT_TRUE(result.drawn);
  EXPECT_EQ(readPixels(frame->texture.get()), std::vector<Pixel>(16 * 8, Pixel{0, 0, 0, 0}));

  auto errorOf = [&](const std::string& text) {
    try {
      run(text, source);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // 2^20 objects times 4096 copies would be 2^32, one more than an unsigned 32-bit number can
  // hold, so the call is refused although 4096 alone is a modest count.
  target.num = 1 << 20;
  EXPECT_NE(errorOf("obj.multiobject(4096, function() end)").find("invalid multiobject count"), std::string::npos);
  // With a num of 1 the count itself is what is too large.
  target.num = 1;
  EXPECT_NE(errorOf("obj.multiobject(2^40, function() end)").find("invalid multiobject count"), std::string::npos);
  // The function passes itself on without end. The nesting must stop with a script error that can
  // be caught, not by exhausting the process's stack.
  const std::string deep = errorOf("local function f() obj.multiobject(1, f) end f()");
  EXPECT_NE(deep.find("C stack overflow"), std::string::npos) << deep;
  // An error raised within a round comes out of the whole run with its message.
  EXPECT_NE(errorOf("obj.multiobject(1, function() error('inside') end)").find("inside"), std::string::npos);
  // The target and the script are the ones the failed runs used, so this also shows that those
  // runs left both usable.
  target.index = 0;
  result = run("obj.multiobject(1, function() end)", source);  // the next run is normal
  EXPECT_TRUE(result.drawn);
}

}  // namespace
