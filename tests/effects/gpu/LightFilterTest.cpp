#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effects/filters/BlurFilter.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/ColorFilters.h"
#include "effects/filters/LightFilter.h"
#include "tests/effects/gpu/FilterTestSupport.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::ImageBounds;
using FilterTest::Pixel;

// The bright pass: the luma above the threshold as a weight, each channel at most limit.
Image brightReference(const Image& picture, float threshold, float ratio) {
  Image out(picture.width, picture.height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const Pixel& c = picture.pixels[i];
    const float k = std::max(0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2] - threshold, 0.0f) * ratio;
    out.pixels[i] = {std::min(c[0] * k, ratio), std::min(c[1] * k, ratio), std::min(c[2] * k, ratio),
                     std::min(k, 1.0f)};
  }
  return out;
}

// The source added at (x, y): colour added, alpha over (blend 12), or colour added and alpha under
// (blend 13), or premultiplied over.
enum class Add { ColourOver, ColourUnder, Over };
void addAt(Image& target, const Image& source, int32_t x, int32_t y, Add mode) {
  for (int32_t ty = 0; ty < static_cast<int32_t>(target.height); ++ty) {
    for (int32_t tx = 0; tx < static_cast<int32_t>(target.width); ++tx) {
      const Pixel s = source.at(tx - x, ty - y);
      Pixel& d = target(tx, ty);
      for (int c = 0; c < 3; ++c) d[c] = mode == Add::Over ? s[c] + d[c] * (1 - s[3]) : s[c] + d[c];
      d[3] = mode == Add::ColourUnder ? s[3] * (1 - d[3]) + d[3] : s[3] + d[3] * (1 - s[3]);
    }
  }
}

// The halo of "ライト" with the spread f: per pixel the alpha summed over the (2f + 1)-square
// reaching up and left from it, in the tint times gain ÷ (2f + 1)², the picture over it at (f, f);
// width x height of it from (cutX, cutY) on.
Image lightHalo(const Image& picture, int32_t f, const Pixel& tint, float gain, int32_t cutX, int32_t cutY,
                uint32_t width, uint32_t height) {
  const float taps = static_cast<float>(2 * f + 1);
  Image halo(width, height);
  for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
      const int32_t gx = x + cutX, gy = y + cutY;
      float sum = 0;
      for (int32_t i = gx - 2 * f; i <= gx; ++i) {
        for (int32_t j = gy - 2 * f; j <= gy; ++j) sum += picture.at(i, j)[3];
      }
      for (int c = 0; c < 4; ++c) halo(x, y)[c] = tint[c] * sum / taps * gain / taps;
    }
  }
  addAt(halo, picture, f - cutX, f - cutY, Add::Over);
  return halo;
}

// The distinct picture with a transparent hole in its middle, for the light's rims.
Image holedPicture() {
  Image picture = FilterTest::distinctImage();
  for (int32_t y = 12; y < 36; ++y) {
    for (int32_t x = 16; x < 48; ++x) picture(x, y) = {0, 0, 0, 0};
  }
  return picture;
}

// The picture lit from inside: each pixel's colour gains the tint times its alpha times gain
// times the mean alpha (or transparency, 1 outside the rows) of the (2 f + 1)^2 pixels around it.
Image innerLight(const Image& picture, int32_t f, const Pixel& tint, float gain, bool back) {
  const float taps = static_cast<float>(2 * f + 1);
  Image expected = picture;
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      float sum = 0;
      for (int32_t i = -f; i <= f; ++i) {
        for (int32_t j = -f; j <= f; ++j) {
          if (!picture.inside(x + i, y)) continue;
          const float a = picture.at(x + i, y + j)[3];
          sum += back ? 1 - a : a;
        }
      }
      for (int c = 0; c < 3; ++c) expected(x, y)[c] += tint[c] * sum / taps * gain * picture(x, y)[3];
    }
  }
  return expected;
}

class LightFilterTest : public FilterTest::FilterFixture {
 protected:
  void SetUp() override {
    FilterFixture::SetUp();
    table.provide<Effect::BokashiFilter>(L"ぼかし");
    table.provide<Effect::BlurFilter>(L"放射ブラー");
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
  }
  void TearDown() override {
    effects.reset();
    FilterFixture::TearDown();
  }
  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
};

