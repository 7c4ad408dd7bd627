#pragma once

#include <memory>

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

struct RippleResource {
  RippleResource();
  Media::PixelShader ripple;
  // center float2, multiply float2, offset float, rippleNum int, interval int, amplifier int
  Shader::ConstantBufferCopy<32> constant;
};

// "波紋": pushes the picture along rings that spread from a centre with time.
class RippleFilter final : public ResourceFilter<RippleFilter, RippleResource, AnchorVideoFilter<RippleFilter>> {
 public:
  RippleFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber x{items, L"中心X", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumber y{items, L"中心Y", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumberGroup center{items, L"Group", {&x, &y}};
  EffectItemNumber width{items, L"幅", 30, 1.0, 400.0, 0.1};
  EffectItemNumber height{items, L"高さ", 15, -400.0, 400.0, 0.1};
  EffectItemNumber speed{items, L"速度", 150, -2000.0, 2000.0, 0.1};
  EffectItemInteger count{items, L"波紋数", 0, 0, 100};
  EffectItemInteger interval{items, L"波紋間隔", 0, 0, 100};
  EffectItemInteger amplify{items, L"増幅減衰回数", 0, -100, 100};
};

struct PolarResource {
  PolarResource();
  Media::PixelShader polar;
  // rsize, offset, pix, pia, pio, kx, ky (floats)
  Shader::ConstantBufferCopy<32> constant;
};

// "極座標変換": wraps the picture around a centre into a disc.
class PolarFilter final : public ResourceFilter<PolarFilter, PolarResource> {
 public:
  PolarFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber centerWidth{items, L"中心幅", 0, 0, 2000.0, 1.0};
  EffectItemNumber zoom{items, L"拡大率", 100, 100, 800.0, 0.01};
  EffectItemNumber rotation{items, L"回転", 0, -3600.0, 3600.0, 0.01};
  EffectItemNumber swirl{items, L"渦巻", 0, -8.0, 8.0, 0.001};
};

}  // namespace Effect
