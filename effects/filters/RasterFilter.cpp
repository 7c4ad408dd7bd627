/*
 * Bends pictures along a wave and shakes objects. The raster filter works out the wave's
 * constants, enlarges the output to make room for the shift, and picks a shader by direction,
 * random amplitude and the length of line each pixel must average; long runs first get an extra
 * pass of block sums. The quake filter draws nothing: it adds up swings computed from the time
 * within the object and moves the context's view, returning the picture untouched. Its random
 * strengths are recomputed from a seed, so no state is kept between frames.
 */
#include "effects/filters/RasterFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/RandomHash.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "effects/filters/SizeLimit.h"
#include "graphics/GraphicsResourceRegistry.h"

namespace Effect {

namespace {

constexpr double kPi = 3.141592653589793;
// The pixels of one block sum of the long runs, and the longest run read pixel by pixel.
constexpr uint32_t kBlock = 16;
constexpr double kLongRun = 32;

}  // namespace

// The order of the four main shaders matches the index in filterVideo, 2 for random amplitude plus
// 1 for vertical: a random vertical wave uses shaders[3].
RasterResource::RasterResource() {
  FilterShaders::load(shaders[0], "rasterHorizontal");
  FilterShaders::load(shaders[1], "rasterVertical");
  FilterShaders::load(shaders[2], "rasterRandomHorizontal");
  FilterShaders::load(shaders[3], "rasterRandomVertical");
  FilterShaders::load(runShaders[0], "rasterRunHorizontal");
  FilterShaders::load(runShaders[1], "rasterRunVertical");
  FilterShaders::load(blockShaders[0], "rasterBlocksX");
  FilterShaders::load(blockShaders[1], "rasterBlocksY");
  Filter::createConstant(constant);
}

RasterFilter::RasterFilter() : ResourceFilter(L"ラスター") {
  filterObject = true;
  label = L"変形";
}

std::shared_ptr<Media::ResourceBuffer> RasterFilter::filterVideo(EffectContext& context,
                                                                 std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t a = Filter::roundedValue(amplitude, context);
  const int32_t l = Filter::roundedValue(wavelength, context);
  // Without amplitude there is no shift, and a wavelength of 0 would divide by zero below.
  if (a == 0 || l == 0) return picture;
  const bool columns = vertical.value;
  // Room for the amplitude on both sides: 100 on a 640 pixel wide picture asks for 840. A single
  // object keeps its size.
  const uint64_t growth = context.singleObject ? 0 : 2 * static_cast<uint64_t>(a);
  const Filter::GrownSize grown =
      Filter::growWithinLimit(context, *this, picture->width, picture->height, picture->width + (columns ? 0 : growth),
                              picture->height + (columns ? growth : 0));
  // Measured in pixels along the wave: at cycle 1 the wave travels one wavelength per second.
  const double phase = Filter::secondsIntoObject(context) * cycle.getValue(context) * l;
  const uint32_t across = columns ? picture->width : picture->height;
  const double start = static_cast<double>(l) * (across / static_cast<uint32_t>(l) + 1) - across * 0.5 + phase;
  RasterResource& r = resource();
  r.constant.set(0, randomAmplitude.value ? 1 : 0);
  // The shader shifts by the amplitude from the picture's edge, less what the output lost at the limit.
  r.constant.set(4, context.singleObject ? a : a - (columns ? grown.y : grown.x));
  r.constant.set(8, static_cast<float>(a));
  r.constant.set(12, static_cast<float>(start));
  r.constant.set(16, 6.2831855f / static_cast<float>(l));
  r.constant.set(20, 1.0f / static_cast<float>(l));
  r.constant.upload();
  auto output = Filter::newImage(grown.width, grown.height);
  Media::PixelShader& shader = r.shaders[(randomAmplitude.value ? 2 : 0) + (columns ? 1 : 0)];
  // A pixel of the plain wave averages up to a x 2 |sin(2 pi / l)| + 1 pixels of its line (the
  // shifts of the lines on either side differ by at most that): long runs add up whole blocks.
  const double longest = std::abs(a) * 2 * std::abs(std::sin(2 * kPi / l));
  // Amplitude 100 with wavelength 100 gives about 12.6 and is read pixel by pixel; wavelength 20
  // gives about 62 and takes the block sums.
  if (!randomAmplitude.value && longest >= kLongRun) {
    // Blocks shrink the picture only along the shift, rounded up so a partial block at the end
    // counts: 650 pixels give 41 blocks.
    const uint32_t blocksWidth = columns ? picture->width : (picture->width + kBlock - 1) / kBlock;
    const uint32_t blocksHeight = columns ? (picture->height + kBlock - 1) / kBlock : picture->height;
    auto blocks = Filter::newPassImage(blocksWidth, blocksHeight, Media::Gpu::Format::R32G32B32A32_FLOAT);
    r.blockShaders[columns ? 1 : 0].drawResourceFromResource(*blocks, *picture, nullptr, nullptr);
    // drawResourceFromTwo takes no constant buffer, so it is bound by hand, and only after the
    // block pass, which is drawn with a null one.
    Filter::bindConstant(r.constant.buffer.get());
    r.runShaders[columns ? 1 : 0].drawResourceFromTwo(*output, *picture, *blocks, nullptr);
  } else if (randomAmplitude.value) {
    Media::ResourceBuffer* noise = Media::GraphicsResourceRegistry::get().smoothNoiseTable();
    Filter::bindConstant(r.constant.buffer.get());
    shader.drawResourceFromTwo(*output, *picture, *noise, nullptr);
  } else {
    shader.drawResourceFromResource(*output, *picture, r.constant.buffer.get(), nullptr);
  }
  if (!context.singleObject) Filter::keepOnScreen(context, *output, picture->width, picture->height, grown.x, grown.y);
  return output;
}

QuakeFilter::QuakeFilter() : VideoFilter(L"振動") { label = L"アニメーション効果"; }

// Unsigned shifts let high bits drop off without undefined behaviour; the result is then
// sign-extended to 64 bits. First 0, last 10, index 1 and layer 2 give 659458. Large values
// overlap in the mix, so two parts can share a seed.
uint64_t QuakeFilter::seedOf(int32_t first, int32_t last, int32_t index, int32_t layer) {
  uint32_t s = static_cast<uint32_t>(last) << 4;
  s = (s ^ static_cast<uint32_t>(index)) << 4;
  s = (s ^ static_cast<uint32_t>(first)) << 8;
  s ^= static_cast<uint32_t>(layer);
  return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(s)));
}

