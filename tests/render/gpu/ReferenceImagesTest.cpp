// The pictures of the mask and media-file items through the caches: image files, video frames at
// the item's time (looped), temporary images of the render, and the sources that give none.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemReference.h"
#include "effect/ReferenceHost.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/ReferenceImages.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

using GpuTest::Pixel;

// The length of "clip" as the reference items ask for it (ten frames at 30 fps); no scenes.
class ClipLengths final : public Effect::ReferenceHost {
 public:
  bool hasScene(int32_t) override { return false; }
  std::wstring getSceneName(int32_t) override { return {}; }
  std::optional<int32_t> findSceneByName(const std::wstring&) override { return std::nullopt; }
  std::optional<Duration> getSceneLastFrame(int32_t) override { return std::nullopt; }
  Duration getSceneLastFrame(const Edit::Scene&) override { return {}; }
  std::optional<Duration> getVideoLength(const std::wstring& path) override {
    if (path != L"clip") return std::nullopt;
    return Duration{10, 30, 1};
  }
  std::wstring getMediaFileFilter() override { return {}; }
};

// "still.png" is one 4 x 2 picture of grey 0x40; "clip" is a 30 fps video whose frame n is grey
// n x 8 (at most 10 frames); nothing else opens.
class ReferenceImagesTest : public GpuTest::GpuFixture {
 protected:
  void SetUp() override {
    GpuFixture::SetUp();
    Cache::MediaFileHooks& hooks = Cache::MediaFileHooks::instance();
    hooks.videoFrameAt = [](const std::wstring& source, double time) -> std::optional<int32_t> {
      if (source != L"clip") return std::nullopt;
      return static_cast<int32_t>(time * 30 + 1e-9);
    };
    hooks.readVideo = [](const std::wstring& source, int32_t frame) -> std::shared_ptr<Media::ImageBuffer> {
      if (source != L"clip" && source != L"still.png") return nullptr;
      auto image = Media::ImageBuffer::create(88, 4, 2, 0);  // opaque: the fourth byte is padding
      const uint8_t grey = source == L"clip" ? static_cast<uint8_t>(frame * 8) : uint8_t{0x40};
      std::fill(image->data(), image->data() + image->pitch * image->height, grey);
      return image;
    };
    caches = std::make_unique<System::Singleton<Cache::CacheService>>();
    Effect::ReferenceImageSource::install(&source);
    Effect::ReferenceHost::install(&lengths);
    scene = project.findOrCreateScene(0);
    object = std::make_shared<Edit::Object>(nullptr);
    object->start = 10;
    object->end = 29;
    context.scene = scene.get();
    context.object = object;
    context.resourceCache = temporary.get();
  }
  void TearDown() override {
    Effect::ReferenceImageSource::install(nullptr);
    Effect::ReferenceHost::install(nullptr);
    caches.reset();
    temporary.reset();  // its images go before the device
    Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
    GpuFixture::TearDown();
  }
  void at(int32_t frame) {
    context.frame = frame;
    context.time = frame;
  }
  float greyOf(Media::ResourceBuffer& image) {
    const std::vector<Pixel> pixels = readPixels(image.texture.get());
    return pixels.at(0)[0];
  }

  Render::ReferenceImages source;
  ClipLengths lengths;
  std::unique_ptr<System::Singleton<Cache::CacheService>> caches;
  Edit::Project project;
  std::shared_ptr<Edit::Scene> scene;
  std::shared_ptr<Edit::Object> object;
  std::unique_ptr<Render::ResourceCache> temporary = std::make_unique<Render::ResourceCache>(1 << 20);
  Render::RenderObject context;
  Effect::EffectItemList items;
};

