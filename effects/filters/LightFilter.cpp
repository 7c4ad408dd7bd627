#include "effects/filters/LightFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "effect/EffectContext.h"
#include "effect/EffectService.h"
#include "effects/filters/BlurFilter.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "effects/filters/SizeLimit.h"

namespace Effect {

namespace {

constexpr const wchar_t* kCategory = L"光効果";

BokashiFilter& sharedBlur() { return EffectService::get().getDefaultEffect<BokashiFilter>(); }

std::shared_ptr<const EffectItemSelect::SharedList> choices(const wchar_t* effect,
                                                            std::initializer_list<const wchar_t*> names) {
  auto list = std::make_shared<EffectItemSelect::SharedList>();
  int32_t value = 0;
  for (const wchar_t* name : names) list->add(value++, name);
  list->translationContext = effect;
  return list;
}

std::shared_ptr<const EffectItemSelect::SharedList> flashModes() {
  static const auto list = choices(L"閃光", {L"前方に合成", L"後方に合成", L"光成分のみ"});
  return list;
}

std::shared_ptr<const EffectItemSelect::SharedList> glowShapes() {
  static const auto list = choices(L"グロー", {L"通常", L"クロス(4本)", L"クロス(6本)", L"クロス(8本)", L"クロス(10本)",
                                               L"クロス(12本)", L"ライン"});
  return list;
}

Media::Gpu::BlendState* blend(size_t index) { return Filter::blendState(index); }
Shader::ShaderList& builtinShaders() { return *Media::BuiltinShaders::get().shaders; }

// The bright part of the picture weighted by ratio (each channel at most limit), tinted by the
// colour unless it is none.
std::shared_ptr<Media::ResourceBuffer> brightPart(Media::ResourceBuffer& picture, float threshold, float ratio,
                                                  const EffectItemColor& tint, const EffectContext& context) {
  auto light = Filter::newPassImage(picture.width, picture.height, Filter::kHalfFloat);
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  constant.set(0, threshold);
  constant.set(4, ratio);
  constant.set(8, ratio);
  constant.upload();
  builtinShaders().brightPass.drawResourceFromResource(*light, picture, constant.buffer.get(), nullptr);
  if (!tint.none) {
    std::array<float, 4> c = tint.toFloat4(context);
    c[3] = 1;
    constant.set(0, c);
    constant.upload();
    builtinShaders().fillColor.drawResource(*light, constant.buffer.get(), blend(Filter::kBlendTint));
  }
  return light;
}

// A transparent half-float canvas grown by g on every side (within the size limit), with where the
// picture's pixel (0, 0) goes in it.
struct Canvas {
  std::shared_ptr<Media::ResourceBuffer> image;
  int32_t x = 0;
  int32_t y = 0;
};
Canvas grownCanvas(const Media::ResourceBuffer& picture, int32_t g) {
  Canvas c;
  c.image = Filter::newImage(picture.width + 2 * static_cast<uint32_t>(g),
                             picture.height + 2 * static_cast<uint32_t>(g), Filter::kHalfFloat);
  c.x = (static_cast<int32_t>(c.image->width) - static_cast<int32_t>(picture.width)) / 2;
  c.y = (static_cast<int32_t>(c.image->height) - static_cast<int32_t>(picture.height)) / 2;
  return c;
}

// Adds the blurred light to the canvas, its colour added and its alpha over, the picture's place
// in it (placement) at the picture's place in the canvas (x, y). The add leaves the canvas as it is
// outside the halo, so only the halo's rectangle is drawn.
void addHalo(Media::ResourceBuffer& canvas, Media::ResourceBuffer& halo, const BokashiFilter::Placement& placement,
             int32_t x, int32_t y) {
  if (halo.width == canvas.width && halo.height == canvas.height && placement.left == x && placement.top == y) {
    builtinShaders().copy.drawResourceFromResource(canvas, halo, nullptr, blend(Filter::kBlendAddOver));
  } else {
    Filter::drawOnto(canvas, halo, x - placement.left, y - placement.top, blend(Filter::kBlendAddOver));
  }
}

}  // namespace

// ---- BloomFilter ----

BloomFilter::BloomFilter() : VideoFilter(L"発光") {
  filterObject = true;
  label = kCategory;
  lightColor.none = true;
}

std::shared_ptr<Media::ResourceBuffer> BloomFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  const bool fixed = fixedSize.value || context.singleObject;
  const float s = static_cast<float>(strength.getValue(context) * 0.01);
  const float gain = (s > 1 ? s + 2 * (s - 1) : s) * 1.25f;
  std::shared_ptr<Media::ResourceBuffer> light =
      brightPart(*picture, static_cast<float>(threshold.getValue(context) * 0.01), gain, lightColor, context);
  const int32_t o = Filter::roundedValue(spread, context);
  const int32_t e = Filter::roundedValue(spreadSpeed, context) + 50;
  const int32_t s2 = e * o / 100, s3 = e * s2 / 100, s4 = e * s3 / 100;
  // The blur only reads the light, so every halo is blurred from the light itself. The widest
  // halo comes first: where it has the canvas's size and place (no size limit cut the growth), it
  // becomes the canvas and the picture is added under it, the same sums as the halo added over
  // the picture.
  BokashiFilter::Placement placement;
  std::shared_ptr<Media::ResourceBuffer> widest =
      sharedBlur().blur(light, o, 0, fixed ? BokashiFilter::Fade : BokashiFilter::Grow, &placement);
  const int32_t g = fixed ? 0 : o;
  Canvas canvas;
  if (widest != light && widest->format == Filter::kHalfFloat && placement.left == g && placement.top == g &&
      widest->width == picture->width + 2 * static_cast<uint32_t>(g) &&
      widest->height == picture->height + 2 * static_cast<uint32_t>(g)) {
    canvas = {std::move(widest), g, g};
    Filter::drawOnto(*canvas.image, *picture, g, g, blend(Filter::kBlendAddUnder));
  } else {
    if (fixed) {
      canvas.image = Filter::newImage(picture->width, picture->height, Filter::kHalfFloat);
      builtinShaders().copy.drawResourceFromResource(*canvas.image, *picture, nullptr, nullptr);
    } else {
      canvas = grownCanvas(*picture, o);
      Filter::drawAt(*canvas.image, *picture, canvas.x, canvas.y, blend(Filter::kBlendOver));
    }
    addHalo(*canvas.image, *widest, placement, canvas.x, canvas.y);
  }
  widest.reset();
  for (const int32_t size : {s2, s3}) addBlurred(*canvas.image, light, size, fixed, canvas.x, canvas.y);
  addBlurred(*canvas.image, std::move(light), s4, fixed, canvas.x, canvas.y);
  if (!fixed) Filter::keepOnScreen(context, *canvas.image, picture->width, picture->height, canvas.x, canvas.y);
  return canvas.image;
}

