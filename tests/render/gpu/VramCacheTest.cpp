#include "render/cache/VramCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "render/LayerRun.h"
#include "render/cache/ImageCache.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

// Image files "a", "b" and "c" of 256 x 256 BGRA pixels (512 KiB each in the VRAM store); every
// other name is missing.
class VramCacheTest : public GpuTest::GpuFixture {
 protected:
  void SetUp() override {
    GpuFixture::SetUp();
    Cache::MediaFileHooks::instance().readVideo = [this](const std::wstring& source,
                                                         int32_t) -> std::shared_ptr<Media::ImageBuffer> {
      if (source.size() != 1 || source[0] < L'a' || source[0] > L'c') return nullptr;
      ++reads;
      auto image = Media::ImageBuffer::create(87, 256, 256, 0);
      std::fill(image->data(), image->data() + image->pitch * image->height, uint8_t{0x80});
      return image;
    };
  }
  void TearDown() override {
    Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
    GpuFixture::TearDown();
  }

  std::atomic<int> reads{0};
};

constexpr uint64_t kImageCost = 256 * 256 * 8;

TEST_F(VramCacheTest, StoredImagesAreSharedAndOwnedCopiesAreFresh) {
  Cache::ImageCache images;
  Cache::VramCache vram(images);
  vram.setCacheSize(16);
  const auto shared = vram.getResource(L"a");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(vram.getResource(L"a").get(), shared.get());
  const auto copy = vram.getImageResource(L"a");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), shared.get());
  EXPECT_EQ(copy->width, 256u);
  EXPECT_EQ(copy->height, 256u);
  EXPECT_TRUE(vram.isStored(L"a"));
  EXPECT_EQ(vram.used(), kImageCost);
  // The stored image counts once in the frame however often it is asked for; the owned copy counts.
  EXPECT_EQ(vram.requestedBytes(), 2 * kImageCost);
  EXPECT_EQ(vram.getImageResource(L"missing"), nullptr);
  EXPECT_EQ(vram.getResource(L"missing"), nullptr);
  EXPECT_EQ(reads.load(), 1);
  vram.clear();
  EXPECT_FALSE(vram.isStored(L"a"));
  EXPECT_EQ(vram.used(), 0u);
}

TEST_F(VramCacheTest, ZeroBudgetUploadsEveryRequestAnew) {
  Cache::ImageCache images;
  Cache::VramCache vram(images);
  vram.setCacheSize(0);
  const auto first = vram.getResource(L"b");
  const auto second = vram.getResource(L"b");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(vram.getImageResource(L"b"), nullptr);
  EXPECT_FALSE(vram.isStored(L"b"));
  EXPECT_EQ(vram.used(), 0u);
  EXPECT_EQ(reads.load(), 1);  // the CPU image still comes from the image cache
}

TEST_F(VramCacheTest, AFrameOverTheBudgetMakesTheNextFramesBypassTheStore) {
  Cache::ImageCache images;
  Cache::VramCache vram(images);
  vram.setCacheSize(1);  // two of the three images fit
  vram.beginFrame();
  std::vector<std::shared_ptr<Media::ResourceBuffer>> first;
  for (const wchar_t* name : {L"a", L"b", L"c"}) {
    first.push_back(vram.getResource(name));
    ASSERT_NE(first.back(), nullptr);
  }
  EXPECT_FALSE(vram.isStored(L"a"));  // the frame that overflowed still went through the store
  EXPECT_TRUE(vram.isStored(L"c"));
  vram.beginFrame();
  EXPECT_EQ(vram.previousFrameBytes(), 3 * kImageCost);
  const auto bypass = vram.getResource(L"a");
  EXPECT_FALSE(vram.isStored(L"a"));
  EXPECT_NE(vram.getResource(L"c").get(), bypass.get());
  // A frame that needed the whole budget did not fit in it: the next one still bypasses the store.
  vram.beginFrame();
  EXPECT_EQ(vram.previousFrameBytes(), 2 * kImageCost);  // exactly the 1 MiB
  EXPECT_NE(vram.getResource(L"c").get(), first[2].get());
  // A frame that fits brings the store back, with what it still holds.
  vram.beginFrame();
  EXPECT_EQ(vram.previousFrameBytes(), kImageCost);
  const auto stored = vram.getResource(L"c");
  EXPECT_EQ(stored.get(), first[2].get());
  EXPECT_EQ(vram.getResource(L"c").get(), stored.get());
}

