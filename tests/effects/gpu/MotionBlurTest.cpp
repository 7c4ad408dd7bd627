#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/MovementCatalog.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/MotionBlurFilter.h"
#include "effects/objects/ObjectEffects.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "render/CacheService.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using GpuTest::Pixel;
using Render::RenderTaskType;

constexpr Pixel kWhite{1, 1, 1, 1};
constexpr Pixel kRed{1, 0, 0, 1};
constexpr Pixel kBlue{0, 0, 1, 1};
constexpr float kDecay = 0.76094f;  // 分解能 10, 間隔 1
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 8;

// One 4 x 4 solid on a 64 x 8 scene, drawn by the standard drawing and blurred. With "X" moving 10
// pixels a frame, the ten sub-frames of a frame lie on whole pixels, one apart, so the trail can be
// computed exactly.
class MotionBlurTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    caches = std::make_unique<System::Singleton<Cache::CacheService>>();
    vramMegabytes = caches->get().vram.setting.megabytes;
    Edit::Scene& scene = makeScene(0);
    scene.width = kWidth;
    scene.height = kHeight;
    input = std::make_shared<RenderTest::SolidInput>(kWhite, 4, 4, "solid", &log);
    output = std::make_shared<Effect::VideoOutput>();
    blur = std::make_shared<Effect::MotionBlurFilter>();
    object = addObject(scene, 0, {input, output, blur}, 0, 10);
  }
  void TearDown() override {
    object.reset();
    worker.reset();
    // The cache size is the program's setting: the tests after this one find it as it was.
    caches->get().vram.setCacheSize(vramMegabytes);
    caches.reset();
    RenderFixture::TearDown();
  }
  // "X" from 0 at the first frame to 100 at the last.
  void moving() {
    output->x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *object);
    output->x.setValue(0, 0);
    output->x.setValue(100, 1);
  }
  size_t inputsRun() {
    const std::vector<std::string> events = log.events();
    const size_t n = static_cast<size_t>(std::count(events.begin(), events.end(), std::string("input:solid")));
    log.clear();
    return n;
  }
  // The square's coverage of each column when it is drawn at "X" = x.
  static std::vector<float> square(int32_t x) {
    std::vector<float> columns(kWidth, 0);
    for (int32_t c = 30 + x; c <= 33 + x; ++c) columns.at(static_cast<size_t>(c)) = 1;
    return columns;
  }
  // The columns after the sub-frames at x0 + 1 .. x0 + 10 were blended over the columns given.
  static std::vector<float> trail(std::vector<float> columns, int32_t x0, float decay) {
    for (int32_t k = 1; k <= 10; ++k) {
      const std::vector<float> drawn = square(x0 + k);
      for (size_t c = 0; c < columns.size(); ++c) columns[c] = drawn[c] * (1 - decay) + columns[c] * decay;
    }
    return columns;
  }
  // White premultiplied: every channel of rows 2..5 is the column's coverage, the rest is clear.
  void expectColumns(const RenderTest::FrameResult& frame, const std::vector<float>& columns, const std::string& what) {
    ASSERT_TRUE(frame.completed) << what;
    ASSERT_EQ(frame.width, static_cast<uint32_t>(kWidth)) << what;
    int32_t misses = 0;
    for (uint32_t y = 0; y < frame.height; ++y) {
      for (uint32_t x = 0; x < frame.width; ++x) {
        const float v = y >= 2 && y <= 5 ? columns[x] : 0;
        const Pixel p = frame.at(x, y);
        for (int c = 0; c < 4; ++c) {
          if (std::fabs(p[c] - v) > 4e-3f && misses++ < 8) {
            ADD_FAILURE() << what << " at (" << x << ", " << y << ") channel " << c << ": " << p[c] << " != " << v;
          }
        }
      }
    }
  }

  std::unique_ptr<System::Singleton<Cache::CacheService>> caches;
  int32_t vramMegabytes = 0;
  std::shared_ptr<RenderTest::SolidInput> input;
  std::shared_ptr<Effect::VideoOutput> output;
  std::shared_ptr<Effect::MotionBlurFilter> blur;
  std::shared_ptr<Edit::Object> object;
};

