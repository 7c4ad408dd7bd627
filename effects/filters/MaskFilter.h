#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "effects/filters/FilterBase.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

struct MaskResource {
  MaskResource();
  Media::PixelShader mask;
  // offset float2, inverseMaskSize float2, angleS float, angleC float
  Shader::ConstantBufferCopy<32> constant;
};

// "マスク": multiplies the picture by the brightness of a figure, scene or image placed at "X", "Y",
// turned and scaled over it (or keeps only what lies outside it, inverted).
class MaskFilter final : public ResourceFilter<MaskFilter, MaskResource, AnchorVideoFilter<MaskFilter>> {
 public:
  MaskFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  void preInputVideo(EffectContext& context) override;
  bool isReferenceScene(const Edit::Scene& scene) override;
  int32_t getReferenceScene() override;
  // time holds the object's length in seconds: with "シーンの長さを合わせる" the scene's frame becomes
  // the place within it, else the frame's own time in the scene.
  bool getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) override;
  bool acceptDropFile(const std::wstring& path) override;

  EffectItemNumber x{items, L"X", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumber y{items, L"Y", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumberGroup position{items, L"Group", {&x, &y}};
  EffectItemNumber rotation{items, L"回転", 0, -3600.0, 3600.0, 0.01};
  EffectItemNumber size{items, L"サイズ", 100, 0, 4000.0, 1.0};
  EffectItemNumber aspect{items, L"縦横比", 0, -100.0, 100.0, 0.01};
  EffectItemNumber blur{items, L"ぼかし", 0, 0, 1000.0, 1.0};
  EffectItemMaskSelect mask{items, L"マスクの種類"};
  EffectItemCheck fitScene{items, L"シーンの長さを合わせる", false};
  EffectItemCheck invert{items, L"マスクの反転", false};
  EffectItemCheck fitPicture{items, L"元のサイズに合わせる", false};
};

// How far an object is into its fade or wipe: 0..1 coming in and going out, 1 in between.
struct TransitionProgress {
  double in = 1;
  double out = 1;
};
// From the object's start (plus the part's start frame) and end, in the scene's seconds.
TransitionProgress transitionProgress(const EffectContext& context, double fadeIn, double fadeOut);

// "フェード": fades the object in after its start and out before its end through its transparency.
class FadeFilter final : public VideoFilter<FadeFilter> {
 public:
  FadeFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber fadeIn{items, L"イン", 0.5, 0, 10.0, 0.01};
  EffectItemNumber fadeOut{items, L"アウト", 0.5, 0, 10.0, 0.01};
};

// "ワイプ": reveals the object after its start and hides it before its end through a wipe mask of
// the render resources' transition list.
class WipeFilter final : public VideoFilter<WipeFilter>, public Resource::TransitionResource {
 public:
  WipeFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber fadeIn{items, L"イン", 0.5, 0, 10.0, 0.01};
  EffectItemNumber fadeOut{items, L"アウト", 0.5, 0, 10.0, 0.01};
  EffectItemNumber blur{items, L"ぼかし", 2, 0, 100.0, 1.0};
  EffectItemSelect kind;
  EffectItemCheck keepAspect{items, L"縦横比固定", true};
  EffectItemCheck invertIn{items, L"反転(イン)", false};
  EffectItemCheck invertOut{items, L"反転(アウト)", false};
};

}  // namespace Effect
