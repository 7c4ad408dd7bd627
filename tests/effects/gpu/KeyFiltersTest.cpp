/*
 * Checks the keying filters by working out each expected picture on the CPU and comparing it with
 * what the device returns. A test picture with blocks at and near the key colour is uploaded and
 * run through a filter. A reference function then repeats the filter's arithmetic texel by texel
 * in luma and chroma. The chroma key and the colour change work in two steps, so their references
 * take the difference map read back from the device. Pictures hold premultiplied colour, which the
 * references divide by alpha before measuring it and multiply again before writing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effects/filters/KeyFilters.h"
#include "tests/effect/EffectTestSupport.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

class KeyFiltersTest : public FilterTest::FilterFixture {};

struct Yuv {
  float y, u, v;
};
// U and V are centred on 0 and span -0.5 to 0.5, so a grey lands at about (0, 0). Pure green gives
// Y 0.587, U -0.331, V -0.419, the key that most cases here use.
Yuv toYuv(float r, float g, float b) {
  return {0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b,
          0.5f * r - 0.419f * g - 0.081f * b};
}
// Undoes toYuv to within the rounding of the coefficients. Nothing is clamped, so a luma and
// chroma that no real colour has together give channels below 0 or above 1.
std::array<float, 3> fromYuv(float y, float u, float v) {
  return {y + 1.402f * v, y - 0.344f * u - 0.714f * v, y + 1.772f * u};
}
// Divides by alpha, so callers must first pass over texels with alpha near 0; a fully transparent
// one would give NaN.
Yuv straightYuv(const Pixel& t) { return toYuv(t[0] / t[3], t[1] / t[3], t[2] / t[3]); }

// Hue in half turns, from -1 to 1: green lies at about -0.713 and red at about 0.604. A colour
// with no chroma at all is given hue 0.
float hueOf(float u, float v) { return u == 0 && v == 0 ? 0.0f : std::atan2(v, u) / 3.14159265f; }

// Compared with exact equality: a removed texel must be 0 in all four channels, not merely close
// to it.
constexpr Pixel kEmpty{0, 0, 0, 0};

// The distinct picture with blocks of the key colour (pure green), of a colour near it and of
// a bluish grey, and transparent texels.
Image keyPicture() {
  // The blocks fill rows 10 to 19: the key colour in columns 10 to 19, the near colour in 20 to
  // 29, the grey in 30 to 39. They take over the alpha already there, so keying is also tried at
  // partial alpha.
  Image picture = FilterTest::distinctImage();
  for (int32_t y = 10; y < 20; ++y) {
    for (int32_t x = 10; x < 40; ++x) {
      const float a = picture(x, y)[3];
      const Pixel straight = x < 20   ? Pixel{0, 1, 0, a}
                             : x < 30 ? Pixel{0.1f, 0.85f, 0.15f, a}
                                      : Pixel{0.5f, 0.5f, 0.6f, a};
      picture(x, y) = {straight[0] * a, straight[1] * a, straight[2] * a, a};
    }
  }
  // A hole inside the key block, where a division by alpha without a check would produce NaN.
  picture(12, 12) = kEmpty;
  // Alpha 0.0005 is not zero but lies under the 0.001 cut-off, so a filter that tests for exactly
  // 0 would treat this texel differently.
  picture(40, 3) = {0.0001f, 0.0002f, 0.0001f, 0.0005f};
  return picture;
}

// The ranges count in 256ths: hue 16 is 0.0625 of a half turn, saturation 96 is 0.375 of the key's
// own saturation. The cases name fields by designated initialisers, which must follow the order of
// declaration, so moving a field breaks them.
struct ChromaSettings {
  float hueRange = 16, saturationRange = 96;
  int32_t border = 1;
  std::array<int, 3> key{0, 255, 0};
  bool correct = false, transparent = false;
};

// Builds the map that the key pass reads. Channel 0 says how far the colour is from the key,
// channels 1 and 2 carry its U and V, and channel 3 is the weight to keep: 0 within both ranges, 1
// well outside.
Image differenceReference(const Image& picture, const ChromaSettings& k) {
  const Yuv key = toYuv(k.key[0] / 255.0f, k.key[1] / 255.0f, k.key[2] / 255.0f);
  const float keyH = hueOf(key.u, key.v);
  // The floor matters for a grey key, whose saturation is about 0 and is a divisor below.
  const float keyS = std::max(std::sqrt(key.u * key.u + key.v * key.v), 0.001f);
  const float lenH = k.hueRange / 256;
  const float lenS = k.saturationRange * keyS / 256;
  Image out(picture.width, picture.height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const Pixel& t = picture.pixels[i];
    if (t[3] < 0.001f) continue;
    const Yuv c = straightYuv(t);
    const float h = hueOf(c.u, c.v);
    const float s = std::sqrt(c.u * c.u + c.v * c.v);
    float dh = std::abs(h - keyH);
    // Hue is a circle of length 2, so the shorter way round counts. Red against green: 0.604 +
    // 0.713 = 1.317 becomes 0.683.
    dh = dh < 1 ? dh : 2 - dh;
    const float eh = std::max(0.0f, dh - lenH);
    const float es = std::max(0.0f, std::abs(s - keyS) - lenS);
    // The factor 8 makes a soft edge: the weight reaches 1 once the excess over the ranges adds up
    // to 0.125. With the default settings the near colour (0.1, 0.85, 0.15) has a saturation of
    // 0.389 against 0.534 and a hue 0.018 away, both in range, so its weight is 0 although channel
    // 0 is about 0.27.
    out.pixels[i] = {std::max(std::abs(keyS - s) / keyS, 8 * eh), c.u, c.v, std::min(1.0f, 8 * (eh + es))};
  }
  return out;
}

// The eroded weight: the mean w of the (2n + 1)^2 square, 0 outside, stretched by n.
float borderWeight(const Image& map, int32_t x, int32_t y, int32_t n) {
  // A square full of ones gives 1, and a mean of 1 - 1/n or less gives 0, so a larger n also cuts
  // harder. Since texels outside the picture count as 0, the frame's edge erodes too: at a corner
  // with n = 1, 4 of 9 texels remain and the weight is 0.444.
  float sum = 0;
  for (int32_t j = -n; j <= n; ++j) {
    for (int32_t i = -n; i <= n; ++i) sum += map.at(x + i, y + j)[3];
  }
  const float side = static_cast<float>(2 * n + 1);
  return std::max(0.0f, (sum * (1 / (side * side)) - 1) * static_cast<float>(n) + 1);
}

// The key pass over a difference map read back from the device.
Image chromaKeyReference(const Image& picture, const Image& map, const ChromaSettings& k) {
  // Starting from the device's own map keeps the rounding of the first pass out of this
  // comparison, so a mismatch here points at the second pass.
  const Yuv key = toYuv(k.key[0] / 255.0f, k.key[1] / 255.0f, k.key[2] / 255.0f);
  Image out(picture.width, picture.height);
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      const Pixel& d = map(x, y);
      const Pixel& t = picture(x, y);
      // Tested on the texel's own weight before the border is looked at, so the mean of kept
      // neighbours can never bring a keyed texel back.
      if (d[3] < 0.001f) continue;
      const float w = k.border < 1 ? d[3] : borderWeight(map, x, y, k.border);
      // Without transparency correction the second factor is 1 and the weight alone decides. With
      // it, channel 0 limited to 0..1 also scales alpha, so colours close to the key turn
      // translucent.
      const float alpha = w * std::min(std::max(d[0], k.transparent ? 0.0f : 1.0f), 1.0f);
      const float f = d[0] * (k.correct ? 1.0f : 0.0f);
      Pixel p = t;
      // Treats the chroma as a mix, key + f * (own - key), and solves for the texel's own part.
      // With key U -0.331, measured U -0.2 and f 0.5 that is 0.131 / 0.5 - 0.331 = -0.069. An f
      // near 0 would blow up the division, and from 1 on there is no key colour to take out.
      if (f >= 0.001f && f < 1) {
        const Yuv c = straightYuv(t);
        const float u = std::clamp((d[1] - key.u) / f + key.u, -0.5f, 0.5f);
        const float v = std::clamp((d[2] - key.v) / f + key.v, -0.5f, 0.5f);
        const auto rgb = fromYuv(c.y, u, v);
        p = {rgb[0] * t[3], rgb[1] * t[3], rgb[2] * t[3], t[3]};
      }
      // Scales colour and alpha alike, which keeps the result premultiplied.
      for (float& c : p) c *= alpha;
      out(x, y) = p;
    }
  }
  return out;
}

void setChroma(Effect::ChromaKeyFilter& filter, const ChromaSettings& k) {
  filter.hueRange.setValue(k.hueRange, 0);
  filter.saturationRange.setValue(k.saturationRange, 0);
  filter.border.setValue(k.border, 0);
  // With the key colour marked as none the filter hands back its input, so this must be cleared
  // for the other settings to have an effect.
  filter.keyColor.none = false;
  filter.keyColor.red = static_cast<uint8_t>(k.key[0]);
  filter.keyColor.green = static_cast<uint8_t>(k.key[1]);
  filter.keyColor.blue = static_cast<uint8_t>(k.key[2]);
  filter.colorCorrection.value = k.correct;
  filter.transparencyCorrection.value = k.transparent;
}

// NaN needs its own check because every ordered comparison with it is false, so a test of the form
// abs(a - b) > tolerance would let it through. The assertion leaves this helper at the first NaN,
// not the calling test.
void expectNoNaN(const Image& image, const std::string& what) {
  for (const Pixel& p : image.pixels) {
    for (const float v : p) ASSERT_FALSE(std::isnan(v)) << what;
  }
}

// Checks the two passes apart: first the map against differenceReference, then the finished
// picture against the key pass computed from that same map.
TEST_F(KeyFiltersTest, ChromaKeyByTheDifferenceMap) {
  auto filter = makeFilter<Effect::ChromaKeyFilter>();
  const Image picture = keyPicture();
  const std::shared_ptr<Media::ResourceBuffer> uploaded = upload(picture);
  // No key colour: the very input.
  EXPECT_EQ(run(*filter, uploaded).get(), uploaded.get());
  struct Case {
    const char* what;
    ChromaSettings k;
  };
  const Case cases[] = {
      {"border 0", {.border = 0}},
      {"border 1", {}},
      {"border 3 and transparency correction", {.border = 3, .transparent = true}},
      {"colour correction", {.border = 0, .correct = true}},
      {"wide ranges, border 2", {.hueRange = 60, .saturationRange = 200, .border = 2, .correct = true}},
      {"a reddish key", {.hueRange = 30, .border = 1, .key = {200, 40, 60}}},
      {"a grey key", {.border = 0, .key = {128, 128, 128}}},
  };
  for (const Case& c : cases) {
    setChroma(*filter, c.k);
    const std::array<float, 4> key{c.k.key[0] / 255.0f, c.k.key[1] / 255.0f, c.k.key[2] / 255.0f, 1};
    // Takes the same settings that setChroma has just stored in the filter, so this map stands for
    // the one behind the result of run below.
    const std::shared_ptr<Media::ResourceBuffer> mapImage = filter->makeDifferenceMap(
        *uploaded, key, c.k.hueRange, c.k.saturationRange, c.k.border, c.k.correct, c.k.transparent);
    // Half floats whatever the pixel format: U and V keep their sign.
    EXPECT_EQ(mapImage->format, Platform::Gpu::Format::R16G16B16A16_FLOAT) << c.what;
    const Image map = download(*mapImage);
    FilterTest::expectImage(map, differenceReference(picture, c.k), {2}, std::string(c.what) + ": difference map");
    const Image result = run(*filter, picture);
    FilterTest::expectImage(result, chromaKeyReference(picture, map, c.k), {2}, c.what);
    expectNoNaN(result, c.what);
    EXPECT_EQ(result(12, 12), kEmpty) << c.what;
    EXPECT_EQ(result(40, 3), kEmpty) << c.what;
    // With another key the block at (15, 15) is not the key colour, and with transparency
    // correction a kept texel may lose part of its alpha, so these two checks hold for the
    // remaining cases only.
    if (c.k.key[1] == 255 && !c.k.transparent) {
      // Inside the block of the key colour itself (away from its border): keyed out; the far
      // hues of the block's other neighbours keep their alpha.
      EXPECT_EQ(result(15, 15), kEmpty) << c.what;
      EXPECT_FLOAT_EQ(result(50, 40)[3], picture(50, 40)[3]) << c.what;
    }
  }
  // Negative U and V survive in the map (an 8-bit format would clip them to 0).
  setChroma(*filter, {});
  const Image map = download(*filter->makeDifferenceMap(*uploaded, {0, 1, 0, 1}, 16, 96, 1, false, false));
  // Pure green has U -0.331 and V -0.419; the limits leave a little room for rounding.
  EXPECT_LT(map(15, 15)[1], -0.3f);
  EXPECT_LT(map(15, 15)[2], -0.4f);
}

// The border erosion: a kept pixel next to the keyed region loses alpha with border 1 or more,
// and keeps it all with border 0.
TEST_F(KeyFiltersTest, ChromaKeyBorderErodesTheKeptRegion) {
  // Uses a hard edge between columns 7 and 8, opaque on both sides, so the alpha at the edge
  // follows directly from counting texels.
  auto filter = makeFilter<Effect::ChromaKeyFilter>();
  Image picture(16, 8, Pixel{1, 0, 0, 1});  // red: far from the green key
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) picture(x, y) = {0, 1, 0, 1};
  }
  for (const int32_t border : {0, 1, 2}) {
    setChroma(*filter, {.border = border});
    const Image result = run(*filter, picture);
    EXPECT_EQ(result(3, 3), kEmpty) << border;
    // Column 7 is the last keyed one. Kept texels lie inside its square, yet it must stay empty.
    EXPECT_EQ(result(7, 3), kEmpty) << border;
    const float edge = result(8, 3)[3];
    const float inside = result(12, 3)[3];
    if (border == 0) {
      EXPECT_EQ(edge, 1) << border;
    } else {
      // (2n + 1) (n + 1) of the (2n + 1)^2 texels are kept: the mean stretched by n.
      const float side = 2.0f * border + 1;
      // At column 8, border 1 covers columns 7 to 9 and keeps 6 of 9 texels, giving 0.667. Border
      // 2 covers columns 6 to 10 and keeps 15 of 25: (0.6 - 1) * 2 + 1 = 0.2.
      EXPECT_NEAR(edge, std::max(0.0f, ((side * (border + 1)) / (side * side) - 1) * border + 1), 2e-3f) << border;
    }
    EXPECT_EQ(inside, 1) << border;
  }
}

struct ChangeSettings {
  int32_t border = 1;
  std::array<int, 3> before{0, 255, 0}, after{255, 255, 255};
  bool correct = false;
  float hueRange = 16, saturationRange = 96;
};

// Here the map's weight mixes two colours instead of scaling alpha: 1 keeps the texel's colour, 0
// gives the converted one.
Image colorChangeReference(const Image& picture, const Image& map, const ChangeSettings& k) {
  Yuv from = toYuv(k.before[0] / 255.0f, k.before[1] / 255.0f, k.before[2] / 255.0f);
  // Keeps the division for the converted luma away from 0 when the source colour is black.
  from.y = std::max(from.y, 0.001f);
  const Yuv to = toYuv(k.after[0] / 255.0f, k.after[1] / 255.0f, k.after[2] / 255.0f);
  Image out(picture.width, picture.height);
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      const Pixel& t = picture(x, y);
      if (t[3] < 0.001f) continue;
      const Pixel& d = map(x, y);
      const float luma = straightYuv(t).y;
      const float f = d[0] * (k.correct ? 1.0f : 0.0f);
      float u = d[1];
      float v = d[2];
      // The lower bound is 0 here, not 0.001 as in the chroma key pass; for a tiny f the clamps
      // are what hold U and V in range.
      if (f > 0 && f < 1) {
        u = std::clamp((d[1] - from.u) / f + from.u, -0.5f, 0.5f);
        v = std::clamp((d[2] - from.v) / f + from.v, -0.5f, 0.5f);
      }
      // Shading survives the conversion: from green to white, a texel at green's luma 0.587
      // becomes 1 and one half as bright becomes 0.5. Texels brighter than the source colour stop
      // at the target's luma.
      const float yc = luma * to.y / std::max(luma, from.y);
      // There is no early exit on the map's own weight, so with a border a matching texel beside
      // kept ones gets a partial weight and a mixed colour, unlike in the chroma key.
      const float w = k.border < 1 ? d[3] : borderWeight(map, x, y, k.border);
      const auto rgb = fromYuv(yc + w * (luma - yc), to.u + w * (u - to.u), to.v + w * (v - to.v));
      out(x, y) = {rgb[0] * t[3], rgb[1] * t[3], rgb[2] * t[3], t[3]};
    }
  }
  return out;
}

// The colour change filter borrows its difference map from the default chroma key effect, so the
// table and the service must be set up before it runs.
TEST_F(KeyFiltersTest, ColourRangeConversionThroughTheChromaKeyPrototype) {
  Effect::BuiltinEffectTable table;
  table.provide<Effect::ChromaKeyFilter>(L"クロマキー");
  System::Singleton<Effect::EffectService> effects(table);
  Effect::ChromaKeyFilter& prototype = effects->getDefaultEffect<Effect::ChromaKeyFilter>();
  auto filter = makeFilter<Effect::ColorChangeFilter>();
  const Image picture = keyPicture();
  const std::shared_ptr<Media::ResourceBuffer> uploaded = upload(picture);
  // Without a source colour, or with the target none: the very input.
  EXPECT_EQ(run(*filter, uploaded).get(), uploaded.get());
  // Each of the two colours is tested as missing in turn; conversion starts once both are present.
  filter->before.none = false;
  filter->after.none = true;
  EXPECT_EQ(run(*filter, uploaded).get(), uploaded.get());
  filter->after.none = false;
  const ChangeSettings cases[] = {
      {.border = 0},
      {},
      {.border = 2, .after = {255, 0, 128}, .correct = true},
      {.border = 0, .before = {200, 40, 60}, .after = {20, 20, 220}, .hueRange = 40},
  };
  for (const ChangeSettings& k : cases) {
    const std::string what = "border " + std::to_string(k.border) + " to " + std::to_string(k.after[0]) + "," +
                             std::to_string(k.after[1]) + "," + std::to_string(k.after[2]);
    filter->border.setValue(k.border, 0);
    filter->hueRange.setValue(k.hueRange, 0);
    filter->saturationRange.setValue(k.saturationRange, 0);
    filter->before.red = static_cast<uint8_t>(k.before[0]);
    filter->before.green = static_cast<uint8_t>(k.before[1]);
    filter->before.blue = static_cast<uint8_t>(k.before[2]);
    filter->after.red = static_cast<uint8_t>(k.after[0]);
    filter->after.green = static_cast<uint8_t>(k.after[1]);
    filter->after.blue = static_cast<uint8_t>(k.after[2]);
    filter->colorCorrection.value = k.correct;
    // Both correction flags stay off even in the case with colour correction, since the reference
    // applies that correction itself from channel 0.
    const Image map = download(
        *prototype.makeDifferenceMap(*uploaded, {k.before[0] / 255.0f, k.before[1] / 255.0f, k.before[2] / 255.0f, 1},
                                     k.hueRange, k.saturationRange, k.border, false, false));
    const Image result = run(*filter, picture);
    FilterTest::expectImage(result, colorChangeReference(picture, map, k), {3}, what);
    expectNoNaN(result, what);
    EXPECT_EQ(result(12, 12), kEmpty) << what;
    EXPECT_EQ(result(40, 3), kEmpty) << what;
  }
  // Green into white: the middle of the green block takes the target colour at green's luma
  // relative to its own (1 here), alpha kept.
  filter->border.setValue(0, 0);
  filter->colorCorrection.value = false;
  filter->before.red = 0;
  filter->before.green = 255;
  filter->before.blue = 0;
  filter->after.red = filter->after.green = filter->after.blue = 255;
  const Image white = run(*filter, picture);
  const float a = picture(15, 15)[3];
  // White at alpha a is stored premultiplied as (a, a, a, a), so the colour channels are compared
  // with a, not with 1.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(white(15, 15)[c], a, 3e-3f);
  EXPECT_EQ(white(15, 15)[3], a);
}

// Registers a different key filter, so the service exists but lacks the effect needed. The source
// colour has to be set, or the filter would return its input before asking for it.
TEST_F(KeyFiltersTest, ColourRangeConversionWithoutAChromaKeyRaises) {
  Effect::BuiltinEffectTable table;
  table.provide<Effect::LuminanceKeyFilter>(L"ルミナンスキー");
  System::Singleton<Effect::EffectService> effects(table);
  auto filter = makeFilter<Effect::ColorChangeFilter>();
  filter->before.none = false;
  const std::shared_ptr<Media::ResourceBuffer> picture = upload(keyPicture());
  const std::string error = EffectTest::errorOf([&] { run(*filter, picture); });
  EXPECT_NE(error.find("default effect not found"), std::string::npos) << error;
  EXPECT_NE(error.find("ChromaKeyFilter"), std::string::npos) << error;
}

// These ranges count in 4096ths: 400 allows a difference of about 0.098 in luma or chroma.
struct ColorKeySettings {
  float luminanceRange = 400, chromaRange = 400;
  int32_t border = 1;
  std::array<int, 3> key{0, 255, 0};
};

// Makes a hard mask of 0 or 1 first and softens it only through the border, unlike the chroma key
// with its gradual weight.
Image colorKeyReference(const Image& picture, const ColorKeySettings& k) {
  const Yuv key = toYuv(k.key[0] / 255.0f, k.key[1] / 255.0f, k.key[2] / 255.0f);
  const float lenY = k.luminanceRange / 4096;
  const float lenC = k.chromaRange / 4096;
  Image mask(picture.width, picture.height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const Pixel& t = picture.pixels[i];
    if (t[3] < 0.001f) continue;
    const Yuv c = straightYuv(t);
    // Counts the components out of range; one is enough to keep the texel. A difference equal to
    // the range counts as outside, so a range of 0 would remove nothing.
    const int outside =
        (std::abs(c.y - key.y) >= lenY) + (std::abs(c.u - key.u) >= lenC) + (std::abs(c.v - key.v) >= lenC);
    mask.pixels[i][3] = std::min(1, outside);
  }
  Image out(picture.width, picture.height);
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      float a = mask(x, y)[3];
      // Kept texels alone are eroded; a removed one stays at 0 whatever surrounds it.
      if (k.border >= 1 && a >= 0.001f) a = borderWeight(mask, x, y, k.border);
      if (a < 0.001f) a = 0;
      Pixel p = picture(x, y);
      for (float& c : p) c *= a;
      out(x, y) = p;
    }
  }
  return out;
}

TEST_F(KeyFiltersTest, ColourKeyNeedsAllThreeComponentsInRange) {
  auto filter = makeFilter<Effect::ColorKeyFilter>();
  Image picture = keyPicture();
  // Green off in luma only, and green off in one chroma component only: both stay opaque.
  for (int32_t x = 44; x < 50; ++x) {
    const Yuv g = toYuv(0, 1, 0);
    // Columns 44 to 46 differ from green by 0.2 in luma, columns 47 to 49 by 0.2 in U. Both exceed
    // the default range of about 0.098.
    const float dy = x < 47 ? 0.2f : 0;
    const float du = x < 47 ? 0 : 0.2f;
    // Raising the luma pushes the green channel to about 1.2, above the usual range.
    const auto rgb = fromYuv(g.y + dy, g.u + du, g.v);
    for (int32_t y = 30; y < 40; ++y) picture(x, y) = {rgb[0], rgb[1], rgb[2], 1};
  }
  const std::shared_ptr<Media::ResourceBuffer> uploaded = upload(picture);
  EXPECT_EQ(run(*filter, uploaded).get(), uploaded.get());
  const Image stored = download(*uploaded);  // the picture as the device holds it
  const ColorKeySettings cases[] = {
      {.border = 0}, {}, {.border = 3}, {.luminanceRange = 2000, .chromaRange = 1200, .border = 2}};
  for (const ColorKeySettings& k : cases) {
    const std::string what = "border " + std::to_string(k.border) + " ranges " + std::to_string(k.luminanceRange);
    filter->luminanceRange.setValue(k.luminanceRange, 0);
    filter->chromaRange.setValue(k.chromaRange, 0);
    filter->border.setValue(k.border, 0);
    filter->keyColor.none = false;
    filter->keyColor.red = static_cast<uint8_t>(k.key[0]);
    filter->keyColor.green = static_cast<uint8_t>(k.key[1]);
    filter->keyColor.blue = static_cast<uint8_t>(k.key[2]);
    // The mask is drawn over the picture itself.
    const std::shared_ptr<Media::ResourceBuffer> own = upload(picture);
    // The filter writes into the buffer it is given, so each case needs a fresh upload; a reused
    // one would already carry the mask of the case before.
    const std::shared_ptr<Media::ResourceBuffer> keyed = run(*filter, own);
    EXPECT_EQ(keyed.get(), own.get()) << what;
    const Image result = download(*keyed);
    FilterTest::expectImage(result, colorKeyReference(picture, k), {2}, what);
    EXPECT_EQ(result(15, 15), kEmpty) << what;
    EXPECT_EQ(result(12, 12), kEmpty) << what;
    // The wide case allows 0.488 in luma and 0.293 in chroma, so there both patches fall within
    // range and are removed.
    if (k.luminanceRange == 400) {
      // Exact equality needs the values as the device stored them, since storing may have rounded
      // the floats of the picture.
      EXPECT_EQ(result(45, 35), stored(45, 35)) << what;
      EXPECT_EQ(result(48, 35), stored(48, 35)) << what;
    }
  }
}

// Returns the factor for one texel, with luma, offset and range all on a 0..1 scale. Modes 0 and 1
// ramp up to the offset from below and from above, 2 peaks at it, 3 is a hard band around it, and
// 4 and 5 are the soft and hard opposites.
float lumaKeyReference(int mode, float y, float offset, float range) {
  const float d = y - offset;
  if (range <= 0 && d == 0) return 0;
  // A range of 0 turns each ramp into a step. The huge value is finite, so the sums in the modes
  // stay finite and the final clamp brings them to 0 or 1.
  auto ratio = [&](float x) { return range > 0 ? x / range : (x > 0 ? 1e30f : -1e30f); };
  float k = 0;
  switch (mode) {
    case 0: k = ratio(d) + 1; break;
    case 1: k = ratio(-d) + 1; break;
    case 2: k = 1 - std::abs(ratio(d)); break;
    // A distance of exactly one range is kept here and in mode 5 as well, so the two are not
    // strict complements.
    case 3: k = 1 - std::abs(ratio(d)) >= 0 ? 1.0f : 0.0f; break;
    case 4: k = std::abs(ratio(d)); break;
    case 5: k = std::abs(ratio(d)) >= 1 ? 1.0f : 0.0f; break;
    default: break;
  }
  return std::clamp(k, 0.0f, 1.0f);
}

TEST_F(KeyFiltersTest, LuminanceKeyModes) {
  auto filter = makeFilter<Effect::LuminanceKeyFilter>();
  const Image picture = keyPicture();
  struct Case {
    float reference, range;
  };
  // Covers a narrow ramp, one wide enough to be cut off by black, a reference below black, and a
  // range of 0 with its hard step.
  const Case cases[] = {{2048, 512}, {1000, 3000}, {-400, 100}, {2048, 0}};
  for (const Case& c : cases) {
    // Mode 6 matches no case in the reference, so its factor stays 0 and visible texels vanish.
    for (int mode = 0; mode <= 6; ++mode) {
      filter->reference.setValue(c.reference, 0);
      filter->range.setValue(c.range, 0);
      filter->mode.value = mode;
      const std::string what =
          "mode " + std::to_string(mode) + " at " + std::to_string(c.reference) + "/" + std::to_string(c.range);
      Image reference(picture.width, picture.height);
      for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const Pixel& t = picture.pixels[i];
        // This filter passes nearly transparent texels through as they are, so the faint one at
        // (40, 3) keeps its values and only the true hole at (12, 12) is expected to be empty.
        if (t[3] < 0.001f) {
          reference.pixels[i] = t;
          continue;
        }
        const float k = lumaKeyReference(mode, straightYuv(t).y, c.reference / 4096, c.range / 4096);
        for (int ch = 0; ch < 4; ++ch) reference.pixels[i][ch] = t[ch] * k;
      }
      const Image result = run(*filter, picture);
      FilterTest::expectImage(result, reference, {2}, what);
      expectNoNaN(result, what);
      EXPECT_EQ(result(12, 12), kEmpty) << what;
      if (mode == 3 || mode == 5) {
        // Hard masks: every texel is kept whole or removed.
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
          if (picture.pixels[i][3] < 0.001f) continue;  // written unchanged
          const float a = result.pixels[i][3];
          // Multiplying by 0 or 1 rounds nothing, so alpha can be compared exactly.
          ASSERT_TRUE(a == 0 || a == picture.pixels[i][3]) << what << " at " << i;
        }
      }
    }
  }
  // Mode 0 at 2048/512 on grey: luma 0.5 keeps its alpha, 0.4375 half of it, 0.375 none.
  filter->reference.setValue(2048, 0);
  filter->range.setValue(512, 0);
  filter->mode.value = 0;
  // Opaque black has luma 0: (0 - 0.5) / 0.125 + 1 = -3, which clamps to exactly 0.
  const Image greys = run(*filter, Image(3, 1, Pixel{0, 0, 0, 1}));
  Image grey(3, 1);
  grey(0, 0) = {0.5f, 0.5f, 0.5f, 1};
  // Half way up the ramp: (0.4375 - 0.5) / 0.125 + 1 = 0.5.
  grey(1, 0) = {0.4375f, 0.4375f, 0.4375f, 1};
  grey(2, 0) = {0.375f, 0.375f, 0.375f, 1};
  const Image keyed = run(*filter, grey);
  EXPECT_NEAR(keyed(0, 0)[3], 1, 2e-3f);
  EXPECT_NEAR(keyed(1, 0)[3], 0.5f, 2e-3f);
  EXPECT_NEAR(keyed(2, 0)[3], 0, 2e-3f);
  EXPECT_EQ(greys(0, 0)[3], 0);
}

}  // namespace
