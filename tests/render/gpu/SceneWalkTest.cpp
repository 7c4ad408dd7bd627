/*
 * Builds small scenes, renders them through the fixture and checks either the pixels or the order
 * of logged events. The pixel tests cover layer composition, clipping and scenes nested in each
 * other; the event tests cover the order in which camera controls and outputs run. Effects from
 * the test support stand in for real ones, and NestedSceneInput starts a second walk from inside
 * the first. Scenes are addressed by the index given to makeScene, which render takes as its
 * second argument.
 */
#include <gtest/gtest.h>

#include "render/RenderVideoWorker.h"
#include "render/ResourceCache.h"
#include "render/WalkStore.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using Render::RenderTaskType;
using RenderTest::FakeControl;
using RenderTest::OffsetOutput;
using RenderTest::Pixel;
using RenderTest::SolidInput;

class SceneWalkTest : public RenderTest::RenderFixture {
 protected:
  // The events of the given kinds, in order.
  std::vector<std::string> eventsOf(std::initializer_list<const char*> kinds) {
    std::vector<std::string> out;
    for (const std::string& e : log.events()) {
      for (const char* k : kinds) {
        // The kind must be followed by ":" or "(", so "control" matches both "control:cam" and
        // "control(later):cam2" but not a longer word that merely starts with it.
        if (e.rfind(std::string(k) + ":", 0) == 0 || e.rfind(std::string(k) + "(", 0) == 0) out.push_back(e);
      }
    }
    return out;
  }
};

// Renders another scene on the walk's thread (as nested scene renders do) and hands its frame to
// the object worker.
class NestedSceneInput : public RenderTest::TestEffect {
 public:
  NestedSceneInput(Edit::Project& project, int32_t sceneId)
      : TestEffect(L"nested", Effect::EffectKind::Input, Effect::EffectMedia::Video, {}, nullptr),
        project(project),
        sceneId(sceneId) {}
  // Runs before inputVideo and leaves the finished frame in preInput, where inputVideo picks it
  // up. The frame number, worker and resource cache are those of the outer render, so both scenes
  // are drawn for the same moment.
  void preInputVideo(Effect::EffectContext& context) override {
    Render::RenderObject& c = context.video();
    auto buffer = std::make_shared<Render::RenderVideoWorker::RenderingBuffer>();
    {
      // The section lives in a block of its own, so the nested render has ended before its buffer
      // is handed on.
      Render::RenderWorkerBase::RenderSection nested(*c.worker, *project.findScene(sceneId), c.frame, *buffer->buffer,
                                                     c.resourceCache, nullptr);
    }
    c.preInput = buffer;
  }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext& context) override {
    // The static cast relies on preInputVideo of this class having filled preInput; nothing checks
    // the type at run time. An empty preInput yields no picture.
    auto* buffer = static_cast<Render::RenderVideoWorker::RenderingBuffer*>(context.video().preInput.get());
    if (!buffer) return nullptr;
    return std::shared_ptr<Media::ResourceBuffer>(buffer->buffer->createResourceBuffer(true));
  }
  // Held by reference, so the project must outlive the effect.
  Edit::Project& project;
  int32_t sceneId;
};

TEST_F(SceneWalkTest, LayersComposeInOrderOverThePremultipliedBackground) {
  // The background is given with straight alpha and composed premultiplied: {0.5, 0.25, 0, 0.5}
  // becomes {0.25, 0.125, 0, 0.5}.
  Edit::Scene& scene = makeScene(0, {0.5f, 0.25f, 0, 0.5f});
  // A 4 x 4 picture centred in the 16 x 8 frame covers x 6 to 9 and y 2 to 5, which is why (6, 2)
  // and (9, 5) are its corners and (10, 2) lies just outside. Half-transparent green over red
  // gives {0, 0.5, 0, 0.5} + 0.5 * {1, 0, 0, 1} = {0.5, 0.5, 0, 1}.
  addSolid(scene, 0, {1, 0, 0, 1}, 4, 4);
  addSolid(scene, 1, {0, 0.5f, 0, 0.5f}, 4, 4);
  addSolid(scene, 2, {0, 0, 1, 1}, 16, 8);  // hidden below
  scene.layerEntry(2).layer->hide = true;
  addSolid(scene, 3, {0, 0, 1, 1}, 16, 8);
  scene.layers[3]->objects.front()->start = 50;  // not active at frame 0
  scene.relayoutObjects();

  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(r.completed);
  ASSERT_EQ(r.width, 16u);
  ASSERT_EQ(r.height, 8u);
  expectPixel(r.at(0, 0), {0.25f, 0.125f, 0, 0.5f}, "background");
  expectPixel(r.at(15, 7), {0.25f, 0.125f, 0, 0.5f}, "background corner");
  expectPixel(r.at(6, 2), {0.5f, 0.5f, 0, 1}, "green over red");
  expectPixel(r.at(9, 5), {0.5f, 0.5f, 0, 1}, "green over red, last pixel");
  expectPixel(r.at(10, 2), {0.25f, 0.125f, 0, 0.5f}, "beside the pictures");
}