TEST_F(LightFilterTest, BloomAddsFourHalosOfWideningSizeOnTheGrownPicture) {
  auto filter = makeFilter<Effect::BloomFilter>();
  const Image picture = FilterTest::distinctImage();
  filter->spread.setValue(10, 0);
  filter->threshold.setValue(20, 0);
  struct Case {
    double speed;
    int32_t sizes[4];
    double strength = 100;
  };
  // Above 100 the gain grows three times as fast: (s + 2 (s - 1)) x 1.25 of s = strength / 100.
  for (const Case& k : {Case{0, {10, 5, 2, 1}}, Case{60, {10, 11, 12, 13}}, Case{0, {10, 5, 2, 1}, 150}}) {
    filter->spreadSpeed.setValue(k.speed, 0);
    filter->strength.setValue(k.strength, 0);
    const float s = static_cast<float>(k.strength / 100);
    const Image light = brightReference(picture, 0.2f, (s > 1 ? s + 2 * (s - 1) : s) * 1.25f);
    Image expected(84, 68);
    addAt(expected, picture, 10, 10, Add::Over);
    for (const int32_t size : k.sizes)
      addAt(expected, FilterTest::blurReference(light, size, 0, 0), 10 - size, 10 - size, Add::ColourOver);
    FilterTest::expectImage(run(*filter, picture), expected, {12}, "speed " + std::to_string(k.speed));
  }
  // Below the threshold there is no light: the picture alone, placed at (o, o).
  filter->threshold.setValue(200, 0);
  Image placed(84, 68);
  addAt(placed, picture, 10, 10, Add::Over);
  FilterTest::expectImage(run(*filter, picture), placed, {1}, "below the threshold");
  // 100 x 100 at 250 grows to 600 x 600; the picture stays in the middle.
  filter->spread.setValue(250, 0);
  EXPECT_EQ(run(*filter, Image(100, 100, {1, 1, 1, 1})).width, 600u);
  EXPECT_FLOAT_EQ(context.view.centerX, 0);
}

// With an 8-bit pixel format the light and its halos still hold colours above 1.
TEST_F(LightFilterTest, TheLightImageKeepsBrightnessAboveOne) {
  const std::shared_ptr<Media::ResourceBuffer> white = GpuTest::makeSolidImage(32, 32, {1, 1, 1, 1});
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  const Platform::Gpu::Format format = d3d.pixelFormat;
  d3d.pixelFormat = Platform::Gpu::Format::R8G8B8A8_UNORM;
  struct Restore {
    Media::Direct3DService& d3d;
    Platform::Gpu::Format format;
    ~Restore() { d3d.pixelFormat = format; }
  } restore{d3d, format};
  auto filter = makeFilter<Effect::BloomFilter>();
  filter->spread.setValue(10, 0);
  filter->strength.setValue(500, 0);  // gain (5 + 8) x 1.25
  filter->threshold.setValue(0, 0);
  filter->fixedSize.value = true;
  const Image result = download(*run(*filter, white));
  // Four halos of the light, each channel at most the gain, all over the picture.
  EXPECT_GT(result(16, 16)[0], 10.0f);
}