void BloomFilter::addBlurred(Media::ResourceBuffer& canvas, std::shared_ptr<Media::ResourceBuffer> light, int32_t size,
                             bool fixed, int32_t x, int32_t y) {
  BokashiFilter::Placement placement;
  light = sharedBlur().blur(std::move(light), size, 0, fixed ? BokashiFilter::Fade : BokashiFilter::Grow, &placement);
  addHalo(canvas, *light, placement, x, y);
}

// ---- FlashFilter ----

FlashFilter::FlashFilter() : VideoFilter(L"閃光"), mode(items, L"合成モード", 0, flashModes()) {
  filterObject = true;
  label = kCategory;
  lightColor.none = true;
}

std::shared_ptr<Media::ResourceBuffer> FlashFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  // The flash grows the picture; the blur records how far the centre moves instead of moving the
  // view itself.
  OutputView shift;
  std::shared_ptr<Media::ResourceBuffer> result = EffectService::get().getDefaultEffect<BlurFilter>().radialBlur(
      *picture, shift, 75, static_cast<float>(x.getValue(context)), static_cast<float>(y.getValue(context)),
      fixedSize.value || context.singleObject);
  context.view.centerX += shift.centerX;
  context.view.centerY += shift.centerY;
  const int32_t ox = static_cast<int32_t>(
      std::lround((static_cast<float>(picture->width) - static_cast<float>(result->width)) * 0.5f - shift.centerX));
  const int32_t oy = static_cast<int32_t>(
      std::lround((static_cast<float>(picture->height) - static_cast<float>(result->height)) * 0.5f - shift.centerY));
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  if (!lightColor.none) {
    std::array<float, 4> c = lightColor.toFloat4(context);
    c[3] = 1;
    constant.set(0, c);
    constant.upload();
    builtinShaders().fillColor.drawResource(*result, constant.buffer.get(), blend(Filter::kBlendTint));
  }
  const float k = static_cast<float>(strength.getValue(context) * 0.01);
  if (k < 1) {
    constant.set(12, k);
    constant.upload();
    builtinShaders().fillColor.drawResource(*result, constant.buffer.get(), blend(Filter::kBlendMask));
  }
  if (mode.value == 0) Filter::drawOnto(*result, *picture, -ox, -oy, blend(Filter::kBlendAddUnder));
  if (mode.value == 1) Filter::drawOnto(*result, *picture, -ox, -oy, blend(Filter::kBlendOver));
  return result;
}