// The same seed and swing number give the same factors, so the strength holds through one swing
// and a frame comes out alike whenever it is drawn. X, Y and Z take three successive states, in
// that order.
std::array<double, 3> QuakeFilter::randomFactors(uint64_t seed, int64_t swing) {
  const uint64_t b = randomNextState(randomSeedState(seed, static_cast<uint64_t>(swing)));
  const uint64_t a = randomNextState(b);
  const uint64_t c = randomNextState(a);
  const auto factor = [](uint64_t v) { return std::ldexp(static_cast<double>(v % 4294967297ull), -32); };
  return {factor(b), factor(a), factor(c)};
}

std::shared_ptr<Media::ResourceBuffer> QuakeFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  const TimelineObject& object = *context.object;
  const double elapsed = context.time - object.start;
  const double strength[3] = {x.getValue(context), y.getValue(context), z.getValue(context)};
  const uint64_t seed = seedOf(object.start, object.end, context.index, context.layer);
  double offset[3] = {0, 0, 0};
  // One swing of period p frames, from rest to rest, added with that weight.
  const auto swing = [&](int32_t p, double weight, uint64_t salt) {
    const double phi = elapsed / p;
    const double whole = std::trunc(phi);
    const auto number = static_cast<int64_t>(whole);
    // Odd swings get an extra half turn, so the object goes out to alternate sides. With a period
    // of 10, frame 15 is swing 1 at its half: 0.5 pi + pi, a sine of -1. The sine is 0 where the
    // number changes, which hides the jump to new random factors.
    const double angle = (phi - whole) * kPi + (number % 2 != 0 ? kPi : 0.0);
    // With whole frames and a period of one frame the sine would stay 0.
    const double w = random.value && p == 1 ? std::cos(angle) : std::sin(angle);
    std::array<double, 3> factors{1, 1, 1};
    if (random.value) factors = randomFactors(seed ^ salt, number);
    for (int i = 0; i < 3; ++i) offset[i] += strength[i] * w * factors[static_cast<size_t>(i)] * weight;
  };
  // The period divides the elapsed time, so it must not fall below 1.
  int32_t p = std::max(Filter::roundedValue(period, context), 1);
  if (!complex.value) {
    swing(p, 1.0, 0);
  } else {
    // Halves the period down to one frame, and the weight with it: period 10 runs 10, 5, 2, 1 with
    // weights 1, 0.5, 0.25, 0.125. The salt gives each layer its own random factors.
    for (int32_t j = 0;; ++j) {
      swing(p, std::ldexp(1.0, -j), 3571u * static_cast<uint64_t>(j));
      if (p / 2.0 < 1) break;
      p /= 2;
    }
  }
  // Added to the view, so movement already set there is kept.
  context.view.x += static_cast<float>(offset[0]);
  context.view.y += static_cast<float>(offset[1]);
  context.view.z += static_cast<float>(offset[2]);
  return picture;
}

}  // namespace Effect
