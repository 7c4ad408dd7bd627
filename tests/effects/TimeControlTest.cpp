#include "effects/objects/TimeControl.h"

#include <gtest/gtest.h>

#include <memory>

#include "effect/EffectNames.h"
#include "effect/EffectService.h"
#include "effect/MovementCatalog.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderObject.h"
#include "tests/effect/RegistryTestSupport.h"

namespace {

class TimeControlTest : public RegistryTest::FolderFixture {
 protected:
  // The prototype as the registry leaves it: "位置" moving linearly 0 -> 100.
  Effect::TimeControl& registered() {
    table.provide<Effect::TimeControl>(Effect::EffectName::TimeControl);
    service = std::make_unique<Effect::EffectService>(table);
    return service->getDefaultEffect<Effect::TimeControl>();
  }
  // A time control object over [start, end] carrying a copy of the registered item values.
  std::shared_ptr<Edit::Object> objectOf(Effect::TimeControl& prototype, int32_t start, int32_t end) {
    auto effect = std::make_shared<Effect::TimeControl>();
    effect->setItemData(prototype);
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = start;
    object->end = end;
    object->effects = {effect};
    return object;
  }
  static Effect::TimeControl& effectOf(const std::shared_ptr<Edit::Object>& object) {
    return static_cast<Effect::TimeControl&>(*object->effects.front());
  }
  // The time and frame the layers below see at the frame, in a video walk.
  std::pair<double, int32_t> video(const std::shared_ptr<Edit::Object>& object, int32_t frame) {
    Render::RenderObject context;
    context.scene = &scene;
    context.frame = context.baseFrame = frame;
    context.time = frame;
    context.setCurrentObject(object);
    effectOf(object).preInputVideo(context);
    return {context.time, context.frame};
  }
  Render::RenderObjectAudio audio(const std::shared_ptr<Edit::Object>& object, int32_t frame) {
    Render::RenderObjectAudio context;
    context.scene = &scene;
    context.audioRate = scene.audioRate;
    context.frame = context.baseFrame = frame;
    context.time = frame;
    context.firstSample = context.sampleOfFrame(frame);
    context.setCurrentObject(object);
    effectOf(object).preInputAudio(context);
    return context;
  }

  Effect::BuiltinEffectTable table;
  System::Singleton<Setting::UserSettingFile> userSettings;
  std::unique_ptr<Effect::EffectService> service;
  Edit::Scene scene{0, 0};
};

TEST_F(TimeControlTest, HeaderItemsAndTheRegisteredMovement) {
  Effect::TimeControl& prototype = registered();
  EXPECT_EQ(prototype.name, Effect::EffectName::TimeControl);
  EXPECT_EQ(prototype.kind, Effect::EffectKind::Control);
  EXPECT_EQ(prototype.media, Effect::EffectMedia::VideoAudio);
  EXPECT_EQ(static_cast<int>(prototype.flag), 5);
  EXPECT_STREQ(prototype.label, L"オブジェクト制御");
  std::vector<std::wstring> labels;
  for (const Effect::EffectItem* item : prototype.items) labels.push_back(item->label);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"位置", L"繰り返し", L"コマ落ち", L"対象レイヤー数"}));
  EXPECT_EQ(prototype.position.movement, &Effect::linearSpeedMovement());
  ASSERT_EQ(prototype.position.values.size(), 2u);
  EXPECT_DOUBLE_EQ(prototype.position.valueAt(0), 0);
  EXPECT_DOUBLE_EQ(prototype.position.valueAt(1), 100);
  EXPECT_EQ(&prototype.getLayerRange(), &prototype.layers);
  // A plain instance keeps the class's single default value.
  EXPECT_EQ(Effect::TimeControl().position.values.size(), 1u);
}

TEST_F(TimeControlTest, TheMappingOfTheLayersBelow) {
  Effect::TimeControl& prototype = registered();
  struct Case {
    const char* what;
    int32_t start, end;
    std::vector<double> position;  // empty: as registered
    int32_t repeat, drop, frame;
    double time;       // video
    double audioTime;  // audio (drop taken as 1)
  };
  const Case cases[] = {
      {"default: unchanged", 10, 20, {}, 1, 1, 13, 13, 13},
      {"default at the last frame", 10, 20, {}, 1, 1, 20, 20, 20},
      {"fixed at 50: the middle", 10, 20, {50}, 1, 1, 13, 15, 15},
      {"fixed at 50, later frame", 10, 20, {50}, 1, 1, 19, 15, 15},
      {"100 -> 0: backwards", 10, 20, {100, 0}, 1, 1, 13, 17, 17},
      {"repeat 2, first pass", 10, 20, {}, 2, 1, 13, 16, 16},
      {"repeat 2 wraps at L + 1", 10, 20, {}, 2, 1, 16, 11, 11},
      {"drop 3 holds for three frames", 10, 20, {}, 1, 3, 14, 13, 14},
      {"drop 3, next step", 10, 20, {}, 1, 3, 16, 16, 16},
      {"one frame long", 10, 10, {}, 1, 1, 10, 10, 10},
      {"fractional position", 0, 10, {12.345}, 1, 1, 7, 1.2345, 1.2345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto object = objectOf(prototype, c.start, c.end);
    Effect::TimeControl& effect = effectOf(object);
    if (!c.position.empty()) {
      effect.position.movement = c.position.size() == 1 ? &Effect::noMoveMovement() : &Effect::linearSpeedMovement();
      effect.position.values.assign(c.position.size(), 0);
      for (size_t i = 0; i < c.position.size(); ++i) effect.position.setValue(c.position[i], static_cast<int32_t>(i));
    }
    effect.repeat.value = c.repeat;
    effect.frameDrop.value = c.drop;
    const auto [time, frame] = video(object, c.frame);
    EXPECT_NEAR(time, c.time, 1e-9);
    EXPECT_EQ(frame, static_cast<int32_t>(c.time));
    const Render::RenderObjectAudio a = audio(object, c.frame);
    EXPECT_NEAR(a.time, c.audioTime, 1e-9);
    EXPECT_EQ(a.frame, static_cast<int32_t>(c.audioTime));
  }
}

TEST_F(TimeControlTest, TheAudioFirstSampleIsRoundedFromTheMappedTime) {
  Effect::TimeControl& prototype = registered();
  struct Case {
    int32_t rate, scale, audioRate;
    double position;  // percent of a 10-frame span starting at 0
    int64_t firstSample;
  };
  const Case cases[] = {
      {30, 1, 48000, 12.345, 1975},        // 1975.2
      {30, 1, 48000, 12.347, 1976},        // 1975.52: rounded, not truncated
      {30, 1, 48000, 50, 8000},            // a whole frame
      {30000, 1001, 48000, 12.5, 2002},    // 2002.0
      {30000, 1001, 44100, 33.333, 4905},  // 4904.85
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << "/" << c.scale << " " << c.audioRate << " " << c.position);
    scene.videoRate = c.rate;
    scene.videoScale = c.scale;
    scene.audioRate = c.audioRate;
    auto object = objectOf(prototype, 0, 10);
    Effect::TimeControl& effect = effectOf(object);
    effect.position.movement = &Effect::noMoveMovement();
    effect.position.values.assign(1, 0);
    effect.position.setValue(c.position, 0);
    const Render::RenderObjectAudio a = audio(object, 3);
    EXPECT_EQ(a.firstSample, c.firstSample);
    EXPECT_EQ(a.frame, static_cast<int32_t>(c.position * 0.1));
  }
}

}  // namespace