TEST_F(SceneWalkTest, HiddenOrEmptyLayersEndNoRange) {
  // A clipping run opened on layer 0 stays open across a hidden and an empty layer and closes only
  // at the normal object of layer 3.
  Edit::Scene& scene = makeScene(0);
  const Pixel s{0.2f, 0.4f, 0.6f, 1};
  addSolid(scene, 0, s);
  auto clip = addSolid(scene, 1, {1, 1, 1, 1}, 4, 4);
  clip->clipping = true;
  addSolid(scene, 2, {0, 1, 0, 1});
  scene.layerEntry(2).layer->hide = true;
  // Layer 3 gets no object, so this red picture is the first visible one above the clipping
  // object. Had the run ended at the hidden or the empty layer, red would also cover (0, 0).
  addSolid(scene, 4, {1, 0, 0, 1});
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(r.completed);
  expectPixel(r.at(7, 3), {1, 0, 0, 1}, "under the mask");
  expectPixel(r.at(0, 0), s, "outside the mask");
}

TEST_F(SceneWalkTest, ClippingKeepsTheSavedFrameOutsideTheMaskAndTintsOnlyTheEditPreview) {
  Edit::Scene& scene = makeScene(0);
  const Pixel s{0.2f, 0.4f, 0.6f, 1};
  const Pixel g{1, 0, 0, 1};
  addSolid(scene, 0, s);
  auto clip = addSolid(scene, 1, {0.25f, 0.25f, 0.25f, 0.25f}, 4, 4);
  clip->clipping = true;
  addSolid(scene, 2, g);

  // The mask's alpha of 0.25 weighs the new frame against the saved one: red 0.2 * 0.75 + 1 * 0.25
  // = 0.4, green 0.4 * 0.75 = 0.3, blue 0.6 * 0.75 = 0.45.
  const Pixel mixed{s[0] * 0.75f + g[0] * 0.25f, s[1] * 0.75f + g[1] * 0.25f, s[2] * 0.75f + g[2] * 0.25f, 1};
  const RenderTest::FrameResult plain = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(plain.completed);
  expectPixel(plain.at(7, 3), mixed, "under the 0.25 mask");
  expectPixel(plain.at(0, 0), s, "outside the mask");

  // The edit preview draws the mask colour "00000080" (premultiplied) over the mask's coverage.
  const float tint = 0.25f * (128.0f / 255.0f);
  const RenderTest::FrameResult edit = render(RenderTaskType::EditPreview, 0);
  ASSERT_TRUE(edit.completed);
  // The tint is 0.25 * 128 / 255, about 0.125, of black, so red drops from 0.4 to about 0.35.
  // Alpha stays 1 because the tint adds back the coverage it takes away.
  expectPixel(edit.at(7, 3), {mixed[0] * (1 - tint), mixed[1] * (1 - tint), mixed[2] * (1 - tint), 1}, "tinted");
  expectPixel(edit.at(0, 0), s, "outside the tint");

  // A clipping object with nothing below it leaves the frame as it was.
  Edit::Scene& alone = makeScene(1);
  addSolid(alone, 0, s);
  auto lonely = addSolid(alone, 1, {1, 1, 1, 1}, 4, 4);
  lonely->clipping = true;
  // Renders the second scene, index 1, in which no picture lies on a layer after the clipping
  // object.
  const RenderTest::FrameResult unchanged = render(RenderTaskType::OneOff, 1);
  expectPixel(unchanged.at(7, 3), s, "nothing below the clipping object");
}

