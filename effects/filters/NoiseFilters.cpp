/*
 * Moves colour channels apart and multiplies pictures by procedural noise. The colour shift turns
 * an angle and a length into one offset per channel and draws once into an image enlarged by the
 * shift. The noise filter works on the picture it is given: it fills a constant block, draws the
 * pattern from lookup tables and blends it in. Its resource keeps the lattice planes and the
 * finished pattern between runs, and comparing the constant block with that of the last run
 * decides whether they can be reused.
 */
#include "effects/filters/NoiseFilters.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectContext.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "project/Scene.h"

namespace Effect {

namespace {

// The lattice planes of the noise: one 256 x 256 band for each of its six octaves.
constexpr uint32_t kNoiseSize = 256;
constexpr uint32_t kOctaves = 6;

// The order carries meaning: ColorShiftFilter reads id % 3 as the channel pair and id / 3 as the A
// or B form, so entries can't be moved freely.
std::shared_ptr<const EffectItemSelect::SharedList> shiftKinds() {
  static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
    auto l = std::make_shared<EffectItemSelect::SharedList>();
    const wchar_t* names[] = {L"赤緑A", L"赤青A", L"緑青A", L"赤緑B", L"赤青B", L"緑青B"};
    for (int32_t i = 0; i < 6; ++i) l->add(i, names[i]);
    return l;
  }();
  return list;
}

std::shared_ptr<const EffectItemSelect::SharedList> noiseBlends() {
  static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
    auto l = std::make_shared<EffectItemSelect::SharedList>();
    l->add(0, L"アルファ値と乗算");
    l->add(1, L"明るさと乗算");
    return l;
  }();
  return list;
}

std::shared_ptr<const EffectItemSelect::SharedList> noiseTypes() {
  static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
    auto l = std::make_shared<EffectItemSelect::SharedList>();
    const wchar_t* names[] = {L"Type1", L"Type2", L"Type3", L"Type4", L"Type5", L"Type6"};
    for (int32_t i = 0; i < 6; ++i) l->add(i, names[i]);
    return l;
  }();
  return list;
}

constexpr uint64_t kK1 = 0x137bd137bd137bd1ull;
constexpr uint64_t kK2 = 0x37bd137bd137bd13ull;
constexpr uint64_t kK3 = 0x7bd137bd137bd137ull;
constexpr uint64_t kK4 = 0xbd137bd137bd137bull;

// One step of the generator, modulo 2^64; the unsigned wrap-around is part of the result. The
// first line equals h * 97554 + h % 135829, and the shifts then fold high and low bits into each
// other.
uint64_t nextHash(uint64_t h) {
  uint64_t y = h * 97555 - (h / 135829) * 135829;
  y = (y << 17) ^ y ^ kK1;
  y = (y >> 19) ^ y ^ kK2;
  y = (y << 41) ^ y ^ kK3;
  return (y >> 47) ^ y ^ kK4;
}

// The divisor is 2^32 + 1, so the remainder runs from 0 to 2^32: 2^31 gives 0.5 and the top value
// gives 1.
float unitOf(uint64_t h) { return static_cast<float>(h % 4294967297ull) * 0x1p-32f; }

}  // namespace

ColorShiftFilterResource::ColorShiftFilterResource() {
  FilterShaders::load(shift, "colorShift");
  // This block is 48 bytes long, too large for the shared 16-byte one, so the resource owns its
  // buffer.
  Filter::createConstant(constant);
}

ColorShiftFilter::ColorShiftFilter() : ResourceFilter(L"色ずれ"), kind(items, L"色ずれの種類", 0, shiftKinds()) {
  filterObject = true;
  label = L"光効果";
}

