/*
 * Runs filter plug-ins, loaded as real libraries, on GPU images and checks both the pixels they
 * leave and what they saw. Some tests call the effect's filterVideo or inputVideo directly with a
 * context built by the fixture; others put the effect into a scene object and render whole frames.
 * setMode picks what the test plug-in does on its next call, and state() is the record it shares
 * with the test, read back afterwards. The fault and size tests also watch the log and the events
 * handed to the UI thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "effect/EffectItemSelect.h"
#include "foundation/EventService.h"
#include "graphics/AudioBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/FilterPlugin.h"
#include "plugin/FilterPluginEffect.h"
#include "render/RenderAudioWorker.h"
#include "tests/plugin/FilterPluginTestSupport.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using FilterTest::LoadedPlugin;
using FilterTest::setMode;
using FilterTest::TestState;
using Plugin::FilterPlugin;
using Plugin::FilterPluginEffect;
using Render::RenderTaskType;
using RenderTest::Pixel;

// The values are what setMode hands to the test plug-in, so they must stay equal to its own
// numbers; 7 is not used here.
enum Mode {
  kRecord = 0,
  kInvert = 1,
  kSizeOnly = 2,
  kRead = 3,
  kCrash = 4,
  kNoImage = 5,
  kFrameBuffer = 6,
  kSetSize = 8
};

class FilterPluginGpuTest : public RenderTest::RenderFixture {
 protected:
  // The frame buffer is made after the base fixture is up and, in TearDown, released before the
  // base goes down, so it never outlives what the base set up.
  void SetUp() override {
    RenderFixture::SetUp();
    frame = std::make_unique<Media::RenderBuffer>();
  }
  void TearDown() override {
    frame.reset();
    RenderFixture::TearDown();
  }

  // A 16 x 8 image of one premultiplied colour.
  static std::shared_ptr<Media::ResourceBuffer> solid(const Pixel& color, uint32_t w = 16, uint32_t h = 8) {
    // clear takes the four floats as they are, so callers give a colour already multiplied by
    // alpha: half-transparent red is {0.5, 0, 0, 0.5}.
    auto image = std::make_shared<Media::ResourceBuffer>(w, h);
    image->clear(color.data());
    return image;
  }
  // The context keeps plain pointers to the scene and to frame, so it must not be used after
  // either is gone.
  Render::RenderObject contextFor(Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object) {
    Render::RenderObject context;
    context.scene = &scene;
    context.object = object;
    context.view.target = frame.get();
    return context;
  }

  std::unique_ptr<Media::RenderBuffer> frame;
};

TEST_F(FilterPluginGpuTest, ANullBufferOnlySizesTheImageAndTheObjectRecordFollows) {
  LoadedPlugin p("filter_plugin");
  auto effect = p.makeEffect();
  setMode(*effect, kSizeOnly);
  Edit::Scene& scene = makeScene(0);
  auto context = contextFor(scene, addSolid(scene, 0, {1, 1, 1, 1}));
  // The input is 16 x 8 and opaque red, so both the 64 x 32 result and its transparent pixels can
  // only come from a new image.
  const auto out = effect->filterVideo(context, solid({1, 0, 0, 1}));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 64u);
  EXPECT_EQ(out->height, 32u);
  EXPECT_EQ(p.state().videoObject.width, 16);
  EXPECT_EQ(p.state().videoObject.height, 8);
  EXPECT_EQ(p.state().afterSize.width, 64);
  EXPECT_EQ(p.state().afterSize.height, 32);
  // The new image starts transparent.
  const std::vector<Pixel> pixels = readPixels(out->texture.get());
  expectPixel(pixels[0], {0, 0, 0, 0}, "new image");
}

TEST_F(FilterPluginGpuTest, ImageDataIsStraightEightBitRowsTopFirst) {
  LoadedPlugin p("filter_plugin");
  auto effect = p.makeEffect();
  setMode(*effect, kRead);
  Edit::Scene& scene = makeScene(0);
  auto context = contextFor(scene, addSolid(scene, 0, {1, 1, 1, 1}));
  auto image = solid({0.5f, 0, 0, 0.5f}, 4, 2);
  const float blue[4] = {0, 0, 1, 1};
  // One odd pixel in the corner fixes the order of the data: blue must come first, which fails if
  // rows run bottom up or bytes are stored as BGRA.
  image->clearRect(blue, 0, 0, 1, 1);  // the top-left pixel
  ASSERT_TRUE(effect->filterVideo(context, image));
  const uint8_t* px = p.state().pixels;
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{0, 0, 255, 255}));
  // The other seven of the 4 x 2 pixels; alpha 0.5 x 255 is 127.5, so either neighbour is
  // accepted.
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(px[i * 4], 255) << i;
    EXPECT_EQ(px[i * 4 + 1], 0) << i;
    EXPECT_EQ(px[i * 4 + 2], 0) << i;
    EXPECT_TRUE(px[i * 4 + 3] == 127 || px[i * 4 + 3] == 128) << int(px[i * 4 + 3]);
  }
  // Without a current image nothing is written, and true with no image set gives no image.
  std::fill(p.state().pixels, p.state().pixels + 16, uint8_t{9});
  EXPECT_FALSE(effect->inputVideo(context));
  EXPECT_EQ(p.state().pixels[0], 9);
  setMode(*effect, kNoImage);
  EXPECT_FALSE(effect->inputVideo(context));
}

TEST_F(FilterPluginGpuTest, AFrameBufferTextureIsGivenWithoutACurrentImage) {
  LoadedPlugin p("filter_plugin");
  auto effect = p.makeEffect();
  setMode(*effect, kFrameBuffer);
  Edit::Scene& scene = makeScene(0);
  frame->createTexture2D(16, 8);
  auto context = contextFor(scene, addSolid(scene, 0, {1, 1, 1, 1}));
  effect->inputVideo(context);
  EXPECT_TRUE(p.state().framebufferGiven);
  EXPECT_FALSE(p.state().imageGiven);
}

TEST_F(FilterPluginGpuTest, ACustomObjectAndAFilterRenderAsTheTransformComputedHere) {
  LoadedPlugin custom("filter_custom");
  LoadedPlugin filter("filter_plugin");
  Edit::Scene& scene = makeScene(0);
  auto object = custom.makeEffect();
  auto invert = filter.makeEffect();
  setMode(*invert, kInvert);
  // The list holds the source, the output and then the filter, yet the filter works on the
  // source's picture: its recorded size is 8 x 4 and not the frame's 16 x 8.
  addObject(scene, 0, {object, std::make_shared<RenderTest::OffsetOutput>(), invert});
  const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(r.completed);
  // The 8 x 4 picture sits at (4, 2) of the 16 x 8 frame.
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      const float a = (x < 4 ? 255 : 128) / 255.0f;
      // Inverse of a picture with red x * 30, green y * 60 and blue 200. At x = 5, y = 1 that is
      // 150, 60, 200, inverted 105, 195, 55; with alpha 128 the red compared is 105 / 255 * 128 /
      // 255, about 0.207. The unsigned differences cannot wrap, as x * 30 reaches 210 and y * 60
      // reaches 180.
      const float straight[3] = {(255 - x * 30) / 255.0f, (255 - y * 60) / 255.0f, 55 / 255.0f};
      const Pixel& got = r.at(x + 4, y + 2);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c], straight[c] * a, 1.0 / 255) << x << "," << y << " #" << c;
      }
      EXPECT_NEAR(got[3], a, 1.0 / 255) << x << "," << y;
    }
  }
  expectPixel(r.at(0, 0), {0, 0, 0, 0}, "outside the picture");
  EXPECT_EQ(filter.state().videoObject.width, 8);
  EXPECT_EQ(filter.state().videoObject.height, 4);
}

TEST_F(FilterPluginGpuTest, AFaultInTheVideoFunctionEndsTheObjectAndTheNextFrameRenders) {
  LoadedPlugin filter("filter_plugin");
  Edit::Scene& scene = makeScene(0);
  auto invert = filter.makeEffect();
  addObject(scene, 0,
            {std::make_shared<RenderTest::SolidInput>(Pixel{1, 0, 0, 1}, 4, 4),
             std::make_shared<RenderTest::OffsetOutput>(), invert});
  setMode(*invert, kCrash);
  // What reaches the UI thread: the fault is shown once, and nothing is raised there again (which
  // would end the program).
  std::vector<Event::EventCommandType> commands;
  std::vector<std::string> shown;
  // The handler has to release each payload it is given: the message is copied into shown before
  // releasePayload, after which the exception must not be read.
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType command, intptr_t payload) {
    commands.push_back(command);
    if (command == Event::EventCommandType::ShowException) {
      shown.emplace_back(reinterpret_cast<const std::exception*>(payload)->what());
    }
    Event::EventService::releasePayload(command, payload);
  });
  TestSupport::LogCapture log;
  // Two faulting frames tell apart what happens per fault, the log line, from what happens once,
  // the message to the user.
  for (int i = 0; i < 2; ++i) {
    const RenderTest::FrameResult crashed = render(RenderTaskType::OneOff, 0);
    ASSERT_TRUE(crashed.completed);
    // The 4 x 4 picture covers x 6 to 9 and y 2 to 5 of the 16 x 8 frame, so (8, 4) lies inside it
    // when it is drawn.
    expectPixel(crashed.at(8, 4), {0, 0, 0, 0}, "the object is missing");
  }
  receiver.drain();
  int reported = 0;
  for (const auto& line : log.lines()) {
    reported += line.type == "ERROR" && line.text.find(
                                            "table.func_proc_video() structured exception in "
                                            "Plugin::FilterPluginEffect::filterVideo()") != std::string::npos;
  }
  EXPECT_EQ(reported, 2) << "each fault is logged";
  EXPECT_TRUE(log.texts("ERROR", "Worker::WorkerThread::processTask").empty()) << "the worker saw no exception";
  EXPECT_EQ(std::count(commands.begin(), commands.end(), Event::EventCommandType::RethrowException), 0);
  ASSERT_EQ(shown.size(), 1u) << "the first fault of the plug-in is shown";
  EXPECT_NE(shown[0].find("table.func_proc_video() structured exception"), std::string::npos) << shown[0];
  // The same effect object goes on after two faults: a fault costs its frame but does not switch
  // the plug-in off.
  setMode(*invert, kInvert);
  const RenderTest::FrameResult next = render(RenderTaskType::OneOff, 0);
  ASSERT_TRUE(next.completed);
  expectPixel(next.at(8, 4), {0, 1, 1, 1}, "inverted red");
}

TEST_F(FilterPluginGpuTest, AnEmptyOrNegativeImageSizeIsThePluginsErrorForThatFrame) {
  LoadedPlugin filter("filter_plugin");
  Edit::Scene& scene = makeScene(0);
  auto effect = filter.makeEffect();
  addObject(scene, 0,
            {std::make_shared<RenderTest::SolidInput>(Pixel{1, 0, 0, 1}, 4, 4),
             std::make_shared<RenderTest::OffsetOutput>(), effect});
  std::vector<Event::EventCommandType> commands;
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType command, intptr_t payload) {
    commands.push_back(command);
    Event::EventService::releasePayload(command, payload);
  });
  TestSupport::LogCapture log;
  struct Case {
    int32_t width;
    int32_t height;
  };
  // Both sides zero, both negative, then one bad side beside a good one, so a check of a single
  // side would not be enough.
  for (const Case c : {Case{0, 0}, Case{-5, -7}, Case{0, 32}, Case{64, -1}}) {
    setMode(*effect, kSetSize);
    filter.state().setWidth = c.width;
    filter.state().setHeight = c.height;
    // The log grows over all four cases, so each one compares with the count taken just before its
    // render.
    const size_t warned = log.texts("WARN", "Plugin::FilterPluginEffect::filterVideo").size();
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0);
    ASSERT_TRUE(r.completed) << c.width << " x " << c.height;
    expectPixel(r.at(8, 4), {0, 0, 0, 0}, "the object is not drawn");
    const auto warnings = log.texts("WARN", "Plugin::FilterPluginEffect::filterVideo");
    ASSERT_EQ(warnings.size(), warned + 1) << c.width << " x " << c.height;
    EXPECT_NE(warnings.back().find("[Test Filter]"), std::string::npos) << warnings.back();
    // The frame after it, with an image again, is drawn.
    setMode(*effect, kInvert);
    const RenderTest::FrameResult next = render(RenderTaskType::OneOff, 0);
    ASSERT_TRUE(next.completed);
    expectPixel(next.at(8, 4), {0, 1, 1, 1}, "inverted red");
  }
  receiver.drain();
  EXPECT_TRUE(log.texts("ERROR", "Worker::WorkerThread::processTask").empty()) << "the worker saw no exception";
  EXPECT_EQ(std::count(commands.begin(), commands.end(), Event::EventCommandType::RethrowException), 0);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), Event::EventCommandType::ShowException), 0);
}

TEST_F(FilterPluginGpuTest, AVulkanPluginClearsTheHandedImageOnTheHandedQueue) {
  LoadedPlugin p("vulkan_filter");
  auto effect = p.makeEffect();
  Edit::Scene& scene = makeScene(0);
  auto context = contextFor(scene, addSolid(scene, 0, {1, 1, 1, 1}));
  auto image = solid({1, 0, 0, 1}, 8, 8);
  const auto out = effect->filterVideo(context, image);
  ASSERT_EQ(out, image);
  const std::vector<Pixel> pixels = readPixels(out->texture.get());
  for (const size_t i : {size_t{0}, size_t{63}}) expectPixel(pixels[i], {0.25f, 0.5f, 0.75f, 1}, "cleared");
  // The host draws on the image again afterwards.
  const float green[4] = {0, 1, 0, 1};
  out->clear(green);
  expectPixel(readPixels(out->texture.get())[5], {0, 1, 0, 1}, "drawn after");
}

TEST_F(FilterPluginGpuTest, VideoAndAudioCallsOfOnePluginOnTwoThreadsNeverOverlap) {
  LoadedPlugin p("filter_plugin");
  auto effect = p.makeEffect();
  setMode(*effect, kSizeOnly);
  Edit::Scene& scene = makeScene(0);
  const auto object = addSolid(scene, 0, {1, 1, 1, 1});
  // The peak of calls inside the plug-in at once: two overlapping calls would leave 2, and 0 would
  // mean that none was counted.
  p.state().mostInside = 0;
  // Each thread builds its own context; the scene, the object and the effect are shared and
  // outlive both threads because of the joins below.
  std::thread video([&] {
    auto context = contextFor(scene, object);
    for (int i = 0; i < 40; ++i) effect->filterVideo(context, solid({1, 0, 0, 1}));
  });
  std::thread audio([&] {
    Render::RenderObjectAudio context;
    context.scene = &scene;
    context.object = object;
    context.sampleCount = 800;
    for (int i = 0; i < 40; ++i) effect->inputAudio(context);
  });
  video.join();
  audio.join();
  // Read after both joins, so the plain counters need no lock here.
  EXPECT_EQ(p.state().mostInside.load(), 1);
  EXPECT_EQ(p.state().videoCalls, 40);
  EXPECT_EQ(p.state().audioCalls, 40);
}

}  // namespace
