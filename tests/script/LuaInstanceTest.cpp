/*
 * Runs small Lua scripts through a script instance and checks both the values a script can read
 * and what its changes leave in the render context. The fixture builds one scene, object and
 * context with fixed numbers, and the fake source supplies the script record and named items.
 * Constructing an instance makes it current, and executing a script then reads from and writes to
 * that shared context. The last test covers the scale conversions alone, without an engine.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/LuaInstance.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

using Plugin::ScriptOrigin;

class ProbeEffect : public Effect::EffectBase {
 public:
  explicit ProbeEffect(Effect::EffectMedia media)
      : EffectBase(L"probe", Effect::EffectKind::Filter, media, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
};

// A script effect as the instance reads it.
class FakeSource : public Plugin::ScriptSource {
 public:
  FakeSource(Effect::EffectMedia media, ScriptOrigin origin) : effect_(media) { record.origin = origin; }
  const Plugin::ScriptRecord& scriptRecord() const override { return record; }
  size_t itemCount() const override { return keys.size(); }
  const std::string& itemKey(size_t index) const override { return keys[index]; }
  const Effect::EffectItem& item(size_t index) const override { return *items[index]; }
  const Effect::EffectBase& effect() const override { return effect_; }

  Plugin::ScriptRecord record{L"probe.anm2", L"", "", "", false, ScriptOrigin::TrustedFile};
  // Parallel to items: index i names the item at i. The count comes from this vector, so items
  // must be at least as long.
  std::vector<std::string> keys;
  // Not owned. The tests declare the items before the instance, so they outlive it.
  std::vector<Effect::EffectItem*> items;
  Effect::EffectItemList list;

 private:
  ProbeEffect effect_;
};

class LuaInstanceTest : public ::testing::TestWithParam<const char*> {
 protected:
  LuaInstanceTest() : scene(0, 0) {
    scene.width = 640;
    scene.height = 360;
    scene.videoRate = 30;
    scene.videoScale = 1;
    object = std::make_shared<Edit::Object>(nullptr);
    object->start = 10;
    object->end = 69;
    object->layer = 2;
    context.scene = &scene;
    context.object = object;
    context.layer = 2;
    // With the start at 10, frame 25 gives obj.frame as 25 - 10 - 5 + 0.5 = 10.5. The object spans
    // 60 frames, and taking off the 5 gives obj.totalframe 55.
    context.time = 25;
    context.partFrame = 5;
    context.timeOverrun = 0.5;
    engine = ScriptTest::makeEngine(GetParam(), lock);
  }

  Edit::Scene scene;
  std::shared_ptr<Edit::Object> object;
  Render::RenderObject context;
  // Declared before the engine that is built with it, so the engine is destroyed first.
  Plugin::LuaLock lock;
  std::unique_ptr<Plugin::LuaBase> engine;
};

TEST_P(LuaInstanceTest, AnEffectRunSeesItsObjectAndHandsBackWhatItChanged) {
  FakeSource source(Effect::EffectMedia::Video, ScriptOrigin::TrustedFile);
  Effect::EffectItemNumber speed(source.list, L"speed", 3, 0, 10, 1);
  source.keys = {"@local speed"};
  source.items = {&speed};
  Plugin::LuaInstance instance(*engine, source, context);
  EXPECT_EQ(Plugin::LuaInstance::current(), &instance);
  // The layer reads as 3 because scripts count from one. The write to obj.x must not reach the
  // view, while ox moves it by 10. For scale, x is 1.5 * 2 = 3, and the negative aspect shrinks y
  // to 1.5 * (1 - 0.5) = 0.75.
  instance.executeEffect(
      "assert(speed == 3) assert(obj.frame == 10.5, obj.frame) assert(obj.totalframe == 55) "
      "assert(obj.time == 10.5 / 30) assert(obj.framerate == 30) assert(obj.screen_w == 640 and obj.layer == 3) "
      "assert(obj.w == 0 and obj.zoom == 1 and obj.aspect == 0 and obj.sx == 1) "
      "obj.ox = obj.ox + 10 obj.x = 999 obj.sx = 2 obj.zoom = 1.5 obj.aspect = -0.5 obj.alpha = 0.25");
  EXPECT_EQ(context.view.x, 10.0f);
  EXPECT_EQ(context.view.zoomX, 3.0f);
  EXPECT_EQ(context.view.zoomY, 0.75f);
  EXPECT_EQ(context.view.alpha, 0.25f);
}

TEST_P(LuaInstanceTest, AudioRunsGetNoPlacementVariables) {
  FakeSource source(Effect::EffectMedia::Audio, ScriptOrigin::TrustedFile);
  Plugin::LuaInstance instance(*engine, source, context);
  // Writing ox still succeeds as a plain table field, but the view must stay at 0.
  instance.executeEffect("assert(obj.frame == 10.5) assert(obj.ox == nil and obj.zoom == nil) obj.ox = 5");
  EXPECT_EQ(context.view.x, 0.0f);
}

TEST_P(LuaInstanceTest, ProjectCodeRunsRestrictedAndMovementsNestOnTheNextState) {
  FakeSource source(Effect::EffectMedia::Video, ScriptOrigin::ProjectRun);
  Effect::EffectItemString code(source.list, L"code", L"obj.screen_w / 2", 100);
  source.keys = {"@local half"};
  source.items = {&code};
  Plugin::LuaInstance instance(*engine, source, context);
  // The text item is evaluated as an expression, so half is 640 / 2 = 320. The pcall fails only if
  // indexing io raises an error; a nil io.open would return normally and trip the assert.
  instance.executeEffect("assert(half == 320) assert(not pcall(function() return io.open end))");
  {
    Plugin::LuaInstance movement(
        *engine, Plugin::ScriptRecord{L"move.tra2", L"", "", "", false, ScriptOrigin::TrustedFile}, context);
    EXPECT_EQ(Plugin::LuaInstance::current(), &movement);
    EXPECT_EQ(movement.executeMovement("return 6 * 7"), 42);
  }
  // Leaving the block destroys the movement, which must make the outer instance current again.
  EXPECT_EQ(Plugin::LuaInstance::current(), &instance);
  EXPECT_THROW(instance.executeEffect("error('fails')"), std::exception);
}

// The engine name becomes the test suffix, so it must be unique and hold only characters
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Engines, LuaInstanceTest, ::testing::Values("lua", "luaJIT"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(ScaleVariables, ZoomAndAspectOfBothGenerations) {
  struct Case {
    bool previous;
    std::array<double, 3> before;
    Plugin::ScaleVariables read;
    std::array<double, 3> after;
  };
  // Positive aspect shrinks x, negative shrinks y: zoom 2 with aspect 0.5 gives x = 1, y = 2. In
  // the previous generation z follows the change in zoom, so {2, 1, 1} read back as zoom 2, aspect
  // -0.5 stays as it was. A zero scale before must still take the new zoom.
  const Case cases[] = {
      {true, {1, 1, 1}, {2, 0, 1, 1, 1}, {2, 2, 2}},        {true, {1, 1, 1}, {2, 0.5, 1, 1, 1}, {1, 2, 2}},
      {true, {0, 0, 0}, {3, 0, 1, 1, 1}, {3, 3, 3}},        {true, {2, 1, 1}, {2, -0.5, 1, 1, 1}, {2, 1, 1}},
      {false, {1, 1, 1}, {1.5, 0, 2, 1, 1}, {3, 1.5, 1.5}}, {false, {1, 1, 1}, {1.5, -0.5, 2, 1, 1}, {3, 0.75, 1.5}},
      {false, {1, 1, 1}, {1, 0.5, 1, 1, 1}, {0.5, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Plugin::scaleFromVariables(c.previous, c.before, c.read), c.after);

  struct Seen {
    std::array<double, 3> scale;
    double zoom, aspect;
  };
  // Zoom is the largest of the three axes, and aspect compares x with y: {1, 2, 1} gives 1 - 1/2 =
  // 0.5. When both are zero, aspect is 0 rather than the result of a division by zero.
  const Seen seen[] = {{{1, 2, 1}, 2, 0.5}, {{2, 1, 3}, 3, -0.5}, {{0, 0, 1}, 1, 0}, {{2, 2, 1}, 2, 0}};
  for (const Seen& s : seen) {
    const Plugin::ScaleVariables variables = Plugin::scaleVariablesOf(true, s.scale);
    EXPECT_EQ(variables.zoom, s.zoom);
    EXPECT_EQ(variables.aspect, s.aspect);
  }
  EXPECT_EQ(Plugin::scaleVariablesOf(false, {2, 3, 4}).zoom, 1);
}

}  // namespace
