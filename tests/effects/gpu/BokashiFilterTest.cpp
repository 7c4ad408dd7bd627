#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effects/filters/BokashiFilter.h"
#include "graphics/Direct2DService.h"
#include "graphics/ImageBuffer.h"
#include "graphics/TransitionList.h"
#include "graphics/WipeMask.h"
#include "render/cache/ImageCache.h"
#include "render/cache/MediaFileHooks.h"
#include "render/cache/VramCache.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;
using FilterTest::Tolerance;

// Four box passes, each stored once.
constexpr Tolerance kBlurPasses{4};

class BokashiFilterTest : public FilterTest::FilterFixture {
 protected:
  void SetUp() override {
    FilterFixture::SetUp();
    filter = makeFilter<Effect::BokashiFilter>();
  }
  void TearDown() override {
    filter.reset();
    FilterFixture::TearDown();
  }
  void set(double size, double aspect = 0, double light = 0, bool fixed = false) {
    filter->range.setValue(size, 0);
    filter->aspect.setValue(aspect, 0);
    filter->light.setValue(light, 0);
    filter->fixedSize.value = fixed;
  }
  Image blur(const Image& picture, int32_t size, float aspect, int32_t mode) {
    return download(*filter->blur(upload(picture), size, aspect, mode));
  }
  std::shared_ptr<Effect::BokashiFilter> filter;
};

// Every path (pixel passes below h + v = 200, running sums from there; on half floats both passes
// of an axis at once up to a first radius of 16) in every edge mode against the reference; sizes
// 99 and 100 sit on either side of the first switch, 32 and 33 on either side of the second, 5
// and 6 on either side of the kept window of the second pass (second radius 2).
TEST_F(BokashiFilterTest, BlurMatchesTheReferenceInEveryModeAndPath) {
  const Image picture = FilterTest::distinctImage();
  for (const int32_t size : {1, 2, 4, 5, 6, 7, 32, 33, 99, 100, 1000}) {
    for (const int32_t mode : {0, 1, 2}) {
      const std::string what = "size " + std::to_string(size) + " mode " + std::to_string(mode);
      const Image result = blur(picture, size, 0, mode);
      FilterTest::expectImage(result, FilterTest::blurReference(picture, size, 0, mode), kBlurPasses, what);
    }
  }
}

TEST_F(BokashiFilterTest, AspectLimitsTheBlurToOneAxis) {
  const Image picture = FilterTest::distinctImage();
  struct Case {
    float aspect;
    uint32_t width, height;
  };
  for (const Case& k : {Case{1.0f, 64 + 20, 48}, Case{-1.0f, 64, 48 + 20}, Case{0.5f, 64 + 20, 48 + 10}}) {
    const Image result = blur(picture, 10, k.aspect, 0);
    EXPECT_EQ(result.width, k.width) << k.aspect;
    EXPECT_EQ(result.height, k.height) << k.aspect;
    FilterTest::expectImage(result, FilterTest::blurReference(picture, 10, k.aspect, 0), kBlurPasses,
                            "aspect " + std::to_string(k.aspect));
  }
  // Horizontal only: every row keeps its own sum of alpha.
  const Image rows = blur(picture, 10, 1.0f, 2);
  for (int32_t y = 0; y < 48; ++y) {
    EXPECT_NEAR(rows(0, y)[3], FilterTest::blurReference(picture, 10, 1.0f, 2)(0, y)[3], 1.0f / 256) << y;
  }
}

// Two passes of radius 1 per axis: the kernel 1 2 3 2 1 over 9 on each axis, so the centre keeps a
// ninth and nothing is lost.
TEST_F(BokashiFilterTest, OneTexelSpreadsIntoATentOfMassOne) {
  Image picture(9, 9);
  picture(4, 4) = {1, 1, 1, 1};
  set(2, 0, 0, true);
  const Image result = run(*filter, picture);
  ASSERT_EQ(result.width, 9u);
  EXPECT_NEAR(result(4, 4)[3], 1.0f / 9, 1.0f / 1024);
  EXPECT_NEAR(result(2, 4)[3], 1.0f / 27, 1.0f / 1024);
  EXPECT_NEAR(result(2, 2)[3], 1.0f / 81, 1.0f / 1024);
  EXPECT_EQ(result(1, 4)[3], 0.0f);
  double mass = 0;
  for (const Pixel& p : result.pixels) mass += p[3];
  EXPECT_NEAR(mass, 1.0, 81.0 / 1024 / 9);
}

