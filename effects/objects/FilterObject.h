#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemReference.h"
#include "effects/anchor/AnchorEffects.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

// "フィルタオブジェクト": runs the filters attached to it over the whole frame composed so far (and
// over the whole mix of the frame's sound) and puts the result back.
// Threads: the pre-input slots on the walks' threads, the control slots on the object workers.
class FilterObject final : public EffectBase {
 public:
  FilterObject();
  std::shared_ptr<EffectBase> create() const override;
  void onRegister(EffectDefine& define) override;
  void preInputVideo(EffectContext& context) override;
  void controlVideo(EffectContext& context) override;
  void outputAnchor(EffectContext& context, int32_t width, int32_t height) override;
  OutputView getOutputView(EffectContext& context) override;
  void preInputAudio(EffectContext& context) override;
  void controlAudio(EffectContext& context) override;
};

// The partial filter's shader and its 32-byte constant: offset int2, offsetMask float2,
// inverseMaskSize float2, angleS float, angleC float.
struct PartEffectResource {
  PartEffectResource();
  Media::PixelShader shader;
  Shader::ConstantBufferCopy<32> constant;
};

// "部分フィルタ": runs its filters (and those of the filter objects right below it) over a copy of
// the frame and blends the result back only inside a mask shape (a figure, a scene or an image)
// placed, turned, sized and blurred by its items; the mask's brightness is the coverage.
// Threads: preInputVideo on the walk's thread; controlVideo and the handles on the object worker.
class PartEffect final : public MoveXYAnchorEffect {
 public:
  PartEffect();
  std::shared_ptr<EffectBase> create() const override;
  void createResource() override;
  void shareResource(const EffectBase& prototype) override;
  void preInputVideo(EffectContext& context) override;
  void controlVideo(EffectContext& context) override;
  OutputView getOutputView(EffectContext& context) override;
  bool isReferenceScene(const Edit::Scene& scene) override;
  bool getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) override;
  int32_t getReferenceScene() override;
  bool acceptDropFile(const std::wstring& path) override;
  // While a mask is chosen: the rectangle of the mask as last drawn, at the current value and, on
  // the focus object with moving coordinates, at every section point, then the movement path.
  void collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width, int32_t height) override;
  void setCurrentAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t flags) override;
  void setSectionAnchor(Render::RenderObject& context, const EffectPtr& self, int32_t point, uint32_t flags) override;
  // Whether the mask item names something (figure 0 "背景" counts).
  bool maskChosen() const;

  EffectItemNumber x{items, L"X", 0, -5000, 5000, 1};
  EffectItemNumber y{items, L"Y", 0, -5000, 5000, 1};
  EffectItemNumberGroup position{items, L"Group", {&x, &y}};
  EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};
  EffectItemNumber size{items, L"サイズ", 100, 0, 4000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  EffectItemNumber blur{items, L"ぼかし", 0, 0, 1000, 1};
  EffectItemMaskSelect mask{items, L"マスクの種類"};
  EffectItemCheck fitScene{items, L"シーンの長さを合わせる", false};
  EffectItemCheck invert{items, L"マスクの反転", false};

  // The mask's displayed size at the last render, for the handles.
  int32_t maskWidth = 0;
  int32_t maskHeight = 0;

 private:
  PartEffectResource& resource() const;
  // The mask's rectangle centred on the point, turned by "回転" at the context's time.
  void addMaskRect(Render::RenderObject& context, const EffectPtr& self, uint32_t id, Vector4 point, uint32_t flags);

  std::shared_ptr<PartEffectResource> resource_;
};

}  // namespace Effect
