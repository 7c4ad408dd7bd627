#pragma once

#include <memory>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

struct FrameLineResource {
  FrameLineResource();
  Media::PixelShader solid;
  Media::PixelShader pattern;
  // color float4, center float2, offset float2, dist float2, radius float, len float
  Shader::ConstantBufferCopy<48> constant;
};

// "枠線": grows the picture and draws a frame around it, solid or filled with a tiled pattern,
// with rounded corners.
class FrameLineFilter final : public ResourceFilter<FrameLineFilter, FrameLineResource> {
 public:
  FrameLineFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  void preInputVideo(EffectContext& context) override;
  bool acceptDropFile(const std::wstring& path) override;
  bool isReferenceScene(const Edit::Scene& scene) override;
  int32_t getReferenceScene() override;
  bool getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) override;

  EffectItemNumber x{items, L"X", 0, -1000.0, 1000.0, 1.0};
  EffectItemNumber y{items, L"Y", 0, -1000.0, 1000.0, 1.0};
  EffectItemNumber size{items, L"サイズ", 10, 0, 1000.0, 1.0};
  EffectItemNumber roundness{items, L"丸み", 0, 0, 1000.0, 1.0};
  EffectItemColor color{items, L"枠色", 0xFFFFFF};
  EffectItemMediaFile pattern{items, L"パターン画像"};
};

struct ImageCompositeResource {
  ImageCompositeResource();
  Media::PixelShader composite;
  // scale float2, offset float2, type int
  Shader::ConstantBufferCopy<32> constant;
};

// "画像合成": composites an image, a video frame or a scene into the object's picture in one of
// five modes, scaled, moved and optionally tiled.
class ImageComposite final
    : public ResourceFilter<ImageComposite, ImageCompositeResource, AnchorVideoFilter<ImageComposite>> {
 public:
  ImageComposite();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  void preInputVideo(EffectContext& context) override;
  bool acceptDropFile(const std::wstring& path) override;
  bool isReferenceScene(const Edit::Scene& scene) override;
  int32_t getReferenceScene() override;
  bool getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) override;
  void updateItemState() override;
  bool onItemEvent(EffectItemEvent& event) override;

  EffectItemNumber x{items, L"X", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumber y{items, L"Y", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumberGroup position{items, L"Group", {&x, &y}};
  EffectItemNumber zoom{items, L"拡大率", 100, 0, 800.0, 0.01};
  EffectItemSelect mode;
  EffectItemMediaFile image{items, L"画像"};
  EffectItemCheck tile{items, L"ループ画像", true};
  EffectItemCheck loop{items, L"ループ再生", true};
};

}  // namespace Effect