TEST(MotionBlurDecayTest, DecayFollowsIntervalResolutionAndTheObjectsEnds) {
  struct Case {
    const char* what;
    double interval;
    int32_t count;
    double sinceStart, untilEnd;
    float decay;
  };
  const Case cases[] = {
      {"分解能 10, 間隔 1", 1, 10, 50, 50, kDecay},
      {"分解能 1, 間隔 1", 1, 1, 50, 50, 1 - 1 / (1 / 3.14159265f + 1)},
      {"間隔 100", 100, 100, 1e9, 1e9, 1 - 1 / (10000 / 3.14159265f + 1)},
      {"at the object's first frame", 1, 10, 0, 50, 0},
      {"half a frame in", 1, 10, 0.5, 50, 1 - 1 / (5 / 3.14159265f + 1)},
      {"0.2 frames before the last", 1, 10, 50, 0.2, 1 - 1 / (2 / 3.14159265f + 1)},
      {"at the last frame", 1, 10, 50, 0, 0},
      {"past the last frame", 1, 10, 50, -0.1, 0},
      {"past the last frame, at the pole", 1, 1, 50, -3.141592653589793, 0},
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(Effect::MotionBlurFilter::decayOf(k.interval, k.count, k.sinceStart, k.untilEnd), k.decay, 1e-5f)
        << k.what;
  }
}

TEST_F(MotionBlurTest, ItemsAndRegistration) {
  std::vector<std::wstring> labels;
  for (const Effect::EffectItem* item : blur->items) labels.push_back(item->label);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"間隔", L"分解能", L"残像"}));
  struct Range {
    const Effect::EffectItemNumber& item;
    double value, min, max, scale;
  };
  for (const Range& r : {Range{blur->interval, 1, 0, 100, 100}, Range{blur->resolution, 10, 1, 100, 1}}) {
    EXPECT_EQ(r.item.scale, r.scale) << System::toNarrow(r.item.label);
    EXPECT_EQ(r.item.defaultValue, r.value * r.scale) << System::toNarrow(r.item.label);
    EXPECT_EQ(r.item.minValue, r.min * r.scale) << System::toNarrow(r.item.label);
    EXPECT_EQ(r.item.maxValue, r.max * r.scale) << System::toNarrow(r.item.label);
  }
  EXPECT_FALSE(blur->afterimage.value);
  EXPECT_TRUE(blur->filterObject);
  EXPECT_STREQ(blur->label, L"ぼかし");
  Effect::provideObjectEffects();
  EXPECT_STREQ(Effect::BuiltinEffectTable::instance().keyOf(typeid(Effect::MotionBlurFilter)), L"モーションブラー");
}

// The first frame holds just the picture; the next one the ten sub-frames between, each blended
// over the trail with the decay; "残像" puts the present picture on top unblurred; neither a file
// output's render between two previews nor a VRAM budget of 0 breaks the trail.
TEST_F(MotionBlurTest, TheTrailFollowsTheMotion) {
  struct Case {
    const char* what;
    bool afterimage;
    int32_t fileOutputFrame;  // 0: none
    int32_t vramMegabytes;
  };
  // Each output frame lies before the output's previous one, so that it starts afresh.
  const Case cases[] = {
      {"plain", false, 0, 384},
      {"残像", true, 0, 384},
      {"a file output between", false, 3, 384},
      {"VramCacheSize 0 and a file output between", false, 2, 0},
  };
  moving();
  for (const Case& k : cases) {
    blur->afterimage.value = k.afterimage;
    caches->get().vram.setCacheSize(k.vramMegabytes);
    caches->get().vram.clear();
    // The first frame, as any after a jump backwards, is the picture alone.
    render(RenderTaskType::EditPreview, 0, 5);
    log.clear();
    expectColumns(render(RenderTaskType::EditPreview, 0, 1), square(10), std::string(k.what) + ": first frame");
    EXPECT_EQ(inputsRun(), 2u) << k.what;  // one sub-frame and the object itself
    if (k.fileOutputFrame != 0) {
      // Its own history and image: its first frame starts afresh, and the preview's trail goes on.
      expectColumns(render(RenderTaskType::OneOff, 0, k.fileOutputFrame), square(10 * k.fileOutputFrame),
                    std::string(k.what) + ": the output's frame");
    }
    std::vector<float> expected = trail(square(10), 10, kDecay);
    if (k.afterimage) {
      const std::vector<float> top = square(20);
      for (size_t c = 0; c < expected.size(); ++c) expected[c] = top[c] + expected[c] * (1 - top[c]);
    }
    log.clear();
    expectColumns(render(RenderTaskType::EditPreview, 0, 2), expected, k.what);
    // Ten sub-frames and the object itself: the sub-frame renders start none of their own.
    EXPECT_EQ(inputsRun(), 11u) << k.what;
  }
}