// ---- DiffusionFilter ----

DiffusionResource::DiffusionResource() { FilterShaders::load(diffusion, "diffusion"); }

DiffusionFilter::DiffusionFilter() : ResourceFilter(L"拡散光") {
  filterObject = true;
  label = kCategory;
}

std::shared_ptr<Media::ResourceBuffer> DiffusionFilter::filterVideo(EffectContext& context,
                                                                    std::shared_ptr<Media::ResourceBuffer> picture) {
  const bool fixed = fixedSize.value || context.singleObject;
  BokashiFilter::Placement placement;
  // The blur only reads the picture (each pass writes an image of its own), so it is given the
  // picture itself.
  std::shared_ptr<Media::ResourceBuffer> blurred = sharedBlur().blur(
      picture, Filter::roundedValue(spread, context), 0, fixed ? BokashiFilter::Fade : BokashiFilter::Grow, &placement);
  // The glow shader lays its glow over the picture itself and writes every pixel of the output.
  auto output = Filter::newPassImage(blurred->width, blurred->height);
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  constant.set(0, -placement.left);
  constant.set(4, -placement.top);
  constant.set(8, static_cast<float>(strength.getValue(context) * 0.01));
  constant.upload();
  Filter::bindConstant(constant.buffer.get());
  resource().diffusion.drawResourceFromTwo(*output, *blurred, *picture, nullptr);
  Filter::keepOnScreen(context, *output, picture->width, picture->height, placement.left, placement.top);
  return output;
}

// ---- LightFilter ----

LightResource::LightResource() {
  FilterShaders::load(run, "lightRun");
  FilterShaders::load(window, "lightWindow");
  Filter::createConstant(constant);
}

namespace {

// What a texel of the window adds: its colour, its alpha, or its transparency (1 outside).
enum class LightTerm : int32_t { Colour = 0, Alpha = 1, Transparency = 2 };

// The sum of a window of taps texels along one axis from start texels off each pixel, times
// divive (for the alpha terms the colour at that sum), drawn into target with the blend. Runs of
// about the square root of taps are summed first where their image stays within the size limit.
void windowSum(LightResource& r, Media::ResourceBuffer& target, Media::ResourceBuffer& source, bool across,
               int32_t start, int32_t taps, LightTerm term, float divive, Platform::Gpu::BlendState* blend) {
  const int32_t root = static_cast<int32_t>(std::sqrt(static_cast<double>(taps)));
  int32_t span = std::max(root, 1);
  int32_t count = taps / span;
  const uint64_t along = across ? target.width : target.height;
  const uint64_t runLength = along + static_cast<uint64_t>(count - 1) * static_cast<uint64_t>(span);
  if (runLength > Media::ResourceBuffer::kMaxSize) span = count = 0;  // every texel in the one pass
  r.constant.set(16, std::array<int32_t, 2>{across ? 1 : 0, across ? 0 : 1});
  r.constant.set(24, start);
  r.constant.set(28, span);
  r.constant.set(32, count);
  r.constant.set(36, taps - span * count);
  r.constant.set(40, static_cast<int32_t>(term));
  r.constant.set(44, divive);
  r.constant.upload();
  std::shared_ptr<Media::ResourceBuffer> runs;
  if (count > 0) {
    const auto length = static_cast<uint32_t>(runLength);
    runs = Filter::newPassImage(
        across ? length : target.width, across ? target.height : length,
        term == LightTerm::Colour ? Media::Gpu::Format::R32G32B32A32_FLOAT : Media::Gpu::Format::R32_FLOAT);
    r.run.drawResourceFromResource(*runs, source, r.constant.buffer.get(), nullptr);
  }
  Filter::bindConstant(r.constant.buffer.get());
  r.window.drawResourceFromTwo(target, runs ? *runs : source, source, blend);
}

}  // namespace