TEST_F(BokashiFilterTest, GrowsByTheBlurUnlessFixed) {
  set(10);
  auto grown = run(*filter, GpuTest::makeSolidImage(100, 50, {0.5f, 0.25f, 0.125f, 1}));
  EXPECT_EQ(grown->width, 120u);
  EXPECT_EQ(grown->height, 70u);
  EXPECT_EQ(context.view.centerX, 0.0f);
  EXPECT_EQ(context.view.centerY, 0.0f);

  filter->fixedSize.value = true;
  auto fixed = run(*filter, GpuTest::makeSolidImage(100, 50, {0.5f, 0.25f, 0.125f, 1}));
  EXPECT_EQ(fixed->width, 100u);
  // A whole frame (a filter object) keeps its size too, with the edges clamped.
  filter->fixedSize.value = false;
  context.singleObject = true;
  const Image frame = run(*filter, FilterTest::distinctImage());
  FilterTest::expectImage(frame, FilterTest::blurReference(FilterTest::distinctImage(), 10, 0, 2), kBlurPasses,
                          "single object");
}

TEST_F(BokashiFilterTest, NothingToDoReturnsTheVeryPicture) {
  set(0);
  const std::shared_ptr<Media::ResourceBuffer> picture = GpuTest::makeSolidImage(8, 8, {1, 1, 1, 1});
  Media::ResourceBuffer* const raw = picture.get();
  EXPECT_EQ(run(*filter, picture).get(), raw);
  EXPECT_EQ(filter->blur(picture, 0, 0, 0).get(), raw);
  EXPECT_EQ(filter->blurBox(picture, 0, 2).get(), raw);
}

TEST_F(BokashiFilterTest, BoxBlurUsesTheFullRadiusOnBothAxes) {
  const Image picture = FilterTest::distinctImage();
  for (const int32_t radius : {3, 200}) {
    for (const int32_t mode : {0, 2}) {
      Image reference = FilterTest::boxPassReference(picture, false, radius, mode);
      reference = FilterTest::boxPassReference(reference, true, radius, mode);
      const Image result = download(*filter->blurBox(upload(picture), radius, mode));
      FilterTest::expectImage(result, reference, Tolerance{2},
                              "radius " + std::to_string(radius) + " mode " + std::to_string(mode));
    }
  }
}

// Lines much longer than the blur, which the running sums walk in several runs of pixels (the
// longer, the larger the radius), with the edges kept so that every pixel holds a full value: each
// run starts where the one before ended, from the tent, the box and the pair of boxes of one axis.
TEST_F(BokashiFilterTest, LongLinesAreBlurredAcrossEveryRun) {
  const Image picture = FilterTest::distinctImage(2000, 3);
  for (const int32_t size : {5, 40, 300}) {
    for (const int32_t mode : {1, 2}) {
      const std::string what = "size " + std::to_string(size) + " mode " + std::to_string(mode);
      FilterTest::expectImage(blur(picture, size, 1.0f, mode), FilterTest::blurReference(picture, size, 1.0f, mode),
                              kBlurPasses, what);
      Image box = FilterTest::boxPassReference(picture, false, size, mode);
      box = FilterTest::boxPassReference(box, true, size, mode);
      FilterTest::expectImage(download(*filter->blurBox(upload(picture), size, mode)), box, Tolerance{2}, what);
    }
  }
}

