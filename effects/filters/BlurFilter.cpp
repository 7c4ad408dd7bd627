#include "effects/filters/BlurFilter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "effect/EffectContext.h"
#include "effect/EffectItemReference.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/FigureList.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "project/Scene.h"

namespace Effect {

namespace {

constexpr int32_t kMaxSize = static_cast<int32_t>(Media::ResourceBuffer::kMaxSize);

std::atomic<const Resource::FigureList*> g_figureList{nullptr};

// The format of the lens blur's images: half floats for the exponential colours.
std::shared_ptr<Media::ResourceBuffer> imageLike(const Media::ResourceBuffer& image, uint32_t width, uint32_t height) {
  return Filter::newImage(width, height,
                          image.format == Filter::kHalfFloat ? Filter::kHalfFloat : Filter::pixelFormat());
}

}  // namespace

RadialBlurResource::RadialBlurResource() {
  FilterShaders::load(radial, "radialBlur");
  FilterShaders::load(steps, "radialStep");
  FilterShaders::load(eightSteps, "radialStepEight");
  Filter::createConstant(constant);
  Filter::createConstant(stepConstant);
}

BlurFilter::BlurFilter() : ResourceFilter(L"放射ブラー") {
  filterObject = true;
  label = L"ぼかし";
}

std::shared_ptr<Media::ResourceBuffer> BlurFilter::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  const float atY = static_cast<float>(y.getValue(context));
  const float atX = static_cast<float>(x.getValue(context));
  const float r = static_cast<float>(range.getValue(context));
  return radialBlur(*picture, context.view, r, atX, atY, fixedSize.value || context.singleObject);
}

std::shared_ptr<Media::ResourceBuffer> BlurFilter::radialBlur(Media::ResourceBuffer& image, OutputView& view, float r,
                                                              float x, float y, bool fixed) {
  if (r <= 0) return Filter::copyOf(image);
  const int32_t w = static_cast<int32_t>(image.width);
  const int32_t h = static_cast<int32_t>(image.height);
  const float cx = static_cast<float>(w) * 0.5f + x;
  const float cy = static_cast<float>(h) * 0.5f + y;
  const float stretch = 100.0f / (100.0f - r);
  // The blurred picture reaches from the centre stretch times as far as the picture does.
  int32_t left = std::min(static_cast<int32_t>(cx - stretch * cx - 0.5f), 0);
  int32_t top = std::min(static_cast<int32_t>(cy - stretch * cy - 0.5f), 0);
  int32_t right = std::max(w, static_cast<int32_t>(cx - (cx - static_cast<float>(w)) * stretch + 0.5f));
  int32_t bottom = std::max(h, static_cast<int32_t>(cy - (cy - static_cast<float>(h)) * stretch + 0.5f));
  const int32_t gx = std::max(-left, right - w);
  const int32_t gy = std::max(-top, bottom - h);
  const int32_t samples = std::max(
      static_cast<int32_t>(std::hypot(static_cast<float>(std::min(gx, w)), static_cast<float>(std::min(gy, h)))), 10);
  const float sampleStep = r * 0.01f / static_cast<float>(samples);
  if (fixed) {
    left = top = 0;
    right = w;
    bottom = h;
  } else {
    right = std::min(right, left + kMaxSize);
    bottom = std::min(bottom, top + kMaxSize);
    view.centerX -= static_cast<float>(right - w + left) * 0.5f;
    view.centerY -= static_cast<float>(bottom - h + top) * 0.5f;
  }
  RadialBlurResource& res = resource();
  const uint32_t width = static_cast<uint32_t>(right - left);
  const uint32_t height = static_cast<uint32_t>(bottom - top);
  if (uint64_t{width} * height * static_cast<uint64_t>(samples) > kOnePassBudget) {
    return radialSteps(image, width, height, samples, sampleStep, cx, cy, left, top);
  }
  res.constant.set(0, samples);
  res.constant.set(4, sampleStep);
  res.constant.set(8, cx);
  res.constant.set(12, cy);
  res.constant.set(16, static_cast<float>(left));
  res.constant.set(20, static_cast<float>(top));
  res.constant.upload();
  auto output = Filter::newImage(width, height);
  res.radial.drawResourceFromResource(*output, image, res.constant.buffer.get(), nullptr);
  return output;
}