std::shared_ptr<Media::ResourceBuffer> ColorShiftFilter::filterVideo(EffectContext& context,
                                                                     std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t k = kind.value;
  // An id outside the list has no channel pair, so the picture passes through.
  if (k < 0 || k > 5) return picture;
  const float a = static_cast<float>(angle.getValue(context) * 3.141592653589793 / 180.0);
  const float length = static_cast<float>(distance.getValue(context));
  // Angle 0 points along +y and 90 along -x: a distance of 5 at 90 degrees gives dx = -5 and a dy
  // of almost 0, hence mx = 5 and my = 0.
  const float dx = -std::sin(a) * length;
  const float dy = std::cos(a) * length;
  // At 90 degrees the single-precision cosine is tiny, not 0: it adds no margin.
  const uint32_t mx =
      context.singleObject ? 0 : static_cast<uint32_t>(std::max(0.0f, std::ceil(std::abs(dx) - 0.001f)));
  const uint32_t my =
      context.singleObject ? 0 : static_cast<uint32_t>(std::max(0.0f, std::ceil(std::abs(dy) - 0.001f)));
  const float w = static_cast<float>(picture->width);
  const float h = static_cast<float>(picture->height);
  // Offsets are fractions of the input picture, not of the enlarged output.
  const std::array<float, 2> s{dx / w, dy / h};
  const std::array<float, 2> minus{-s[0], -s[1]};
  const std::array<float, 2> zero{0, 0};
  ColorShiftFilterResource& r = resource();
  r.constant.set(0, std::array<float, 2>{1 / w, 1 / h});
  // Moves output pixels back by the margin, so that output pixel (mx, my) matches input pixel (0,
  // 0).
  r.constant.set(8, std::array<float, 2>{-static_cast<float>(mx), -static_cast<float>(my)});
  const int32_t pair = k % 3;  // red-green, red-blue, green-blue
  // Slots 16, 24 and 32 are the offsets of red, green and blue. The two channels of the pair go
  // opposite ways, ending up twice the distance apart, and the third stays put. Kind 4 is pair 1,
  // form 1: red gets s, blue gets minus, green gets zero.
  r.constant.set(16, pair == 2 ? zero : s);
  r.constant.set(24, pair == 0 ? minus : pair == 1 ? zero : s);
  r.constant.set(32, pair == 0 ? zero : minus);
  r.constant.set(40, static_cast<float>(strength.getValue(context) * 0.01));
  r.constant.set(44, k / 3);
  r.constant.upload();
  Filter::bindSampler(0);
  // The margin is added on both sides: a width of 100 with mx = 5 becomes 110.
  auto output = Filter::newImage(picture->width + 2 * mx, picture->height + 2 * my);
  r.shift.drawResourceFromResource(*output, *picture, r.constant.buffer.get(), nullptr);
  return output;
}

NoiseFilterResource::NoiseFilterResource() {
  FilterShaders::load(noise, "noise");
  FilterShaders::load(uniform, "noiseUniform");
  FilterShaders::load(planes, "noisePlanes");
  Filter::createConstant(constant);
}

NoiseFilter::NoiseFilter()
    : ResourceFilter(L"ノイズ"),
      blend(items, L"合成モード", 0, noiseBlends()),
      type(items, L"ノイズの種類", 0, noiseTypes()) {
  filterObject = true;
  label = L"加工";
}

// Depends on the seed alone, so a seed gives the same pattern on every frame. The seed is mixed in
// twice, and the first hash serves only to derive the two that are returned.
std::array<float, 2> NoiseFilter::seedFractions(int32_t seed) {
  const uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(seed));
  uint64_t x = s * 135829;
  x = (x << 17) ^ x ^ kK1;
  x = x + s;
  x = (x >> 19) ^ x ^ kK2;
  x = (x << 41) ^ x ^ kK3;
  x = x + s;
  const uint64_t h0 = (x >> 47) ^ x ^ kK4;
  const uint64_t h1 = nextHash(h0);
  const uint64_t h2 = nextHash(h1);
  return {unitOf(h1), unitOf(h2)};
}