// The light blur: colours to exp(1 + b c), blurred, back through (ln x - 1) / b.
Image lightReference(const Image& picture, int32_t size, float level, int32_t mode) {
  const float base = level * 0.15f + 1;
  Image expanded = picture;
  for (Pixel& p : expanded.pixels) {
    for (int c = 0; c < 3; ++c) p[c] = std::exp(1 + base * std::clamp(p[c], 0.0f, 1.0f));
  }
  Image blurred = FilterTest::blurReference(expanded, size, 0, mode);
  for (Pixel& p : blurred.pixels) {
    for (int c = 0; c < 3; ++c) p[c] = p[c] > 0 ? (std::log(p[c]) - 1) / base : 0;
  }
  return blurred;
}

TEST_F(BokashiFilterTest, LightSpreadsBrightColoursFurther) {
  const Image picture = FilterTest::distinctImage();
  set(6, 0, 10);
  const Image result = run(*filter, picture);
  // Exponent, four passes and the logarithm; the logarithm turns the relative error of the
  // exponential colours into an absolute one of about the same size.
  FilterTest::expectImage(result, lightReference(picture, 6, 10, 0), Tolerance{6}, "light 10");
}

// With nothing to blur the two light passes still run, and clamp bright colours to 1.
TEST_F(BokashiFilterTest, LightWithoutRangeClampsBrightColours) {
  set(0, 0, 20);
  const Image result = run(*filter, Image(4, 4, {2.0f, 0.5f, -1.0f, 1}));
  ASSERT_EQ(result.width, 4u);
  for (const Pixel& p : result.pixels) {
    EXPECT_NEAR(p[0], 1.0f, 2.0f / 1024);
    EXPECT_NEAR(p[1], 0.5f, 2.0f / 1024);
    EXPECT_NEAR(p[2], 0.0f, 2.0f / 1024);
    EXPECT_EQ(p[3], 1.0f);
  }
}

// A picture at the size limit: the growth that the limit cuts goes on both sides, so the picture
// stays where it was on screen; an odd cut moves the view's centre by the half pixel left over.
TEST_F(BokashiFilterTest, GrowthPastTheSizeLimitKeepsThePictureInPlace) {
  struct Case {
    uint32_t width;
    float centerX;
  };
  for (const Case& k : {Case{16384, 0.0f}, Case{16383, -0.5f}}) {
    Image picture(k.width, 4);
    for (int32_t x = 0; x < static_cast<int32_t>(k.width); x += 1000) picture(x, 1) = {1, 1, 1, 1};
    set(5);
    context.view.centerX = 0;
    context.view.centerY = 0;
    const Image result = run(*filter, picture);
    EXPECT_EQ(result.width, 16384u) << k.width;
    EXPECT_EQ(result.height, 14u) << k.width;
    EXPECT_EQ(context.view.centerX, k.centerX) << k.width;
    EXPECT_EQ(context.view.centerY, 0.0f) << k.width;
    // The marks keep their columns: each spreads evenly around it in row 6 (the mark's row grown
    // by 5).
    for (int32_t x = 1000; x < static_cast<int32_t>(k.width) - 1000; x += 1000) {
      EXPECT_GT(result(x, 6)[3], result(x + 3, 6)[3]) << x;
      for (int32_t d = 1; d <= 6; ++d) EXPECT_EQ(result(x - d, 6)[3], result(x + d, 6)[3]) << x << " " << d;
    }
    FilterTest::expectImage(result, FilterTest::blurReference(picture, 5, 0, 0), kBlurPasses,
                            "width " + std::to_string(k.width));
  }
}

