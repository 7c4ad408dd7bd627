// An image object whose picture the GPU does not take (the device out of memory, made so by the
// fault layer between the program and the driver): read by the image reader and the caches and
// rendered by the video worker like any picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/objects/ImageLoad.h"
#include "foundation/HandOffQueue.h"
#include "foundation/Text.h"
#include "graphics/ImageService.h"
#include "tests/effects/MediaFileFixture.h"
#include "tests/platform/support/FaultLayerControl.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::Pixel;

constexpr int kOutOfDeviceMemory = -2;  // VK_ERROR_OUT_OF_DEVICE_MEMORY
// In the frame format 40 MiB: more than any memory block kept from earlier frames, so that its
// texture needs an allocation of its own.
constexpr uint32_t kWidth = 2048;
constexpr uint32_t kHeight = 2560;
constexpr Pixel kGreen{0, 1, 0, 1};
constexpr Pixel kBlue{0, 0, 1, 1};
constexpr Pixel kClear{0, 0, 0, 0};

class RefusedPictureTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(faults.loaded()) << dlerror();
    RenderFixture::SetUp();
    folder = TestSupport::makeScratchFolder("refused-picture");
    // Green, in the first file of a numbered sequence too.
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = pixels[i + 3] = 0xFF;
    Media::ImageService images;
    for (const char* name : {"green.png", "green0001.png"}) {
      images.saveToFile((folder / name).wstring(), pixels.data(), kWidth, kHeight, kWidth * 4,
                        Media::ImageService::PixelFormat::BGRA32, Media::ImageService::ContainerFormat::Png);
    }
    services.emplace();
    receiver.emplace([this](Event::EventCommandType command, intptr_t payload) {
      commands.push_back(command);
      Event::EventService::releasePayload(command, payload);
    });
  }
  void TearDown() override {
    faults.disarm();
    receiver.reset();
    worker.reset();
    project.clear();
    services.reset();
    RenderFixture::TearDown();
  }

  TestSupport::FaultLayer faults;
  std::filesystem::path folder;
  std::optional<MediaFixture::Services> services;
  std::optional<TestSupport::HandOffReceiver> receiver;
  std::vector<Event::EventCommandType> commands;
};

struct Case {
  const char* name;
  int32_t vramMegabytes;  // 0: every frame uploads the picture anew
  bool sequence;          // the picture is one file of a numbered sequence
};

// Each case on a device of its own: released images of the picture's size are reused without new
// memory, so a device that drew it once would not be asked again.
class RefusedPictureCases : public RefusedPictureTest, public testing::WithParamInterface<Case> {};

// The object shows nothing in that frame and says why; the frame, the other objects and the program
// go on, and the next frame the GPU has room for shows the picture.
TEST_P(RefusedPictureCases, APictureTheGpuDoesNotTakeIsThatObjectsErrorAndTheFrameGoesOn) {
  const Case& k = GetParam();
  Cache::CacheService::instance()->vram.setCacheSize(k.vramMegabytes);
  Edit::Scene& scene = makeScene(1);
  // A small blue object left of the centre, alone in a first frame that takes the memory every
  // frame needs besides the picture.
  addSolid(scene, 1, kBlue, 4, 2, -4, 0);
  const RenderTest::FrameResult before = render(Render::RenderTaskType::OneOff, 1, 0);
  ASSERT_TRUE(before.completed);
  expectPixel(before.at(4, 4), kBlue, "the other object alone");

  const std::filesystem::path file = folder / (k.sequence ? "green0001.png" : "green.png");
  auto image = std::make_shared<Effect::ImageLoad>();
  image->file.path = file.wstring();
  image->sequence.value = k.sequence;
  addObject(scene, 0, {image, std::make_shared<RenderTest::OffsetOutput>()});
  ASSERT_TRUE(faults.arm("vkAllocateMemory", 0, kOutOfDeviceMemory));
  const RenderTest::FrameResult refused = render(Render::RenderTaskType::OneOff, 1, 0);
  EXPECT_GE(faults.count("vkAllocateMemory"), 1u);
  faults.disarm();
  receiver->drain();
  ASSERT_TRUE(refused.completed);
  expectPixel(refused.at(12, 4), kClear, "the refused picture");
  expectPixel(refused.at(4, 4), kBlue, "the other object");
  // Nothing reaches the main window that would end the program.
  EXPECT_EQ(std::count(commands.begin(), commands.end(), Event::EventCommandType::RethrowException), 0);
  EXPECT_TRUE(linesOf("Worker::WorkerThread::processTask").empty());
  const std::vector<std::string> reports = linesOf("Cache::VramCache");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("2048 x 2560 picture of " + file.string()), std::string::npos) << reports[0];

  const RenderTest::FrameResult after = render(Render::RenderTaskType::OneOff, 1, 0);
  ASSERT_TRUE(after.completed);
  expectPixel(after.at(12, 4), kGreen, "the picture once the device has room");
  expectPixel(after.at(4, 4), kBlue, "the other object afterwards");
  EXPECT_EQ(linesOf("Cache::VramCache").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Uploads, RefusedPictureCases,
                         testing::Values(Case{"IntoTheVramStore", 384, false}, Case{"WithoutTheStore", 0, false},
                                         Case{"OfAFileOfASequence", 384, true}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