std::shared_ptr<Media::ResourceBuffer> NoiseFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  const float level = static_cast<float>(strength.getValue(context) * 0.01);
  const float limit = static_cast<float>(threshold.getValue(context) * 0.01);
  const bool onBrightness = blend.value == 1;
  // From here on the input picture itself is changed and returned; no output image is made.
  if (level <= 0) return picture;
  // At these settings nothing of the picture is left, so no noise is drawn. Leaving at limit >= 1
  // also keeps 1 / (1 - limit) below from dividing by zero.
  if (level >= 2 || limit >= 1) {
    if (!onBrightness) {
      const float clear[4] = {0, 0, 0, 0};
      picture->clear(clear);
      return picture;
    }
    Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
    constant.set(0, std::array<float, 4>{0, 0, 0, 1});
    constant.upload();
    Filter::builtinShaders().fillColor.drawResource(*picture, constant.buffer.get(),
                                                    Filter::blendState(Filter::kBlendTint));
    return picture;
  }
  const float t = static_cast<float>(Filter::secondsIntoObject(context));
  const float cx = static_cast<float>(cycleX.getValue(context));
  const float cy = static_cast<float>(cycleY.getValue(context));
  const std::array<float, 2> shift = seedFractions(seed.value);
  // Movement since the object's start, plus the seed's shift, less half the scaled width so the
  // pattern is anchored at the picture's centre. Speed 1 adds 60 after 2 seconds; a width of 200
  // at cycle 1 takes off 100.
  const float offsetX = static_cast<float>(speedX.getValue(context)) * t * 30 + shift[0] * 256 -
                        static_cast<float>(picture->width) * cx * 0.5f;
  const float offsetY = static_cast<float>(speedY.getValue(context)) * t * 30 + shift[1] * 256 -
                        static_cast<float>(picture->height) * cy * 0.5f;
  NoiseFilterResource& r = resource();
  r.constant.set(0, std::array<float, 3>{0.02734375f, 0.06640625f, 0.12109375f});
  r.constant.set(12, type.value);
  r.constant.set(16, std::array<float, 2>{offsetX, offsetY});
  r.constant.set(24, std::array<float, 2>{cx, cy});
  // The third noise coordinate, which is also the key of the cached planes. At change speed 0 it
  // stays 0 however much time passes.
  const float accelerate = static_cast<float>(changeSpeed.getValue(context)) * t * 3;
  r.constant.set(32, accelerate);
  r.constant.set(36, level);
  r.constant.set(40, limit);
  // Stretches what lies above the threshold back to full range: a limit of 0.5 gives a factor of
  // 2.
  r.constant.set(44, 1 / (1 - limit));
  r.constant.upload();
  Media::GraphicsResourceRegistry& registry = Media::GraphicsResourceRegistry::get();
  Platform::Gpu::BlendState* const multiply =
      Filter::blendState(onBrightness ? Filter::kBlendMaskColor : Filter::kBlendMask);
  Filter::bindSampler(2);
  // The noise pass, drawn with the blend given.
  const auto drawNoise = [&](Media::ResourceBuffer& target, Platform::Gpu::BlendState* blendState) {
    // Ids count from 0, so this is "Type4". It reads the uniform table directly and needs no
    // planes.
    if (type.value == 3) {
      Media::ResourceBuffer* table = registry.uniformNoiseTable();
      if (!table) throw System::makeException("Effect::NoiseFilter::filterVideo", "noise table not created.");
      r.uniform.drawResourceFromResource(target, *table, r.constant.buffer.get(), blendState);
      return;
    }
    // The planes are keyed by the depth alone, so sideways movement doesn't remake them. The null
    // test matters on the first run, when planeDepth is already 0 and would match a still pattern.
    if (!r.planeImage || r.planeDepth != accelerate) {
      Media::ResourceBuffer* table = registry.smoothNoiseTable();
      if (!table) throw System::makeException("Effect::NoiseFilter::filterVideo", "noise table not created.");
      r.planeImage = Filter::newPassImage(kNoiseSize, kNoiseSize * kOctaves, Media::Gpu::Format::R32G32B32A32_FLOAT);
      r.planes.drawResourceFromResource(*r.planeImage, *table, r.constant.buffer.get(), nullptr);
      r.planeDepth = accelerate;
    }
    r.noise.drawResourceFromResource(target, *r.planeImage, r.constant.buffer.get(), blendState);
  };
  // The constants fill all 48 bytes, so comparing the bytes compares every setting of the pattern.
  // A still pattern is drawn straight into the picture on the first run, stored and copied on the
  // second, and only copied from the third. A moving one takes this branch each time and never
  // pays for the extra image.
  if (r.lastConstants != r.constant.data || r.lastWidth != picture->width || r.lastHeight != picture->height) {
    r.lastConstants = r.constant.data;
    r.lastWidth = picture->width;
    r.lastHeight = picture->height;
    // The stored pattern belongs to the old constants and must go, or the next matching run would
    // blend in the wrong one.
    r.patternImage.reset();
    drawNoise(*picture, multiply);
    return picture;
  }
  if (!r.patternImage) {
    r.patternImage = Filter::newPassImage(picture->width, picture->height, Media::Gpu::Format::R32G32B32A32_FLOAT);
    // Drawn without blending. The blend mode is not among the compared constants, so the stored
    // pattern has to suit both modes; the mode is applied by the copy below.
    drawNoise(*r.patternImage, nullptr);
  }
  Filter::builtinShaders().copy.drawResourceFromResource(*picture, *r.patternImage, nullptr, multiply);
  return picture;
}

}  // namespace Effect