// A stored picture of an 8-bit file keeps the file's texels beside it, which the blur's first pass
// reads in its place: premultiplied there, they must give exactly the blur of the picture itself, at
// every colour byte and every alpha byte, in both byte orders, on the path that keeps the second
// pass's window and the one that does not, in every edge mode.
TEST_F(BokashiFilterTest, StraightTexelsBesideAStoredPictureBlurAsThePictureDoes) {
  constexpr uint32_t kSide = 256;
  for (const int32_t format : {87, 28}) {
    // Colour bytes along x (three different ones a pixel), alpha bytes down y.
    Cache::MediaFileHooks::instance().readVideo = [format](const std::wstring&,
                                                           int32_t) -> std::shared_ptr<Media::ImageBuffer> {
      auto image = Media::ImageBuffer::create(format, kSide, kSide, 0);
      for (uint32_t y = 0; y < kSide; ++y) {
        uint8_t* row = image->data() + static_cast<size_t>(y) * image->pitch;
        for (uint32_t x = 0; x < kSide; ++x) {
          const uint8_t texel[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x), static_cast<uint8_t>(x * 7),
                                    static_cast<uint8_t>(y)};
          std::memcpy(row + x * 4, texel, 4);
        }
      }
      return image;
    };
    Cache::ImageCache images;
    Cache::VramCache vram(images);
    vram.setCacheSize(16);
    const std::shared_ptr<Media::ResourceBuffer> picture = vram.getResource(L"bytes");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->straightTexels, nullptr);
    for (const int32_t size : {5, 9}) {
      for (const int32_t mode : {0, 1, 2}) {
        const std::string what =
            "format " + std::to_string(format) + " size " + std::to_string(size) + " mode " + std::to_string(mode);
        const Image fromTexels = download(*filter->blur(picture, size, 0, mode));
        std::shared_ptr<Media::ResourceBuffer> texels = std::move(picture->straightTexels);
        const Image fromPicture = download(*filter->blur(picture, size, 0, mode));
        picture->straightTexels = std::move(texels);
        ASSERT_EQ(fromTexels.width, fromPicture.width) << what;
        ASSERT_EQ(fromTexels.height, fromPicture.height) << what;
        int wrong = 0;
        for (size_t i = 0; i < fromPicture.pixels.size(); ++i) {
          if (fromTexels.pixels[i] != fromPicture.pixels[i] && ++wrong <= 5) {
            const Pixel& a = fromTexels.pixels[i];
            const Pixel& b = fromPicture.pixels[i];
            ADD_FAILURE() << what << " at (" << i % fromPicture.width << ", " << i / fromPicture.width << "): (" << a[0]
                          << ", " << a[1] << ", " << a[2] << ", " << a[3] << ") from the texels, (" << b[0] << ", "
                          << b[1] << ", " << b[2] << ", " << b[3] << ") from the picture";
          }
        }
        EXPECT_EQ(wrong, 0) << what;
      }
    }
  }
  Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
}

// An 8-bit pixel format cannot hold the exponential colours; the light blur keeps them in half
// floats and returns the colours it was given, not dark ones.
TEST_F(BokashiFilterTest, LightKeepsItsColoursWithAnEightBitFormat) {
  filter.reset();
  stopServices();
  startServices("PixelFormat=28\nMaskFormat=65\nShadowBufferSize=64\n");
  filter = makeFilter<Effect::BokashiFilter>();
  set(3, 0, 30, true);
  auto picture = std::make_shared<Media::ResourceBuffer>(16, 16);
  const float color[4] = {0.5f, 0.25f, 1.0f, 1.0f};
  picture->clear(color);
  // Without light the passes draw in the 8-bit format itself (the pixel shaders): an even picture
  // stays even.
  for (const double level : {30.0, 0.0}) {
    filter->light.setValue(level, 0);
    auto result = run(*filter, picture);
    ASSERT_EQ(result->format, Platform::Gpu::Format::R8G8B8A8_UNORM);
    const std::vector<uint8_t> bytes = readTexture(result->texture.get());
    for (size_t i = 0; i < bytes.size(); i += 4) {
      EXPECT_NEAR(bytes[i], 128, 2) << level << " " << i / 4;
      EXPECT_NEAR(bytes[i + 1], 64, 2) << level << " " << i / 4;
      EXPECT_NEAR(bytes[i + 2], 255, 2) << level << " " << i / 4;
      EXPECT_EQ(bytes[i + 3], 255) << level << " " << i / 4;
    }
  }
}

}  // namespace