std::shared_ptr<Media::ResourceBuffer> BlurFilter::radialSteps(Media::ResourceBuffer& image, uint32_t width,
                                                               uint32_t height, int32_t samples, float sampleStep,
                                                               float cx, float cy, int32_t left, int32_t top) {
  // The n samples stand for the even mean from the pixel to 1 - step (n - 1/2) of the way from the
  // centre; samples at the powers of ratio weighted by their distance cover that way alike when
  // ratio^count is the way's far end over its near end, 1 + step / 2.
  std::vector<int32_t> taps;
  int64_t count = 1;
  while (count < samples) {
    const int64_t need = (samples + count - 1) / count;
    taps.push_back(static_cast<int32_t>(std::min<int64_t>(need, kStepTaps)));
    count *= taps.back();
  }
  const double far = 1.0 - static_cast<double>(sampleStep) * (samples - 0.5);
  const double ratio = std::pow(far / (1.0 + static_cast<double>(sampleStep) * 0.5), 1.0 / static_cast<double>(count));
  RadialBlurResource& res = resource();
  std::shared_ptr<Media::ResourceBuffer> input;
  // Where the light lies on the output's grid: the picture, then what each pass made of it.
  Area area{-left, -top, static_cast<int64_t>(image.width) - left, static_cast<int64_t>(image.height) - top};
  const Area whole{0, 0, width, height};
  const double centerX = static_cast<double>(cx) - left, centerY = static_cast<double>(cy) - top;
  double scale = ratio;
  for (size_t pass = 0; pass < taps.size(); ++pass) {
    const bool last = pass + 1 == taps.size();
    // Each pass but the last makes only the pixels whose samples can reach the light.
    const Area made = last ? whole : reaching(area, std::pow(scale, taps[pass] - 1), centerX, centerY, whole);
    // The first pass reads the picture, whose pixel (0, 0) is at (-left, -top) of the output; the
    // later ones read the output's grid, where the centre is at (cx - left, cy - top).
    const float dx = static_cast<float>(made.left + (input ? 0 : left));
    const float dy = static_cast<float>(made.top + (input ? 0 : top));
    res.stepConstant.set(0, std::array<float, 2>{dx, dy});
    res.stepConstant.set(8, input ? std::array<float, 2>{static_cast<float>(centerX), static_cast<float>(centerY)}
                                  : std::array<float, 2>{cx, cy});
    res.stepConstant.set(16, static_cast<float>(scale));
    res.stepConstant.set(20, taps[pass]);
    res.stepConstant.set(24,
                         input ? std::array<int32_t, 2>{static_cast<int32_t>(area.left), static_cast<int32_t>(area.top)}
                               : std::array<int32_t, 2>{0, 0});
    res.stepConstant.upload();
    const auto w = static_cast<uint32_t>(made.right - made.left), h = static_cast<uint32_t>(made.bottom - made.top);
    // Between passes half floats keep the sums, whatever the pixel format is.
    auto output = last ? Filter::newPassImage(w, h) : Filter::newPassImage(w, h, Filter::kHalfFloat);
    // Every pass but the last has kStepTaps taps.
    Media::PixelShader& shader = last ? res.steps : res.eightSteps;
    shader.drawResourceFromResource(*output, input ? *input : image, res.stepConstant.buffer.get(), nullptr);
    input = std::move(output);
    area = made;
    scale = std::pow(scale, taps[pass]);
  }
  return input;
}

