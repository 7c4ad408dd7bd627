#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

struct ColorFilterResource {
  ColorFilterResource();
  Media::PixelShader correct;
  Shader::ConstantBufferCopy<32> constant;
};

// "色調補正": brightness, contrast, hue, luminance and chroma of the straight colour.
class ColorFilter final : public ResourceFilter<ColorFilter, ColorFilterResource> {
 public:
  ColorFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber brightness{items, L"明るさ", 100, 0, 200.0, 0.01};
  EffectItemNumber contrast{items, L"コントラスト", 100, 0, 200.0, 0.01};
  EffectItemNumber hue{items, L"色相", 0, -3600.0, 3600.0, 0.01};
  EffectItemNumber luminance{items, L"輝度", 100, 0, 200.0, 0.01};
  EffectItemNumber chroma{items, L"彩度", 100, 0, 200.0, 0.01};
  EffectItemCheck saturate{items, L"飽和する", true};
};

struct GradationFilterResource {
  GradationFilterResource();
  Media::PixelShader gradient;
  Shader::ConstantBufferCopy<64> constant;
};

// "グラデーション": a linear, circular, rectangular or band gradient composited onto the picture
// by one of the object blend modes; its centre is a handle on the preview.
class GradationFilter final : public MoveXYAnchorEffect {
 public:
  using CommonResource = GradationFilterResource;

  GradationFilter();
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<GradationFilter>(); }
  void createResource() override;
  void shareResource(const EffectBase& prototype) override;
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 100.0, 0.1};
  EffectItemNumber centerX{items, L"中心X", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumber centerY{items, L"中心Y", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
  EffectItemNumber angle{items, L"角度", 0, -3600.0, 3600.0, 0.01};
  EffectItemNumber width{items, L"幅", 100, 0, 2000.0, 1.0};
  EffectItemSelect blend;
  EffectItemSelect shape;
  EffectItemColor startColor{items, L"開始色", 0xFFFFFF, 16};
  EffectItemColor endColor{items, L"終了色", 0, 16};

 private:
  std::shared_ptr<GradationFilterResource> resource_;
};

struct MonochromeFilterResource {
  MonochromeFilterResource();
  Media::PixelShader monochrome;
  Shader::ConstantBufferCopy<32> constant;
};

// "単色化": moves the picture's colours towards one colour, keeping the luminance if asked.
class MonochromeFilter final : public ResourceFilter<MonochromeFilter, MonochromeFilterResource> {
 public:
  MonochromeFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 100.0, 0.1};
  EffectItemColor color{items, L"色", 0xFFFFFF, 10};
  EffectItemCheck keepLuminance{items, L"輝度を保持する", true};
};

// "拡張色設定": hands the picture on; the render context's colour override reads its R, G and B
// for the colour items of the effect before it in the chain.
class ExpandedColorFilter final : public VideoFilter<ExpandedColorFilter> {
 public:
  ExpandedColorFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber r{items, L"R", 255, 0, 255.0, 1.0};
  EffectItemNumber g{items, L"G", 255, 0, 255.0, 1.0};
  EffectItemNumber b{items, L"B", 255, 0, 255.0, 1.0};
  EffectItemNumberGroup rgb{items, L"Group", {&r, &g, &b}};
};

}  // namespace Effect