// Many objects of one file share its stored image: a frame that asks for it a thousand times needs
// it once, so the next frame still goes through the store; an image uploaded past the store, or an
// owned copy, counts at every request.
TEST_F(VramCacheTest, RepeatedRequestsOfAStoredImageCountOnceAFrame) {
  Cache::ImageCache images;
  Cache::VramCache vram(images);
  vram.setCacheSize(1);  // two images
  vram.beginFrame();
  const auto stored = vram.getResource(L"a");
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->isShared());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(vram.getResource(L"a").get(), stored.get());
  EXPECT_EQ(vram.requestedBytes(), kImageCost);
  vram.beginFrame();
  EXPECT_EQ(vram.previousFrameBytes(), kImageCost);
  EXPECT_EQ(vram.getResource(L"a").get(), stored.get());  // counted anew in the new frame
  EXPECT_EQ(vram.requestedBytes(), kImageCost);
  const auto copy = vram.getImageResource(L"a");
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isShared());
  EXPECT_EQ(vram.requestedBytes(), 2 * kImageCost);
  EXPECT_NE(vram.getImageResource(L"a"), nullptr);
  EXPECT_EQ(vram.requestedBytes(), 3 * kImageCost);
  // That frame needed more than the budget: the next one uploads past the store at every request.
  vram.beginFrame();
  const auto first = vram.getResource(L"a");
  const auto second = vram.getResource(L"a");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_FALSE(first->isShared());
  EXPECT_EQ(vram.requestedBytes(), 2 * kImageCost);
  EXPECT_EQ(reads.load(), 1);
}

TEST_F(VramCacheTest, ObjectImagesOutliveTheBudgetUntilAFrameSkipsThem) {
  Cache::ImageCache images;
  Cache::VramCache vram(images);
  vram.setCacheSize(0);
  vram.beginFrame();
  const auto image = vram.storeObjectImage(7, 32, 16);
  ASSERT_NE(image, nullptr);
  // Made transparent black: a fill of uninitialised memory would show here.
  const std::vector<GpuTest::Pixel> pixels = readPixels(image->texture.get());
  ASSERT_EQ(pixels.size(), 32u * 16u);
  for (const GpuTest::Pixel& p : pixels) ASSERT_EQ(p, (GpuTest::Pixel{0, 0, 0, 0}));
  struct Case {
    uint64_t id;
    uint32_t width, height;
    bool found;
  };
  for (const Case& c : {Case{7, 0, 0, true}, Case{7, 32, 16, true}, Case{7, 16, 32, false}, Case{7, 32, 0, false},
                        Case{8, 0, 0, false}}) {
    EXPECT_EQ(vram.findObjectImage(c.id, c.width, c.height) != nullptr, c.found)
        << c.id << " " << c.width << "x" << c.height;
  }
  // Asked for in the next frame, it stays; a frame that does not ask lets it go at the next start.
  vram.beginFrame();
  EXPECT_EQ(vram.findObjectImage(7, 0, 0).get(), image.get());
  vram.beginFrame();
  EXPECT_EQ(vram.objectImageCount(), 1u);
  vram.beginFrame();
  EXPECT_EQ(vram.objectImageCount(), 0u);
  vram.storeObjectImage(9, 4, 4);
  vram.clear();
  EXPECT_EQ(vram.findObjectImage(9, 0, 0), nullptr);
}

// Frames of one group neither see nor let go the images of another: a file output's frames
// between two preview frames keep the preview's image.
TEST_F(VramCacheTest, ObjectImagesAreKeptPerGroup) {
  Cache::ImageCache images;
  Cache::VramCache vram(images);
  vram.beginFrame(1);
  const auto preview = vram.storeObjectImage(7, 8, 8, 1);
  vram.beginFrame(5);
  const auto output = vram.storeObjectImage(7, 8, 8, 5);
  EXPECT_NE(preview.get(), output.get());
  vram.beginFrame(5);
  vram.beginFrame(5);
  EXPECT_EQ(vram.findObjectImage(7, 8, 8, 5), nullptr);  // two output frames that did not ask
  EXPECT_EQ(vram.findObjectImage(7, 8, 8, 1).get(), preview.get());
  vram.beginFrame(1);
  vram.beginFrame(1);
  EXPECT_EQ(vram.findObjectImage(7, 8, 8, 1), nullptr);
}

