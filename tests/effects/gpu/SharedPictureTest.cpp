// Image objects of one file share the VRAM cache's picture of it: what one object's chain draws
// into its picture (a filter that works in place, the object after it taking its picture) must not
// reach the picture that the other objects of the file, in this frame or the next, are given.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/filters/BasicTransform.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/ColorFilters.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ImageLoad.h"
#include "effects/objects/ObjectComposite.h"
#include "graphics/ImageService.h"
#include "graphics/ResourceBuffer.h"
#include "render/CacheService.h"
#include "tests/effects/MediaFileFixture.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::Pixel;

// The file's one colour, opaque.
constexpr uint8_t kRed = 64, kGreen = 128, kBlue = 192;
constexpr Pixel kPicture{kRed / 255.0f, kGreen / 255.0f, kBlue / 255.0f, 1};

// A 4 x 4 picture on a 16 x 8 frame; "X" -4 draws it over columns 2..5, +4 over 10..13.
class SharedPictureTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    folder = TestSupport::makeScratchFolder("shared-picture");
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = kBlue;  // BGRA
      pixels[i + 1] = kGreen;
      pixels[i + 2] = kRed;
      pixels[i + 3] = 255;
    }
    file = (folder / "picture.png").wstring();
    Media::ImageService().saveToFile(file, pixels.data(), 4, 4, 16, Media::ImageService::PixelFormat::BGRA32,
                                     Media::ImageService::ContainerFormat::Png);
    services.emplace();
  }
  void TearDown() override {
    worker.reset();
    project.clear();
    services.reset();
    RenderFixture::TearDown();
  }

  std::shared_ptr<Effect::ImageLoad> image() const {
    auto load = std::make_shared<Effect::ImageLoad>();
    load->file.path = file;
    return load;
  }
  static std::shared_ptr<Effect::VideoOutput> outputAt(double x) {
    auto output = std::make_shared<Effect::VideoOutput>();
    output->x.setValue(x, 0);
    return output;
  }
  // "グラデーション" at its defaults draws its gradient into the picture it is given.
  static std::shared_ptr<Effect::GradationFilter> inPlaceFilter() {
    auto filter = std::make_shared<Effect::GradationFilter>();
    filter->createResource();
    return filter;
  }
  static bool near(const Pixel& a, const Pixel& b) {
    for (size_t c = 0; c < 4; ++c) {
      if (std::fabs(a[c] - b[c]) > 2.0f / 255) return false;
    }
    return true;
  }

  std::filesystem::path folder;
  std::wstring file;
  std::optional<MediaFixture::Services> services;
};

struct Case {
  const char* name;
  // Layers 0.. of the scene; `plain` is the object that shows the picture as it is (right half),
  // `changed` the one whose chain draws into its picture (left half).
  int plainLayer;
  bool changedTakesTheObjectBefore;  // "直前オブジェクト" in place of a second image object
};

class SharedPictureCases : public SharedPictureTest, public testing::WithParamInterface<Case> {};

TEST_P(SharedPictureCases, WhatOneObjectDrawsIntoItsPictureReachesNoOtherObjectOfTheFile) {
  const Case& k = GetParam();
  ASSERT_GT(Cache::CacheService::instance()->vram.setting.megabytes, 0);  // the picture is stored and shared
  Edit::Scene& scene = makeScene(1);
  const int changedLayer = 1 - k.plainLayer;
  std::shared_ptr<Effect::EffectBase> changedInput;
  if (k.changedTakesTheObjectBefore) {
    changedInput = std::make_shared<Effect::BeforeObjectLoad>();
  } else {
    changedInput = image();
  }
  // The layer objects in order; a transparency filter on the plain one, which only reads.
  auto alpha = std::make_shared<Effect::BasicAlpha>();
  for (int layer = 0; layer < 2; ++layer) {
    if (layer == k.plainLayer) {
      addObject(scene, layer, {image(), outputAt(4), alpha});
    } else {
      addObject(scene, layer, {changedInput, outputAt(-4), inPlaceFilter()});
    }
  }
  // Two frames: an object drawn after the changed one in the first, before it in the second.
  for (int frame = 0; frame < 2; ++frame) {
    const RenderTest::FrameResult result = render(Render::RenderTaskType::OneOff, 1, 0);
    ASSERT_TRUE(result.completed) << "frame " << frame;
    for (uint32_t y = 2; y < 6; ++y) {
      for (uint32_t x = 10; x < 14; ++x) {
        expectPixel(result.at(x, y), kPicture,
                    "frame " + std::to_string(frame) + ", the plain object at (" + std::to_string(x) + ", " +
                        std::to_string(y) + ")");
      }
    }
    // The changed object is drawn, opaque, and its filter did draw: it differs from the file's colour.
    const Pixel changed = result.at(3, 3);
    EXPECT_NEAR(changed[3], 1.0f, kTolerance) << "frame " << frame << ", layer " << changedLayer;
    EXPECT_FALSE(near(changed, kPicture)) << "frame " << frame << ", layer " << changedLayer;
  }
  EXPECT_TRUE(linesOf("Media::ResourceBuffer").empty());
  EXPECT_TRUE(linesOf("Worker::WorkerThread::processTask").empty());
}

