#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effects/objects/OutputShaderEffect.h"

namespace Effect {

// "基本出力": whole-pixel position, zoom, transparency and blend mode. A picture that needs no
// resampling (zoom 1, no rotation, whole-number placement) is copied texel for texel; any other is
// drawn in plain 2-D, whatever camera or group control is active.
class SimpleOutput final : public EffectBase, public OutputShaderEffect {
 public:
  SimpleOutput();
  std::shared_ptr<EffectBase> create() const override;
  void outputVideo(EffectContext& context, Media::RenderBuffer& frame,
                   const std::shared_ptr<Media::ResourceBuffer>& picture) override;
  OutputView getOutputView(EffectContext& context) override;

  EffectItemGroupLabel drawLabel{items, L"描画"};
  EffectItemNumber x{items, L"X", 0, -10000, 10000, 1};
  EffectItemNumber y{items, L"Y", 0, -10000, 10000, 1};
  EffectItemNumberGroup position{items, L"Group", {&x, &y}};
  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
  EffectItemNumber transparency{items, L"透明度", 0, 0, 100, 0.01};
  EffectItemSelect blendMode;
};

// "仮想バッファ出力": stores the picture as the frame's "tempbuffer" (for the later objects, items
// and scripts of the same frame) instead of drawing it.
class TempBufferOutput final : public EffectBase {
 public:
  static constexpr const char* kImageName = "tempbuffer";

  TempBufferOutput();
  std::shared_ptr<EffectBase> create() const override;
  void outputVideo(EffectContext& context, Media::RenderBuffer& frame,
                   const std::shared_ptr<Media::ResourceBuffer>& picture) override;
  // The context's view without placement: origin, no rotation, scale and alpha 1.
  OutputView getOutputView(EffectContext& context) override;
};

}  // namespace Effect