TEST_F(SceneWalkTest, ASceneThatShowsItselfRendersTheRepeatedLevelAsBackground) {
  // Directly: scene 3 shows scene 3.
  Edit::Scene& self = makeScene(3, {1, 0, 0, 0.5f});
  // The background premultiplies to {0.5, 0, 0, 0.5}. The repeated level returns that same colour
  // and is laid over it once: 0.5 + 0.5 * 0.5 = 0.75 for both red and alpha.
  addObject(self, 0, {std::make_shared<NestedSceneInput>(project, 3), std::make_shared<OffsetOutput>()});
  const RenderTest::FrameResult direct = render(RenderTaskType::OneOff, 3);
  ASSERT_TRUE(direct.completed);
  // The nested level is the background only, composed over the background.
  expectPixel(direct.at(3, 3), {0.5f + 0.25f, 0, 0, 0.75f}, "background over background");
  EXPECT_EQ(linesOf("Render::RenderWorkerBase::RenderSection::RenderSection"),
            std::vector<std::string>{"recursive scene. index=3 num=1"});

  // Through another scene: 1 shows 2, which shows 1.
  Edit::Scene& one = makeScene(1);
  Edit::Scene& two = makeScene(2, {0, 0, 1, 1});
  addObject(one, 0, {std::make_shared<NestedSceneInput>(project, 2), std::make_shared<OffsetOutput>()});
  // Scene 1 comes up again inside scene 2 and contributes its background alone, which leaves the
  // opaque blue of scene 2 unchanged.
  addObject(two, 0, {std::make_shared<NestedSceneInput>(project, 1), std::make_shared<OffsetOutput>()});
  const RenderTest::FrameResult through = render(RenderTaskType::OneOff, 1);
  ASSERT_TRUE(through.completed);
  expectPixel(through.at(3, 3), {0, 0, 1, 1}, "scene 2's background");
  // The log is not cleared between the renders, so the first line is still that of scene 3. The
  // num is 1 where a scene shows itself directly and 2 where another scene lies in between.
  EXPECT_EQ(linesOf("Render::RenderWorkerBase::RenderSection::RenderSection"),
            (std::vector<std::string>{"recursive scene. index=3 num=1", "recursive scene. index=1 num=2"}));
}

TEST_F(SceneWalkTest, EveryWalkNestedOnesTooHasAStoreOfItsOwn) {
  // The state a control keeps for the frame, under one key in every walk: the nested walk of
  // layer 1 starts with nothing stored and leaves the outer walk's value alone.
  static const int key = 0;
  std::vector<int> seen;  // walk thread only
  // Makes a hook that records the stored value and then overwrites it. A value of 0 means look
  // without writing, which is what the reader needs.
  const auto touch = [&seen](int value) {
    return [&seen, value](Render::RenderObject& c) {
      // The store hands out a reference, so the assignment below changes what later objects of the
      // same walk see. The first access in a walk reads 0.
      int& state = c.walkStore->get<int>(&key);
      seen.push_back(state);
      if (value) state = value;
    };
  };
  Edit::Scene& outer = makeScene(0);
  Edit::Scene& inner = makeScene(1);
  auto writer = std::make_shared<SolidInput>(Pixel{1, 0, 0, 1}, 2, 2);
  writer->onPreInput = touch(1);
  addObject(outer, 0, {writer, std::make_shared<OffsetOutput>()});
  addObject(outer, 1, {std::make_shared<NestedSceneInput>(project, 1), std::make_shared<OffsetOutput>()});
  auto reader = std::make_shared<SolidInput>(Pixel{0, 1, 0, 1}, 2, 2);
  reader->onPreInput = touch(0);
  addObject(outer, 2, {reader, std::make_shared<OffsetOutput>()});
  auto nested = std::make_shared<SolidInput>(Pixel{0, 0, 1, 1}, 2, 2);
  // Writes 2 under the shared key while the outer walk holds 1. If the two walks shared a store,
  // the reader on layer 2 would record 2.
  nested->onPreInput = touch(2);
  addObject(inner, 0, {nested, std::make_shared<OffsetOutput>()});

  ASSERT_TRUE(render(RenderTaskType::OneOff, 0).completed);
  // The second frame must record the same three numbers; a store kept across frames would give the
  // writer 1 instead of 0.
  ASSERT_TRUE(render(RenderTaskType::OneOff, 0).completed);
  // Per frame: the writer finds nothing, the nested walk finds nothing, the reader finds 1.
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 0, 0, 1}));
}