// The light picture of "発光" is half floats whatever the pixel format; the filters after it copy
// it in its own format. A blur of range 0 returns it unchanged, and a white gradient multiplied over
// its opaque texels leaves them as they are, above 1 included.
TEST_F(LightFilterTest, TheLightPictureSurvivesTheFiltersAfterItInEveryPixelFormat) {
  const Platform::Gpu::Format formats[] = {
      Platform::Gpu::Format::R16G16B16A16_FLOAT, Platform::Gpu::Format::R32G32B32A32_FLOAT,
      Platform::Gpu::Format::R16G16B16A16_UNORM, Platform::Gpu::Format::R8G8B8A8_UNORM,
      Platform::Gpu::Format::B8G8R8A8_UNORM};
  int32_t accepted = 0;
  for (const Platform::Gpu::Format format : formats) {
    const std::string name = Platform::Gpu::formatName(format);
    SCOPED_TRACE(name);
    effects.reset();
    stopServices();
    startServices("PixelFormat=" + std::to_string(static_cast<int>(format)) + "\nMaskFormat=65\nShadowBufferSize=64\n");
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
    if (d3d().pixelFormat != format) continue;  // not one this device renders into
    ++accepted;
    auto bloom = makeFilter<Effect::BloomFilter>();
    bloom->spread.setValue(4, 0);
    bloom->strength.setValue(300, 0);
    bloom->threshold.setValue(0, 0);
    bloom->fixedSize.value = true;
    // Made on the device in the pixel format: the picture an object hands its filters.
    auto white = std::make_shared<Media::ResourceBuffer>(24, 24);
    const float opaqueWhite[4] = {1, 1, 1, 1};
    white->clear(opaqueWhite);
    const std::shared_ptr<Media::ResourceBuffer> light = run(*bloom, white);
    ASSERT_EQ(light->format, Platform::Gpu::Format::R16G16B16A16_FLOAT);
    const Image lit = download(*light);
    ASSERT_GT(lit(12, 12)[0], 1.5f) << "the light holds more than 1";

    auto radial = makeFilter<Effect::BlurFilter>();
    radial->range.setValue(0, 0);
    auto directional = makeFilter<Effect::BlurDirectionFilter>();
    directional->range.setValue(0, 0);
    auto gradient = makeFilter<Effect::GradationFilter>();
    gradient->blend.value = 3;  // 乗算
    gradient->endColor.none = false;
    gradient->endColor.red = gradient->endColor.green = gradient->endColor.blue = 255;
    struct Step {
      const char* what;
      Effect::EffectBase& filter;
    } steps[] = {{"放射ブラー", *radial}, {"方向ブラー", *directional}, {"グラデーション", *gradient}};
    for (const Step& step : steps) {
      const Image result = download(*run(step.filter, light->copyAs(light->format)));
      ASSERT_EQ(result.width, lit.width) << step.what;
      ASSERT_EQ(result.height, lit.height) << step.what;
      FilterTest::expectImage(result, lit, {2}, std::string(step.what) + " " + name);
    }
  }
  EXPECT_GE(accepted, 2);
}

TEST_F(LightFilterTest, TheFlashIsScaledAndComposedByItsMode) {
  auto filter = makeFilter<Effect::FlashFilter>();
  const Image picture = FilterTest::distinctImage();
  filter->x.setValue(8, 0);
  filter->y.setValue(-5, 0);
  // The flash as the registered radial blur makes it, and where the picture lands in it.
  Effect::OutputView shift;
  const std::shared_ptr<Media::ResourceBuffer> input = upload(picture);
  const Image flash =
      download(*effects->get().getDefaultEffect<Effect::BlurFilter>().radialBlur(*input, shift, 75, 8, -5, false));
  const int32_t px = static_cast<int32_t>(std::lround(shift.centerX - (64.0f - flash.width) * 0.5f));
  const int32_t py = static_cast<int32_t>(std::lround(shift.centerY - (48.0f - flash.height) * 0.5f));
  struct Case {
    double strength;
    int32_t mode;
  };
  for (const Case& k : {Case{100, 0}, Case{40, 0}, Case{100, 1}, Case{60, 2}}) {
    filter->strength.setValue(k.strength, 0);
    filter->mode.value = k.mode;
    Image expected = flash;
    for (Pixel& p : expected.pixels) {
      for (float& c : p) c *= static_cast<float>(std::min(k.strength * 0.01, 1.0));
    }
    if (k.mode == 0) addAt(expected, picture, px, py, Add::ColourUnder);
    if (k.mode == 1) addAt(expected, picture, px, py, Add::Over);
    context.view = {};
    FilterTest::expectImage(run(*filter, picture), expected, {3},
                            "strength " + std::to_string(k.strength) + " mode " + std::to_string(k.mode));
    EXPECT_FLOAT_EQ(context.view.centerX, shift.centerX);
    EXPECT_FLOAT_EQ(context.view.centerY, shift.centerY);
  }
}

TEST_F(LightFilterTest, TheDiffuseGlowLiesOverThePicture) {
  auto filter = makeFilter<Effect::DiffusionFilter>();
  const Image picture = FilterTest::distinctImage();
  for (const double strength : {50.0, 100.0}) {
    filter->strength.setValue(strength, 0);
    filter->spread.setValue(6, 0);
    const Image blurred = FilterTest::blurReference(picture, 6, 0, 0);
    Image expected(76, 60);
    addAt(expected, picture, 6, 6, Add::Over);
    Image glow(76, 60);
    const float level = static_cast<float>(strength * 0.01);
    for (int32_t y = 0; y < 60; ++y) {
      for (int32_t x = 0; x < 76; ++x) {
        const Pixel b = blurred(x, y), f = picture.at(x - 6, y - 6);
        glow(x, y) = {std::max(b[0], f[0] * b[3]) * level, std::max(b[1], f[1] * b[3]) * level,
                      std::max(b[2], f[2] * b[3]) * level, b[3] * level};
      }
    }
    addAt(expected, glow, 0, 0, Add::Over);
    FilterTest::expectImage(run(*filter, picture), expected, {8}, "strength " + std::to_string(strength));
  }
}

