#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "effects/filters/BlurFilter.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::ImageBounds;
using FilterTest::RadialReference;
using FilterTest::SampleSum;

ImageBounds directionalReference(const Image& source, float r, float angle, bool fixed) {
  const float theta = angle * 0.017453292f;
  const float dx = -std::sin(theta) * r, dy = std::cos(theta) * r;
  const uint32_t width = fixed ? source.width : source.width + 2 * static_cast<uint32_t>(std::ceil(std::abs(dx)));
  const uint32_t height = fixed ? source.height : source.height + 2 * static_cast<uint32_t>(std::ceil(std::abs(dy)));
  const uint32_t outW = std::min<uint32_t>(width, 16384), outH = std::min<uint32_t>(height, 16384);
  const int32_t n =
      std::max(static_cast<int32_t>(std::ceil(std::min(r, std::hypot(float(source.width), float(source.height))))), 5);
  const float ox = (static_cast<int32_t>(source.width) - static_cast<int32_t>(outW)) * 0.5f;
  const float oy = (static_cast<int32_t>(source.height) - static_cast<int32_t>(outH)) * 0.5f;
  const float sx = dx / n, sy = dy / n;
  ImageBounds bounds(outW, outH);
  for (int32_t y = 0; y < static_cast<int32_t>(outH); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(outW); ++x) {
      const float qx = x + 0.5f + ox, qy = y + 0.5f + oy;
      SampleSum sum;
      float weights = 0;
      for (int32_t i = 0; i < n; ++i) {
        const float wi = 1 - float(i * i) / (float(n) * float(n));
        sum.add(source, qx + sx * i, qy + sy * i, wi);
        weights += wi;
        if (i > 0) {
          sum.add(source, qx - sx * i, qy - sy * i, wi);
          weights += wi;
        }
      }
      sum.store(bounds, x, y, 1.0f / weights);
    }
  }
  return bounds;
}

// A smooth picture, opaque to three quarters and more, whose colours follow the place.
Image smoothPicture(uint32_t width, uint32_t height) {
  Image picture(width, height);
  for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
      const float a = 0.75f + 0.25f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.04f);
      picture(x, y) = {a * float(x) / float(width), a * float(y) / float(height), a * 0.5f, a};
    }
  }
  return picture;
}

// How far the channels lie outside a reference's bounds: the worst and the mean.
struct Outside {
  double worst = 0, mean = 0;
};
Outside outside(const Image& result, const ImageBounds& bounds) {
  Outside off;
  double total = 0;
  for (size_t i = 0; i < result.pixels.size(); ++i) {
    for (int c = 0; c < 4; ++c) {
      const float lo = bounds.low.pixels[i][c], hi = bounds.high.pixels[i][c], got = result.pixels[i][c];
      const double d = got < lo ? lo - got : got > hi ? got - hi : 0;
      off.worst = std::max(off.worst, d);
      total += d;
    }
  }
  off.mean = total / static_cast<double>(result.pixels.size() * 4);
  return off;
}

class BlurFilterTest : public FilterTest::FilterFixture {};

TEST_F(BlurFilterTest, RadialBlurMatchesTheReference) {
  auto filter = makeFilter<Effect::BlurFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    double range, x, y;
    bool fixed;
  };
  for (const Case& k :
       {Case{20, 0, 0, false}, Case{50, 10, -5, false}, Case{80, -100, 30, false}, Case{35, 5, 5, true}}) {
    filter->range.setValue(k.range, 0);
    filter->x.setValue(k.x, 0);
    filter->y.setValue(k.y, 0);
    filter->fixedSize.value = k.fixed;
    const RadialReference ref = FilterTest::radialReference(picture, float(k.range), float(k.x), float(k.y), k.fixed);
    FilterTest::expectWithin(
        run(*filter, picture), ref.bounds, {1},
        "range " + std::to_string(k.range) + " at " + std::to_string(k.x) + ", " + std::to_string(k.y));
  }
}