LightFilter::LightFilter() : ResourceFilter(L"ライト") { label = kCategory; }

namespace {

// The mean of the picture over the square of 2 f + 1 around each pixel, in half floats, grown by f
// on every side within the size limit or transparent outside the picture.
std::shared_ptr<Media::ResourceBuffer> meanOf(std::shared_ptr<Media::ResourceBuffer> picture, int32_t f, bool grow) {
  if (picture->format != Filter::kHalfFloat) picture = picture->copyAs(Filter::kHalfFloat);
  return f > 0 ? sharedBlur().blurBox(std::move(picture), f, grow ? BokashiFilter::Grow : BokashiFilter::Fade)
               : Filter::copyOf(*picture);
}

// The mean's colour made the light's colour times gain times the mean's alpha.
std::shared_ptr<Media::ResourceBuffer> lit(std::shared_ptr<Media::ResourceBuffer> mean, std::array<float, 4> color,
                                           float gain) {
  for (float& c : color) c *= gain;
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  constant.set(0, color);
  constant.upload();
  builtinShaders().fillColor.drawResource(*mean, constant.buffer.get(), blend(Filter::kBlendTint));
  return mean;
}

}  // namespace

std::shared_ptr<Media::ResourceBuffer> LightFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  const float s = static_cast<float>(strength.getValue(context) * 0.01);
  const int32_t f = Filter::roundedValue(spread, context);
  const float h = static_cast<float>(ratio.getValue(context) * 0.01);
  const float inner = h > 0 ? (1 - h) * s : s;
  const float outer = h < 0 ? (1 + h) * s : s;
  LightResource& r = resource();
  const std::array<float, 4> tint = color.toFloat4(context);
  r.constant.set(0, tint);
  const int32_t taps = 2 * f + 1;
  const float perTap = 1.0f / static_cast<float>(taps);
  const uint32_t w = picture->width, ht = picture->height;
  bool inside = inner > 0;
  if (inside && backLight.value) {
    // The transparency counts 1 above and below the picture but nothing beside it.
    auto column = Filter::newPassImage(w, ht, Filter::kHalfFloat);
    windowSum(r, *column, *picture, false, -f, taps, LightTerm::Transparency, perTap, nullptr);
    windowSum(r, *picture, *column, true, -f, taps, LightTerm::Colour, inner * perTap, blend(Filter::kBlendAddInside));
    inside = false;
  }
  // The halo's mean grown by f on every side holds the inside light's mean in its middle (both sum
  // the same texels, transparent outside the picture): one blur serves both unless the size limit
  // cuts the growth. Only the mean's alpha is read, which the inside light leaves as it is.
  const uint64_t grow = 2 * static_cast<uint64_t>(f);
  const bool uncut = w + grow <= Media::ResourceBuffer::kMaxSize && ht + grow <= Media::ResourceBuffer::kMaxSize;
  std::shared_ptr<Media::ResourceBuffer> grownMean =
      outer > 0 && (!inside || uncut) ? meanOf(picture, f, true) : nullptr;
  if (inside) {
    // The light in proportion to the mean opacity around each pixel, added where the picture is.
    std::shared_ptr<Media::ResourceBuffer> mean;
    if (grownMean) {
      mean = Filter::newPassImage(w, ht, grownMean->format);
      mean->copyRegionFrom(*grownMean, static_cast<uint32_t>(f), static_cast<uint32_t>(f), w, ht);
    } else {
      mean = meanOf(picture, f, false);
    }
    const std::shared_ptr<Media::ResourceBuffer> light = lit(std::move(mean), tint, inner * 0.5f);
    builtinShaders().copy.drawResourceFromResource(*picture, *light, nullptr, blend(Filter::kBlendAddInside));
  }
  if (outer > 0) {
    const Filter::GrownSize grown = Filter::growWithinLimit(context, *this, w, ht, w + grow, ht + grow);
    // The halo: the mean opacity of the square around each pixel's place in the picture, which
    // the grown mean keeps at (grown.x, grown.y) as the size limit leaves it.
    std::shared_ptr<Media::ResourceBuffer> halo =
        lit(grownMean ? std::move(grownMean) : meanOf(picture, f, true), tint, outer);
    Filter::drawAt(*halo, *picture, grown.x, grown.y, blend(Filter::kBlendOver));
    Filter::keepOnScreen(context, *halo, w, ht, grown.x, grown.y);
    return halo;
  }
  return picture;
}