TEST_F(LightFilterTest, TheLightShinesInsideOutsideOrNowhereByItsRatio) {
  auto filter = makeFilter<Effect::LightFilter>();
  const Image picture = holedPicture();
  filter->spread.setValue(3, 0);
  filter->color.red = 255;
  filter->color.green = 128;
  filter->color.blue = 0;
  const Pixel tint{1, 128 / 255.0f, 0, 1};
  // Strength 0: the very picture.
  filter->strength.setValue(0, 0);
  const std::shared_ptr<Media::ResourceBuffer> input = upload(picture);
  EXPECT_EQ(run(*filter, input).get(), input.get());
  filter->strength.setValue(150, 0);
  const int32_t f = 3;
  const float taps = 2 * f + 1;
  for (const bool back : {false, true}) {
    // Ratio -100: only the inner light, the picture keeps its size.
    filter->ratio.setValue(-100, 0);
    filter->backLight.value = back;
    FilterTest::expectImage(run(*filter, picture), innerLight(picture, f, tint, (back ? 1.5f : 0.75f) / taps, back),
                            {4}, back ? "inner, back light" : "inner");
  }
  // Ratio 100: only the halo, grown by f on every side, the picture over it.
  filter->ratio.setValue(100, 0);
  filter->backLight.value = false;
  FilterTest::expectImage(run(*filter, picture), lightHalo(picture, f, tint, 1.5f, 0, 0, 70, 54), {4}, "halo");
}

// Between the two ends of the ratio the picture is lit inside first, and its halo, grown by f on
// every side, lies under the lit picture.
TEST_F(LightFilterTest, TheInnerLightAndTheHaloTogether) {
  auto filter = makeFilter<Effect::LightFilter>();
  const Image picture = holedPicture();
  filter->color.red = 255;
  filter->color.green = 128;
  filter->color.blue = 0;
  const Pixel tint{1, 128 / 255.0f, 0, 1};
  filter->strength.setValue(120, 0);
  struct Case {
    int32_t spread;
    float ratio, inner, outer;  // the gains inside and outside at strength 120
  };
  for (const Case& k : {Case{3, 0, 1.2f, 1.2f}, Case{5, 40, 0.72f, 1.2f}, Case{12, -40, 1.2f, 0.72f}}) {
    filter->spread.setValue(k.spread, 0);
    filter->ratio.setValue(k.ratio, 0);
    const float taps = static_cast<float>(2 * k.spread + 1);
    const Image lit = innerLight(picture, k.spread, tint, k.inner * 0.5f / taps, false);
    const uint32_t grow = 2 * static_cast<uint32_t>(k.spread);
    FilterTest::expectImage(run(*filter, picture), lightHalo(lit, k.spread, tint, k.outer, 0, 0, 64 + grow, 48 + grow),
                            {4}, "spread " + std::to_string(k.spread) + " ratio " + std::to_string(k.ratio));
  }
}

// Wider windows are summed in runs and the texels past them: every spread sums its whole window,
// inside and as the halo.
TEST_F(LightFilterTest, EverySpreadSumsItsWholeWindow) {
  auto filter = makeFilter<Effect::LightFilter>();
  const Image picture = holedPicture();
  // A cyan light at full strength.
  filter->color.green = filter->color.blue = 255;
  filter->color.red = 0;
  const Pixel tint{0, 1, 1, 1};
  filter->strength.setValue(100, 0);
  for (const int32_t f : {0, 1, 8, 10, 12, 30}) {
    const float taps = static_cast<float>(2 * f + 1);
    filter->spread.setValue(f, 0);
    filter->ratio.setValue(-100, 0);
    for (const bool back : {false, true}) {
      filter->backLight.value = back;
      FilterTest::expectImage(run(*filter, picture), innerLight(picture, f, tint, (back ? 1.0f : 0.5f) / taps, back),
                              {4}, "inner, spread " + std::to_string(f) + (back ? ", back light" : ""));
    }
    filter->ratio.setValue(100, 0);
    filter->backLight.value = false;
    FilterTest::expectImage(
        run(*filter, picture),
        lightHalo(picture, f, tint, 1.0f, 0, 0, 64 + 2 * static_cast<uint32_t>(f), 48 + 2 * static_cast<uint32_t>(f)),
        {4}, "halo, spread " + std::to_string(f));
  }
}

