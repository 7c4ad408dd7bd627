#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

struct RasterResource {
  RasterResource();
  // By direction (0 rows shift across, 1 columns shift down) and amplitude (plain, random).
  std::array<Media::PixelShader, 4> shaders;
  // The plain form of long runs by direction, and the sums of runs of 16 pixels they read.
  std::array<Media::PixelShader, 2> runShaders;
  std::array<Media::PixelShader, 2> blockShaders;
  // type int, offset int, length float, cycle float, PI2divideRange float, divideRange float
  Shader::ConstantBufferCopy<32> constant;
};

// "ラスター": shifts every row (or column) sideways along a sine wave travelling with time.
class RasterFilter final : public ResourceFilter<RasterFilter, RasterResource> {
 public:
  RasterFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber amplitude{items, L"横幅", 100, 0, 2000.0, 1.0};
  EffectItemNumber wavelength{items, L"高さ", 100, 0, 2000.0, 1.0};
  EffectItemNumber cycle{items, L"周期", 1.0, -40.0, 40.0, 0.01};
  EffectItemCheck vertical{items, L"縦ラスター", false};
  EffectItemCheck randomAmplitude{items, L"ランダム振幅", false};
};

// "振動": shakes the object by moving its view along a swing that is optionally random in strength
// and layered over halving periods; the picture passes through.
class QuakeFilter final : public VideoFilter<QuakeFilter> {
 public:
  QuakeFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // The random strengths of X, Y and Z for the swing number with that seed, each in [0, 1].
  static std::array<double, 3> randomFactors(uint64_t seed, int64_t swing);
  // The seed of an object part: its first and last frame, part index and layer mixed in 32 bits.
  static uint64_t seedOf(int32_t first, int32_t last, int32_t index, int32_t layer);

  EffectItemNumber x{items, L"X", 10, -500.0, 500.0, 1.0};
  EffectItemNumber y{items, L"Y", 10, -500.0, 500.0, 1.0};
  EffectItemNumber z{items, L"Z", 0, -500.0, 500.0, 1.0};
  EffectItemNumber period{items, L"周期", 1, 1.0, 100.0, 1.0};
  EffectItemCheck random{items, L"ランダムに強さを変える", true};
  EffectItemCheck complex{items, L"複雑に振動", false};
};

}  // namespace Effect
