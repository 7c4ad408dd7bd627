#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/filters/FilterBase.h"
#include "graphics/ComputeShader.h"
#include "graphics/PixelShader.h"

namespace Effect {

struct MosaicFilterResource {
  MosaicFilterResource();
  Media::PixelShader plain;
  Media::PixelShader tile;
};

// "モザイク": square cells of the mean colour, centred on the picture, optionally as tiles.
class MosaicFilter final : public ResourceFilter<MosaicFilter, MosaicFilterResource> {
 public:
  MosaicFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber size{items, L"サイズ", 12, 1, 2000.0, 1.0};
  EffectItemCheck tiled{items, L"タイル風", false};
};

struct NoiseReductionFilterResource {
  NoiseReductionFilterResource();
  Media::PixelShader reduce;
  // The same pass for half-float pictures in runs of pixels, one shader per range 1 .. kRunRanges,
  // each loaded when its range is first used.
  static constexpr int32_t kRunRanges = 8;
  Media::ComputeShader reduceRun[kRunRanges];
  Media::ComputeShader& runOfRange(int32_t range);
};

// "ノイズ除去": pulls each pixel towards the similar pixels around it.
class NoiseReductionFilter final : public ResourceFilter<NoiseReductionFilter, NoiseReductionFilterResource> {
 public:
  NoiseReductionFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 100.0, 0.1};
  EffectItemNumber range{items, L"範囲", 2, 1, 8.0, 1.0};
  EffectItemNumber threshold{items, L"しきい値", 20, 0, 200.0, 1.0};
};

struct DeinterlaceFilterResource {
  DeinterlaceFilterResource();
  Media::PixelShader deinterlace;
};

// "インターレース解除": rebuilds one field of an interlaced picture from the other, or blends both.
class DeinterlaceFilter final : public ResourceFilter<DeinterlaceFilter, DeinterlaceFilterResource> {
 public:
  DeinterlaceFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemSelect method;
};

}  // namespace Effect