// Grown past the size limit, the halo is cut around its middle (an odd cut leaves the extra pixel
// on the left or top side), its pixels where they were and the view centre moved by half of an odd
// cut, with one WARN line for the object.
TEST_F(LightFilterTest, TheHaloCutAtTheSizeLimitKeepsThePictureInTheMiddle) {
  struct Case {
    const char* what;
    uint32_t width, height;
    int32_t spread;
    int32_t cutX, cutY;  // what the output lost before its first column and row
    float centerX, centerY;
  } const cases[] = {
      {"across, odd cut", 16381, 3, 3, 2, 0, -0.5f, 0},
      {"across, even cut", 16380, 2, 4, 2, 0, 0, 0},
      {"down, odd cut", 2, 16379, 4, 0, 2, 0, -0.5f},
  };
  auto filter = makeFilter<Effect::LightFilter>();
  filter->ratio.setValue(100, 0);
  filter->strength.setValue(100, 0);
  filter->color.red = 255;
  filter->color.green = 255;
  filter->color.blue = 255;
  for (const Case& k : cases) {
    filter->spread.setValue(k.spread, 0);
    context.view.centerX = context.view.centerY = 0;
    const Image picture = FilterTest::distinctImage(k.width, k.height);
    const uint32_t grow = 2 * static_cast<uint32_t>(k.spread);
    const uint32_t w = std::min(k.width + grow, 16384u), h = std::min(k.height + grow, 16384u);
    const Image expected = lightHalo(picture, k.spread, {1, 1, 1, 1}, 1, k.cutX, k.cutY, w, h);
    FilterTest::expectImage(run(*filter, picture), expected, {4}, k.what);
    EXPECT_EQ(context.view.centerX, k.centerX) << k.what;
    EXPECT_EQ(context.view.centerY, k.centerY) << k.what;
  }
  const std::vector<std::string> warnings = linesOf("Effect::Filter::growWithinLimit");
  ASSERT_EQ(warnings.size(), 1u) << "once for the fixture's object";
  EXPECT_EQ(warnings[0], "ライト: the picture grown to 16387 x 9 is cut to 16384 x 9 around its middle");
}

TEST_F(LightFilterTest, TheLineGlowIsOneStreakPairAcrossTheAngle) {
  auto filter = makeFilter<Effect::GlowFilter>();
  const Image picture = FilterTest::distinctImage();
  filter->shape.value = 6;  // "ライン"
  filter->angle.setValue(0, 0);
  filter->blur.setValue(0, 0);
  filter->threshold.setValue(30, 0);
  filter->strength.setValue(10, 0);
  const Image light = brightReference(picture, 0.3f, 3.2f);
  // The streak across the angle is horizontal: 50 steps of one pixel each way.
  Image streak(164, 148);
  for (int32_t y = 0; y < 148; ++y) {
    for (int32_t x = 0; x < 164; ++x) {
      Pixel sum{0, 0, 0, 0};
      float weights = 0;
      for (int32_t i = 0; i < 50; ++i) {
        const float s = (50.0f - i) / 50;
        const float w = s * s * (3 - 2 * s);
        // Forwards (the step points left at this angle), then backwards but for the centre.
        for (int32_t side = 0; side < (i == 0 ? 1 : 2); ++side) {
          const int32_t dx = side == 0 ? -i : i;
          // Integer loads of the streak's positions, truncated.
          const Pixel p = light.at(static_cast<int32_t>(x + 0.5f - 50 + dx), static_cast<int32_t>(y + 0.5f - 50));
          for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
          weights += w;
        }
      }
      for (int c = 0; c < 4; ++c) streak(x, y)[c] = sum[c] / weights;
    }
  }
  filter->lightOnly.value = true;
  FilterTest::expectImage(run(*filter, picture), streak, {4}, "light only");
  filter->lightOnly.value = false;
  Image withPicture = streak;
  addAt(withPicture, picture, 50, 50, Add::ColourUnder);
  FilterTest::expectImage(run(*filter, picture), withPicture, {4}, "with the picture");
  // Ratio 0: a streak of length 0 draws nothing.
  filter->ratio.setValue(0, 0);
  Image none(164, 148);
  addAt(none, picture, 50, 50, Add::ColourUnder);
  FilterTest::expectImage(run(*filter, picture), none, {1}, "ratio 0");
}