namespace {

using WipeBlurTest = FilterTest::FilterFixture;

// A soft shape wipe blurs its mask with the registered blur, clamped at the edges and round.
TEST_F(WipeBlurTest, SoftWipeMasksTakeTheSharedBlur) {
  System::Singleton<Media::Direct2DService> direct2D;
  Resource::BuiltinShapes shapes;
  Resource::TransitionList transitions;
  transitions.load(shapes);
  Effect::BuiltinEffectTable table;
  table.provide<Effect::BokashiFilter>(L"ぼかし");
  System::Singleton<Effect::EffectService> effects(table);
  auto& blur = effects->getDefaultEffect<Effect::BokashiFilter>();

  const Resource::TransitionEntry& circle = *transitions.getTransition(0);
  const auto soft = Media::createWipeMask(circle, 64, 48, 0.5f, 6, false);
  const auto expected =
      blur.blur(Media::createWipeMask(circle, 64, 48, 0.5f, 0, false), 6, 0, Effect::BokashiFilter::Clamp);
  ASSERT_NE(soft, nullptr);
  EXPECT_EQ(soft->format, expected->format);
  EXPECT_EQ(readTexture(soft->texture.get()), readTexture(expected->texture.get()));
  // The blur's result is in its own format; the alpha is the mask.
  auto alphas = [&](Media::ResourceBuffer& mask) {
    std::vector<float> values;
    if (mask.format == Platform::Gpu::Format::A8_UNORM) {
      for (uint8_t v : readTexture(mask.texture.get())) values.push_back(v / 255.0f);
    } else {
      const std::vector<float> rgba = readFloats(mask.texture.get());
      for (size_t i = 3; i < rgba.size(); i += 4) values.push_back(rgba[i]);
    }
    return values;
  };
  const std::vector<float> blurred = alphas(*soft);
  const std::vector<float> sharp = alphas(*Media::createWipeMask(circle, 64, 48, 0.5f, 0, false));
  ASSERT_EQ(blurred.size(), sharp.size());
  auto partial = [](const std::vector<float>& m) {
    return std::count_if(m.begin(), m.end(), [](float v) { return v > 0.03f && v < 0.97f; });
  };
  EXPECT_GT(partial(blurred), 2 * partial(sharp)) << "a wider soft edge";
  EXPECT_EQ(blurred[24 * 64 + 32], 1.0f) << "the middle stays shown";
  EXPECT_EQ(blurred[0], 0.0f) << "the corner stays hidden";

  // A shape that covers a small part of its mask is blurred in a piece around it: the mask is that
  // of the whole sharp mask blurred, round and angular shapes, near the mask's edges and
  // (fitted to the longer side) across them.
  struct Case {
    int32_t shape;
    uint32_t width, height;
    float progress;
    int32_t blur;
    bool fit;
  };
  const Case cases[] = {{0, 256, 192, 0.3f, 4, false},
                        {0, 200, 300, 0.5f, 9, false},
                        {1, 256, 128, 0.25f, 2, false},
                        {5, 240, 160, 0.2f, 5, true},
                        {6, 300, 60, 0.1f, 3, true}};
  for (const Case& c : cases) {
    const Resource::TransitionEntry* entry = transitions.getTransition(c.shape);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->shape, nullptr) << c.shape;
    const std::string what = "shape " + std::to_string(c.shape) + " in " + std::to_string(c.width) + " x " +
                             std::to_string(c.height) + " at " + std::to_string(c.progress);
    const auto piece = Media::createWipeMask(*entry, c.width, c.height, c.progress, c.blur, c.fit);
    const auto whole = blur.blur(Media::createWipeMask(*entry, c.width, c.height, c.progress, 0, c.fit), c.blur, 0,
                                 Effect::BokashiFilter::Clamp);
    ASSERT_NE(piece, nullptr) << what;
    ASSERT_EQ(piece->format, whole->format) << what;
    ASSERT_EQ(piece->width, c.width) << what;
    ASSERT_EQ(piece->height, c.height) << what;
    // The running sums start elsewhere in the piece: a value may land on the next half float.
    const std::vector<float> got = readFloats(piece->texture.get()), expected = readFloats(whole->texture.get());
    ASSERT_EQ(got.size(), expected.size()) << what;
    float worst = 0;
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - expected[i]));
    EXPECT_LE(worst, 1.0f / 1024) << what;
  }
}

}  // namespace