// A picture whose one-pass samples would take more texel reads than the budget is blurred in
// stepped passes: their samples lie at other places along the way than the one pass's even steps,
// so the result follows the even mean of a smooth picture closely (the sharp edge of the picture
// to its transparent surround included) without matching its texel choices.
TEST_F(BlurFilterTest, RadialBlurInStepsFollowsTheEvenMean) {
  auto filter = makeFilter<Effect::BlurFilter>();
  struct Case {
    uint32_t width, height;
    double range, x, y;
    bool fixed;
  };
  for (const Case& k : {Case{192, 144, 60, 0, 0, false}, Case{192, 144, 55, 40, -30, false},
                        Case{192, 144, 50, 150, 0, false}, Case{320, 240, 70, 20, 10, true}}) {
    const Image picture = smoothPicture(k.width, k.height);
    filter->range.setValue(k.range, 0);
    filter->x.setValue(k.x, 0);
    filter->y.setValue(k.y, 0);
    filter->fixedSize.value = k.fixed;
    const std::string what =
        "range " + std::to_string(k.range) + " at " + std::to_string(k.x) + ", " + std::to_string(k.y);
    const RadialReference ref = FilterTest::radialReference(picture, float(k.range), float(k.x), float(k.y), k.fixed);
    const Image result = run(*filter, picture);
    ASSERT_EQ(result.width, ref.bounds.low.width) << what;
    ASSERT_EQ(result.height, ref.bounds.low.height) << what;
    ASSERT_GT(uint64_t{result.width} * result.height * static_cast<uint64_t>(ref.samples),
              Effect::BlurFilter::kOnePassBudget)
        << what;
    const Outside off = outside(result, ref.bounds);
    // Here at most 0.026 where a pixel's way crosses the picture's edge, 0.0018 on average.
    EXPECT_LE(off.worst, 3.0 / 64) << what;
    EXPECT_LE(off.mean, 1.0 / 256) << what;
  }
}

TEST_F(BlurFilterTest, RadialBlurGrowthAndViewCentre) {
  auto filter = makeFilter<Effect::BlurFilter>();
  const std::shared_ptr<Media::ResourceBuffer> picture = GpuTest::makeSolidImage(100, 100, {1, 1, 1, 1});
  struct Case {
    const char* what;
    double range, x;
    bool fixed;
    uint32_t width, height;
    float centerX;
  };
  const Case cases[] = {
      {"no range: a copy", 0, 0, false, 100, 100, 0},
      {"centred 50: twice as large", 50, 0, false, 200, 200, 0},
      // Centre at x = 110, beyond the right edge: the picture stretches to the left only.
      {"off the picture", 50, 60, false, 210, 200, 55},
      {"fixed", 50, 60, true, 100, 100, 0},
  };
  for (const Case& k : cases) {
    filter->range.setValue(k.range, 0);
    filter->x.setValue(k.x, 0);
    filter->fixedSize.value = k.fixed;
    context.view.centerX = 0;
    context.view.centerY = 0;
    const std::shared_ptr<Media::ResourceBuffer> result = run(*filter, picture);
    EXPECT_NE(result.get(), picture.get()) << k.what;
    EXPECT_EQ(result->width, k.width) << k.what;
    EXPECT_EQ(result->height, k.height) << k.what;
    EXPECT_EQ(context.view.centerX, k.centerX) << k.what;
    EXPECT_EQ(context.view.centerY, 0.0f) << k.what;
  }
  filter->range.setValue(0, 0);
  FilterTest::expectImage(download(*run(*filter, picture)), Image(100, 100, {1, 1, 1, 1}), {0}, "copy");
}

TEST_F(BlurFilterTest, DirectionalBlurMatchesTheReference) {
  auto filter = makeFilter<Effect::BlurDirectionFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    double range, angle;
    bool fixed;
  };
  for (const Case& k : {Case{20, 50, false}, Case{7, -120, false}, Case{30, 90, true}, Case{2, 0, false}}) {
    filter->range.setValue(k.range, 0);
    filter->angle.setValue(k.angle, 0);
    filter->fixedSize.value = k.fixed;
    FilterTest::expectWithin(run(*filter, picture),
                             directionalReference(picture, float(k.range), float(k.angle), k.fixed), {1},
                             "range " + std::to_string(k.range) + " angle " + std::to_string(k.angle));
  }
}

// Angle 0 blurs vertically: the image grows in height only, and each column keeps its own colours.
TEST_F(BlurFilterTest, DirectionalBlurAtAngleZeroIsVertical) {
  auto filter = makeFilter<Effect::BlurDirectionFilter>();
  filter->angle.setValue(0, 0);
  filter->range.setValue(2, 0);
  Image picture(5, 5);
  picture(2, 2) = {1, 1, 1, 1};
  const Image result = run(*filter, picture);
  ASSERT_EQ(result.width, 5u);
  ASSERT_EQ(result.height, 9u);
  for (int32_t y = 0; y < 9; ++y) {
    for (const int32_t x : {0, 1, 3, 4}) EXPECT_EQ(result(x, y)[3], 0.0f) << x << ", " << y;
  }
  // Five samples each way although the range is 2: steps of 0.4 texel, the centre texel at the
  // pixel itself and the first forward and backward ones.
  float weights = 1, centre = 1;
  for (int i = 1; i < 5; ++i) {
    const float w = 1 - float(i * i) / 25;
    weights += 2 * w;
    if (i * 0.4f < 0.5f) centre += 2 * w;  // from row 2.5 both ways, still inside row 2
  }
  EXPECT_NEAR(result(2, 4)[3], centre / weights, 1.0f / 1024);
}

