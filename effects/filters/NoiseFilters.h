#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

struct ColorShiftFilterResource {
  ColorShiftFilterResource();
  Media::PixelShader shift;
  Shader::ConstantBufferCopy<48> constant;
};

// "色ずれ": moves two of the colour channels apart along a direction; the picture grows by the
// shift.
class ColorShiftFilter final : public ResourceFilter<ColorShiftFilter, ColorShiftFilterResource> {
 public:
  ColorShiftFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber distance{items, L"ずれ幅", 5, 0, 2000.0, 0.1};
  EffectItemNumber angle{items, L"角度", 90, -3600.0, 3600.0, 0.01};
  EffectItemNumber strength{items, L"強さ", 100, 0, 100.0, 1.0};
  EffectItemSelect kind;
};

struct NoiseFilterResource {
  NoiseFilterResource();
  Media::PixelShader noise;    // the octave types, from the planes
  Media::PixelShader uniform;  // type 3, from the uniform table
  Media::PixelShader planes;   // the octaves' lattice planes, from the smooth table
  Shader::ConstantBufferCopy<48> constant;
  // The planes last made and the third coordinate they were made at: a pattern that does not
  // change through time ("変化速度" 0) makes them once.
  std::shared_ptr<Media::ResourceBuffer> planeImage;
  float planeDepth = 0;
  // The constants and picture size of the last run, and the pattern drawn for them when the next
  // run asked for the same (the alpha the pass multiplies by, in full floats): a pattern that does
  // not change from frame to frame is drawn once and multiplied in by a copy after.
  std::array<uint8_t, 48> lastConstants{};
  uint32_t lastWidth = 0;
  uint32_t lastHeight = 0;
  std::shared_ptr<Media::ResourceBuffer> patternImage;
};

// "ノイズ": multiplies the picture's alpha or colour by an animated procedural noise.
class NoiseFilter final : public ResourceFilter<NoiseFilter, NoiseFilterResource> {
 public:
  NoiseFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // The pattern's shift in lattice cells from the seed: (u1, u2) x 256, each u in [0, 1).
  static std::array<float, 2> seedFractions(int32_t seed);

  EffectItemNumber strength{items, L"強さ", 100, 0, 200.0, 0.1};
  EffectItemNumber speedX{items, L"速度X", 0, -800.0, 800.0, 0.1};
  EffectItemNumber speedY{items, L"速度Y", 0, -800.0, 800.0, 0.1};
  EffectItemNumber changeSpeed{items, L"変化速度", 0, 0, 800.0, 0.1};
  EffectItemNumber cycleX{items, L"周期X", 1, 0, 100.0, 0.01};
  EffectItemNumber cycleY{items, L"周期Y", 1, 0, 100.0, 0.01};
  EffectItemNumber threshold{items, L"しきい値", 0, 0, 100.0, 0.1};
  EffectItemInteger seed{items, L"シード", 0, 0, 100};
  EffectItemSelect blend;
  EffectItemSelect type;
};

}  // namespace Effect
