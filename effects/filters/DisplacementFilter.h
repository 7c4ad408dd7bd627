#pragma once

#include <memory>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

struct DisplacementResource {
  DisplacementResource();
  Media::PixelShader move;    // modes 0 and 1
  Media::PixelShader rotate;  // mode 2
  // offset float2, len float2, inverseMaskSize float2, angleS float, angleC float, type int, then
  // at 48 the map window float4
  Shader::ConstantBufferCopy<64> constant;
};

// "ディスプレイスメントマップ": moves, scales or turns the picture's pixels by the colours of a map
// (a figure, a scene or an image file).
class DisplacementFilter final
    : public ResourceFilter<DisplacementFilter, DisplacementResource, AnchorVideoFilter<DisplacementFilter>> {
 public:
  DisplacementFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  void preInputVideo(EffectContext& context) override;
  bool isReferenceScene(const Edit::Scene& scene) override;
  int32_t getReferenceScene() override;
  // time comes in as the object's length in seconds; with the map scene stretched over the object
  // the frame is mapped into it.
  bool getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) override;
  void updateItemState() override;
  bool onItemEvent(EffectItemEvent& event) override;
  bool acceptDropFile(const std::wstring& path) override;

  EffectItemNumber x{items, L"X", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumber y{items, L"Y", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumberGroup position{items, L"Group", {&x, &y}};
  EffectItemNumber rotation{items, L"回転", 0, -3600.0, 3600.0, 0.01};
  EffectItemNumber size{items, L"サイズ", 200, 0, 4000.0, 1.0};
  EffectItemNumber aspect{items, L"縦横比", 0, -100.0, 100.0, 0.001};
  EffectItemNumber blur{items, L"ぼかし", 5, 0, 1000.0, 1.0};
  EffectItemNumber moveX{items, L"変形X", 0, -5000.0, 5000.0, 0.01};
  EffectItemNumber moveY{items, L"変形Y", 0, -5000.0, 5000.0, 0.01};
  EffectItemNumber scale{items, L"拡大変形", 0, -5000.0, 5000.0, 0.01};
  EffectItemNumber scaleAspect{items, L"拡大縦横", 0, -100.0, 100.0, 0.001};
  EffectItemNumber turn{items, L"回転変形", 0, -5000.0, 5000.0, 0.01};
  EffectItemSelect method;
  EffectItemMaskSelect map{items, L"マップの種類"};
  EffectItemCheck fitScene{items, L"シーンの長さを合わせる", false};
  EffectItemCheck fitSize{items, L"元のサイズに合わせる", false};
};

}  // namespace Effect
