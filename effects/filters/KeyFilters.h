#pragma once

#include <array>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

struct ChromaKeyFilterResource {
  ChromaKeyFilterResource();
  Media::PixelShader difference;
  Media::PixelShader key;
  Media::PixelShader keyBorder;
  Shader::ConstantBufferCopy<48> constant;
};

// "クロマキー": makes the pixels near a key colour's hue and saturation transparent.
class ChromaKeyFilter final : public ResourceFilter<ChromaKeyFilter, ChromaKeyFilterResource> {
 public:
  ChromaKeyFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // A new map of the picture's size: per pixel the colour distance, U, V and the key weight, in
  // half floats (U and V are signed). Leaves this class's constant bound to slot 0 for the pass
  // that reads the map; the picture is not consumed.
  std::shared_ptr<Media::ResourceBuffer> makeDifferenceMap(Media::ResourceBuffer& picture,
                                                           const std::array<float, 4>& keyColor, double hueRange,
                                                           double saturationRange, int32_t border, bool colorCorrection,
                                                           bool transparencyCorrection);

  EffectItemNumber hueRange{items, L"色相範囲", 16, 0, 256.0, 1.0};
  EffectItemNumber saturationRange{items, L"彩度範囲", 96, 0, 256.0, 1.0};
  EffectItemNumber border{items, L"境界補正", 1, 0, 8.0, 1.0};
  EffectItemColor keyColor{items, L"基準色", 0, 16};
  EffectItemCheck colorCorrection{items, L"色彩補正", false};
  EffectItemCheck transparencyCorrection{items, L"透過補正", false};
};

struct ColorChangeFilterResource {
  ColorChangeFilterResource();
  Media::PixelShader change;
  Media::PixelShader changeBorder;
  Shader::ConstantBufferCopy<48> constant;
};

// "特定色域変換": recolours the pixels of one colour range into another colour, through the
// difference map of the registered chroma key.
class ColorChangeFilter final : public ResourceFilter<ColorChangeFilter, ColorChangeFilterResource> {
 public:
  ColorChangeFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber hueRange{items, L"色相範囲", 16, 0, 256.0, 1.0};
  EffectItemNumber saturationRange{items, L"彩度範囲", 96, 0, 256.0, 1.0};
  EffectItemNumber border{items, L"境界補正", 1, 0, 8.0, 1.0};
  EffectItemColor before{items, L"変換前の色", 0, 16};
  EffectItemColor after{items, L"変換後の色", 0xFFFFFF, 16};
  EffectItemCheck colorCorrection{items, L"色彩補正", false};
};

struct ColorKeyFilterResource {
  ColorKeyFilterResource();
  Media::PixelShader mask;
  Media::PixelShader maskBorder;
  Shader::ConstantBufferCopy<32> constant;
};

// "カラーキー": makes the pixels whose luma and chroma all lie near a key colour transparent.
class ColorKeyFilter final : public ResourceFilter<ColorKeyFilter, ColorKeyFilterResource> {
 public:
  ColorKeyFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber luminanceRange{items, L"輝度範囲", 400, 0, 4096.0, 1.0};
  EffectItemNumber chromaRange{items, L"色差範囲", 400, 0, 4096.0, 1.0};
  EffectItemNumber border{items, L"境界補正", 1, 0, 80.0, 1.0};
  EffectItemColor keyColor{items, L"基準色", 0, 16};
};

struct LuminanceKeyFilterResource {
  LuminanceKeyFilterResource();
  Media::PixelShader key;
};

// "ルミナンスキー": makes the dark, bright, outer or reference parts of the luma transparent.
class LuminanceKeyFilter final : public ResourceFilter<LuminanceKeyFilter, LuminanceKeyFilterResource> {
 public:
  LuminanceKeyFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber reference{items, L"基準輝度", 2048, -4096.0, 8192.0, 1.0};
  EffectItemNumber range{items, L"輝度範囲", 512, 0, 4096.0, 1.0};
  EffectItemSelect mode;
};

}  // namespace Effect