TEST_F(ReferenceImagesTest, MediaFilesGiveStillsFramesAtTheirTimeAndTemporaryImages) {
  Effect::EffectItemMediaFile media(items, L"media");
  at(12);
  EXPECT_EQ(media.getImage(context, false), nullptr);  // no source
  media.setFilePath(L"still.png");
  auto still = media.getImage(context, false);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->width, 4u);
  EXPECT_NEAR(greyOf(*still), 0x40 / 255.0f, 1.0f / 512);
  // A video of ten frames: the object's age picks the frame, wrapped with the loop.
  media.setFilePath(L"clip");
  struct Case {
    int32_t frame;
    bool loop;
    int32_t shown;
  };
  for (const Case& c : {Case{12, false, 2}, Case{17, true, 7}, Case{23, true, 3}}) {
    at(c.frame);
    media.requestImage(context, c.loop);
    auto picture = media.getImage(context, c.loop);
    ASSERT_NE(picture, nullptr) << c.frame;
    EXPECT_NEAR(greyOf(*picture), c.shown * 8 / 255.0f, 1.0f / 512) << "frame " << c.frame;
  }
  // "*name": a copy of the render's temporary image of that name.
  auto stored = std::make_shared<Media::ResourceBuffer>(3, 5);
  const float red[4] = {1, 0, 0, 1};
  stored->clear(red);
  temporary->insert("buffer", stored, 15);
  media.setFilePath(L"*buffer");
  auto copy = media.getImage(context, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), stored.get());
  EXPECT_EQ(copy->height, 5u);
  EXPECT_FLOAT_EQ(greyOf(*copy), 1.0f);
  media.setFilePath(L"*missing");
  EXPECT_EQ(media.getImage(context, false), nullptr);
  // The root scene is never a pattern.
  media.scene = 0;
  media.path.clear();
  EXPECT_EQ(media.getImage(context, false), nullptr);
}

TEST_F(ReferenceImagesTest, MasksGiveImageFilesAndTemporaryImagesAndNothingForTheRootScene) {
  Effect::EffectItemMaskSelect mask(items, L"mask");
  mask.setFilePath(L"still.png");
  mask.requestImage(context);
  auto image = mask.getImage(context, 8, 8);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 4u);  // an image file keeps its own size
  EXPECT_NEAR(greyOf(*image), 0x40 / 255.0f, 1.0f / 512);
  mask.setFilePath(L"missing.png");
  EXPECT_EQ(mask.getImage(context, 8, 8), nullptr);
  auto stored = std::make_shared<Media::ResourceBuffer>(2, 2);
  const float white[4] = {1, 1, 1, 1};
  stored->clear(white);
  temporary->insert("m", stored, 4);
  mask.setFilePath(L"*m");
  auto copy = mask.getImage(context, 8, 8);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), stored.get());
  mask.path.clear();
  mask.scene = 0;
  mask.figure = -1;
  EXPECT_EQ(mask.getImage(context, 8, 8), nullptr);
}

// The same with the 2D service and the graphics resource registry, whose figure list the masks
// draw from.
class ReferenceFigureTest : public ReferenceImagesTest {
 protected:
  void SetUp() override {
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    ReferenceImagesTest::SetUp();
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
  }
  void TearDown() override {
    registry.reset();
    ReferenceImagesTest::TearDown();
    direct2D.reset();
  }
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
};

TEST_F(ReferenceFigureTest, FigureMasksAreTheFigureFilledWhiteAtTheAskedSize) {
  Effect::EffectItemMaskSelect mask(items, L"mask");
  ASSERT_EQ(mask.figure, 1);  // "円"
  auto circle = mask.getImage(context, 16, 12);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->width, 16u);
  EXPECT_EQ(circle->height, 12u);
  const std::vector<Pixel> pixels = readPixels(circle->texture.get());
  EXPECT_EQ(pixels.at(6 * 16 + 8), (Pixel{1, 1, 1, 1})) << "inside";
  EXPECT_EQ(pixels.at(0), (Pixel{0, 0, 0, 0})) << "the corner outside the circle";
  // "背景" fills the frame: it takes the scene's size whatever is asked.
  scene->width = 24;
  scene->height = 10;
  mask.figure = 0;
  auto background = mask.getImage(context, 16, 12);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->width, 24u);
  EXPECT_EQ(background->height, 10u);
  // An index outside the list, and no registry, give none.
  mask.figure = 100000;
  EXPECT_EQ(mask.getImage(context, 16, 12), nullptr);
  mask.figure = 1;
  registry.reset();
  EXPECT_EQ(mask.getImage(context, 16, 12), nullptr);
}

}  // namespace