BlurFilter::Area BlurFilter::reaching(const Area& light, double lowest, double cx, double cy, const Area& grid) {
  // A sample at s of the way from the centre to the pixel centre q lies at c + (q - c) s, and reads
  // the texel it truncates to: from one left of the light on. Per axis the pixels reached lie
  // between the light's ends taken back from the centre by the smallest and the largest s, 1.
  const auto span = [lowest](int64_t from, int64_t to, double c, int64_t limit) {
    double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    for (const double end : {static_cast<double>(from - 1), static_cast<double>(to)}) {
      for (const double s : {lowest, 1.0}) {
        low = std::min(low, c + (end - c) / s);
        high = std::max(high, c + (end - c) / s);
      }
    }
    // Pixel p is centred at p + 1/2; two pixels more on each side for the rounding.
    const auto first = static_cast<int64_t>(std::floor(low - 0.5)) - 2;
    const auto last = static_cast<int64_t>(std::ceil(high - 0.5)) + 2;
    return std::array<int64_t, 2>{std::clamp<int64_t>(first, 0, limit - 1), std::clamp<int64_t>(last + 1, 1, limit)};
  };
  const auto [left, right] = span(light.left, light.right, cx, grid.right);
  const auto [top, bottom] = span(light.top, light.bottom, cy, grid.bottom);
  return {left, top, std::max(right, left + 1), std::max(bottom, top + 1)};
}

DirectionalBlurResource::DirectionalBlurResource() {
  FilterShaders::load(directional, "directionalBlur");
  FilterShaders::load(steps, "directionalStep");
  Filter::createConstant(constant);
  Filter::createConstant(stepConstant);
}

BlurDirectionFilter::BlurDirectionFilter() : ResourceFilter(L"方向ブラー") {
  filterObject = true;
  label = L"ぼかし";
}

std::shared_ptr<Media::ResourceBuffer> BlurDirectionFilter::filterVideo(
    EffectContext& context, std::shared_ptr<Media::ResourceBuffer> picture) {
  return directionalBlur(*picture, static_cast<float>(range.getValue(context)),
                         static_cast<float>(angle.getValue(context)), 1.0f, fixedSize.value || context.singleObject);
}

BlurDirectionFilter::DirectionalSteps BlurDirectionFilter::directionalSteps(int32_t samples) {
  DirectionalSteps best;
  best.taps = 2 * samples - 1;
  double bestCost = best.taps + kPassReads;
  const int32_t widest = samples / 8;
  // boxes[m]: the cheapest boxes whose product is m, and their cost.
  std::vector<std::vector<int32_t>> boxes(static_cast<size_t>(std::max(widest, 1)) + 1);
  std::vector<double> costs(boxes.size(), 0);
  for (int32_t m = 2; m <= widest; ++m) {
    boxes[m] = {m};
    costs[m] = m + kPassReads;
    for (int32_t d = 2; d * d <= m; ++d) {
      if (m % d != 0 || costs[d] + costs[m / d] >= costs[m]) continue;
      costs[m] = costs[d] + costs[m / d];
      boxes[m] = boxes[d];
      boxes[m].insert(boxes[m].end(), boxes[m / d].begin(), boxes[m / d].end());
    }
    const int32_t taps = 2 * ((samples + m - 1) / m) - 1;
    const double cost = 2 * costs[m] + taps + kPassReads;
    if (cost < bestCost) {
      bestCost = cost;
      best = {boxes[m], m, taps};
    }
  }
  return best;
}

