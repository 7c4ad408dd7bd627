/*
 * Checks what happens when a render is started from inside another one, through a scene source, a
 * target-object request, a partial-scene picture or a direct scene-frame call. Nested work starts
 * in a pre-input slot on the walk's thread, and its result is picked up later on the object
 * thread, in an input or control slot or a delivery callback. Tests build scenes in the fixture's
 * project, render a frame, then compare pixels of the 16x8 picture and the lines the walk logged.
 * Results land in locals captured by reference, so they are read after render() has returned.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "graphics/ImageBuffer.h"
#include "render/RenderVideoWorker.h"
#include "render/cache/ImageCache.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using Render::RenderTaskType;
using RenderTest::FakeControl;
using RenderTest::OffsetOutput;
using RenderTest::Pixel;

// Passed to linesOf to pick out the walk's log lines. It has to match the logged place exactly,
// otherwise the checks that expect no warnings would pass without testing anything.
constexpr const char* kWalkPlace = "Render::RenderWorkerBase::RenderSection::RenderSection";

// A scene source "*<id>" as the scene object reads it: requested on the walk's thread through the
// image cache (whose renderer is the worker's nested scene frame), taken on the object thread.
class SceneSourceInput : public RenderTest::TestEffect {
 public:
  SceneSourceInput(Cache::ImageCache& images, int32_t sceneId)
      : TestEffect(L"scene source", Effect::EffectKind::Input, Effect::EffectMedia::Video, {}, nullptr),
        images(images),
        source(L"*" + std::to_wstring(sceneId)) {}
  // Uses the same source, frame and last argument as getFrame below, so the request made here is
  // the one the object thread collects. For scene 2 the source is "*2".
  void preInputVideo(Effect::EffectContext&) override { images.preLoadFrame(source, 0, 0); }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext&) override {
    picture = images.getFrame(source, 0, 0);
    // With no picture the object yields no input at all, which is how a failed nested render
    // reaches the effect.
    if (!picture) return nullptr;
    auto image = std::make_shared<Media::ResourceBuffer>(static_cast<uint32_t>(picture->width),
                                                         static_cast<uint32_t>(picture->height));
    image->uploadImage(*picture);
    return image;
  }
  Cache::ImageCache& images;
  std::wstring source;
  std::shared_ptr<Media::ImageBuffer> picture;  // what the cache gave
};

class NestedRenderTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // The hooks are one shared instance and this lambda captures the fixture, so TearDown has to
    // replace them before the fixture is gone.
    Cache::MediaFileHooks::instance().findScene = [this](int32_t id) { return project.findScene(id); };
    // Closes the loop from cache to worker: a "*<id>" request becomes a nested scene frame, and
    // done hands the image back to the cache. The worker member is read when a request arrives,
    // not at set-up.
    images.setSceneRenderer([this](int32_t id, int32_t frame, std::function<void(Cache::ImageCache::Image)> done) {
      worker->renderSceneFrame(*project.findScene(id), frame, std::move(done));
    });
  }
  void TearDown() override {
    // Stopped before the base tear-down, because the cache's renderer calls into the fixture's
    // worker and project.
    images.stop();
    Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
    RenderFixture::TearDown();
  }
  // A control on the layer whose pre-input slot runs the call on the walk's thread.
  std::shared_ptr<FakeControl> addCaller(Edit::Scene& scene, int32_t layer,
                                         std::function<void(Render::RenderObject&)> call) {
    // The control is returned so that a test can add further slots, such as onControl, before it
    // renders.
    auto control = std::make_shared<FakeControl>(L"nested caller", "caller", &log, 1);
    control->onPreInput = std::move(call);
    addObject(scene, layer, {control});
    return control;
  }
  // The frame's pixels, read on the object thread.
  std::vector<Pixel> pixelsOf(Media::RenderBuffer& buffer) { return readPixels(buffer.texture.get()); }
  // Rows are 16 pixels wide, so (7, 3) is index 3 * 16 + 7 = 55. A picture that is too short
  // throws from vector::at instead of reading out of bounds.
  static Pixel at(const std::vector<Pixel>& pixels, uint32_t x, uint32_t y) { return pixels.at(y * 16 + x); }

  Cache::ImageCache images;
};

TEST_F(NestedRenderTest, ASceneSourceShowsTheOtherSceneAndOneReferringBackOnlyItsBackground) {
  const Pixel red{1, 0, 0, 1};
  const Pixel blue{0, 0, 1, 1};
  // Scene 0 shows scene 2, whose red square sits in the middle.
  Edit::Scene& outer = makeScene(0);
  Edit::Scene& inner = makeScene(2, {0, 1, 0, 1});
  // A centred 4x4 square on 16x8 covers x 6 to 9 and y 2 to 5, so (7, 3) lies inside it and (0, 0)
  // shows the background.
  addSolid(inner, 0, red, 4, 4);
  auto shown = std::make_shared<SceneSourceInput>(images, 2);
  addObject(outer, 0, {shown, std::make_shared<OffsetOutput>()});
  const RenderTest::FrameResult nested = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(nested.completed);
  expectPixel(nested.at(7, 3), red, "the other scene's square");
  expectPixel(nested.at(0, 0), {0, 1, 0, 1}, "the other scene's background");
  EXPECT_TRUE(linesOf(kWalkPlace).empty());

  // Scene 1 shows itself: the nested level is its background, with one warning, and the frame
  // still completes with the layer below drawn over it.
  Edit::Scene& self = makeScene(1, blue);
  auto back = std::make_shared<SceneSourceInput>(images, 1);
  addObject(self, 0, {back, std::make_shared<OffsetOutput>()});
  addSolid(self, 1, red, 2, 2);
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 1);
  ASSERT_TRUE(r.completed);
  ASSERT_NE(back->picture, nullptr);
  // Even the refused level delivers a full-size picture, not a null one.
  EXPECT_EQ(back->picture->width, 16u);
  EXPECT_EQ(back->picture->height, 8);
  expectPixel(r.at(0, 0), blue, "background through the nested level");
  expectPixel(r.at(7, 3), red, "the layer below");
  EXPECT_EQ(linesOf(kWalkPlace), std::vector<std::string>{"recursive scene. index=1 num=1"});
}

TEST_F(NestedRenderTest, ATargetObjectRenderOfTheSceneIsAllowedOnceBesideItsWalk) {
  Edit::Scene& scene = makeScene(0, {0, 0, 1, 1});
  addSolid(scene, 0, {1, 0, 0, 1}, 4, 4);
  std::vector<std::vector<Pixel>> delivered;  // object thread, in completion order
  int calls = 0;                              // walk thread
  addCaller(scene, 1, [&](Render::RenderObject& c) {
    ++calls;
    // Layers 0 and 1: inside the target render this control asks again, which is refused.
    c.worker->requestTargetObject(*c.scene, c.time, 1, nullptr,
                                  [&](Media::RenderBuffer& buffer) { delivered.push_back(pixelsOf(buffer)); });
  });
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, 5);
  ASSERT_TRUE(r.completed);
  // One call comes from the frame's own walk and one from the target render's walk. The request
  // made in that second call is refused before it walks the objects, so there is no third.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(linesOf(kWalkPlace), std::vector<std::string>{"recursive scene. index=1000000000 num=2"});
  // Both requests deliver, the refused one included, so a caller waiting on its callback is not
  // left hanging.
  ASSERT_EQ(delivered.size(), 2u);
  // The refused one (finished first) is the background alone; the allowed one has the square.
  expectPixel(at(delivered[0], 7, 3), {0, 0, 1, 1}, "refused render");
  expectPixel(at(delivered[1], 7, 3), {1, 0, 0, 1}, "target render");
  expectPixel(at(delivered[1], 0, 0), {0, 0, 1, 1}, "target render's background");
}

TEST_F(NestedRenderTest, TheSceneChangePictureLeavesOutItsOwnLayerAndThoseBelow) {
  Edit::Scene& scene = makeScene(0);
  // The offsets move the 2x2 squares to x 3 to 4 and x 11 to 12, both at y 3 to 4, so each layer
  // has a pixel of its own to test.
  addSolid(scene, 0, {1, 0, 0, 1}, 2, 2, -4, 0);
  addSolid(scene, 1, {0, 1, 0, 1}, 2, 2, 4, 0);
  std::vector<Pixel> picture;
  auto control = addCaller(scene, 2, [&](Render::RenderObject& c) {
    // The last argument is the highest layer drawn: 2 - 1 = 1 gives layers 0 and 1. Stopping below
    // the control keeps it out of its own nested walk. Storing the result in preInput carries it
    // to the object thread.
    c.preInput = c.worker->renderSceneResource(*c.scene, c.frame - 1, c.time, c.layer - 1);
  });
  addSolid(scene, 3, {0, 0, 1, 1});
  // The control's own slot on the object thread reads the picture, as the scene change draws it.
  control->onControl = [&](Render::RenderObject& c) {
    auto* rendering = static_cast<Render::RenderVideoWorker::RenderingBuffer*>(c.preInput.get());
    // A failed ASSERT here leaves just the lambda; the size check after the render then catches
    // the empty picture.
    ASSERT_NE(rendering, nullptr);
    EXPECT_TRUE(rendering->isReady());
    picture = pixelsOf(*rendering->buffer);
  };
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, 10);
  ASSERT_TRUE(r.completed);
  ASSERT_EQ(picture.size(), 16u * 8u);
  expectPixel(at(picture, 3, 3), {1, 0, 0, 1}, "layer 0");
  expectPixel(at(picture, 11, 3), {0, 1, 0, 1}, "layer 1");
  // (7, 0) is outside both squares, so layer 3 would show here if it had been drawn.
  expectPixel(at(picture, 7, 0), {0, 0, 0, 0}, "no layer 3");
  EXPECT_TRUE(linesOf(kWalkPlace).empty()) << "the control itself is not walked again";
  expectPixel(r.at(7, 0), {0, 0, 1, 1}, "the frame itself has layer 3");
}

TEST_F(NestedRenderTest, ACallerMayDropTheBufferAtOnce) {
  Edit::Scene& scene = makeScene(0, {0, 0, 0, 1});
  Edit::Scene& other = makeScene(1, {0, 1, 0, 1});
  addSolid(scene, 0, {1, 0, 0, 1}, 4, 4);
  addSolid(other, 0, {1, 1, 1, 1});
  addCaller(scene, 1, [&](Render::RenderObject& c) {
    // The returned handle is dropped straight away, so the queued work must keep alive whatever it
    // still uses. Layer limit 0 leaves out this control on layer 1.
    c.worker->renderSceneResource(*c.scene, c.frame, c.time, 0).reset();
    // An empty callback is allowed: the frame is rendered with nobody to receive it.
    c.worker->renderSceneFrame(other, c.frame, nullptr);
    c.worker->requestTargetObject(other, c.time, 5, nullptr, nullptr);
  });
  // Repeating over frames 0 to 2 gives leftovers of one frame's dropped renders a chance to
  // disturb the next.
  for (int i = 0; i < 3; ++i) {
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, i);
    ASSERT_TRUE(r.completed);
    expectPixel(r.at(7, 3), {1, 0, 0, 1}, "the outer frame");
  }
}

TEST_F(NestedRenderTest, ANestedSceneFrameWhoseWalkThrowsIsDeliveredEmpty) {
  Edit::Scene& scene = makeScene(0);
  Edit::Scene& failing = makeScene(1);
  auto thrower = std::make_shared<RenderTest::SolidInput>(Pixel{1, 1, 1, 1}, 2, 2);
  // Throws during the nested walk, before the object thread has anything to draw for this object.
  thrower->onPreInput = [](Render::RenderObject&) { throw std::runtime_error("broken effect"); };
  addObject(failing, 0, {thrower, std::make_shared<OffsetOutput>()});
  addSolid(scene, 1, {1, 0, 0, 1}, 4, 4);
  int deliveries = 0;
  bool empty = false;
  std::string error;
  addCaller(scene, 0, [&](Render::RenderObject& c) {
    try {
      // Two things are expected of the failure: the callback runs exactly once with a null image,
      // and the exception still reaches this caller. Counting deliveries tells a null delivery
      // from none at all.
      c.worker->renderSceneFrame(failing, c.frame, [&](std::shared_ptr<Media::ImageBuffer> image) {
        ++deliveries;
        empty = image == nullptr;
      });
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
  });
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
  // The exception was caught inside the slot, so the outer frame completes.
  ASSERT_TRUE(r.completed);
  EXPECT_EQ(error, "broken effect");
  EXPECT_EQ(deliveries, 1);
  EXPECT_TRUE(empty);

  // Through the image cache, the scene frame it claimed is released, not left pending.
  auto source = std::make_shared<SceneSourceInput>(images, 1);
  Edit::Scene& reader = makeScene(2);
  addObject(reader, 0, {source, std::make_shared<OffsetOutput>()});
  render(RenderTaskType::OneOff, 2);
  // The key is the source text plus frame 0, as SceneSourceInput requested it. An entry left
  // pending would look as if its image were still to come.
  EXPECT_FALSE(images.store().isPending(Cache::ImageCacheKey{L"*1", 0}));
  EXPECT_EQ(source->picture, nullptr);
}

}  // namespace