// ---- GlowFilter ----

GlowResource::GlowResource() {
  FilterShaders::load(streak, "glowStreak");
  FilterShaders::load(steps, "glowStep");
  Filter::createConstant(constant);
  Filter::createConstant(stepConstant);
}

GlowFilter::GlowFilter() : ResourceFilter(L"グロー"), shape(items, L"形状", 1, glowShapes()) {
  filterObject = true;
  label = kCategory;
  lightColor.none = true;
}

std::shared_ptr<Media::ResourceBuffer> GlowFilter::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  const bool fixed = fixedSize.value || context.singleObject;
  const int32_t form = shape.value;
  const float l = static_cast<float>(strength.getValue(context) * 0.01) * 32 * (form == 0 ? 4 : 1);
  std::shared_ptr<Media::ResourceBuffer> light =
      brightPart(*picture, static_cast<float>(threshold.getValue(context) * 0.01), l, lightColor, context);
  const int32_t d = Filter::roundedValue(spread, context);
  std::shared_ptr<Media::ResourceBuffer> canvas =
      fixed ? Filter::newImage(picture->width, picture->height, Filter::kHalfFloat) : grownCanvas(*picture, d).image;
  const float j = static_cast<float>(d);
  const float k = static_cast<float>(ratio.getValue(context) * 0.01);
  const float m = k * j;
  const float n = static_cast<float>(angle.getValue(context));
  struct Streak {
    float length, backward, degrees;
  };
  std::vector<Streak> streaks;
  switch (form) {
    case 1: streaks = {{j, 1, n}, {m, 1, n + 90}}; break;
    case 2: streaks = {{j, k, n}, {j, k, n + 120}, {j, k, n - 120}}; break;
    case 3: streaks = {{j, 1, n}, {m, 1, n + 45}, {j, 1, n + 90}, {m, 1, n - 45}}; break;
    case 4: streaks = {{j, k, n}, {j, k, n + 72}, {j, k, n + 144}, {j, k, n + 216}, {j, k, n + 288}}; break;
    case 5:
      streaks = {{j, 1, n}, {m, 1, n + 30}, {j, 1, n + 60}, {m, 1, n + 90}, {j, 1, n + 120}, {m, 1, n + 150}};
      break;
    case 6: streaks = {{m, 1, n + 90}}; break;
    default: break;
  }
  for (const Streak& s : streaks) addStreak(*canvas, *light, s.length, s.backward, s.degrees);
  if (form == 0) {
    std::shared_ptr<Media::ResourceBuffer> soft = sharedBlur().blur(std::move(light), d / 2, 0, BokashiFilter::Grow);
    addLayer(*canvas, *soft);
    soft = sharedBlur().blurBox(std::move(soft), d - d / 2, BokashiFilter::Grow);
    addLayer(*canvas, *soft);
  }
  light.reset();
  const int32_t b = Filter::roundedValue(blur, context);
  if (b > 0) canvas = sharedBlur().blurBox(std::move(canvas), b, fixed ? BokashiFilter::Fade : BokashiFilter::Grow);
  // The picture's place in the canvas, from the sizes as they were made.
  const int32_t x = (static_cast<int32_t>(canvas->width) - static_cast<int32_t>(picture->width)) / 2;
  const int32_t y = (static_cast<int32_t>(canvas->height) - static_cast<int32_t>(picture->height)) / 2;
  if (!lightOnly.value) Filter::drawAt(*canvas, *picture, x, y, blend(Filter::kBlendAddUnder));
  Filter::keepOnScreen(context, *canvas, picture->width, picture->height, x, y);
  return canvas;
}

void GlowFilter::addLayer(Media::ResourceBuffer& canvas, Media::ResourceBuffer& image) {
  const int32_t x = (static_cast<int32_t>(canvas.width) - static_cast<int32_t>(image.width)) / 2;
  const int32_t y = (static_cast<int32_t>(canvas.height) - static_cast<int32_t>(image.height)) / 2;
  Filter::drawAt(canvas, image, x, y, blend(Filter::kBlendAddOver));
}