TEST_F(LightFilterTest, EveryGlowShapeStaysWithinItsCanvas) {
  auto filter = makeFilter<Effect::GlowFilter>();
  const Image picture = FilterTest::distinctImage();
  filter->spread.setValue(8, 0);
  for (int32_t form = 0; form <= 6; ++form) {
    filter->shape.value = form;
    const Image result = run(*filter, picture);
    // Grown by "拡散" 8 and the box blur of 1 on every side.
    EXPECT_EQ(result.width, 82u) << form;
    EXPECT_EQ(result.height, 66u) << form;
    float largest = 0;
    for (const Pixel& p : result.pixels) largest = std::max(largest, p[3]);
    EXPECT_GT(largest, 0.5f) << form;
  }
}

// ---- "グロー" in a scene walk ----

// Both bounds of a reference through a pass that is the same for each.
template <typename Pass>
void eachBound(ImageBounds& bounds, Pass pass) {
  bounds.low = pass(bounds.low);
  bounds.high = pass(bounds.high);
}

// One streak on a canvas of width x height from the light picture centred on it: per pixel the mean
// of the light's texels along the step forwards (i = 0 .. n - 1) and along the step times the
// backward ratio backwards (i = 1 .. n - 1), weighted by s²(3 - 2s) of s = (n - i) / n, each texel
// loaded at the truncated position, transparent outside.
ImageBounds streakReference(const Image& light, uint32_t width, uint32_t height, float length, float backward,
                            float degrees) {
  ImageBounds out(width, height);
  const float lw = static_cast<float>(light.width), lh = static_cast<float>(light.height);
  const int32_t n = std::max(static_cast<int32_t>(std::ceil(std::min(std::hypot(lw, lh), length))), 5);
  const double theta = degrees * std::numbers::pi / 180;
  const float stepX = static_cast<float>(-std::sin(theta) * length / n);
  const float stepY = static_cast<float>(std::cos(theta) * length / n);
  const float left = (lw - static_cast<float>(width)) / 2, top = (lh - static_cast<float>(height)) / 2;
  for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
      const float qx = static_cast<float>(x) + 0.5f + left, qy = static_cast<float>(y) + 0.5f + top;
      FilterTest::SampleSum sum;
      float weights = 0;
      for (int32_t i = 0; i < n; ++i) {
        const float s = static_cast<float>(n - i) / static_cast<float>(n);
        const float w = s * s * (3 - 2 * s);
        const float fi = static_cast<float>(i);
        sum.add(light, qx + stepX * fi, qy + stepY * fi, w);
        weights += w;
        if (i == 0) continue;
        sum.add(light, qx - stepX * backward * fi, qy - stepY * backward * fi, w);
        weights += w;
      }
      sum.store(out, x, y, 1 / weights);
    }
  }
  return out;
}