std::shared_ptr<Media::ResourceBuffer> BlurDirectionFilter::directionalBlur(Media::ResourceBuffer& image, float r,
                                                                            float a, float ratio, bool fixed) {
  if (r <= 0) return Filter::copyOf(image);
  const float theta = a * 0.017453292f;
  const float dx = -std::sin(theta) * r;
  const float dy = std::cos(theta) * r;
  const float w = static_cast<float>(image.width);
  const float h = static_cast<float>(image.height);
  // The grown size; the one the picture has when fixed.
  const uint32_t grownWidth = image.width + 2 * static_cast<uint32_t>(std::ceil(std::abs(dx)));
  const uint32_t grownHeight = image.height + 2 * static_cast<uint32_t>(std::ceil(std::abs(dy)));
  const uint32_t width = fixed ? image.width : grownWidth;
  const uint32_t height = fixed ? image.height : grownHeight;
  const int32_t samples = std::max(static_cast<int32_t>(std::ceil(std::min(r, std::hypot(w, h)))), 5);
  // The offsets come from the output as made, which the size limit may have cut: the picture then
  // stays in its middle.
  auto output = Filter::newImage(width, height);
  const auto shift = [](uint32_t from, uint32_t to) {
    return static_cast<float>(static_cast<int32_t>(from) - static_cast<int32_t>(to)) * 0.5f;
  };
  const float sx = dx / static_cast<float>(samples), sy = dy / static_cast<float>(samples);
  DirectionalBlurResource& res = resource();
  const uint64_t reads = uint64_t{output->width} * output->height * static_cast<uint64_t>(2 * samples - 1);
  const DirectionalSteps plan =
      ratio == 1.0f && reads > BlurFilter::kOnePassBudget ? directionalSteps(samples) : DirectionalSteps{};
  if (plan.spacing == 1) {
    res.constant.set(0, shift(image.width, output->width));
    res.constant.set(4, shift(image.height, output->height));
    res.constant.set(8, sx);
    res.constant.set(12, sy);
    res.constant.set(16, ratio);
    res.constant.set(20, samples);
    res.constant.upload();
    res.directional.drawResourceFromResource(*output, image, res.constant.buffer.get(), nullptr);
    return output;
  }
  // The passes before the last make the grown image, so that the last one reads what the tents
  // spread beyond a fixed picture; half floats keep the sums between passes.
  std::shared_ptr<Media::ResourceBuffer> input;
  const auto pass = [&](Media::ResourceBuffer& target, std::array<float, 2> offset, float stride, int32_t taps,
                        float first, float curve) {
    res.stepConstant.set(0, offset);
    res.stepConstant.set(8, std::array<float, 2>{sx * stride, sy * stride});
    res.stepConstant.set(16, first);
    res.stepConstant.set(20, curve);
    res.stepConstant.set(24, taps);
    res.stepConstant.upload();
    res.steps.drawResourceFromResource(target, input ? *input : image, res.stepConstant.buffer.get(), nullptr);
  };
  uint32_t gridWidth = 0, gridHeight = 0;
  for (int chain = 0; chain < 2; ++chain) {
    float stride = 1;
    for (const int32_t box : plan.boxes) {
      auto made = input ? Filter::newPassImage(input->width, input->height, Filter::kHalfFloat)
                        : Filter::newPassImage(grownWidth, grownHeight, Filter::kHalfFloat);
      const std::array<float, 2> offset =
          input ? std::array<float, 2>{0, 0}
                : std::array<float, 2>{shift(image.width, made->width), shift(image.height, made->height)};
      // An even box reaches half a step further one way: the first tent's boxes forwards, the
      // second's backwards, so that every tap lies a whole step from the pixel.
      const int32_t half = box / 2;
      pass(*made, offset, stride, box, static_cast<float>(box % 2 == 1 || chain == 1 ? -half : 1 - half), 0);
      gridWidth = made->width;
      gridHeight = made->height;
      input = std::move(made);
      stride *= static_cast<float>(box);
    }
  }
  const float spacing = static_cast<float>(plan.spacing);
  const float reach = spacing / static_cast<float>(samples);
  pass(*output, {shift(gridWidth, output->width), shift(gridHeight, output->height)}, spacing, plan.taps,
       static_cast<float>(-(plan.taps / 2)), reach * reach);
  return output;
}