void GlowFilter::addStreak(Media::ResourceBuffer& canvas, Media::ResourceBuffer& light, float length, float backward,
                           float degrees) {
  if (length <= 0) return;
  const float lw = static_cast<float>(light.width), lh = static_cast<float>(light.height);
  const int32_t n = std::max(static_cast<int32_t>(std::ceil(std::min(std::hypot(lw, lh), length))), 5);
  const float theta = degrees * 0.017453292f;
  const float stepX = -std::sin(theta) * length / static_cast<float>(n);
  const float stepY = std::cos(theta) * length / static_cast<float>(n);
  const uint64_t reads = uint64_t{canvas.width} * canvas.height * static_cast<uint64_t>(2 * n - 1);
  if (backward == 1 && reads > kOnePassBudget && addStreakInSteps(canvas, light, n, stepX, stepY)) return;
  GlowResource& r = resource();
  r.constant.set(0, static_cast<float>(static_cast<int32_t>(light.width) - static_cast<int32_t>(canvas.width)) * 0.5f);
  r.constant.set(4,
                 static_cast<float>(static_cast<int32_t>(light.height) - static_cast<int32_t>(canvas.height)) * 0.5f);
  r.constant.set(8, stepX);
  r.constant.set(12, stepY);
  r.constant.set(16, backward);
  r.constant.set(20, n);
  r.constant.upload();
  r.streak.drawResourceFromResource(canvas, light, r.constant.buffer.get(), blend(Filter::kBlendAddOver));
}

bool GlowFilter::addStreakInSteps(Media::ResourceBuffer& canvas, Media::ResourceBuffer& light, int32_t n, float stepX,
                                  float stepY) {
  std::vector<int32_t> tents;
  int32_t width = 1;
  const int32_t widest = n / kTentShare;
  while (width * 2 <= widest) {
    tents.push_back(std::min(kTentTaps, widest / width));
    width *= tents.back();
  }
  if (tents.empty()) return false;
  // The tents' image is the light grown by as far as they reach, and a texel for the truncation.
  const auto margin =
      static_cast<uint32_t>(std::ceil(static_cast<float>(width - 1) * std::max(std::abs(stepX), std::abs(stepY)))) + 1;
  const uint64_t tentWidth = light.width + 2 * uint64_t{margin}, tentHeight = light.height + 2 * uint64_t{margin};
  if (std::max(tentWidth, tentHeight) > Media::ResourceBuffer::kMaxSize) return false;
  GlowResource& r = resource();
  std::shared_ptr<Media::ResourceBuffer> input;
  int32_t spacing = 1;
  for (const int32_t taps : tents) {
    // The first tent reads the light, whose pixel (0, 0) is at (margin, margin) of the tents' image.
    const float shift = input ? 0.0f : -static_cast<float>(margin);
    r.stepConstant.set(0, std::array<float, 2>{shift, shift});
    r.stepConstant.set(8,
                       std::array<float, 2>{stepX * static_cast<float>(spacing), stepY * static_cast<float>(spacing)});
    r.stepConstant.set(16, taps - 1);
    r.stepConstant.set(20, 1.0f / static_cast<float>(taps));
    r.stepConstant.set(24, 0);
    r.stepConstant.upload();
    auto output =
        Filter::newPassImage(static_cast<uint32_t>(tentWidth), static_cast<uint32_t>(tentHeight), Filter::kHalfFloat);
    r.steps.drawResourceFromResource(*output, input ? *input : light, r.stepConstant.buffer.get(), nullptr);
    input = std::move(output);
    spacing *= taps;
  }
  const float w = static_cast<float>(width);
  r.stepConstant.set(
      0, std::array<float, 2>{
             static_cast<float>(static_cast<int32_t>(input->width) - static_cast<int32_t>(canvas.width)) * 0.5f,
             static_cast<float>(static_cast<int32_t>(input->height) - static_cast<int32_t>(canvas.height)) * 0.5f});
  r.stepConstant.set(8, std::array<float, 2>{stepX * w, stepY * w});
  r.stepConstant.set(16, (n - 1) / width);
  r.stepConstant.set(20, w / static_cast<float>(n));
  r.stepConstant.set(24, 1);
  r.stepConstant.upload();
  r.steps.drawResourceFromResource(canvas, *input, r.stepConstant.buffer.get(), blend(Filter::kBlendAddOver));
  return true;
}

}  // namespace Effect
