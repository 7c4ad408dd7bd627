#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "render/RenderVideoWorker.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using Render::RenderTaskType;
using RenderTest::FrameResult;
using RenderTest::Pixel;
using RenderTest::SolidInput;

class RenderRequestTest : public RenderTest::RenderFixture {
 protected:
  // The first object's pre-input waits for open() on the walk's thread, once.
  void holdFirstFrame(Edit::Scene& scene) {
    auto input = std::make_shared<SolidInput>(Pixel{1, 1, 1, 1}, 2, 2);
    input->onPreInput = [this](Render::RenderObject&) {
      if (!held.exchange(true)) {
        entered.set_value();
        gate.wait();
      }
    };
    addObject(scene, 0, {input, std::make_shared<RenderTest::OffsetOutput>()});
  }
  void open() { release.set_value(); }

  std::atomic<bool> held{false};
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
};

TEST_F(RenderRequestTest, OfTenEditPreviewRequestsDuringAFrameTheNewestWaitingOneRuns) {
  Edit::Scene& scene = makeScene(0);
  holdFirstFrame(scene);
  std::vector<FrameResult> results(11);
  std::vector<int32_t> completedFrames;
  std::mutex framesMutex;
  const auto ask = [&](RenderTaskType type, int32_t frame) {
    worker->requestRenderingFrame(type, 0, frame, [&](int32_t f, Media::RenderBuffer&, Anchor::AnchorList&) {
      std::lock_guard lock(framesMutex);
      completedFrames.push_back(f);
    });
  };
  ask(RenderTaskType::EditPreview, 0);
  entered.get_future().wait();
  for (int32_t f = 1; f <= 10; ++f) ask(RenderTaskType::EditPreview, f);
  ask(RenderTaskType::OneOff, 20);  // other kinds are never dropped
  for (int32_t f = 11; f <= 12; ++f) ask(RenderTaskType::ScenePreview, f);
  open();
  waitIdle();
  EXPECT_EQ(completedFrames, (std::vector<int32_t>{0, 10, 20, 12}));
}

TEST_F(RenderRequestTest, PlaybackBehindTheThresholdAndUnknownScenesGetNoCompletion) {
  Edit::Scene& scene = makeScene(0);
  RenderTest::RenderFixture::addSolid(scene, 0, {1, 0, 0, 1});
  worker->setPlaybackThreshold(10);
  EXPECT_FALSE(render(RenderTaskType::EditPlayback, 0, 9).completed);
  EXPECT_FALSE(render(RenderTaskType::ScenePlayback, 0, 5).completed);
  EXPECT_TRUE(render(RenderTaskType::EditPlayback, 0, 10).completed);
  EXPECT_TRUE(render(RenderTaskType::OneOff, 0, 3).completed);  // only playback frames skip
  EXPECT_FALSE(render(RenderTaskType::OneOff, 7).completed);
  EXPECT_EQ(linesOf("Worker::WorkerThread::processTask").size(), 1u);
  EXPECT_TRUE(render(RenderTaskType::OneOff, 0).completed);  // the worker goes on
}

TEST_F(RenderRequestTest, TheCompletionRunsOnTheObjectThreadAndOnlyTheEditPreviewGetsHandles) {
  Edit::Scene& scene = makeScene(0);
  addSolid(scene, 0, {1, 0, 0, 1}, 2, 2);
  addSolid(scene, 1, {0, 1, 0, 1}, 2, 2);
  struct Case {
    RenderTaskType type;
    size_t anchors;
  };
  const Case cases[] = {{RenderTaskType::EditPreview, 2},  {RenderTaskType::ScenePreview, 0},
                        {RenderTaskType::EditPlayback, 0}, {RenderTaskType::ScenePlayback, 0},
                        {RenderTaskType::OneOff, 0},       {RenderTaskType::EditPreview, 2}};
  const std::thread::id objectThread = threadOf(worker->objectThread());
  for (const Case& c : cases) {
    const FrameResult r = render(c.type, 0);
    ASSERT_TRUE(r.completed) << static_cast<int>(c.type);
    EXPECT_EQ(r.anchors, c.anchors) << static_cast<int>(c.type);
    EXPECT_EQ(r.thread, objectThread);
  }
}

TEST_F(RenderRequestTest, AThrowOnTheWalkThreadWithEightTasksQueuedFlushesThemFirst) {
  // The first object's input holds the object thread until the walk has queued eight more tasks
  // and the tenth object's pre-input throws; the queued tasks still write into the frame.
  Edit::Scene& scene = makeScene(0);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<bool> first{true};
  struct HoldingInput : SolidInput {
    using SolidInput::SolidInput;
    std::shared_future<void> gate;
    std::atomic<bool>* first = nullptr;
    std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext& c) override {
      if (first->exchange(false)) gate.wait();
      return SolidInput::inputVideo(c);
    }
  };
  auto holding = std::make_shared<HoldingInput>(Pixel{1, 0, 0, 1}, 16, 8);
  holding->gate = gate;
  holding->first = &first;
  addObject(scene, 0, {holding, std::make_shared<RenderTest::OffsetOutput>()});
  for (int32_t layer = 1; layer <= 8; ++layer) addSolid(scene, layer, {0, 0, 0.5f, 0.5f}, 16, 8);
  auto thrower = std::make_shared<SolidInput>(Pixel{0, 1, 0, 1}, 16, 8);
  std::atomic<int> throws{0};
  thrower->onPreInput = [&](Render::RenderObject&) {
    if (throws++ == 0) {
      EXPECT_EQ(worker->objectThread().queuedCount(), 8u);
      release.set_value();
      throw std::runtime_error("pre-input failed");
    }
  };
  addObject(scene, 9, {thrower, std::make_shared<RenderTest::OffsetOutput>()});

  EXPECT_FALSE(render(RenderTaskType::OneOff, 0).completed);
  const std::vector<std::string> errors = linesOf("Worker::WorkerThread::processTask");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("pre-input failed"), std::string::npos);

  const FrameResult next = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(next.completed);
  expectPixel(next.at(5, 5), {0, 1, 0, 1}, "the next frame renders whole");
}

}  // namespace