TEST_F(BlurFilterTest, DirectionalBlurOfAPictureAtTheSizeLimitStaysCentred) {
  auto filter = makeFilter<Effect::BlurDirectionFilter>();
  filter->angle.setValue(90, 0);
  filter->range.setValue(10, 0);
  Image picture(16384, 2);
  for (int32_t x = 0; x < 16384; x += 700) picture(x, 0) = {1, 1, 1, 1};
  const Image result = run(*filter, picture);
  ASSERT_EQ(result.width, 16384u);
  FilterTest::expectWithin(result, directionalReference(picture, 10, 90, false), {1}, "16384 wide");
  // Each mark spreads evenly around its own column.
  for (int32_t x = 700; x < 16384 - 700; x += 700)
    EXPECT_NEAR(result(x - 3, 0)[3], result(x + 3, 0)[3], 1.0f / 1024) << x;
}

// A picture whose one-pass samples would take more texel reads than the budget is blurred in
// passes: boxes along the line, two of them a tent, and the tents spread by the parabola a tent's
// width apart. The weights are the parabola taken linearly between the last pass's taps and each
// pass rounds its texel places, so the result follows the reference of a smooth picture (its sharp
// edge to the transparent surround included) closely without matching its texel choices.
TEST_F(BlurFilterTest, DirectionalBlurInStepsFollowsTheWeightedMean) {
  auto filter = makeFilter<Effect::BlurDirectionFilter>();
  struct Case {
    uint32_t width, height;
    double range, angle;
    bool fixed;
  };
  // The last one reaches only as far as the picture's diagonal: 120 samples, not 500.
  for (const Case& k : {Case{96, 64, 200, 30, false}, Case{400, 300, 60, 50, false}, Case{320, 200, 90, 0, false},
                        Case{320, 240, 150, -120, true}, Case{96, 72, 500, 90, false}}) {
    const Image picture = smoothPicture(k.width, k.height);
    filter->range.setValue(k.range, 0);
    filter->angle.setValue(k.angle, 0);
    filter->fixedSize.value = k.fixed;
    const std::string what = "range " + std::to_string(k.range) + " angle " + std::to_string(k.angle);
    const ImageBounds ref = directionalReference(picture, float(k.range), float(k.angle), k.fixed);
    const Image result = run(*filter, picture);
    ASSERT_EQ(result.width, ref.low.width) << what;
    ASSERT_EQ(result.height, ref.low.height) << what;
    const auto samples =
        static_cast<int32_t>(std::ceil(std::min(k.range, std::hypot(double(k.width), double(k.height)))));
    ASSERT_GT(uint64_t{result.width} * result.height * static_cast<uint64_t>(2 * samples - 1),
              Effect::BlurFilter::kOnePassBudget)
        << what;
    ASSERT_GT(Effect::BlurDirectionFilter::directionalSteps(samples).spacing, 1) << what;
    const Outside off = outside(result, ref);
    // Here at most 0.013 (range 60 at 50 degrees), 0.001 on average.
    EXPECT_LE(off.worst, 1.0 / 32) << what;
    EXPECT_LE(off.mean, 1.0 / 512) << what;
  }
}

// The passes of the blur in steps: the tents' spacing is the product of the boxes, at most an eighth
// of the samples, and the last pass's taps reach as far as the samples.
TEST(DirectionalStepsTest, BoxesMakeTheSpacingAndTheTapsReachTheSamples) {
  for (const int32_t samples : {5, 8, 20, 49, 133, 604, 1000, 2203}) {
    const Effect::BlurDirectionFilter::DirectionalSteps plan = Effect::BlurDirectionFilter::directionalSteps(samples);
    int32_t product = 1, reads = plan.taps;
    for (const int32_t box : plan.boxes) {
      EXPECT_GE(box, 2) << samples;
      product *= box;
      reads += 2 * box;
    }
    EXPECT_EQ(product, plan.spacing) << samples;
    EXPECT_LE(plan.spacing, std::max(1, samples / 8)) << samples;
    // The last taps lie within the samples, and one more would lie beyond them.
    const int32_t half = (plan.taps - 1) / 2;
    EXPECT_LT(half * plan.spacing, samples) << samples;
    EXPECT_GE((half + 1) * plan.spacing, samples) << samples;
    EXPECT_LE(reads, 2 * samples - 1) << samples;
    if (samples >= 40) {
      EXPECT_LT(reads, samples) << samples;
    }
  }
}

TEST_F(BlurFilterTest, NoRangeGivesACopy) {
  auto filter = makeFilter<Effect::BlurDirectionFilter>();
  filter->range.setValue(0, 0);
  const std::shared_ptr<Media::ResourceBuffer> picture = upload(FilterTest::distinctImage());
  const std::shared_ptr<Media::ResourceBuffer> result = run(*filter, picture);
  EXPECT_NE(result.get(), picture.get());
  FilterTest::expectImage(download(*result), FilterTest::distinctImage(), {0}, "copy");
}

}  // namespace
