/*
 * Checks colour filters by running them on small pictures and comparing the output with the same
 * formulas worked out on the CPU. Colours are held multiplied by their alpha, so the reference
 * functions work on one texel, dividing or scaling by alpha where the formula needs it, and
 * mapImage spreads them over a picture. A test sets the filter's items, runs it and hands both
 * pictures to expectImage with a tolerance. The last test instead builds an effect chain on the
 * fixture's object and checks which colours the items of one effect report.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effects/filters/BasicTransform.h"
#include "effects/filters/ColorFilters.h"
#include "project/Object.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

class ColorFiltersTest : public FilterTest::FilterFixture {};

// No offset is added to U and V, so the conversion is purely linear: scaling a colour by its alpha
// scales all three results alike, and it can be used on multiplied colours too.
std::array<float, 3> toYuv(float r, float g, float b) {
  return {0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b,
          0.5f * r - 0.419f * g - 0.081f * b};
}
// The coefficients are rounded to three decimals, so going to YUV and back gives the colour with a
// small error and not exactly.
std::array<float, 3> fromYuv(float y, float u, float v) {
  return {y + 1.402f * v, y - 0.344f * u - 0.714f * v, y + 1.772f * u};
}

// The defaults are the neutral setting: percentages at 100 and hue at 0 degrees. Cases name only
// what they change, and the names must follow the order of declaration here.
struct Correction {
  float brightness = 100, contrast = 100, hue = 0, luminance = 100, chroma = 100;
  bool saturate = true;
};

// Works on the colour divided by alpha and multiplies it back at the end. Texels with alpha below
// 0.001 are returned as they are, which also keeps the division away from zero.
Pixel correctReference(const Pixel& t, const Correction& k) {
  if (t[3] < 0.001f) return t;
  const float contrast = k.contrast * 0.01f;
  // Contrast turns about mid grey and brightness is a shift. With both at 100 this is (1 - 1.5) *
  // 1 + 0.5 = 0, no change; brightness 200 gives a shift of 1 and brightness 0 a shift of -1.
  const float brightness = (k.brightness * 0.01f - 1.5f) * contrast + 0.5f;
  const float hue = k.hue * 0.017453292f;
  const float lum = k.luminance * 0.01f;
  const float chroma = k.chroma * 0.01f;
  std::array<float, 3> rgb{t[0] / t[3], t[1] / t[3], t[2] / t[3]};
  // The detour through YUV is skipped when it would change nothing, so its rounding error does not
  // reach a neutral setting. One differing value is enough to take it, which the case with chroma
  // 50 alone tests.
  if (hue != 0 || lum != 1 || chroma != 1) {
    const auto yuv = toYuv(rgb[0], rgb[1], rgb[2]);
    const float u = yuv[1] * std::cos(hue) - yuv[2] * std::sin(hue);
    const float v = yuv[1] * std::sin(hue) + yuv[2] * std::cos(hue);
    rgb = fromYuv(yuv[0] * lum, u * chroma, v * chroma);
  }
  Pixel out{0, 0, 0, t[3]};
  for (int c = 0; c < 3; ++c) {
    float x = rgb[c] * contrast + brightness;
    // The clamp comes before the multiplication by alpha, so a saturated channel ends at most at
    // the texel's alpha.
    if (k.saturate) x = std::clamp(x, 0.0f, 1.0f);
    out[c] = x * t[3];
  }
  return out;
}

// Calls f once per texel with its value and integer position; the result has the size of the
// source.
Image mapImage(const Image& source, const std::function<Pixel(const Pixel&, int32_t, int32_t)>& f) {
  Image out(source.width, source.height);
  for (int32_t y = 0; y < static_cast<int32_t>(source.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(source.width); ++x) out(x, y) = f(source(x, y), x, y);
  }
  return out;
}

// The distinct picture with a fully transparent texel and one under the 0.001 limit.
Image pictureWithHoles() {
  Image picture = FilterTest::distinctImage();
  picture(3, 2) = {0, 0, 0, 0};
  picture(5, 7) = {0.0002f, 0.0001f, 0, 0.0005f};
  return picture;
}

TEST_F(ColorFiltersTest, ColorCorrectionFollowsTheFormulas) {
  auto filter = makeFilter<Effect::ColorFilter>();
  const Image picture = pictureWithHoles();
  struct Case {
    const char* what;
    Correction k;
  };
  const Case cases[] = {
      {"defaults", {}},
      {"luminance and chroma 0", {.luminance = 0, .chroma = 0}},
      {"brightness 200", {.brightness = 200}},
      {"brightness 0", {.brightness = 0}},
      {"hue 180", {.hue = 180}},
      {"chroma 50 only", {.chroma = 50}},
      {"chroma 160 only, no saturation", {.chroma = 160, .saturate = false}},
      {"hue 33, contrast 150, chroma 140", {.contrast = 150, .hue = 33, .chroma = 140}},
      {"no saturation, brightness 180", {.brightness = 180, .saturate = false}},
      {"no saturation, luminance 200", {.luminance = 200, .saturate = false}},
  };
  for (const Case& c : cases) {
    // One filter serves all the cases, so every item is set each time, or a value would carry over
    // from the case before.
    filter->brightness.setValue(c.k.brightness, 0);
    filter->contrast.setValue(c.k.contrast, 0);
    filter->hue.setValue(c.k.hue, 0);
    filter->luminance.setValue(c.k.luminance, 0);
    filter->chroma.setValue(c.k.chroma, 0);
    filter->saturate.value = c.k.saturate;
    const Image result = run(*filter, picture);
    FilterTest::expectImage(
        result, mapImage(picture, [&](const Pixel& p, int32_t, int32_t) { return correctReference(p, c.k); }), {2},
        c.what);
    // The transparent texels stay exactly as they were.
    EXPECT_EQ(result(3, 2), picture(3, 2)) << c.what;
  }
  // The named results, beside the reference: the defaults give the input, luminance and chroma 0
  // black, brightness 200 white and 0 black, hue 180 negated U and V, and values above 1 survive
  // without saturation.
  const Pixel p = picture(10, 4);
  // Returns the single texel (10, 4) of a full run, the same position that p was read from.
  auto runWith = [&](const Correction& k) {
    filter->brightness.setValue(k.brightness, 0);
    filter->contrast.setValue(k.contrast, 0);
    filter->hue.setValue(k.hue, 0);
    filter->luminance.setValue(k.luminance, 0);
    filter->chroma.setValue(k.chroma, 0);
    filter->saturate.value = k.saturate;
    return run(*filter, picture)(10, 4);
  };
  const Pixel same = runWith({});
  const Pixel black = runWith({.luminance = 0, .chroma = 0});
  const Pixel white = runWith({.brightness = 200});
  const Pixel dark = runWith({.brightness = 0});
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(same[c], p[c], 2e-3f);
    EXPECT_NEAR(black[c], 0, 1e-3f);
    // White multiplied by alpha is the alpha itself, hence p[3] and not 1.
    EXPECT_NEAR(white[c], p[3], 2e-3f);
    // The shift of -1 takes a colour of at most 1 to zero or below, and the clamp then makes it
    // exactly 0, so no tolerance is needed.
    EXPECT_EQ(dark[c], 0);
  }
  const Pixel turned = runWith({.hue = 180, .saturate = false});  // unclipped
  // Both conversions take the colours still multiplied by alpha. The correction leaves alpha
  // alone, so the same factor stands on both sides and the change of sign can still be compared.
  const auto before = toYuv(p[0], p[1], p[2]);
  const auto after = toYuv(turned[0], turned[1], turned[2]);
  EXPECT_NEAR(after[0], before[0], 3e-3f);
  EXPECT_NEAR(after[1], -before[1], 3e-3f);
  EXPECT_NEAR(after[2], -before[2], 3e-3f);
  const Pixel bright = runWith({.brightness = 200, .saturate = false});
  // Dividing by alpha shows the value before multiplication: the original red plus the shift of 1,
  // which the clamp would have cut to 1.
  EXPECT_GT(bright[0] / bright[3], 1.1f);
}

TEST_F(ColorFiltersTest, MonochromeWithAndWithoutLuminance) {
  auto filter = makeFilter<Effect::MonochromeFilter>();
  const Image picture = pictureWithHoles();
  filter->color.red = 255;
  filter->color.green = 64;
  filter->color.blue = 32;
  const auto target = toYuv(1.0f, 64 / 255.0f, 32 / 255.0f);
  for (const bool keep : {true, false}) {
    for (const double strength : {100.0, 40.0}) {
      filter->keepLuminance.value = keep;
      filter->strength.setValue(strength, 0);
      const float s = static_cast<float>(strength * 0.01);
      // Share by which Y, U and V each move to the target. A zero for Y keeps the texel's own
      // luminance while its tint still changes.
      const float level[3] = {keep ? 0 : s, s, s};
      const Image reference = mapImage(picture, [&](const Pixel& t, int32_t, int32_t) {
        const auto own = toYuv(t[0], t[1], t[2]);
        float r[3];
        // The target is multiplied by the texel's alpha to match the texel's own values. A
        // transparent texel therefore stays at zero without a division or an alpha limit.
        for (int c = 0; c < 3; ++c) r[c] = own[c] + (target[c] * t[3] - own[c]) * level[c];
        const auto rgb = fromYuv(r[0], r[1], r[2]);
        return Pixel{rgb[0], rgb[1], rgb[2], t[3]};
      });
      const std::string what = std::string(keep ? "keeping" : "without") + " luminance at " + std::to_string(strength);
      const Image result = run(*filter, picture);
      FilterTest::expectImage(result, reference, {2}, what);
      // All three shares are 1 here, so the texel's own colour drops out. The target has Y 0.461
      // and V 0.385, and red comes back as 0.461 + 1.402 * 0.385, about 1, times alpha.
      if (strength == 100 && !keep) {
        // The pixel becomes the colour times its alpha.
        const Pixel q = result(20, 9);
        const float a = picture(20, 9)[3];
        EXPECT_NEAR(q[0], a, 3e-3f);
        EXPECT_NEAR(q[1], a * 64 / 255.0f, 3e-3f);
        EXPECT_NEAR(q[2], a * 32 / 255.0f, 3e-3f);
      }
    }
  }
}

// Expects t from 0 to 1 and eases both ends: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 stays 0.5.
float smoothStep01(float t) { return t * t * (3 - 2 * t); }

// saturate(x / range) as the hard step that a zero range makes.
float rampReference(float x, float range) {
  // The test keeps 0 / 0 out of the ramp; with no range, x = 0 counts as not yet past the step.
  if (range > 0) return std::clamp(x / range, 0.0f, 1.0f);
  return x > 0 ? 1.0f : 0.0f;
}

// Shapes are 0 linear, 1 circle, 2 rectangle and 3 band. The angle is in degrees, the width and
// the centre's offset from the middle of the picture in pixels.
struct GradientCase {
  int shape = 0;
  float angle = 0;
  float width = 100;
  float cx = 0, cy = 0;
};

// Mixes the two colours by k, where 0 gives col0 and 1 gives col1. Positions are taken at texel
// centres relative to the gradient's centre, and angle 0 points up, since y grows downwards.
Pixel gradientAt(const GradientCase& g, const Pixel& col0, const Pixel& col1, int32_t x, int32_t y, uint32_t w,
                 uint32_t h) {
  const float a = static_cast<float>(g.angle * 3.141592653589793 / 180.0);
  const float dx = std::sin(a);
  const float dy = -std::cos(a);
  const float px = static_cast<float>(x) + 0.5f - (static_cast<float>(w) * 0.5f + g.cx);
  const float py = static_cast<float>(y) + 0.5f - (static_cast<float>(h) * 0.5f + g.cy);
  float k = 0;
  // The linear shape gets one extra pixel, so its range stays above zero at width 0. The others
  // can reach a range of 0 and then rely on the hard step.
  const float range = g.shape == 0 ? g.width + 1 : g.width;
  const float along = px * dx + py * dy;
  // At angle 0 and width 20 the range is 21. In the top row of 48, along is 23.5, the ramp is full
  // and k is 0; in the bottom row it is -23.5 and k is 1.
  if (g.shape == 0) k = 1 - smoothStep01(rampReference(along + range * 0.5f, range));
  if (g.shape == 1) k = smoothStep01(rampReference(std::sqrt(px * px + py * py), range));
  // Adds the distances along and across the direction, so the outline is a square whose corners
  // lie on those two axes.
  if (g.shape == 2)
    k = 1 - smoothStep01(rampReference(range - (std::abs(along) + std::abs(-dy * px + dx * py)), range));
  if (g.shape == 3) k = 1 - smoothStep01(rampReference(range - std::abs(along), range));
  Pixel out;
  for (int c = 0; c < 4; ++c) out[c] = col0[c] + k * (col1[c] - col0[c]);
  return out;
}

// Lays the gradient colour u over the picture's texel d at strength s. For mode 0 with s 0.6, an
// opaque u of 1 on an opaque d of 0.25 gives 0.6 + 0.25 * 0.4 = 0.7.
Pixel gradationReference(const Pixel& d, const Pixel& u, int mode, float s) {
  Pixel src;
  if (mode == 0) {
    for (int c = 0; c < 4; ++c) src[c] = u[c] * s;
  } else {
    if (u[3] < 0.001f) return d;
    src = FilterTest::blendReference(mode, u, d, s);
  }
  Pixel out;
  // Weighting the source by d's alpha confines it to the picture's shape: where d is transparent
  // nothing is added.
  for (int c = 0; c < 3; ++c) out[c] = src[c] * d[3] + d[c] * (1 - src[3]);
  out[3] = d[3];
  return out;
}

TEST_F(ColorFiltersTest, GradationShapesModesAndTheNoneColour) {
  auto filter = makeFilter<Effect::GradationFilter>();
  Image picture = FilterTest::distinctImage();
  picture(0, 0) = {0, 0, 0, 0};
  filter->startColor.red = 255;
  filter->startColor.green = 128;
  filter->startColor.blue = 0;
  // Has to be off for the two-colour cases, because a colour of none ends the gradient in
  // transparency.
  filter->endColor.none = false;
  filter->endColor.red = 0;
  filter->endColor.green = 64;
  filter->endColor.blue = 255;
  const Pixel col0{1, 128 / 255.0f, 0, 1};
  const Pixel col1{0, 64 / 255.0f, 1, 1};
  struct Case {
    const char* what;
    GradientCase g;
    float strength = 100;
  };
  // The inner braces hold shape, angle, width and centre; a number after them is the strength,
  // used by one circle case at 60.
  const Case cases[] = {
      {"linear at 0", {0, 0, 20}},         {"linear at 90", {0, 90, 20, 5, -3}},
      {"circle at 0", {1, 0, 25}},         {"circle at 90", {1, 90, 25, -10, 4}, 60},
      {"rectangle at 0", {2, 0, 18}},      {"rectangle at 90", {2, 90, 18}},
      {"band at 0", {3, 0, 10}},           {"band at 90", {3, 90, 10, 3, 0}},
      {"rectangle at 30", {2, 30, 22}},    {"circle of width 0", {1, 0, 0}},
      {"rectangle of width 0", {2, 0, 0}}, {"band of width 0", {3, 45, 0}},
  };
  auto setCase = [&](const GradientCase& g, float strength, int mode) {
    filter->shape.value = g.shape;
    filter->angle.setValue(g.angle, 0);
    filter->width.setValue(g.width, 0);
    filter->centerX.setValue(g.cx, 0);
    filter->centerY.setValue(g.cy, 0);
    filter->strength.setValue(strength, 0);
    filter->blend.value = mode;
  };
  auto reference = [&](const GradientCase& g, const Pixel& c0, const Pixel& c1, int mode, float strength) {
    return mapImage(picture, [&](const Pixel& d, int32_t x, int32_t y) {
      return gradationReference(d, gradientAt(g, c0, c1, x, y, picture.width, picture.height), mode, strength * 0.01f);
    });
  };
  for (const Case& c : cases) {
    setCase(c.g, c.strength, 0);
    const Image result = run(*filter, picture);
    FilterTest::expectImage(result, reference(c.g, col0, col1, 0, c.strength), {2}, c.what);
    // NaN is searched for directly, as ordered comparisons with it are false. The cases of width 0
    // are the ones that could divide zero by zero.
    for (const Pixel& p : result.pixels) {
      for (const float v : p) ASSERT_FALSE(std::isnan(v)) << c.what;
    }
    // Mode 0 keeps the picture's alpha, and the empty texel stays empty.
    EXPECT_EQ(result(0, 0), (Pixel{0, 0, 0, 0})) << c.what;
    EXPECT_EQ(result(17, 9)[3], picture(17, 9)[3]) << c.what;
  }
  // Every blend mode, on a circle that spans the picture.
  for (int mode = 0; mode <= 12; ++mode) {
    // The radius of 40 is the half diagonal of the 64 x 48 picture, sqrt(32 * 32 + 24 * 24), so
    // the mix runs from the centre right out to the corners.
    setCase({1, 0, 40}, 80, mode);
    FilterTest::expectImage(run(*filter, picture), reference({1, 0, 40}, col0, col1, mode, 80), {3},
                            "mode " + std::to_string(mode));
  }
  // "終了色" none fades the start colour into transparency: over an opaque picture in mode 0
  // the end side keeps the picture and the start side takes the colour.
  filter->endColor.none = true;
  setCase({0, 0, 20}, 100, 0);
  const Image opaque(64, 48, Pixel{0.25f, 0.5f, 0.75f, 1});
  const Image faded = run(*filter, opaque);
  FilterTest::expectImage(
      faded,
      mapImage(opaque,
               [&](const Pixel& d, int32_t x, int32_t y) {
                 return gradationReference(d, gradientAt({0, 0, 20}, col0, Pixel{0, 0, 0, 0}, x, y, 64, 48), 0, 1);
               }),
      {2}, "end colour none");
  // Row 0 lies past the start side of the 21 pixel ramp and row 47 past its end side, so both
  // colours are expected unmixed.
  EXPECT_NEAR(faded(30, 0)[0], 1, 2e-3f);
  EXPECT_NEAR(faded(30, 47)[0], 0.25f, 2e-3f);
}

TEST_F(ColorFiltersTest, GradationDrawsIntoThePictureItself) {
  auto filter = makeFilter<Effect::GradationFilter>();
  const std::shared_ptr<Media::ResourceBuffer> picture = upload(FilterTest::distinctImage(8, 6));
  // Compares buffers, not contents: the filter has to return the very buffer it was given. Mode 3
  // repeats this for a mode other than 0.
  EXPECT_EQ(run(*filter, picture).get(), picture.get());
  filter->blend.value = 3;
  EXPECT_EQ(run(*filter, picture).get(), picture.get());
}

// An effect with three colour items, as an input or as a filter.
class ThreeColors final : public Effect::EffectBase {
 public:
  explicit ThreeColors(Effect::EffectKind kind)
      : EffectBase(L"three colours", kind, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<ThreeColors>(kind); }
  Effect::EffectItemColor first{items, L"a", 0x102030};
  // An item of another type between the colours must not use up a setting, so the second colour
  // still takes the second one.
  Effect::EffectItemCheck between{items, L"not a colour", false};
  Effect::EffectItemColor second{items, L"b", 0x405060, 16};
  Effect::EffectItemColor third{items, L"c", 0x708090};
};

// Channels are on the scale of 0 to 255 and may have fractions.
std::shared_ptr<Effect::ExpandedColorFilter> extendedColor(double r, double g, double b) {
  auto e = std::make_shared<Effect::ExpandedColorFilter>();
  e->r.setValue(r, 0);
  e->g.setValue(g, 0);
  e->b.setValue(b, 0);
  return e;
}

std::array<float, 4> bytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

TEST_F(ColorFiltersTest, ExtendedColourSettingsSupplyTheColourItemsInTurn) {
  for (const Effect::EffectKind kind : {Effect::EffectKind::Filter, Effect::EffectKind::Input}) {
    const std::string what = kind == Effect::EffectKind::Input ? "input" : "filter";
    auto owner = std::make_shared<ThreeColors>(kind);
    object->effects.clear();
    object->effects.push_back(owner);
    // After an input the chain keeps its output; that one is not examined.
    if (kind == Effect::EffectKind::Input) object->effects.push_back(std::make_shared<Effect::BasicAlpha>());
    // The fractions test rounding to the nearest byte: 10.4 becomes 10, 20.5 becomes 21 and 254.6
    // becomes 255.
    object->effects.push_back(extendedColor(10.4, 20.5, 254.6));
    object->effects.push_back(extendedColor(1, 2, 3));
    // Ends the run of settings after two, so the third colour finds none and keeps its own
    // 0x708090.
    object->effects.push_back(std::make_shared<Effect::BasicAlpha>());
    object->effects.push_back(extendedColor(99, 99, 99));  // past the end of the run
    context.groupList = std::make_shared<Render::RenderObject::GroupList>(Render::RenderObject::GroupList{object});
    context.colorOverride = nullptr;
    // The context outlives one turn of the loop, so the flag is cleared before the first check,
    // which expects the item's own 0x102030.
    context.extendedColor = false;
    EXPECT_EQ(owner->first.toFloat4(context), bytes(16, 32, 48)) << what;
    context.getExtendedColor();
    ASSERT_TRUE(context.extendedColor) << what;
    EXPECT_EQ(owner->first.toFloat4(context), bytes(10, 21, 255)) << what;
    EXPECT_EQ(owner->second.toFloat4(context), bytes(1, 2, 3)) << what;
    EXPECT_EQ(owner->third.toFloat4(context), bytes(0x70, 0x80, 0x90)) << what;
    // The filter hands the picture on unchanged.
    const std::shared_ptr<Media::ResourceBuffer> picture = upload(FilterTest::distinctImage(4, 4));
    Effect::ExpandedColorFilter pass;
    EXPECT_EQ(run(pass, picture).get(), picture.get());
  }
  // A filter whose next effect is not an extended colour setting keeps its own colours.
  auto owner = std::make_shared<ThreeColors>(Effect::EffectKind::Filter);
  // The test does not clear context.extendedColor before this, so the own colour has to follow
  // from the chain, where another effect stands between the owner and the setting.
  object->effects = {std::make_shared<Effect::BasicAlpha>(), owner, std::make_shared<Effect::BasicAlpha>(),
                     extendedColor(1, 1, 1)};
  EXPECT_EQ(owner->first.toFloat4(context), bytes(16, 32, 48));
}

}  // namespace