BokehResource::BokehResource() {
  FilterShaders::load(direct, "lensDirect");
  FilterShaders::load(directClamp, "lensDirectClamp");
  FilterShaders::load(reduced, "lensReduced");
  FilterShaders::load(run, "lensRun");
  FilterShaders::load(runClamp, "lensRunClamp");
  FilterShaders::load(sample, "lensSample");
  Filter::createConstant(constant);
  Filter::createConstant(runConstant);
  Filter::createConstant(sampleConstant);
}

BokehFilter::BokehFilter()
    : ResourceFilter(L"レンズブラー"),
      shape(items, L"形状", 1, EffectItemSelect::unownedList(EffectItemFigureSelect::figureNames())) {
  filterObject = true;
  label = L"ぼかし";
}

void BokehFilter::installFigureList(const Resource::FigureList* list) { g_figureList.store(list); }

std::shared_ptr<Media::ResourceBuffer> BokehFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  const float base = static_cast<float>(light.getValue(context) * 0.15 + 1.0);
  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  // The exponential colours reach about 60000: half floats whatever the pixel format is.
  auto expanded = Filter::newImage(picture->width, picture->height, Filter::kHalfFloat);
  constant.set(0, base);
  constant.upload();
  builtins.shaders->expandLight.drawResourceFromResource(*expanded, *picture, constant.buffer.get(), nullptr);
  picture.reset();
  std::shared_ptr<Media::ResourceBuffer> blurred =
      shapeBlur(std::move(expanded), context.scene, shape.value, Filter::roundedValue(range, context),
                fixedSize.value || context.singleObject);
  auto output = Filter::newImage(blurred->width, blurred->height);
  constant.set(0, 1.0f / base);
  constant.upload();
  builtins.shaders->compressLight.drawResourceFromResource(*output, *blurred, constant.buffer.get(), nullptr);
  return output;
}

