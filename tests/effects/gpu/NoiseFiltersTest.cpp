/*
 * Checks the colour shift and noise filters pixel by pixel against reference images computed here
 * on the CPU. Each test sets a filter's values at index 0, runs it on a picture and compares the
 * result within a tolerance, or exactly where pixels must come back unchanged or fully cleared.
 * The noise references read the same smooth and uniform tables as the filter and rebuild the
 * pattern from settings, time, pixel and picture size. One filter often serves several cases in a
 * row, so a value or pattern left over from an earlier run shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/filters/NoiseFilters.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/NoiseTexture.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

class ColorShiftTest : public FilterTest::FilterFixture {};

// The bilinear sample of the border sampler (transparent outside) at a normalised position.
Pixel sampleBorder(const Image& source, float u, float v) {
  // Texel centres lie at half positions: u = 0.5 / width gives x = 0, which is exactly texel 0
  // with no share of its neighbour.
  const float x = u * static_cast<float>(source.width) - 0.5f;
  const float y = v * static_cast<float>(source.height) - 0.5f;
  // Floor, not a plain cast, because positions left of the first centre are negative: x = -0.5
  // must give texel -1 with fx = 0.5, where a cast would give 0 and a fraction of -0.5.
  const int32_t x0 = static_cast<int32_t>(std::floor(x));
  const int32_t y0 = static_cast<int32_t>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  Pixel out{0, 0, 0, 0};
  // The order matches that of the texels below: top left, top right, bottom left, bottom right. fx
  // = 0.25 and fy = 0 give 0.75, 0.25, 0, 0, and the sum is 1 at any position.
  const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  const Pixel texels[4] = {source.at(x0, y0), source.at(x0 + 1, y0), source.at(x0, y0 + 1), source.at(x0 + 1, y0 + 1)};
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 4; ++c) out[c] += weights[k] * texels[k][c];
  }
  return out;
}

// Samples two colour channels at opposite offsets along the angle and the third in place, then
// mixes the result with the unshifted picture by the strength. The output grows by a margin on
// both sides of each axis, unless the object is drawn as one picture.
Image colorShiftReference(const Image& source, float distance, float angle, float strength, int kind,
                          bool singleObject) {
  const float a = static_cast<float>(angle * 3.141592653589793 / 180.0);
  const float dx = -std::sin(a) * distance;
  const float dy = std::cos(a) * distance;
  // The 0.001 keeps rounding noise from adding a margin. At 90 degrees and distance 5 the cosine
  // is not quite 0, so a bare ceil could widen dy's margin to 1; here mx is 5 and my 0. Distance
  // 3.3 at 30 degrees gives 1.65 and 2.86, so margins of 2 and 3.
  const int32_t mx = singleObject ? 0 : static_cast<int32_t>(std::ceil(std::abs(dx) - 0.001f));
  const int32_t my = singleObject ? 0 : static_cast<int32_t>(std::ceil(std::abs(dy) - 0.001f));
  const float w = static_cast<float>(source.width);
  const float h = static_cast<float>(source.height);
  const float s[2] = {dx / w, dy / h};
  float offsets[3][2] = {};
  // The kind holds two choices. Its remainder by 3 picks the pair that moves: 0 is channels 0 and
  // 1, 1 is 0 and 2, 2 is 1 and 2. Its quotient picks whether colour is multiplied by the mean
  // alpha. Kind 4 thus moves channels 0 and 2 without that multiplication.
  const int pair = kind % 3;
  const int plus = pair == 2 ? 1 : 0;
  const int minus = pair == 0 ? 1 : 2;
  offsets[plus][0] = s[0];
  offsets[plus][1] = s[1];
  offsets[minus][0] = -s[0];
  offsets[minus][1] = -s[1];
  Image out(source.width + 2 * static_cast<uint32_t>(mx), source.height + 2 * static_cast<uint32_t>(my));
  for (int32_t y = 0; y < static_cast<int32_t>(out.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(out.width); ++x) {
      // The output pixel's centre in source pixels. With a margin of 5, column 0 lies at -4.5,
      // outside the picture.
      const float qx = static_cast<float>(x) + 0.5f - static_cast<float>(mx);
      const float qy = static_cast<float>(y) + 0.5f - static_cast<float>(my);
      Pixel shifted;
      float alpha = 0;
      for (int c = 0; c < 3; ++c) {
        // Alpha is taken at all three channel positions and averaged, so where just one of the
        // three samples hits an opaque pixel the alpha is a third.
        const Pixel t = sampleBorder(source, qx / w + offsets[c][0], qy / h + offsets[c][1]);
        shifted[c] = t[c];
        alpha += t[3];
      }
      alpha /= 3;
      if (kind / 3 == 0) {
        for (int c = 0; c < 3; ++c) shifted[c] *= alpha;
      }
      shifted[3] = alpha;
      const Pixel base = source.at(static_cast<int32_t>(std::floor(qx)), static_cast<int32_t>(std::floor(qy)));
      Pixel p;
      // Strength is a percentage: 0 leaves the base pixel, 60 goes 60 % of the way to the shifted
      // one. The margins have a transparent base.
      for (int c = 0; c < 4; ++c) p[c] = base[c] + (shifted[c] - base[c]) * strength * 0.01f;
      out(x, y) = p;
    }
  }
  return out;
}

TEST_F(ColorShiftTest, ChannelsMoveApartAndThePictureGrows) {
  auto filter = makeFilter<Effect::ColorShiftFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    float distance, angle, strength;
    int kind;
    bool single;
  };
  // Both kind groups, each channel pair, both signs of offset, fractional distances, a partial
  // strength and the single-object mode. The last row has distance 0, where the margins must come
  // out as 0.
  const Case cases[] = {
      {5, 90, 100, 0, false},    {5, 90, 100, 4, false},      {7, 0, 60, 2, false},   {5, 90, 100, 3, true},
      {3.3f, 30, 100, 1, false}, {12.5f, -135, 80, 5, false}, {0, 90, 100, 0, false},
  };
  for (const Case& c : cases) {
    filter->distance.setValue(c.distance, 0);
    filter->angle.setValue(c.angle, 0);
    filter->strength.setValue(c.strength, 0);
    filter->kind.value = c.kind;
    context.singleObject = c.single;
    const std::string what = "distance " + std::to_string(c.distance) + " angle " + std::to_string(c.angle) + " kind " +
                             std::to_string(c.kind) + (c.single ? " single" : "");
    FilterTest::expectImage(run(*filter, picture),
                            colorShiftReference(picture, c.distance, c.angle, c.strength, c.kind, c.single),
                            {.stores = 2, .sampled = true}, what);
  }
  context.singleObject = false;
  // 90 degrees at 5 grows by 5 on the left and on the right only; with the object as one
  // picture the size stays.
  filter->distance.setValue(5, 0);
  // The picture is 64 x 48, so the expected width is 64 + 2 * 5 = 74 and the height stays 48.
  filter->angle.setValue(90, 0);
  filter->strength.setValue(100, 0);
  filter->kind.value = 0;
  const std::shared_ptr<Media::ResourceBuffer> uploaded = upload(picture);
  const std::shared_ptr<Media::ResourceBuffer> grown = run(*filter, uploaded);
  EXPECT_EQ(grown->width, 74u);
  EXPECT_EQ(grown->height, 48u);
  context.singleObject = true;
  EXPECT_EQ(run(*filter, uploaded)->width, 64u);
  context.singleObject = false;
  // Strength 0: the input's pixels, the margins transparent.
  filter->strength.setValue(0, 0);
  // The distance is still 5, so the output is still 74 wide: columns 0 to 4 and 69 to 73 are
  // margin, and x - 5 leads back to the source column.
  const Image kept = run(*filter, picture);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 74; ++x) {
      ASSERT_EQ(kept(x, y), picture.at(x - 5, y)) << x << ", " << y;
    }
  }
}

// The noise filter reads the registry's noise tables.
class NoiseFilterTest : public FilterTest::FilterFixture {
 protected:
  // The Direct2D service exists before the base fixture is set up and the registry is created
  // after it. TearDown goes in exactly the reverse order, so the registry is gone before the
  // things set up ahead of it.
  void SetUp() override {
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    FilterFixture::SetUp();
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
  }
  void TearDown() override {
    registry.reset();
    FilterFixture::TearDown();
    direct2D.reset();
  }
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
};

// Strength and threshold are percentages. The tests name just the fields they change, and
// designated initialisers must follow the order of declaration here.
struct NoiseSettings {
  float strength = 100, speedX = 0, speedY = 0, change = 0, cycleX = 1, cycleY = 1, threshold = 0;
  int32_t seed = 0;
  int blend = 0, type = 0;
};

// Writes every setting, so a filter reused for the next case keeps nothing of the one before.
void setNoise(Effect::NoiseFilter& f, const NoiseSettings& k) {
  f.strength.setValue(k.strength, 0);
  f.speedX.setValue(k.speedX, 0);
  f.speedY.setValue(k.speedY, 0);
  f.changeSpeed.setValue(k.change, 0);
  f.cycleX.setValue(k.cycleX, 0);
  f.cycleY.setValue(k.cycleY, 0);
  f.threshold.setValue(k.threshold, 0);
  f.seed.value = k.seed;
  f.blend.value = k.blend;
  f.type.value = k.type;
}

// The noise value of the pixel, from the table values (256 x 256, row major).
float noiseReference(const std::vector<float>& table, const NoiseSettings& k, float seconds, int32_t x, int32_t y,
                     uint32_t w, uint32_t h) {
  // The shift comes from the filter's own function, so the image comparisons do not test the hash
  // itself. The literal values in the seed test do that.
  const auto shift = Effect::NoiseFilter::seedFractions(k.seed);
  const float t = static_cast<float>(seconds);
  // Speed is in table texels per frame at 30 frames a second: speed 20 at 0.4 s moves the pattern
  // by 240. The seed shifts it by a fraction of the 256-texel table. Taking off half the scaled
  // size makes the cycle scale the pattern about the picture's centre.
  const float ox = k.speedX * t * 30 + shift[0] * 256 - static_cast<float>(w) * k.cycleX * 0.5f;
  const float oy = k.speedY * t * 30 + shift[1] * 256 - static_cast<float>(h) * k.cycleY * 0.5f;
  const float accelerate = k.change * t * 3;
  const float limit = k.threshold * 0.01f;
  // Stretches what remains above the threshold back to 0..1: 30 gives a limit of 0.3 and a ratio
  // of 1.43. A threshold of 100 would divide by zero, so the limits test compares with fixed
  // pixels instead of calling this.
  const float ratio = 1 / (1 - limit);
  const float px = static_cast<float>(x) * k.cycleX + ox;
  const float py = static_cast<float>(y) * k.cycleY + oy;
  // The third dimension is the same table moved diagonally by 79 texels per layer. The mask wraps
  // negative indices too: -1 becomes 255, and layer 4 starts at 316 & 255 = 60.
  auto lattice = [&](int32_t i, int32_t j, int32_t kk) {
    return table[static_cast<size_t>((j + 79 * kk) & 255) * 256 + static_cast<size_t>((i + 79 * kk) & 255)];
  };
  // A cosine ease with 0, 0.5 and 1 kept in place and no slope at the ends, so neighbouring cells
  // join without a crease.
  auto weight = [](float f) { return (1 - std::cos(3.14159265f * f)) * 0.5f; };
  auto lerp = [](float a, float b, float w) { return a + w * (b - a); };
  auto value = [&](float X, float Y, float Z) {
    const float fx0 = std::floor(X), fy0 = std::floor(Y), fz0 = std::floor(Z);
    const int32_t i = static_cast<int32_t>(fx0), j = static_cast<int32_t>(fy0), kk = static_cast<int32_t>(fz0);
    const float wx = weight(X - fx0), wy = weight(Y - fy0), wz = weight(Z - fz0);
    float plane[2];
    for (int d = 0; d < 2; ++d) {
      const float a = lerp(lattice(i, j, kk + d), lattice(i + 1, j, kk + d), wx);
      const float b = lerp(lattice(i, j + 1, kk + d), lattice(i + 1, j + 1, kk + d), wx);
      plane[d] = lerp(a, b, wy);
    }
    return lerp(plane[0], plane[1], wz);
  };
  // Runs from the finest octave to the coarsest: coordinates and the sum so far are halved at each
  // step. The last octave counts fully and the first ends with a weight of 1/32.
  auto octaves = [&](bool absolute) {
    float s = 0, X = px, Y = py, Z = accelerate;
    for (int i = 0; i < 6; ++i) {
      const float n = value(X, Y, Z);
      s = s * 0.5f + (absolute ? std::abs(n) : n);
      X = X * 0.5f + 0.02734375f;
      Y = Y * 0.5f + 0.06640625f;
      Z = Z * 0.5f + 0.12109375f;
    }
    return s;
  };
  auto sat = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  switch (k.type) {
    // The signed sum is centred on 0.5 before the threshold. A sum of 0.15 with threshold 30 gives
    // (0.65 - 0.3) * 1.43 = 0.5.
    case 0: return sat((octaves(false) + 0.5f - limit) * ratio);
    case 1: return sat((1 - 2 * octaves(true) - limit) * ratio);
    case 2: return sat((2 * octaves(true) - limit) * ratio);
    case 3: {
      // The wrapping bilinear sampler at texel position P + 79 k.
      const float z10 = accelerate * 10;
      const float kf = std::floor(z10);
      const float f = z10 - kf;
      auto sample = [&](float kk) {
        const float sx = px + 79 * kk, sy = py + 79 * kk;
        const float x0 = std::floor(sx), y0 = std::floor(sy);
        const float fx = sx - x0, fy = sy - y0;
        const int32_t i = static_cast<int32_t>(x0), j = static_cast<int32_t>(y0);
        auto at = [&](int32_t a, int32_t b) {
          return table[static_cast<size_t>(b & 255) * 256 + static_cast<size_t>(a & 255)];
        };
        return lerp(lerp(at(i, j), at(i + 1, j), fx), lerp(at(i, j + 1), at(i + 1, j + 1), fx), fy);
      };
      const float a = sample(kf), b = sample(kf + 1);
      // Blends two layers linearly and, unlike the other types, does not stretch by the ratio, so
      // a threshold also lowers the brightest value.
      return sat(a + (b - a) * f - limit);
    }
    // The px / 256 term makes bands that repeat every 128 pattern texels in x, and the octaves
    // bend them.
    case 4: return sat((std::sin(4 * 3.14159265f * (0.5f - octaves(true) + px / 256)) * 0.5f + 0.5f - limit) * ratio);
    case 5:
      return sat((std::sin(2 * 3.14159265f * std::sin(8 * 3.14159265f * octaves(false))) * 0.5f + 0.5f - limit) *
                 ratio);
    default: return 0;
  }
}

Image noiseImageReference(const Image& picture, const std::vector<float>& table, const NoiseSettings& k,
                          float seconds) {
  const float level = k.strength * 0.01f;
  Image out(picture.width, picture.height);
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      const float r = noiseReference(table, k, seconds, x, y, picture.width, picture.height);
      // Up to 100 the factor fades from 1 towards the noise: r = 0.5 at 60 gives 0.7. Above 100
      // the noise itself fades out, with half of it left at 150 and none at 200. Both formulas
      // give r at exactly 100.
      const float a = level > 1 ? (2 - level) * r : (r - 1) * level + 1;
      Pixel p = picture(x, y);
      // Blend 1 scales colour alone and keeps alpha; otherwise alpha is scaled along with it.
      for (int c = 0; c < (k.blend == 1 ? 3 : 4); ++c) p[c] *= a;
      out(x, y) = p;
    }
  }
  return out;
}

TEST_F(NoiseFilterTest, SeedZeroShiftsThePatternByTheHashedFractions) {
  const auto u = Effect::NoiseFilter::seedFractions(0);
  // Seed 0 is no zero shift: these fractions move the pattern by about 36.9 and 145.3 texels.
  EXPECT_NEAR(u[0], 0.1440107f, 1e-6f);
  EXPECT_NEAR(u[1], 0.5676467f, 1e-6f);
  // "シード" is sign-extended: -1 hashes as 2^64 - 1.
  const auto minus = Effect::NoiseFilter::seedFractions(-1);
  EXPECT_NEAR(minus[0], 0.1387258f, 1e-6f);
  EXPECT_NEAR(minus[1], 0.8265201f, 1e-6f);
}

TEST_F(NoiseFilterTest, EveryTypeMatchesItsReferenceOnTheTables) {
  auto filter = makeFilter<Effect::NoiseFilter>();
  const Image picture = FilterTest::distinctImage();
  const std::vector<float> smooth = Media::Noise::makeSmooth();
  const std::vector<float> uniform = Media::Noise::makePermutation();
  object->start = 0;
  context.time = 12;  // 0.4 s at 30 frames a second
  const float seconds = 0.4f;
  for (int type = 0; type <= 5; ++type) {
    // The strengths 100, 150 and 60 reach both branches of the strength formula, and the cycles
    // lie on both sides of 1.
    for (const NoiseSettings& base :
         {NoiseSettings{},
          NoiseSettings{.strength = 150,
          .speedX = 20,
          .speedY = -35,
          .change = 3,
          .cycleX = 3.5f,
          .cycleY = 0.25f,
          .threshold = 30,
          .seed = 7,
          .blend = 1},
          NoiseSettings{.strength = 60, .change = 10, .cycleX = 0.5f, .cycleY = 2, .seed = 100}}) {
      NoiseSettings k = base;
      k.type = type;
      setNoise(*filter, k);
      const std::string what = "type " + std::to_string(type) + " strength " + std::to_string(k.strength);
      const Image result = run(*filter, picture);
      // Type 3 is the one read through a bilinear sampler, so it gets the sampled tolerance and
      // the uniform table. The others interpolate the smooth table's lattice themselves.
      const FilterTest::Tolerance tolerance =
          type == 3 ? FilterTest::Tolerance{.stores = 2, .sampled = true, .sourceDifference = 1.0f}
                    : FilterTest::Tolerance{.stores = 3};
      FilterTest::expectImage(result, noiseImageReference(picture, type == 3 ? uniform : smooth, k, seconds), tolerance,
                              what);
    }
  }
}

TEST_F(NoiseFilterTest, StrengthAndThresholdLimits) {
  auto filter = makeFilter<Effect::NoiseFilter>();
  const Image picture = FilterTest::distinctImage();
  const std::shared_ptr<Media::ResourceBuffer> uploaded = upload(picture);
  setNoise(*filter, {.strength = 0});
  // The very buffer handed in must come back, with its pixels untouched.
  EXPECT_EQ(run(*filter, uploaded).get(), uploaded.get());
  FilterTest::expectImage(download(*uploaded), picture, {0}, "strength 0");
  // Both settings bring the factor to 0 everywhere: strength 200 through 2 - level, threshold 100
  // by cutting the whole pattern away.
  for (const NoiseSettings& k : {NoiseSettings{.strength = 200}, NoiseSettings{.threshold = 100}}) {
    for (const int blend : {0, 1}) {
      NoiseSettings s = k;
      s.blend = blend;
      setNoise(*filter, s);
      // The filter works in place here, returning the same buffer with changed pixels, so each run
      // needs its own upload.
      const std::shared_ptr<Media::ResourceBuffer> own = upload(picture);
      EXPECT_EQ(run(*filter, own).get(), own.get());
      const Image result = download(*own);
      // Alpha multiply: all transparent; brightness multiply: black with the alpha kept.
      for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const Pixel expected = blend == 0 ? Pixel{0, 0, 0, 0} : Pixel{0, 0, 0, picture.pixels[i][3]};
        ASSERT_EQ(result.pixels[i], expected) << "blend " << blend << " at " << i;
      }
    }
  }
}

TEST_F(NoiseFilterTest, TheSameSeedAndTimeGiveTheSamePattern) {
  auto first = makeFilter<Effect::NoiseFilter>();
  auto second = makeFilter<Effect::NoiseFilter>();
  const Image picture = FilterTest::distinctImage();
  context.time = 20;
  const NoiseSettings k{.speedX = 10, .change = 2, .seed = 42, .type = 1};
  setNoise(*first, k);
  setNoise(*second, k);
  const Image a = run(*first, picture);
  EXPECT_EQ(a.pixels, run(*second, picture).pixels);
  // Changing the seed on a filter that has already run also shows that it does not go on using its
  // earlier pattern.
  second->seed.value = 43;
  EXPECT_NE(a.pixels, run(*second, picture).pixels);
  // The pattern moves with the time.
  context.time = 21;
  EXPECT_NE(a.pixels, run(*first, picture).pixels);
}

// The lattice of a pattern that changes through time ("変化速度") follows every frame, however
// often the same filter runs; one that does not change keeps its pattern frame after frame.
TEST_F(NoiseFilterTest, TheChangingPatternFollowsEveryFrame) {
  auto filter = makeFilter<Effect::NoiseFilter>();
  const Image picture = FilterTest::distinctImage();
  const std::vector<float> smooth = Media::Noise::makeSmooth();
  object->start = 0;
  for (const float change : {4.0f, 0.0f}) {
    const NoiseSettings k{.change = change, .seed = 3, .type = 2};
    setNoise(*filter, k);
    // At change 4 these frames give depths of 4.8, 5.2, 4.8 and 10.8, so the steps cross into
    // another layer, go back and then jump. At change 0 the depth stays 0.
    for (const double frame : {12.0, 13.0, 12.0, 27.0}) {
      context.time = frame;
      FilterTest::expectImage(run(*filter, picture),
                              noiseImageReference(picture, smooth, k, static_cast<float>(frame / 30)), {.stores = 3},
                              "change " + std::to_string(change) + " frame " + std::to_string(frame));
    }
  }
}

// A pattern asked for again is drawn once and multiplied in from then on: every run of a row of
// the same settings, and the first after a change of them or of the picture's size, matches the
// reference. Without a cycle the pattern is flat, so only the size tells the last two apart.
TEST_F(NoiseFilterTest, ARepeatedPatternFollowsEveryChange) {
  auto filter = makeFilter<Effect::NoiseFilter>();
  const std::vector<float> smooth = Media::Noise::makeSmooth();
  const std::vector<float> uniform = Media::Noise::makePermutation();
  object->start = 0;
  context.time = 12;
  struct Case {
    const char* what;
    NoiseSettings k;
    uint32_t width = 64, height = 48;
  };
  // The order matters: each row differs from the one before it, so a pattern kept by mistake fails
  // on that row's first run.
  const Case cases[] = {
      {"defaults", {}},
      {"strength", {.strength = 150}},
      {"threshold", {.strength = 150, .threshold = 30}},
      {"brightness", {.strength = 150, .threshold = 30, .blend = 1}},
      {"uniform type", {.blend = 1, .type = 3}},
      {"sine type", {.type = 4}},
      {"seed", {.seed = 9, .type = 4}},
      {"wider picture", {.seed = 9, .type = 4}, 80},
      {"no cycle", {.cycleX = 0, .cycleY = 0, .seed = 5}},
      {"no cycle, taller picture", {.cycleX = 0, .cycleY = 0, .seed = 5}, 64, 60},
  };
  for (const Case& c : cases) {
    setNoise(*filter, c.k);
    const Image picture = FilterTest::distinctImage(c.width, c.height);
    const Image expected = noiseImageReference(picture, c.k.type == 3 ? uniform : smooth, c.k, 0.4f);
    const FilterTest::Tolerance tolerance =
        c.k.type == 3 ? FilterTest::Tolerance{.stores = 2, .sampled = true, .sourceDifference = 1.0f}
                      : FilterTest::Tolerance{.stores = 3};
    // One reference serves all three runs, so drawing the pattern and using it again must agree.
    for (int repeat = 0; repeat < 3; ++repeat) {
      FilterTest::expectImage(run(*filter, picture), expected, tolerance,
                              std::string(c.what) + " run " + std::to_string(repeat));
    }
  }
}

}  // namespace