// Streaks whose samples would take more texel reads than the budget are summed over tents of the
// light: each texel's weight is the fall interpolated between the tents' steps. Along an axis the
// samples are the one pass's texels, and only that interpolation differs from the exact sum; at
// other angles the tents' samples lie at other places than the one pass's, so the result follows
// the exact sum of a smooth light closely (the sharp edges of bright squares and of the picture
// included) without matching its texel choices.
TEST_F(LightFilterTest, LongStreaksInStepsFollowTheExactSum) {
  auto filter = makeFilter<Effect::GlowFilter>();
  // A smooth picture with two white squares.
  const auto makePicture = [](uint32_t width, uint32_t height) {
    Image picture(width, height);
    for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
        const float a = 0.6f + 0.4f * std::sin(float(x) * 0.07f) * std::cos(float(y) * 0.05f);
        picture(x, y) = {a * float(x) / float(width), a * float(y) / float(height), a * 0.5f, 1};
      }
    }
    for (const int32_t at : {20, 90}) {
      for (int32_t i = 0; i < 64; ++i) picture(at + i % 8, at / 2 + i / 8) = {1, 1, 1, 1};
    }
    return picture;
  };
  filter->threshold.setValue(0, 0);
  filter->strength.setValue(5, 0);  // a light of at most 1.6
  filter->blur.setValue(0, 0);
  filter->lightOnly.value = true;
  struct Case {
    uint32_t width, height;
    int32_t shape;
    double spread, angle;
    bool fixed;
    double worst;  // the largest distance from the bounds allowed
  };
  for (const Case& k : {Case{160, 120, 6, 100, 0, false, 1.0 / 128}, Case{160, 120, 1, 100, 25, false, 3.0 / 64},
                        Case{400, 300, 6, 100, 37, true, 3.0 / 64}}) {
    const Image picture = makePicture(k.width, k.height);
    const Image light = brightReference(picture, 0, 1.6f);
    filter->shape.value = k.shape;
    filter->spread.setValue(k.spread, 0);
    filter->angle.setValue(k.angle, 0);
    filter->fixedSize.value = k.fixed;
    const std::string what = std::to_string(k.width) + " x " + std::to_string(k.height) + " shape " +
                             std::to_string(k.shape) + " spread " + std::to_string(k.spread) + " angle " +
                             std::to_string(k.angle) + (k.fixed ? " fixed" : "");
    const float j = static_cast<float>(k.spread), n = static_cast<float>(k.angle);
    const uint32_t grow = k.fixed ? 0 : 2 * static_cast<uint32_t>(k.spread);
    const uint32_t width = picture.width + grow, height = picture.height + grow;
    // "ライン" is the one streak across the angle, "クロス(4本)" the one along it and the one across.
    std::vector<std::array<float, 2>> streaks{{j, n + 90}};
    if (k.shape == 1) streaks = {{j, n}, {j, n + 90}};
    ImageBounds expected(width, height);
    for (const auto& [length, degrees] : streaks) {
      const ImageBounds streak = streakReference(light, width, height, length, 1, degrees);
      addAt(expected.low, streak.low, 0, 0, Add::ColourOver);
      addAt(expected.high, streak.high, 0, 0, Add::ColourOver);
    }
    const Image result = run(*filter, picture);
    ASSERT_EQ(result.width, width) << what;
    ASSERT_EQ(result.height, height) << what;
    const float diagonal = std::hypot(float(k.width), float(k.height));
    const uint64_t samples = 2 * static_cast<uint64_t>(std::ceil(std::min(diagonal, j))) - 1;
    ASSERT_GT(uint64_t{width} * height * samples, Effect::GlowFilter::kOnePassBudget) << what;
    // How far each channel lies outside the reference's bounds.
    double worst = 0, total = 0;
    for (size_t i = 0; i < result.pixels.size(); ++i) {
      for (int c = 0; c < 4; ++c) {
        const float lo = expected.low.pixels[i][c], hi = expected.high.pixels[i][c], got = result.pixels[i][c];
        const double off = got < lo ? lo - got : got > hi ? got - hi : 0;
        worst = std::max(worst, off);
        total += off;
      }
    }
    // Here at most 0.0028 along the axis, else 0.036 where a streak crosses a sharp edge, and
    // 0.001 on average.
    EXPECT_LE(worst, k.worst) << what;
    EXPECT_LE(total / static_cast<double>(result.pixels.size() * 4), 1.0 / 256) << what;
  }
}

class GlowWalkTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    table.provide<Effect::BokashiFilter>(L"ぼかし");
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
  }
  void TearDown() override {
    worker.reset();
    project.clear();
    effects.reset();
    RenderFixture::TearDown();
  }
  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
};