TEST_F(SceneWalkTest, CameraItemsDrawFarthestFirstThenTranslucentThenTheUnfilmed) {
  Edit::Scene& scene = makeScene(0);
  addObject(scene, 0, {std::make_shared<FakeControl>(Effect::EffectName::CameraControl, "cam", &log)});
  // Adds one object whose input and output log under the same tag and returns it, so that a caller
  // can still change it, as "unfilmed" does.
  const auto item = [&](int32_t layer, const std::string& tag, float z, float alpha) {
    auto output = std::make_shared<OffsetOutput>(0, 0, tag, &log);
    output->z = z;
    output->alpha = alpha;
    return addObject(scene, layer, {std::make_shared<SolidInput>(Pixel{1, 1, 1, 1}, 2, 2, tag, &log), output});
  };
  // The layer order differs from the expected drawing order on purpose. Opaque items go by falling
  // z, 900, 500, 0; the translucent one follows although its z of 1000 is the largest, and the
  // unfilmed one comes after the camera's second call.
  item(1, "near", 0, 1);
  item(2, "far", 500, 1);
  item(3, "translucent", 1000, 0.5f);
  item(4, "unfilmed", 2000, 1)->camera = false;
  item(5, "farthest", 900, 1);
  ASSERT_TRUE(render(RenderTaskType::OneOff, 0).completed);
  EXPECT_EQ(eventsOf({"output", "control"}),
            (std::vector<std::string>{"control:cam", "output:farthest", "output:far", "output:near",
                                      "output:translucent", "control:cam", "output:unfilmed"}));
}

TEST_F(SceneWalkTest, TwoCamerasAndAControlThatFlushesTheCameraFirst) {
  Edit::Scene& scene = makeScene(0);
  addObject(scene, 0, {std::make_shared<FakeControl>(Effect::EffectName::CameraControl, "cam1", &log, 2)});
  addSolid(scene, 1, {1, 1, 1, 1}, 2, 2, 0, 0, "a");
  addObject(scene, 3, {std::make_shared<FakeControl>(Effect::EffectName::CameraControl, "cam2", &log)});
  addSolid(scene, 4, {1, 1, 1, 1}, 2, 2, 0, 0, "b");
  auto flusher = std::make_shared<FakeControl>(L"scene change", "flush", &log);
  // The camera's pending items must be drawn before this control runs: "b" appears before "flush"
  // and "c" after it, and cam2 is called once more after "c".
  flusher->flushCameraFirst = true;
  addObject(scene, 5, {flusher});
  addSolid(scene, 6, {1, 1, 1, 1}, 2, 2, 0, 0, "c");
  ASSERT_TRUE(render(RenderTaskType::OneOff, 0).completed);
  EXPECT_EQ(eventsOf({"output", "control"}),
            (std::vector<std::string>{"control:cam1", "output:a", "control:cam1",  // cam1 ends before cam2
                                      "control(later):cam2", "output:b", "control(later):cam2",  // flushed first
                                      "control(later):flush", "output:c", "control(later):cam2"}));
}

TEST_F(SceneWalkTest, ASteadySceneCreatesNoVulkanImagePerFrame) {
  Edit::Scene& scene = makeScene(0, {0, 0, 0, 1});
  addSolid(scene, 0, {0.2f, 0.4f, 0.6f, 1});
  auto clip = addSolid(scene, 1, {1, 1, 1, 1}, 4, 4);
  clip->clipping = true;
  addSolid(scene, 2, {1, 0, 0, 1}, 8, 4);
  // The first three frames may create the images the scene needs. The clipping object and the edit
  // preview bring the mask and its tint into what is measured.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(render(RenderTaskType::EditPreview, 0).completed);
  EXPECT_EQ(context().finish(), Platform::Gpu::kOk);
  // The counter only has to stand still over the next three frames; its absolute value does not
  // matter.
  const uint64_t created = d3d().device->createdImageCount();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(render(RenderTaskType::EditPreview, 0).completed);
  EXPECT_EQ(d3d().device->createdImageCount(), created);
}

}  // namespace
