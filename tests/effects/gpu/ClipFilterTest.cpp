/*
 * Runs the clipping filters on the GPU and compares the downloaded pixels with pictures worked out
 * on the CPU. The rectangular crop is checked against exact copies, and the line and fan masks
 * against lineReference and fanReference, which both scale a picture through masked with a formula
 * for one pixel centre. A second fixture registers the line and fan filters with an effect service
 * and holds the wipe masks cut with them to the same two references. Filters and the fixture's
 * context keep their settings between runs, so a test has to set or reset whatever an earlier step
 * changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effects/filters/ClipFilter.h"
#include "graphics/Direct2DService.h"
#include "graphics/TransitionList.h"
#include "graphics/WipeMask.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

constexpr float kRadian = 0.017453292f;

// Cubic ramp with flat ends: 0 gives 0, 0.5 gives 0.5, 1 gives 1, and 0.25 gives 0.15625. It only
// holds for t in 0 to 1, so callers saturate first.
float smoothRamp(float t) { return t * t * (3 - 2 * t); }
float saturate(float t) { return std::clamp(t, 0.0f, 1.0f); }

// The picture times a mask value computed at each pixel centre, relative to the centre moved by
// (cx, cy).
template <typename Mask>
Image masked(const Image& picture, float cx, float cy, Mask mask) {
  Image out = picture;
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      // The half pixel samples at the pixel's centre: in a picture 64 wide with cx 0, columns 31
      // and 32 lie at -0.5 and 0.5, so no pixel falls exactly on the centre line.
      const float px = x + 0.5f - (picture.width * 0.5f + cx);
      const float py = y + 0.5f - (picture.height * 0.5f + cy);
      const float m = mask(px, py);
      // Colour and alpha are scaled alike, which keeps a premultiplied pixel premultiplied.
      for (float& c : out(x, y)) c *= m;
    }
  }
  return out;
}

Image lineReference(const Image& picture, float angle, int32_t band, float cx, float cy, int32_t feather) {
  const float a = angle * kRadian;
  // Unit normal of the line, with y pointing down: angle 0 gives (0, -1), so d is positive above
  // the line, and angle 90 gives (1, 0), positive to its right.
  const float dx = std::sin(a), dy = -std::cos(a);
  const float length = static_cast<float>(feather + 1);
  const float range = static_cast<float>(band) * 0.5f;
  return masked(picture, cx, cy, [&](float px, float py) {
    const float d = px * dx + py * dy;
    // Without a band the ramp is centred on the line. With feather 0, a centre 0.5 above it gives
    // (0.5 + 0.5) / 1 = 1 and one 0.5 below gives 0.
    if (band == 0) return smoothRamp(saturate((d + length * 0.5f) / length));
    // The sign of the band chooses what survives: a positive one keeps the strip and fades inwards
    // from its edges, a negative one clears the strip and fades outwards. With band 20 and feather
    // 0, a distance of 9.5 gives 0.5, and with band -20 a distance of 10.5 does.
    const float s = range > 0 ? 1.0f : -1.0f;
    return smoothRamp(saturate((range - s * std::abs(d)) / length));
  });
}

Image fanReference(const Image& picture, float a, float b, float cx, float cy, int32_t feather, bool centring) {
  // Turns the base from the fan's start into its middle. Base 45 with range 90 starts at 0. A
  // negative range is centred opposite the base: 45 with -270 becomes 360, then 90 with range 270
  // below, whose middle is 225.
  if (centring) {
    if (b < 0) a += 180;
    a -= b * 0.5f;
  }
  // A backward fan is rewritten as the forward one over the same angles, so the formulas below
  // need only handle ranges between 0 and 360.
  if (b < 0) {
    a += b;
    b = -b;
  }
  if (b <= 0) return picture;
  if (b >= 360) return Image(picture.width, picture.height);
  auto dir = [](float degrees) {
    return std::array<float, 2>{-std::sin(degrees * kRadian), std::cos(degrees * kRadian)};
  };
  // Normals of the two edges and of the line across the apex. Angle 0 points left and 90 up, so
  // base 0 with range 90 clears the upper left quarter, where both s = y and e = x are negative.
  // The extra 180 turns the end edge's normal away from the fan too.
  const auto ds = dir(a), de = dir(a + b + 180), dl = dir(a + b / 2 - 90);
  const float range = (feather + 1) * 0.5f;
  // Distance over which the effect fades out beyond the apex, so that soft edges do not run on
  // past the tip. It grows from about 1.35 x range at 90 degrees to 3.5 x range at 180.
  const float limit = (std::max(90 - std::abs(b - 180), 0.0f) / 45 + std::sin(b / 2 * kRadian) * 0.5f + 1) * range;
  return masked(picture, cx, cy, [&](float px, float py) {
    const float s = px * ds[0] + py * ds[1], e = px * de[0] + py * de[1], l = px * dl[0] + py * dl[1];
    // Below 180 degrees the cleared fan is the overlap of two half planes, so the larger distance
    // decides and the product is inverted. From 180 up the kept remainder is that overlap, hence
    // the smaller distance and no inversion.
    if (b < 180) {
      const float u = smoothRamp(saturate((range - std::max(s, e)) / (2 * range)));
      const float v = smoothRamp(saturate((limit - l) / limit));
      return 1 - u * v;
    }
    const float u = smoothRamp(saturate((std::min(s, e) + range) / (2 * range)));
    const float v = smoothRamp(saturate((l + limit) / limit));
    return u * v;
  });
}

// Mask values are smooth functions of the position: float differences of the GPU's arithmetic
// stay far below this.
const FilterTest::Tolerance kMaskTolerance{3};

class ClipFilterTest : public FilterTest::FilterFixture {};

TEST_F(ClipFilterTest, ZeroMarginsReturnTheVeryInputAndEmptyKeptAreasNoImage) {
  auto filter = makeFilter<Effect::ClipFilter>();
  const std::shared_ptr<Media::ResourceBuffer> picture = upload(FilterTest::distinctImage(100, 100));
  // Compares pointers, so even an identical copy would fail.
  EXPECT_EQ(run(*filter, picture).get(), picture.get());
  struct Case {
    double left, right, top, bottom;
  };
  // Margins that add up to exactly the picture's 100 pixels already leave nothing, as 40 + 60
  // does; 4000 goes far past it.
  for (const Case& k : {Case{40, 60, 0, 0}, Case{0, 100, 0, 0}, Case{0, 0, 70, 30}, Case{0, 0, 0, 4000}}) {
    filter->left.setValue(k.left, 0);
    filter->right.setValue(k.right, 0);
    filter->top.setValue(k.top, 0);
    filter->bottom.setValue(k.bottom, 0);
    EXPECT_EQ(run(*filter, picture), nullptr) << k.left << " " << k.right << " " << k.top << " " << k.bottom;
  }
}

TEST_F(ClipFilterTest, TheKeptPartKeepsItsPlaceOnScreenUnlessTheCentreMoves) {
  auto filter = makeFilter<Effect::ClipFilter>();
  const Image picture = FilterTest::distinctImage(100, 100);
  filter->left.setValue(20, 0);
  filter->top.setValue(4.5, 0);  // rounded half away from zero: 5
  filter->bottom.setValue(1, 0);
  const Image result = run(*filter, picture);
  // 100 - 20 columns and 100 - 5 - 1 rows remain.
  Image expected(80, 94);
  for (int32_t y = 0; y < 94; ++y) {
    for (int32_t x = 0; x < 80; ++x) expected(x, y) = picture(x + 20, y + 5);
  }
  FilterTest::expectImage(result, expected, {0}, "cropped");
  // Half the difference of opposite margins: (0 - 20) / 2 = -10 and (1 - 5) / 2 = -2, the old
  // centre as seen from the new one.
  EXPECT_FLOAT_EQ(context.view.centerX, -10);
  EXPECT_FLOAT_EQ(context.view.centerY, -2);
  // The context outlives a run, so the first run's offsets must be cleared before the zeros below
  // can mean anything.
  context.view = {};
  filter->moveCenter.value = true;
  EXPECT_EQ(run(*filter, picture).width, 80u);
  EXPECT_FLOAT_EQ(context.view.centerX, 0);
  EXPECT_FLOAT_EQ(context.view.centerY, 0);
}

TEST_F(ClipFilterTest, UnderSingleObjectTheMarginsTakeThePremultipliedBackground) {
  auto filter = makeFilter<Effect::ClipFilter>();
  context.singleObject = true;
  const Image picture = FilterTest::distinctImage(64, 48);
  filter->left.setValue(10, 0);
  filter->right.setValue(5, 0);
  filter->top.setValue(3, 0);
  filter->bottom.setValue(7, 0);
  struct Case {
    std::array<float, 4> background;
    Pixel painted;
  };
  for (const Case& k : {Case{{1, 0.5f, 0.25f, 0}, {0, 0, 0, 0}},
                        Case{{1, 0.5f, 0.25f, 0.5f}, {0.5f, 0.25f, 0.125f, 0.5f}}, Case{{0, 1, 0, 1}, {0, 1, 0, 1}}}) {
    scene->background = k.background;
    Image expected = picture;
    for (int32_t y = 0; y < 48; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        // The kept part ends at 64 - 5 = 59 and 48 - 7 = 41.
        if (x < 10 || x >= 59 || y < 3 || y >= 41) expected(x, y) = k.painted;
      }
    }
    FilterTest::expectImage(run(*filter, picture), expected, {0},
                            "background alpha " + std::to_string(k.background[3]));
  }
  // Nothing kept: the whole picture is painted, and it keeps its size.
  filter->left.setValue(60, 0);
  // 60 + 5 exceeds the width of 64. The background is still the loop's last one, opaque green.
  FilterTest::expectImage(run(*filter, picture), Image(64, 48, {0, 1, 0, 1}), {0}, "all painted");
}

TEST_F(ClipFilterTest, TheLineMaskMatchesTheReference) {
  auto filter = makeFilter<Effect::LineClipFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    double angle, width, x, y, blur;
  };
  // The bands of 100 and -100 are wider than the picture is high, so they keep and clear all of
  // it.
  for (const Case& k : {Case{0, 0, 0, 0, 0}, Case{0, 0, 0, 0, 1}, Case{30, 0, 5, -3, 6}, Case{-135, 0, -10, 8, 3},
                        Case{90, 20, 2, 0, 1}, Case{45, -20, 0, 4, 4}, Case{0, 100, 0, 0, 0}, Case{0, -100, 0, 0, 0}}) {
    filter->angle.setValue(k.angle, 0);
    filter->width.setValue(k.width, 0);
    filter->x.setValue(k.x, 0);
    filter->y.setValue(k.y, 0);
    filter->blur.setValue(k.blur, 0);
    // The filter writes into its input, so each case needs a fresh upload or the masks would pile
    // up.
    const std::shared_ptr<Media::ResourceBuffer> input = upload(picture);
    const std::shared_ptr<Media::ResourceBuffer> result = run(*filter, input);
    EXPECT_EQ(result.get(), input.get()) << "in place";
    const std::string what = "angle " + std::to_string(k.angle) + " width " + std::to_string(k.width);
    FilterTest::expectImage(
        download(*result),
        lineReference(picture, static_cast<float>(k.angle), static_cast<int32_t>(k.width), static_cast<float>(k.x),
                      static_cast<float>(k.y), static_cast<int32_t>(k.blur)),
        kMaskTolerance, what);
  }
}

TEST_F(ClipFilterTest, TheLineMaskClearsTheLowerHalfKeepsOrClearsBandsAndSoftensFeatherPlusOnePixels) {
  auto filter = makeFilter<Effect::LineClipFilter>();
  const Image opaque(64, 48, {1, 1, 1, 1});
  filter->blur.setValue(0, 0);
  Image result = run(*filter, opaque);
  // One pixel of soft edge across the centre line: rows above kept, below cleared.
  EXPECT_EQ(result(10, 0)[3], 1.0f);
  EXPECT_EQ(result(10, 22)[3], 1.0f);
  EXPECT_EQ(result(10, 25)[3], 0.0f);
  EXPECT_EQ(result(10, 47)[3], 0.0f);
  // "ぼかし" 3: the edge runs over 4 pixels, the rows at the line half way.
  filter->blur.setValue(3, 0);
  result = run(*filter, opaque);
  // Row 21 lies 2.5 above the line, beyond the ramp's half length of 2. Row 22 lies 1.5 above:
  // (1.5 + 2) / 4 = 0.875, smoothed to about 0.96. Rows 25 and 26 mirror them.
  EXPECT_EQ(result(0, 21)[3], 1.0f);
  EXPECT_GT(result(0, 22)[3], 0.5f);
  EXPECT_LT(result(0, 22)[3], 1.0f);
  EXPECT_GT(result(0, 25)[3], 0.0f);
  EXPECT_LT(result(0, 25)[3], 0.5f);
  EXPECT_EQ(result(0, 26)[3], 0.0f);
  // A band of 20 along the vertical line through the centre, its soft edges inside it.
  filter->blur.setValue(0, 0);
  filter->width.setValue(20, 0);
  filter->angle.setValue(90, 0);
  result = run(*filter, opaque);
  // Column 23 is 8.5 from the centre, inside the band's half width of 10 by more than the
  // one-pixel ramp; column 22 is 9.5 away and gets half.
  EXPECT_EQ(result(23, 10)[3], 1.0f);
  EXPECT_EQ(result(40, 10)[3], 1.0f);
  EXPECT_NEAR(result(22, 10)[3], 0.5f, 1e-3);
  EXPECT_NEAR(result(41, 10)[3], 0.5f, 1e-3);
  EXPECT_EQ(result(21, 10)[3], 0.0f);
  EXPECT_EQ(result(42, 10)[3], 0.0f);
  filter->width.setValue(-20, 0);
  result = run(*filter, opaque);
  EXPECT_EQ(result(22, 10)[3], 0.0f);
  EXPECT_EQ(result(41, 10)[3], 0.0f);
  EXPECT_NEAR(result(21, 10)[3], 0.5f, 1e-3);
  EXPECT_EQ(result(20, 10)[3], 1.0f);
  EXPECT_EQ(result(43, 10)[3], 1.0f);
}

TEST_F(ClipFilterTest, TheFanMaskMatchesTheReference) {
  auto filter = makeFilter<Effect::AngleClipFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    double base, range, x, y, blur;
    bool centred;
  };
  for (const Case& k : {Case{0, 90, 0, 0, 1, false}, Case{30, 45, 5, -3, 6, false}, Case{-20, 200, -4, 2, 2, false},
                        Case{10, -120, 0, 0, 3, false}, Case{45, 90, 0, 0, 1, true}, Case{45, -270, 3, 3, 0, true}}) {
    filter->base.setValue(k.base, 0);
    filter->range.setValue(k.range, 0);
    filter->x.setValue(k.x, 0);
    filter->y.setValue(k.y, 0);
    filter->blur.setValue(k.blur, 0);
    filter->centred.value = k.centred;
    const std::string what = "base " + std::to_string(k.base) + " range " + std::to_string(k.range);
    FilterTest::expectImage(
        run(*filter, picture),
        fanReference(picture, static_cast<float>(k.base), static_cast<float>(k.range), static_cast<float>(k.x),
                     static_cast<float>(k.y), static_cast<int32_t>(k.blur), k.centred),
        kMaskTolerance, what);
  }
}

TEST_F(ClipFilterTest, AnEmptyFanClearsNothingAFullOneEverythingAndANegativeOneRunsBackwards) {
  auto filter = makeFilter<Effect::AngleClipFilter>();
  const Image picture = FilterTest::distinctImage();
  filter->range.setValue(0, 0);
  FilterTest::expectImage(run(*filter, picture), picture, {0}, "range 0");
  for (const double full : {360.0, -360.0}) {
    filter->range.setValue(full, 0);
    FilterTest::expectImage(run(*filter, picture), Image(64, 48), {0}, "range " + std::to_string(full));
  }
  filter->base.setValue(30, 0);
  filter->range.setValue(-90, 0);
  const Image backwards = run(*filter, picture);
  // -90 from 30 covers -60 to 30, the same angles as 90 from -60. The two runs are compared with
  // each other, not with the reference.
  filter->base.setValue(-60, 0);
  filter->range.setValue(90, 0);
  FilterTest::expectImage(backwards, run(*filter, picture), kMaskTolerance, "-90 from 30 = 90 from -60");
}

// The clock and line wipes cut their masks with the registered clipping filters.
class WipeClipTest : public FilterTest::FilterFixture {
 protected:
  void SetUp() override {
    FilterFixture::SetUp();
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    shapes = std::make_unique<Resource::BuiltinShapes>();
    transitions.load(*shapes);
    // Both filters are registered before the service is built on the table.
    table.provide<Effect::LineClipFilter>(L"斜めクリッピング");
    table.provide<Effect::AngleClipFilter>(L"扇クリッピング");
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
  }
  void TearDown() override {
    // Released in reverse order of creation and before the base fixture shuts down; left to the
    // destructors, they would go only after TearDown.
    effects.reset();
    shapes.reset();
    direct2D.reset();
    FilterFixture::TearDown();
  }
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<Resource::BuiltinShapes> shapes;
  Resource::TransitionList transitions;
  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
};

// A quarter turn of the clock expects a fan of -270 from 90, that is 270 from -180: it clears the
// lower half and the upper left, and leaves the upper right quarter.
TEST_F(WipeClipTest, TheClockHorizontalAndVerticalWipesShowTheirPartOfTheMask) {
  const auto maskOf = [&](int32_t index, float progress) {
    auto mask = Media::createWipeMask(*transitions.getTransition(index), 64, 48, progress, 0, false);
    EXPECT_NE(mask, nullptr);
    // The mask format reads back one alpha byte a texel.
    EXPECT_EQ(mask->format, Platform::Gpu::Format::A8_UNORM);
    const std::vector<uint8_t> bytes = readTexture(mask->texture.get());
    Image alpha(64, 48);
    for (size_t i = 0; i < alpha.pixels.size(); ++i) alpha.pixels[i][3] = bytes.at(i) / 255.0f;
    return alpha;
  };
  // Black, because the mask carries alpha only: the reference scales the colours as well, and they
  // stay 0.
  const Image opaque(64, 48, {0, 0, 0, 1});
  struct Case {
    int32_t index;
    float progress;
    Image expected;
  };
  // Horizontal: the left part of progress x width, its edge one pixel soft; vertical: the top part.
  const Case cases[] = {
      {3, 0.25f, lineReference(opaque, -90, 0, 0.25f * 64 - 32, 0, 0)},
      {3, 1.0f, opaque},
      {4, 0.5f, lineReference(opaque, 0, 0, 0, 0, 0)},
      {4, 0.75f, lineReference(opaque, 0, 0, 0, 0.25f * 48, 0)},
      // The clock: the 270 degrees of the turn still to come are cleared.
      {2, 0.25f, fanReference(opaque, 90, -270, 0, 0, 0, false)},
      {2, 0.0f, Image(64, 48)},
  };
  for (const Case& k : cases) {
    const Image got = maskOf(k.index, k.progress);
    FilterTest::expectImage(got, k.expected, {3, true, 1.0f},
                            "wipe " + std::to_string(k.index) + " at " + std::to_string(k.progress));
  }
}

}  // namespace