std::shared_ptr<Media::ResourceBuffer> BokehFilter::shapeBlur(std::shared_ptr<Media::ResourceBuffer> image,
                                                              const Edit::Scene* scene, int32_t figure, int32_t size,
                                                              bool fixed) {
  const Resource::FigureList* figures = g_figureList.load();
  if (!figures) figures = Resource::FigureResource().figureList;
  if (size <= 0 || !figures) return image;
  const Resource::FigureList::SceneSize sceneSize{scene ? static_cast<uint32_t>(scene->width) : 0,
                                                  scene ? static_cast<uint32_t>(scene->height) : 0};
  const int32_t diameter = 2 * size + 1;
  const uint32_t grow = fixed ? 0 : 2 * static_cast<uint32_t>(size);
  // The offsets come from the output as made, which the size limit may have cut: the picture then
  // stays in its middle.
  auto output = imageLike(*image, image->width + grow, image->height + grow);
  const float w = static_cast<float>(image->width);
  const float h = static_cast<float>(image->height);
  const float dw = static_cast<float>(static_cast<int32_t>(image->width) - static_cast<int32_t>(output->width));
  const float dh = static_cast<float>(static_cast<int32_t>(image->height) - static_cast<int32_t>(output->height));
  BokehResource& r = resource();
  if (diameter < kDirectLimit) {
    const float offsetX = (dw - static_cast<float>(diameter)) * 0.5f;
    const float offsetY = (dh + static_cast<float>(diameter)) * 0.5f;
    if (output->format == Filter::kHalfFloat) {
      const Resource::FigureList::MaskAlpha alpha = figures->createFigureAlpha(figure, sceneSize, diameter, diameter);
      if (alpha.alpha.empty()) return image;
      if (convolveRuns(*output, *image, alpha, diameter, offsetX, offsetY, fixed)) return output;
    }
    std::unique_ptr<Media::D2DImageTarget> mask = figures->createFigureMask(figure, sceneSize, diameter, diameter);
    auto* maskImage = dynamic_cast<Media::ResourceBuffer*>(mask.get());
    if (!maskImage) return image;
    r.constant.set(0, offsetX);
    r.constant.set(4, offsetY);
    r.constant.set(8, 0.0f);
    r.constant.set(12, 0.0f);
    r.constant.set(16, 0.0f);
    r.constant.set(20, 0.0f);
    r.constant.set(24, diameter);
    r.constant.upload();
    Filter::bindConstant(r.constant.buffer.get());
    (fixed ? r.directClamp : r.direct).drawResourceFromTwo(*output, *image, *maskImage, nullptr);
    return output;
  }
  const int32_t factor = diameter / kDirectLimit + 1;
  const int32_t kernel = (factor + diameter) / factor;
  if (output->format == Filter::kHalfFloat) {
    const Resource::FigureList::MaskAlpha alpha = figures->createFigureAlpha(figure, sceneSize, kernel, kernel);
    if (alpha.alpha.empty()) return image;
    std::shared_ptr<Media::ResourceBuffer> small = reduce(*image, factor);
    // The kernel's samples lie a reduced texel apart: the sum of the linearly filtered samples
    // is the linear filtering of the reduced picture convolved with the mask. The sample at the
    // kernel's centre lies where the output pixel is on the reduced picture; the first one, from
    // which the filtering is taken, half a kernel left of it and below.
    const float scaleX = static_cast<float>(small->width) / w;
    const float scaleY = static_cast<float>(small->height) / h;
    const float half = static_cast<float>(kernel - 1) * 0.5f;
    const float u = dw * 0.5f, v = dh * 0.5f;
    const float biasX = -0.5f - half, biasY = -0.5f + half;
    // The convolved texels the filtering reaches, one more on each side for the rounding.
    const auto first = [](float start, float scale, float bias) {
      return static_cast<int32_t>(std::floor((0.5f + start) * scale + bias)) - 1;
    };
    const auto last = [](float start, float scale, float bias, uint32_t length) {
      return static_cast<int32_t>(std::floor((static_cast<float>(length) - 0.5f + start) * scale + bias)) + 2;
    };
    const int32_t left = first(u, scaleX, biasX), top = first(v, scaleY, biasY);
    const int32_t right = last(u, scaleX, biasX, output->width), bottom = last(v, scaleY, biasY, output->height);
    auto convolved = Filter::newPassImage(static_cast<uint32_t>(right - left + 1),
                                          static_cast<uint32_t>(bottom - top + 1), Filter::kHalfFloat);
    // Convolved texel (x, y) is the sum at reduced texel (x + left, y + top): the run pass's q.
    if (convolveRuns(*convolved, *small, alpha, kernel, static_cast<float>(left) - 0.5f, static_cast<float>(top) + 0.5f,
                     fixed)) {
      image.reset();
      small.reset();
      r.sampleConstant.set(0, std::array<float, 2>{u, v});
      r.sampleConstant.set(8, std::array<float, 2>{scaleX, scaleY});
      r.sampleConstant.set(16, std::array<float, 2>{biasX - static_cast<float>(left), biasY - static_cast<float>(top)});
      r.sampleConstant.upload();
      r.sample.drawResourceFromResource(*output, *convolved, r.sampleConstant.buffer.get(), nullptr);
      return output;
    }
  }
  std::unique_ptr<Media::D2DImageTarget> mask = figures->createFigureMask(figure, sceneSize, kernel, kernel);
  auto* maskImage = dynamic_cast<Media::ResourceBuffer*>(mask.get());
  if (!maskImage) return image;
  std::shared_ptr<Media::ResourceBuffer> small = reduce(*image, factor);
  image.reset();
  const float t = static_cast<float>(factor);
  const float k = static_cast<float>(kernel);
  r.constant.set(0, dw * 0.5f / w - (t / w) * (k - 1) / 2);
  r.constant.set(4, (t / h) * (k + 1) / 2 + dh * 0.5f / h);
  r.constant.set(8, t / w);
  r.constant.set(12, t / h);
  r.constant.set(16, 1.0f / w);
  r.constant.set(20, 1.0f / h);
  r.constant.set(24, kernel);
  r.constant.upload();
  Filter::bindConstant(r.constant.buffer.get());
  Filter::bindSampler(fixed ? 1 : 0);
  r.reduced.drawResourceFromTwo(*output, *small, *maskImage, nullptr);
  return output;
}