// The stored picture of an 8-bit file keeps the file's texels, which the layer run reads in its
// place: premultiplied in the pass, they must give exactly the half floats the upload made, at
// every colour byte and every alpha byte, in both byte orders, also in a pass that mixes them
// with a layer of half floats. Other images keep none.
TEST_F(VramCacheTest, EightBitTexelsBesideAStoredPictureComposeAsThePictureDoes) {
  constexpr uint32_t kSide = 256;
  struct Case {
    int32_t format;
    bool keepsTexels;
  };
  for (const Case& c : {Case{87, true}, Case{28, true}, Case{10, false}}) {
    SCOPED_TRACE(c.format);
    // Colour bytes along x (three different ones a pixel), alpha bytes down y.
    Cache::MediaFileHooks::instance().readVideo = [&c](const std::wstring&,
                                                       int32_t) -> std::shared_ptr<Media::ImageBuffer> {
      auto image = Media::ImageBuffer::create(c.format, kSide, kSide, 0);
      for (uint32_t y = 0; y < kSide; ++y) {
        uint8_t* row = image->data() + static_cast<size_t>(y) * image->pitch;
        for (uint32_t x = 0; x < kSide; ++x) {
          const uint8_t texel[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x), static_cast<uint8_t>(x * 7),
                                    static_cast<uint8_t>(y)};
          if (c.format == 10) {
            for (int k = 0; k < 4; ++k) {
              const uint16_t half = GpuTest::floatToHalf(static_cast<float>(texel[k]) / 255);
              std::memcpy(row + x * 8 + k * 2, &half, 2);
            }
          } else {
            std::memcpy(row + x * 4, texel, 4);
          }
        }
      }
      return image;
    };
    Cache::ImageCache images;
    Cache::VramCache vram(images);
    vram.setCacheSize(16);
    const auto picture = vram.getResource(L"pairs");
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->straightTexels != nullptr, c.keepsTexels);
    if (!c.keepsTexels) continue;
    EXPECT_TRUE(picture->straightTexels->isShared());
    EXPECT_EQ(picture->straightTexels->width, kSide);
    EXPECT_EQ(picture->straightTexels->height, kSide);

    const std::shared_ptr<Media::ResourceBuffer> halfFloats =
        GpuTest::makeSolidImage(kSide, kSide, {0.3f, 0.1f, 0.2f, 0.4f});
    const auto compose = [&] {
      Media::RenderBuffer frame;
      frame.createTexture2D(kSide, kSide);
      Render::LayerRun run(frame);
      run.clearFirst({0, 0, 0, 0});
      run.add(picture, 1.0f);
      run.draw();
      const std::vector<GpuTest::Pixel> alone = readPixels(frame.texture.get());
      run.add(halfFloats, 0.5f);
      run.add(picture, 0.625f);
      run.draw();
      return std::make_pair(alone, readPixels(frame.texture.get()));
    };
    const auto fromTexels = compose();
    std::shared_ptr<Media::ResourceBuffer> texels = std::move(picture->straightTexels);
    const auto fromPicture = compose();
    picture->straightTexels = std::move(texels);
    // Alone over nothing the pass gives the texels themselves: the picture's own.
    EXPECT_EQ(fromPicture.first, readPixels(picture->texture.get()));
    int wrong = 0;
    for (size_t i = 0; i < size_t{kSide} * kSide; ++i) {
      for (const auto& [texelFrame, pictureFrame] :
           {std::pair{&fromTexels.first, &fromPicture.first}, std::pair{&fromTexels.second, &fromPicture.second}}) {
        const GpuTest::Pixel& a = (*texelFrame)[i];
        const GpuTest::Pixel& b = (*pictureFrame)[i];
        if (a != b && ++wrong <= 5) {
          ADD_FAILURE() << "colour byte " << i % kSide << ", alpha byte " << i / kSide << ": (" << a[0] << ", " << a[1]
                        << ", " << a[2] << ", " << a[3] << ") from the texels, (" << b[0] << ", " << b[1] << ", "
                        << b[2] << ", " << b[3] << ") from the picture";
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
