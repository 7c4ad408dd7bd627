#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/filters/FilterBase.h"

namespace Effect {

// "リサイズ": scales the picture to a new pixel size with separable linear or area resampling,
// or nearest-neighbour sampling.
class ResizeFilter final : public VideoFilter<ResizeFilter> {
 public:
  ResizeFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000.0, 0.001};
  EffectItemNumber x{items, L"X", 100, 0, 10000.0, 0.001};
  EffectItemNumber y{items, L"Y", 100, 0, 10000.0, 0.001};
  EffectItemCheck nearest{items, L"補間なし", false};
  EffectItemCheck pixelSize{items, L"ピクセル数でサイズ指定", false};
};

}  // namespace Effect