bool BokehFilter::convolveRuns(Media::ResourceBuffer& target, Media::ResourceBuffer& source,
                               const Resource::FigureList::MaskAlpha& mask, int32_t kernel, float offsetX,
                               float offsetY, bool clamp) {
  constexpr int32_t kPad = BokehResource::kRun - 1;
  // The weights are the mask's alpha bytes; the sum is divided by their total.
  const auto alphaAt = [&mask, kernel](int32_t i, int32_t j) -> int32_t {
    if (i < 0 || i >= kernel || static_cast<uint32_t>(i) >= mask.width || static_cast<uint32_t>(j) >= mask.height)
      return 0;
    return mask.alpha[static_cast<size_t>(j) * mask.width + static_cast<size_t>(i)];
  };
  std::vector<std::array<int32_t, 4>> rows;
  std::vector<float> weights;
  uint64_t total = 0;
  for (int32_t j = 0; j < kernel; ++j) {
    int32_t low = kernel, high = -1;
    for (int32_t i = 0; i < kernel; ++i) {
      if (const int32_t a = alphaAt(i, j); a != 0) {
        low = std::min(low, i);
        high = i;
        total += static_cast<uint64_t>(a);
      }
    }
    if (high < 0) continue;
    // Column i's weight at (i - low) from the row's start, followed by the zeros the run's last
    // pixels take past the row's end.
    const auto start = static_cast<int32_t>(weights.size());
    for (int32_t i = low; i <= high + kPad; ++i) weights.push_back(static_cast<float>(alphaAt(i, j)));
    rows.push_back({j, start - low, low, high + 1});
  }
  if (rows.size() > BokehResource::kRunRows || weights.size() > BokehResource::kRunWeights) return false;
  BokehResource& r = resource();
  r.runConstant.set(0, std::array<float, 2>{offsetX, offsetY});
  r.runConstant.set(8, static_cast<int32_t>(rows.size()));
  r.runConstant.set(12, total > 0 ? 1.0f / static_cast<float>(total) : 0.0f);
  for (size_t k = 0; k < rows.size(); ++k) r.runConstant.set(BokehResource::kRunRowsAt + k * 16, rows[k]);
  std::memcpy(r.runConstant.data.data() + BokehResource::kRunWeightsAt, weights.data(), weights.size() * sizeof(float));
  r.runConstant.upload();
  constexpr uint32_t kGroup = 8;
  const Filter::ComputeBinding binding(source, target, r.runConstant.buffer.get());
  const uint32_t runs = (target.width + BokehResource::kRun - 1) / BokehResource::kRun;
  (clamp ? r.runClamp : r.run).dispatch((runs + kGroup - 1) / kGroup, (target.height + kGroup - 1) / kGroup, 1);
  return true;
}

std::shared_ptr<Media::ResourceBuffer> BokehFilter::reduce(Media::ResourceBuffer& image, int32_t factor) {
  const uint32_t t = static_cast<uint32_t>(factor);
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  constant.set(0, factor);
  constant.set(4, 0);
  constant.upload();
  Shader::ShaderList& shaders = *Media::BuiltinShaders::get().shaders;
  auto columns = imageLike(image, image.width, (image.height + t - 1) / t);
  shaders.averageY.drawResourceFromResource(*columns, image, constant.buffer.get(), nullptr);
  auto reduced = imageLike(image, (image.width + t - 1) / t, columns->height);
  shaders.averageX.drawResourceFromResource(*reduced, *columns, constant.buffer.get(), nullptr);
  return reduced;
}

}  // namespace Effect
