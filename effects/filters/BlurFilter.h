#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

struct RadialBlurResource {
  RadialBlurResource();
  Media::PixelShader radial;
  // sampleNum int, sampleStep float, center float2 (input pixels), offset float2 (output to input)
  Shader::ConstantBufferCopy<32> constant;
};

// "放射ブラー": smears every pixel towards a centre point; its radialBlur is also called on the
// registered prototype by the light effects and the scene changes.
class BlurFilter final : public ResourceFilter<BlurFilter, RadialBlurResource> {
 public:
  BlurFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // A new image (the input is left to the caller): range in percent of the way to the centre,
  // which sits at (x, y) from the picture's middle. Unless fixed the image grows so that nothing
  // is cut, and the view's centre moves by the growth's asymmetry so the picture stays in place.
  std::shared_ptr<Media::ResourceBuffer> radialBlur(Media::ResourceBuffer& image, OutputView& view, float range,
                                                    float x, float y, bool fixed);

  EffectItemNumber range{items, L"範囲", 20, 0, 80, 0.01};
  EffectItemNumber x{items, L"X", 0, -2000, 2000, 0.1};
  EffectItemNumber y{items, L"Y", 0, -2000, 2000, 0.1};
  EffectItemCheck fixedSize{items, L"サイズ固定", false};
};

struct DirectionalBlurResource {
  DirectionalBlurResource();
  Media::PixelShader directional;
  // offset float2, step float2, stepRatio float, sampleNum int
  Shader::ConstantBufferCopy<32> constant;
};

// "方向ブラー": smears along one direction (angle 0 vertical), forwards and backwards.
class BlurDirectionFilter final : public ResourceFilter<BlurDirectionFilter, DirectionalBlurResource> {
 public:
  BlurDirectionFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // A new image (the input is left to the caller); ratio is the length of the backward steps
  // relative to the forward ones.
  std::shared_ptr<Media::ResourceBuffer> directionalBlur(Media::ResourceBuffer& image, float range, float angle,
                                                         float ratio, bool fixed);

  EffectItemNumber range{items, L"範囲", 20, 0, 1000, 1};
  EffectItemNumber angle{items, L"角度", 50, -3600, 3600, 0.01};
  EffectItemCheck fixedSize{items, L"サイズ固定", false};
};

}  // namespace Effect
