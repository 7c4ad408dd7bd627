/*
 * Runs the edge, bevel, border, drop shadow and sharpening filters and compares each result with
 * pixels computed on the CPU from the same settings. A test passes a generated picture through
 * run(), while a reference function or a loop in the test rebuilds the expected picture, growth of
 * the canvas included. The fixture installs what is reached globally: an effect service whose
 * table knows the blur, and a source for pattern files. Several tests leave settings untouched and
 * so hold the filters' initial values in place too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effect/ReferenceImageSource.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/EdgeFilter.h"
#include "project/UpdateSection.h"
#include "tests/effects/gpu/FilterTestSupport.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

// Expects t within 0..1, as 2 would give -4; borderReference clamps first.
float smoothRamp(float t) { return t * t * (3 - 2 * t); }
float saturate(float t) { return std::clamp(t, 0.0f, 1.0f); }

// The gradient is the plain sum of three neighbour differences per axis, and its length is held
// against limit before ratio scales it. Kind 0 measures luminance, 1 alpha, 2 the sum over all
// three yuv rows. A limit of 0.1 and a ratio of 3.5 turn a length of 0.2 into 0.35.
Image edgeReference(const Image& picture, int kind, const Pixel& color, float limit, float ratio) {
  Image out(picture.width, picture.height);
  const float yuv[3][3] = {{0.299f, 0.587f, 0.114f}, {-0.169f, -0.331f, 0.5f}, {0.5f, -0.419f, -0.081f}};
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      Pixel gx{}, gy{};
      for (int32_t k = -1; k <= 1; ++k) {
        for (int c = 0; c < 4; ++c) {
          // Clamped reads keep the picture's own rim from counting as an edge; the flat picture
          // tested below could not come out blank otherwise.
          gx[c] += picture.clamped(x + 1, y + k)[c] - picture.clamped(x - 1, y + k)[c];
          gy[c] += picture.clamped(x + k, y + 1)[c] - picture.clamped(x + k, y - 1)[c];
        }
      }
      // Rows 1 and 2 have weights that sum to zero, so equal changes in red, green and blue show
      // up in row 0 alone.
      auto row = [&](const Pixel& g, int r) { return yuv[r][0] * g[0] + yuv[r][1] * g[1] + yuv[r][2] * g[2]; };
      float m = 0;
      if (kind == 0) m = std::hypot(row(gx, 0), row(gy, 0));
      if (kind == 1) m = std::hypot(gx[3], gy[3]);
      if (kind == 2)
        m = std::hypot(row(gx, 0), row(gy, 0)) + std::hypot(row(gx, 1), row(gy, 1)) +
            std::hypot(row(gx, 2), row(gy, 2));
      // The centre pixel's alpha scales the line, so nothing is drawn on transparent pixels beside
      // an outline.
      const float k = saturate((m - limit) * ratio) * picture(x, y)[3];
      for (int c = 0; c < 4; ++c) out(x, y)[c] = color[c] * k;
    }
  }
  return out;
}

// Steps along the angle and back from each pixel and sums the alpha differences, which brighten or
// darken the colour and leave alpha alone. At angle 0 the walk runs down the rows, so an upper
// outline, opaque below and empty above, gets brighter. samples must be at least 1, as it divides
// the height.
Image bevelReference(const Image& picture, float angle, int32_t samples, float height) {
  const float a = angle * -0.017453292f;
  const float sx = std::sin(a), sy = std::cos(a);
  // Dividing by the sample count bounds the total change by half the height: 10 samples at 2.5
  // give 0.125 each, 1.25 in all before clamping.
  const float depth = height * 0.5f / samples;
  Image out = picture;
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      float s = 0;
      for (int32_t k = 1; k <= samples; ++k) {
        // The casts truncate toward zero, so 0.5 - 0.707 = -0.207 still reads column 0; rounding
        // down would read column -1 and change the rim.
        s += picture.at(static_cast<int32_t>(px + k * sx), static_cast<int32_t>(py + k * sy))[3] -
             picture.at(static_cast<int32_t>(px - k * sx), static_cast<int32_t>(py - k * sy))[3];
      }
      out(x, y) = FilterTest::onStraightColor(picture(x, y), [&](Pixel p) {
        for (int c = 0; c < 3; ++c) p[c] = saturate(p[c] + s * depth);
        return p;
      });
    }
  }
  return out;
}

// The border's coverage at each output pixel of the grown picture, with the picture drawn over it.
template <typename Sum>
Image borderReference(const Image& picture, int32_t e, float limit, const Pixel& color, const Image* pattern, Sum sum) {
  // The canvas grows by e on each side, so output (e, e) holds the picture's first pixel and x - e
  // is negative in the left border.
  Image out(picture.width + 2 * e, picture.height + 2 * e);
  for (int32_t y = 0; y < static_cast<int32_t>(out.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(out.width); ++x) {
      const float a = smoothRamp(saturate(sum(x, y) / limit));
      // The pattern is indexed by output position and starts at the corner of the grown canvas:
      // with e = 4 and a tile 3 wide, the picture's first column lies over tile column 1.
      const Pixel c = pattern ? (*pattern)(x % pattern->width, y % pattern->height) : color;
      const Pixel p = picture.at(x - e, y - e);
      // Premultiplied source-over: where p[3] is 1 the border adds nothing.
      for (int ch = 0; ch < 4; ++ch) out(x, y)[ch] = p[ch] + a * c[ch] * (1 - p[3]);
    }
  }
  return out;
}

Image directBorderReference(const Image& picture, int32_t e, int32_t softness, const Pixel& color,
                            const Image* pattern) {
  // The sum needed for full coverage grows with the softness: e = 5 at softness 5 gives l = 1.25
  // and a limit of 1.5625, while softness 0 gives 1.
  const float l = e * softness / 100.0f + 1;
  return borderReference(picture, e, l * l, color, pattern, [&](int32_t x, int32_t y) {
    float s = 0;
    for (int32_t j = -e; j <= e; ++j) {
      for (int32_t i = -e; i <= e; ++i) {
        // The weight is 1 at distance 1 and 0 from e + 1 outwards. At the centre it exceeds 1, by
        // 1 / e, so e = 5 gives 1.2. e must not be 0.
        const float w = 1 - std::min((std::sqrt(static_cast<float>(i * i + j * j)) - 1) / e, 1.0f);
        s += picture.at(x - e + i, y - e + j)[3] * w;
      }
    }
    return s;
  });
}

// The large border: the alpha sampled from the picture reduced by m over the normalised grid.
Image reducedBorderReference(const Image& picture, int32_t e, int32_t softness, const Pixel& color) {
  // For e = 41, m is 2 and o is 43 / 2 = 21, so the window takes 43 samples a side where the
  // direct sum would take 83.
  const int32_t m = e / 40 + 1;
  const int32_t o = (e + e / 40 + 1) / m;
  Image reduced((picture.width + m - 1) / m, (picture.height + m - 1) / m);
  for (int32_t y = 0; y < static_cast<int32_t>(reduced.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(reduced.width); ++x) {
      for (int32_t j = 0; j < m; ++j) {
        for (int32_t i = 0; i < m; ++i) reduced(x, y)[3] += picture.clamped(x * m + i, y * m + j)[3] / (m * m);
      }
    }
  }
  const float u = 1.0f / picture.width, v = 1.0f / picture.height;
  // In picture pixels a step for e = 41 is 43 / 21, about 2.05, so 21 steps reach 43 pixels,
  // slightly past the border's width.
  const float stepX = (2 * (m - 1) + e) * u / o, stepY = (2 * (m - 1) + e) * v / o;
  // Scaled by o rather than e, because the sum counts samples of the coarser grid: 21 at softness
  // 100 gives l = 22 and a limit of 484.
  const float l = o * softness / 100.0f + 1;
  return borderReference(picture, e, l * l, color, nullptr, [&](int32_t x, int32_t y) {
    // Set back by o steps, so that i = o and j = o land on the output pixel's own centre in the
    // picture's normalised coordinates.
    const float sx = (x + 0.5f) * u - e * u - o * stepX, sy = (y + 0.5f) * v - e * v - o * stepY;
    float s = 0;
    for (int32_t j = 0; j <= 2 * o; ++j) {
      for (int32_t i = 0; i <= 2 * o; ++i) {
        // Half a sample is taken off the distance, against a whole one in the direct sum, so the
        // weight ends at o + 0.5.
        const float w =
            1 - std::min((std::hypot(static_cast<float>(i - o), static_cast<float>(j - o)) - 0.5f) / o, 1.0f);
        s += reduced.sample(sx + i * stepX, sy + j * stepY)[3] * w;
      }
    }
    return s;
  });
}

// Pattern files: "tile.png" is a 3 x 2 picture of distinct colours; nothing else loads.
class PatternSource final : public Effect::ReferenceImageSource {
 public:
  std::shared_ptr<Media::ResourceBuffer> getMaskImage(const Effect::EffectItemMaskSelect&, const Effect::EffectContext&,
                                                      int32_t, int32_t) override {
    return nullptr;
  }
  void requestMaskImage(const Effect::EffectItemMaskSelect&, const Effect::EffectContext&) override {}
  std::shared_ptr<Media::ResourceBuffer> getMediaImage(const Effect::EffectItemMediaFile& item,
                                                       const Effect::EffectContext&, bool) override {
    if (item.path != L"tile.png") return nullptr;
    return GpuTest::makeImage(tile.width, tile.height, tile.pixels);
  }
  void requestMediaImage(const Effect::EffectItemMediaFile& item, const Effect::EffectContext&, bool) override {
    // The address is kept, not a copy, so a test can tell that the filter asked with its own item;
    // it is valid only while that filter lives.
    requested.push_back(&item);
  }
  Image tile = FilterTest::distinctImage(3, 2);
  std::vector<const Effect::EffectItemMediaFile*> requested;
};

class EdgeFilterTest : public FilterTest::FilterFixture {
 protected:
  void SetUp() override {
    FilterFixture::SetUp();
    // The service is built from the table, so the blur is entered first. The filters under test
    // need no entry here, as makeFilter creates them directly.
    table.provide<Effect::BokashiFilter>(L"ぼかし");
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
    Effect::ReferenceImageSource::install(&patterns);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture and has to be withdrawn before that
    // member is destroyed.
    Effect::ReferenceImageSource::install(nullptr);
    effects.reset();
    FilterFixture::TearDown();
  }
  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
  PatternSource patterns;
};

TEST_F(EdgeFilterTest, EachEdgeKindMatchesTheReference) {
  auto filter = makeFilter<Effect::EdgeFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    bool luminance, alpha;
    int kind;
    double strength, threshold;
    uint32_t color;
  };
  // Percentages become factors. The threshold of -20 gives a limit of -0.2, so at strength 100
  // even flat opaque areas take 0.2 of the colour. With both checks off, kind 2 is expected.
  for (const Case& k : {Case{true, false, 0, 100, 0, 0xFFFFFF}, Case{true, false, 0, 350, 10, 0x40C080},
                        Case{false, true, 1, 100, -20, 0xFFFFFF}, Case{false, false, 2, 150, 5, 0x804020}}) {
    filter->luminanceEdge.value = k.luminance;
    filter->alphaEdge.value = k.alpha;
    filter->strength.setValue(k.strength, 0);
    filter->threshold.setValue(k.threshold, 0);
    filter->color.red = static_cast<uint8_t>(k.color >> 16);
    filter->color.green = static_cast<uint8_t>(k.color >> 8);
    filter->color.blue = static_cast<uint8_t>(k.color);
    const Pixel c{(k.color >> 16) / 255.0f, ((k.color >> 8) & 0xFF) / 255.0f, (k.color & 0xFF) / 255.0f, 1};
    FilterTest::expectImage(run(*filter, picture),
                            edgeReference(picture, k.kind, c, static_cast<float>(k.threshold * 0.01),
                                          static_cast<float>(k.strength * 0.01)),
                            {4}, "kind " + std::to_string(k.kind));
  }
  // A flat area has no edges.
  filter->luminanceEdge.value = true;
  // The last case's threshold of 5 is still set, so a gradient of 0 stays below the limit.
  FilterTest::expectImage(run(*filter, Image(8, 8, {0.5f, 0.5f, 0.5f, 1})), Image(8, 8), {0}, "flat");
}

TEST_F(EdgeFilterTest, TheTwoEdgeChecksExcludeEachOther) {
  auto filter = makeFilter<Effect::EdgeFilter>();
  EXPECT_TRUE(filter->luminanceEdge.reportsEvents);
  EXPECT_TRUE(filter->alphaEdge.reportsEvents);
  Effect::EffectItemEvent event;
  event.kind = Effect::ItemEventKind::Changed;
  filter->alphaEdge.value = true;
  event.item = &filter->alphaEdge;
  EXPECT_TRUE(filter->onItemEvent(event));
  EXPECT_FALSE(filter->luminanceEdge.value);
  EXPECT_TRUE(filter->alphaEdge.value);
  filter->luminanceEdge.value = true;
  event.item = &filter->luminanceEdge;
  EXPECT_TRUE(filter->onItemEvent(event));
  EXPECT_TRUE(filter->luminanceEdge.value);
  EXPECT_FALSE(filter->alphaEdge.value);
  // Turning one off leaves the other as it is; other events are not the filter's.
  filter->luminanceEdge.value = false;
  // Accepted although no other check has to change; event.item still points to the luminance
  // check.
  EXPECT_TRUE(filter->onItemEvent(event));
  EXPECT_FALSE(filter->alphaEdge.value);
  event.kind = Effect::ItemEventKind::FileGiven;
  EXPECT_FALSE(filter->onItemEvent(event));
}

TEST_F(EdgeFilterTest, TheBevelMatchesTheReferenceAndTakesAtMostHalfTheSmallerSide) {
  auto filter = makeFilter<Effect::BevelFilter>();
  Image picture = FilterTest::distinctImage();
  // A transparent hole gives the outline its edges.
  for (int32_t y = 10; y < 30; ++y) {
    for (int32_t x = 20; x < 44; ++x) picture(x, y) = {0, 0, 0, 0};
  }
  struct Case {
    double width, height, angle;
  };
  for (const Case& k : {Case{4, 1, 45}, Case{10, 2.5, 0}, Case{7, 0.7, 200}}) {
    filter->width.setValue(k.width, 0);
    filter->height.setValue(k.height, 0);
    filter->angle.setValue(k.angle, 0);
    FilterTest::expectImage(run(*filter, picture),
                            bevelReference(picture, static_cast<float>(k.angle), static_cast<int32_t>(k.width),
                                           static_cast<float>(k.height)),
                            {2}, "angle " + std::to_string(k.angle));
  }
  const Image small = FilterTest::distinctImage(6, 6);
  filter->width.setValue(4, 0);
  filter->height.setValue(1, 0);
  filter->angle.setValue(45, 0);
  // The width asks for 4 samples, but half of 6 is 3. The reference gets 3 for its depth too,
  // which makes each sample count 0.5 / 3, not 0.5 / 4.
  FilterTest::expectImage(run(*filter, small), bevelReference(small, 45, 3, 1), {2}, "6 x 6 takes 3");
  filter->width.setValue(0, 0);
  const std::shared_ptr<Media::ResourceBuffer> input = upload(small);
  // Comparing pointers asserts that the input itself is passed on, not an equal copy.
  EXPECT_EQ(run(*filter, input).get(), input.get()) << "no samples";
}

TEST_F(EdgeFilterTest, TheBorderGrowsThePictureAndLaysItOverTheBorder) {
  auto filter = makeFilter<Effect::BorderFilter>();
  const Image picture = FilterTest::distinctImage();
  // Colour and pattern are never set here, so the filter has to start out white and without a
  // pattern.
  const Pixel white{1, 1, 1, 1};
  struct Case {
    double size, blur;
  };
  for (const Case& k : {Case{5, 5}, Case{3, 0}, Case{12, 60}}) {
    filter->size.setValue(k.size, 0);
    filter->blur.setValue(k.blur, 0);
    const Image result = run(*filter, picture);
    FilterTest::expectImage(
        result,
        directBorderReference(picture, static_cast<int32_t>(k.size), static_cast<int32_t>(k.blur), white, nullptr), {3},
        "size " + std::to_string(k.size) + " blur " + std::to_string(k.blur));
  }
  // 100 x 50 at 5: 110 x 60, the picture at (5, 5).
  filter->size.setValue(5, 0);
  filter->blur.setValue(5, 0);
  const Image opaque(100, 50, {0.25f, 0.5f, 0.75f, 1});
  const Image grown = run(*filter, opaque);
  ASSERT_EQ(grown.width, 110u);
  ASSERT_EQ(grown.height, 60u);
  EXPECT_EQ(grown(5, 5), (Pixel{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(grown(104, 54), (Pixel{0.25f, 0.5f, 0.75f, 1}));
  // Three pixels outside the picture. The nearest opaque pixel weighs 0.6 and the ones above and
  // below it 0.568 each, together 1.736 and past the limit of 1.5625, so the coverage is exactly
  // 1.
  EXPECT_EQ(grown(2, 30), (Pixel{1, 1, 1, 1})) << "inside the border";
  // Size 0: the very picture.
  filter->size.setValue(0, 0);
  const std::shared_ptr<Media::ResourceBuffer> input = upload(picture);
  EXPECT_EQ(run(*filter, input).get(), input.get());
}

TEST_F(EdgeFilterTest, ALargeBorderSamplesTheReducedPicture) {
  auto filter = makeFilter<Effect::BorderFilter>();
  const Image picture = FilterTest::distinctImage();
  filter->size.setValue(41, 0);
  filter->blur.setValue(100, 0);
  filter->color.red = 255;
  filter->color.green = 0;
  filter->color.blue = 0;
  // Each of the 43 x 43 samples may be off by the sampler's sub-texel steps.
  FilterTest::expectImage(run(*filter, picture), reducedBorderReference(picture, 41, 100, {1, 0, 0, 1}),
                          {4, true, 5.0f}, "size 41");
}

TEST_F(EdgeFilterTest, ThePatternTilesFromTheOriginAndAnUnreadableOneGivesTheColour) {
  auto filter = makeFilter<Effect::BorderFilter>();
  const Image picture = FilterTest::distinctImage(20, 16);
  filter->size.setValue(4, 0);
  filter->blur.setValue(20, 0);
  filter->pattern.path = L"tile.png";
  FilterTest::expectImage(run(*filter, picture), directBorderReference(picture, 4, 20, {}, &patterns.tile), {3},
                          "pattern");
  filter->preInputVideo(context);
  // The list has collected since the fixture was set up, so a size of 1 also says that the run
  // above requested nothing.
  ASSERT_EQ(patterns.requested.size(), 1u);
  EXPECT_EQ(patterns.requested[0], &filter->pattern);
  filter->pattern.path = L"missing.png";
  // getMediaImage returns null for this path, and the border falls back to its colour, still the
  // initial white.
  FilterTest::expectImage(run(*filter, picture), directBorderReference(picture, 4, 20, {1, 1, 1, 1}, nullptr), {3},
                          "unreadable pattern");
}

TEST_F(EdgeFilterTest, TheDropShadowLiesBehindTheObjectAndTheCentreFollows) {
  auto filter = makeFilter<Effect::DropShadowFilter>();
  const Image picture = FilterTest::distinctImage(100, 100);
  // No setting is changed; the numbers follow from an offset of (-40, 24), a blur of 10 and a
  // density of 40. Blur adds 10 a side and the offset its absolute value: 100 + 20 + 40 = 160 and
  // 100 + 20 + 24 = 144.
  const Image result = run(*filter, picture);
  ASSERT_EQ(result.width, 160u);
  ASSERT_EQ(result.height, 144u);
  // The object's centre lies at 50 + 50 = 100 on a canvas centred at 80, and at 60 against 72
  // vertically, hence 20 and -12.
  EXPECT_FLOAT_EQ(context.view.centerX, 20);
  EXPECT_FLOAT_EQ(context.view.centerY, -12);
  // The silhouette at 40 % black, blurred by 10, at (0, 24); the object over it at (50, 10).
  Image silhouette(100, 100);
  for (size_t i = 0; i < picture.pixels.size(); ++i) silhouette.pixels[i] = {0, 0, 0, picture.pixels[i][3] * 0.4f};
  const Image shadow = FilterTest::blurReference(silhouette, 10, 0, 0);
  Image expected(160, 144);
  for (int32_t y = 0; y < 144; ++y) {
    for (int32_t x = 0; x < 160; ++x) {
      const Pixel s = shadow.at(x, y - 24);
      const Pixel p = picture.at(x - 50, y - 10);
      for (int c = 0; c < 4; ++c) expected(x, y)[c] = p[c] + s[c] * (1 - p[3]);
    }
  }
  FilterTest::expectImage(result, expected, {6}, "shadow");
}

// Every direction of the offset, no blur, and a coloured shadow: the shadow at (max(X, 0),
// max(Y, 0)) in the shadow colour times the density, the object over it where it keeps its place.
TEST_F(EdgeFilterTest, TheDropShadowTakesEachDirectionAndItsColour) {
  auto filter = makeFilter<Effect::DropShadowFilter>();
  const Image picture = FilterTest::distinctImage(30, 20);
  struct Case {
    int32_t x, y, spread;
    double density;
    uint8_t red, green, blue;
  };
  // X 7, Y -5 and spread 3 put the shadow at (7, 0) and the object at (3, 8) on a canvas of 43 x
  // 31.
  for (const Case& k : {Case{7, -5, 3, 60, 255, 128, 0}, Case{-4, -9, 0, 100, 0, 0, 255},
                        Case{3, 4, 6, 25, 51, 204, 102}, Case{0, 0, 2, 80, 255, 255, 255}}) {
    const std::string what =
        "X " + std::to_string(k.x) + " Y " + std::to_string(k.y) + " 拡散 " + std::to_string(k.spread);
    filter->x.setValue(k.x, 0);
    filter->y.setValue(k.y, 0);
    filter->blur.setValue(k.spread, 0);
    filter->density.setValue(k.density, 0);
    filter->color.red = k.red;
    filter->color.green = k.green;
    filter->color.blue = k.blue;
    const float density = static_cast<float>(k.density * 0.01);
    const Pixel shade{k.red / 255.0f * density, k.green / 255.0f * density, k.blue / 255.0f * density, density};
    Image silhouette(picture.width, picture.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      for (int c = 0; c < 4; ++c) silhouette.pixels[i][c] = shade[c] * picture.pixels[i][3];
    }
    const Image shadow = k.spread > 0 ? FilterTest::blurReference(silhouette, k.spread, 0, 0) : silhouette;
    const int32_t shadowX = std::max(k.x, 0), shadowY = std::max(k.y, 0);
    const int32_t objectX = shadowX - k.x + k.spread, objectY = shadowY - k.y + k.spread;
    // The context is shared by all cases and its centre keeps moving, so it is noted before the
    // run and only the difference is checked.
    const float centerX = context.view.centerX, centerY = context.view.centerY;
    const Image result = run(*filter, picture);
    ASSERT_EQ(result.width, shadow.width + static_cast<uint32_t>(std::abs(k.x))) << what;
    ASSERT_EQ(result.height, shadow.height + static_cast<uint32_t>(std::abs(k.y))) << what;
    EXPECT_FLOAT_EQ(context.view.centerX - centerX, -0.5f * static_cast<float>(k.x)) << what;
    EXPECT_FLOAT_EQ(context.view.centerY - centerY, -0.5f * static_cast<float>(k.y)) << what;
    Image expected(result.width, result.height);
    for (int32_t y = 0; y < static_cast<int32_t>(result.height); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(result.width); ++x) {
        const Pixel s = shadow.at(x - shadowX, y - shadowY);
        const Pixel p = picture.at(x - objectX, y - objectY);
        for (int c = 0; c < 4; ++c) expected(x, y)[c] = p[c] + s[c] * (1 - p[3]);
      }
    }
    FilterTest::expectImage(result, expected, {6}, what);
  }
}

TEST_F(EdgeFilterTest, SharpeningKeepsColoursAtZeroAndWithinTheAlpha) {
  auto filter = makeFilter<Effect::ShapeFilter>();
  const Image picture = FilterTest::distinctImage();
  for (const double strength : {0.0, 50.0, 300.0}) {
    filter->strength.setValue(strength, 0);
    // The range is not set in this test, so 5 has to be the initial value. The loop reads blurred
    // with the picture's index, which needs both to be the same size.
    const Image blurred = FilterTest::blurReference(picture, 5, 0, 2);
    Image expected = picture;
    const float level = static_cast<float>(strength * 0.01);
    for (size_t i = 0; i < expected.pixels.size(); ++i) {
      const Pixel& t = picture.pixels[i];
      // The difference from the blur is added level times, then cut to 0..alpha: 0.6 over a blur
      // of 0.4 at strength 300 would reach 1.2, more than premultiplied colour can hold.
      for (int c = 0; c < 3; ++c)
        expected.pixels[i][c] = std::clamp(t[c] + (t[c] - blurred.pixels[i][c]) * level, 0.0f, t[3]);
    }
    const Image result = run(*filter, picture);
    FilterTest::expectImage(result, expected, {strength == 0 ? 0 : 6}, "strength " + std::to_string(strength));
    for (const Pixel& p : result.pixels) {
      for (int c = 0; c < 3; ++c) ASSERT_LE(p[c], p[3]);
    }
  }
}

// The mask over the blur at the ranges of every way the blur ends: one box along X (1), both boxes
// keeping the window of the second (2, 5) or not (6, 13), on a picture whose sides end inside a run
// of the blur's threads.
TEST_F(EdgeFilterTest, SharpeningFollowsTheBlurOfEveryRange) {
  auto filter = makeFilter<Effect::ShapeFilter>();
  const Image picture = FilterTest::distinctImage(45, 37);
  // At 300 a deviation in the blur enters the result three times over.
  filter->strength.setValue(300, 0);
  for (const int32_t range : {1, 2, 5, 6, 13}) {
    filter->range.setValue(range, 0);
    const Image blurred = FilterTest::blurReference(picture, range, 0, 2);
    Image expected = picture;
    for (size_t i = 0; i < expected.pixels.size(); ++i) {
      const Pixel& t = picture.pixels[i];
      for (int c = 0; c < 3; ++c)
        expected.pixels[i][c] = std::clamp(t[c] + (t[c] - blurred.pixels[i][c]) * 3, 0.0f, t[3]);
    }
    FilterTest::expectImage(run(*filter, picture), expected, {6}, "range " + std::to_string(range));
  }
}

// The separate shadow is drawn into the frame through the object's output before the object.
class SeparateShadowTest : public RenderTest::RenderFixture {};

TEST_F(SeparateShadowTest, TheShadowIsDrawnIntoTheFrameBeforeTheObject) {
  Edit::Scene& scene = makeScene(0);  // 16 x 8
  auto shadow = std::make_shared<Effect::DropShadowFilter>();
  shadow->x.setValue(3, 0);
  shadow->y.setValue(2, 0);
  shadow->blur.setValue(0, 0);
  // Half of the initial black on a clear frame reads back as (0, 0, 0, 0.5).
  shadow->density.setValue(50, 0);
  shadow->separate.value = true;
  addObject(scene, 0,
            {std::make_shared<RenderTest::SolidInput>(Pixel{1, 0, 0, 1}, 4, 2),
             std::make_shared<RenderTest::OffsetOutput>(), shadow});
  const RenderTest::FrameResult frame = render(Render::RenderTaskType::ScenePreview, 0);
  ASSERT_TRUE(frame.completed);
  // The object at x 6..9, y 3..4; its shadow 3 right and 2 down.
  expectPixel(frame.at(7, 3), {1, 0, 0, 1}, "object");
  expectPixel(frame.at(9, 4), {1, 0, 0, 1}, "object corner");
  expectPixel(frame.at(10, 5), {0, 0, 0, 0.5f}, "shadow");
  expectPixel(frame.at(12, 6), {0, 0, 0, 0.5f}, "shadow corner");
  // The shadow spans x 9..12 and y 5..6, and without blur it must end sharply there.
  expectPixel(frame.at(13, 6), {0, 0, 0, 0}, "beside the shadow");
  expectPixel(frame.at(5, 3), {0, 0, 0, 0}, "beside the object");
}

}  // namespace