INSTANTIATE_TEST_SUITE_P(Chains, SharedPictureCases,
                         testing::Values(Case{"AFilterOfAnObjectBelow", 1, false},
                                         Case{"AFilterOfAnObjectAbove", 0, false},
                                         Case{"TheObjectAfterTakingThePicture", 0, true}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The blur only reads its picture: it is given the stored one itself (which refuses every write),
// and the other object of the file still shows the file as it is.
TEST_F(SharedPictureTest, TheBlurIsGivenTheStoredPictureAndLeavesItAsItWas) {
  Edit::Scene& scene = makeScene(1);
  auto blur = std::make_shared<Effect::BokashiFilter>();
  blur->createResource();
  blur->range.setValue(2, 0);
  blur->fixedSize.value = true;  // the picture keeps its size: a blur of one colour is that colour
  addObject(scene, 0, {image(), outputAt(-4), blur});
  addObject(scene, 1, {image(), outputAt(4)});
  for (int frame = 0; frame < 2; ++frame) {
    const RenderTest::FrameResult result = render(Render::RenderTaskType::OneOff, 1, 0);
    ASSERT_TRUE(result.completed) << "frame " << frame;
    expectPixel(result.at(3, 3), kPicture, "frame " + std::to_string(frame) + ", the blurred object");
    expectPixel(result.at(11, 3), kPicture, "frame " + std::to_string(frame) + ", the plain object");
  }
  const std::shared_ptr<Media::ResourceBuffer> stored = Cache::CacheService::instance()->vram.getResource(file);
  ASSERT_NE(stored, nullptr);
  for (const Pixel& p : readPixels(stored->texture.get())) expectPixel(p, kPicture, "the stored picture");
  EXPECT_TRUE(linesOf("Media::ResourceBuffer").empty()) << "no write reached the stored picture";
  EXPECT_TRUE(linesOf("Worker::WorkerThread::processTask").empty());
}

// The cache's picture itself refuses to be drawn into: a consumer that forgot to take a copy
// fails loudly instead of changing what every other object of the file shows.
TEST_F(SharedPictureTest, TheStoredPictureIsReadOnlyAndAWritableCopyIsItsOwn) {
  const std::shared_ptr<Media::ResourceBuffer> stored = Cache::CacheService::instance()->vram.getResource(file);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->isShared());
  const float clear[4] = {0, 0, 0, 0};
  EXPECT_THROW(stored->clear(clear), System::Error);
  EXPECT_THROW(stored->getUnorderedAccessView(), System::Error);
  EXPECT_THROW(stored->copyRegionFrom(*stored, 0, 0, 1, 1), System::Error);
  const std::shared_ptr<Media::ResourceBuffer> copy = Media::writable(stored);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), stored.get());
  EXPECT_FALSE(copy->isShared());
  copy->clear(clear);
  const std::vector<Pixel> pixels = readPixels(stored->texture.get());
  ASSERT_EQ(pixels.size(), 16u);
  for (const Pixel& p : pixels) expectPixel(p, kPicture, "the stored picture after its copy was cleared");
  // A picture nobody shares is its own writable copy.
  const auto own = std::make_shared<Media::ResourceBuffer>(4, 4);
  EXPECT_EQ(Media::writable(own).get(), own.get());
  EXPECT_EQ(Media::writable(nullptr), nullptr);
}

}  // namespace