// Rendering a frame again is no reset: the sub-frames all lie at the present time and blend over
// the trail with the decay. At the object's first frame the decay is 0, so the trail starts afresh.
TEST_F(MotionBlurTest, ReRendersBlendAndTheObjectsStartResets) {
  struct Case {
    const char* what;
    int32_t frame;
    float redLeft;
  };
  const Case cases[] = {
      {"frame 5 again", 5, std::pow(kDecay, 10.0f)},
      {"the object's first frame again", 0, 0},
  };
  for (const Case& k : cases) {
    render(RenderTaskType::EditPreview, 0, 9);
    input->color = kRed;
    render(RenderTaskType::EditPreview, 0, k.frame);  // backwards: afresh, red
    input->color = kBlue;
    const RenderTest::FrameResult frame = render(RenderTaskType::EditPreview, 0, k.frame);
    ASSERT_TRUE(frame.completed) << k.what;
    expectPixel(frame.at(32, 4), {k.redLeft, 0, 1 - k.redLeft, 1}, k.what);
    expectPixel(frame.at(20, 4), {0, 0, 0, 0}, k.what);
    input->color = kWhite;
  }
}

TEST_F(MotionBlurTest, IntervalZeroPassesThePictureThrough) {
  moving();
  blur->interval.setValue(0, 0);
  render(RenderTaskType::EditPreview, 0, 1);
  log.clear();
  expectColumns(render(RenderTaskType::EditPreview, 0, 2), square(20), "間隔 0");
  EXPECT_EQ(inputsRun(), 1u);
  EXPECT_EQ(caches->get().vram.objectImageCount(), 0u);
}

// A filter object's blur (a whole-frame context) renders the layers above it at the sub-frame
// times and hands on the trail of those frames, drawn here over the sharp picture of layer 0.
TEST_F(MotionBlurTest, AWholeFrameBlurTrailsTheLayersAbove) {
  moving();
  object->effects.pop_back();
  auto stand = std::make_shared<RenderTest::SolidInput>(Pixel{0, 0, 0, 0}, 1, 1, "filter", &log);
  stand->onPreInput = [](Render::RenderObject& c) { c.singleObject = true; };
  addObject(*project.findScene(0), 1, {stand, std::make_shared<RenderTest::OffsetOutput>(), blur}, 0, 10);
  const auto over = [](const std::vector<float>& top, const std::vector<float>& under) {
    std::vector<float> out(top.size());
    for (size_t c = 0; c < top.size(); ++c) out[c] = top[c] + under[c] * (1 - top[c]);
    return out;
  };
  render(RenderTaskType::EditPreview, 0, 5);
  expectColumns(render(RenderTaskType::EditPreview, 0, 1), square(10), "first frame");
  expectColumns(render(RenderTaskType::EditPreview, 0, 2), over(trail(square(10), 10, kDecay), square(20)),
                "the next frame");
}

// With a camera control active and the preview's free camera view on, the blur stands aside.
TEST_F(MotionBlurTest, TheFreeCameraViewTurnsItOff) {
  Render::RenderObject context;
  context.scene = project.findScene(0).get();
  context.worker = worker.get();
  context.groupList = std::make_shared<Render::RenderObject::GroupList>(Render::RenderObject::GroupList{object});
  context.setCurrentObject(object);
  context.view.camera = object;
  worker->settings.values.CameraFreeView = 1;
  blur->preInputVideo(context);
  ASSERT_NE(context.subFrameInput, nullptr);
  const std::shared_ptr<Media::ResourceBuffer> picture = GpuTest::makeSolidImage(4, 4, kWhite);
  EXPECT_EQ(blur->filterVideo(context, picture), picture);
  worker->flushObjectTasks();
  EXPECT_EQ(caches->get().vram.objectImageCount(), 0u);
}

// A context of a sub-frame render queues nothing and leaves the context as it is.
TEST_F(MotionBlurTest, SubFrameRendersStartNoSubFrames) {
  Render::RenderObject context;
  context.scene = project.findScene(0).get();
  context.object = object;
  context.worker = worker.get();
  context.targetObject = true;
  blur->preInputVideo(context);
  EXPECT_EQ(context.subFrameInput, nullptr);
  worker->flushObjectTasks();
  EXPECT_EQ(caches->get().vram.objectImageCount(), 0u);
}

}  // namespace