// Each shape's streaks (length, backward ratio, angle) of the spread J, the ratio k and the angle N
// from the bright part of an object's picture, or for "通常" two soft layers, the canvas blurred
// by "ぼかし" and the picture added in its middle: the object's frame against that computation.
TEST_F(GlowWalkTest, EachShapeDrawsItsStreaksOrSoftLayersAroundThePicture) {
  constexpr int32_t kSpread = 11, kBlur = 1;
  constexpr float J = kSpread, k = 0.6f, M = k * J, N = 25;
  struct Streak {
    float length, backward, degrees;
  };
  struct Case {
    int32_t shape;
    std::vector<Streak> streaks;
  };
  const Case cases[] = {
      {0, {}},
      {1, {{J, 1, N}, {M, 1, N + 90}}},
      {2, {{J, k, N}, {J, k, N + 120}, {J, k, N - 120}}},
      {3, {{J, 1, N}, {M, 1, N + 45}, {J, 1, N + 90}, {M, 1, N - 45}}},
      {4, {{J, k, N}, {J, k, N + 72}, {J, k, N + 144}, {J, k, N + 216}, {J, k, N + 288}}},
      {5, {{J, 1, N}, {M, 1, N + 30}, {J, 1, N + 60}, {M, 1, N + 90}, {J, 1, N + 120}, {M, 1, N + 150}}},
  };
  // Dark texels below the threshold and three bright squares of 2 x 2: the streaks are lines from
  // each.
  Image picture = FilterTest::distinctImage(20, 14);
  const struct {
    int32_t x, y;
    Pixel color;
  } bright[] = {{3, 2, {1, 0.875f, 0.75f, 1}}, {15, 10, {0.75f, 1, 0.875f, 1}}, {9, 6, {0.875f, 0.875f, 1, 1}}};
  for (const auto& b : bright) {
    for (int32_t i = 0; i < 4; ++i) picture(b.x + i % 2, b.y + i / 2) = b.color;
  }
  const uint32_t canvasW = picture.width + 2 * kSpread, canvasH = picture.height + 2 * kSpread;
  const uint32_t frameW = canvasW + 2 * kBlur, frameH = canvasH + 2 * kBlur;
  for (const Case& c : cases) {
    const std::string what = "shape " + std::to_string(c.shape);
    SCOPED_TRACE(what);
    project.clear();
    Edit::Scene& scene = makeScene(0);
    scene.width = static_cast<int32_t>(frameW);
    scene.height = static_cast<int32_t>(frameH);
    auto glow = std::make_shared<Effect::GlowFilter>();
    glow->createResource();
    glow->shape.value = c.shape;
    glow->spread.setValue(kSpread, 0);
    glow->ratio.setValue(k * 100, 0);
    glow->angle.setValue(N, 0);
    glow->threshold.setValue(50, 0);
    glow->strength.setValue(40, 0);
    glow->blur.setValue(kBlur, 0);
    addObject(
        scene, 0,
        {std::make_shared<FilterTest::PictureInput>(picture), std::make_shared<RenderTest::OffsetOutput>(), glow});
    const RenderTest::FrameResult frame = render(Render::RenderTaskType::OneOff, 0, 0);
    ASSERT_TRUE(frame.completed);
    ASSERT_EQ(frame.width, frameW);
    ASSERT_EQ(frame.height, frameH);

    // The light: 強さ x 0.01 x 32, four times that for "通常".
    const Image light = brightReference(picture, 0.5f, 0.4f * 32 * (c.shape == 0 ? 4 : 1));
    ImageBounds expected(canvasW, canvasH);
    for (const Streak& s : c.streaks) {
      const ImageBounds streak = streakReference(light, canvasW, canvasH, s.length, s.backward, s.degrees);
      addAt(expected.low, streak.low, 0, 0, Add::ColourOver);
      addAt(expected.high, streak.high, 0, 0, Add::ColourOver);
    }
    if (c.shape == 0) {
      // The light blurred by J / 2, then that box-blurred by the rest of J, each added centred.
      const Image soft = FilterTest::blurReference(light, kSpread / 2, 0, 0);
      const Image softer = FilterTest::boxPassReference(
          FilterTest::boxPassReference(soft, false, kSpread - kSpread / 2, 0), true, kSpread - kSpread / 2, 0);
      for (const Image* layer : {&soft, &softer}) {
        const int32_t x = static_cast<int32_t>(canvasW - layer->width) / 2;
        const int32_t y = static_cast<int32_t>(canvasH - layer->height) / 2;
        eachBound(expected, [&](Image image) {
          addAt(image, *layer, x, y, Add::ColourOver);
          return image;
        });
      }
    }
    eachBound(expected, [](const Image& image) {
      return FilterTest::boxPassReference(FilterTest::boxPassReference(image, false, kBlur, 0), true, kBlur, 0);
    });
    eachBound(expected, [&](Image image) {
      addAt(image, picture, kSpread + kBlur, kSpread + kBlur, Add::ColourUnder);
      return image;
    });
    Image actual(frame.width, frame.height);
    actual.pixels = frame.pixels;
    // Stores: the light, up to six streaks, two blur passes, the picture and the frame.
    FilterTest::expectWithin(actual, expected, {12}, what);
  }
}

}  // namespace
