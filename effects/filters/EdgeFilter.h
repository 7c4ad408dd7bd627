#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemReference.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"
#include "render/cache/CacheInstance.h"

namespace Effect {

struct EdgeResource {
  EdgeResource();
  Media::PixelShader color;
  Media::PixelShader luminance;
  Media::PixelShader alpha;
  // color float4, limit float, ratio float
  Shader::ConstantBufferCopy<32> constant;
};

// "エッジ抽出": replaces the picture by the edges of its luma, its alpha or its colour.
class EdgeFilter final : public ResourceFilter<EdgeFilter, EdgeResource> {
 public:
  EdgeFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  // The two checks exclude each other: turning one on turns the other off.
  bool onItemEvent(EffectItemEvent& event) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 1000.0, 0.1};
  EffectItemNumber threshold{items, L"しきい値", 0, -100.0, 100.0, 0.01};
  EffectItemColor color{items, L"色", 0xFFFFFF};
  EffectItemCheck luminanceEdge{items, L"輝度エッジを抽出", true};
  EffectItemCheck alphaEdge{items, L"透明度エッジを抽出", false};
};

struct BevelResource {
  BevelResource();
  Media::PixelShader bevel;
  // step float2, depth float, sampleNum int
  Shader::ConstantBufferCopy<16> constant;
};

// "凸エッジ": lights and shades the picture along its alpha outline from one direction.
class BevelFilter final : public ResourceFilter<BevelFilter, BevelResource> {
 public:
  BevelFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber width{items, L"幅", 4, 0, 100.0, 1.0};
  EffectItemNumber height{items, L"高さ", 1, 0, 3.0, 0.01};
  EffectItemNumber angle{items, L"角度", 45, -3600.0, 3600.0, 0.01};
};

struct BorderResource {
  BorderResource();
  // Integer loads around the pixel, and samples over a reduced picture for large sizes; in the
  // border colour or in the tiled pattern (texture 1). Each lays the picture over the border.
  Media::PixelShader color;
  Media::PixelShader colorSampled;
  Media::PixelShader pattern;
  Media::PixelShader patternSampled;
  // color float4, offset float2, step float2, ratio float2, range int, inverseRange float, limit float,
  // the picture's place in the border int2
  Shader::ConstantBufferCopy<64> constant;
};

// "縁取り": a border of a colour or a pattern image around the object; the picture grows by the
// border's size on every side.
class BorderFilter final : public ResourceFilter<BorderFilter, BorderResource>, public Cache::CacheInstance {
 public:
  // Sizes above this take the reduced picture.
  static constexpr int32_t kDirectLimit = 40;

  BorderFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  void preInputVideo(EffectContext& context) override;
  bool acceptDropFile(const std::wstring& path) override;
  bool isReferenceScene(const Edit::Scene& scene) override;
  int32_t getReferenceScene() override;
  bool getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) override;

  EffectItemNumber size{items, L"サイズ", 5, 0, 500.0, 1.0};
  EffectItemNumber blur{items, L"ぼかし", 5, 0, 100.0, 1.0};
  EffectItemColor color{items, L"縁色", 0xFFFFFF};
  EffectItemMediaFile pattern{items, L"パターン画像"};
};

struct DropShadowResource {
  DropShadowResource();
  // The picture over the shadow, from the picture and its blur.
  Media::PixelShader over;
  // color float4, picture's place int2, shadow's place int2
  Shader::ConstantBufferCopy<32> constant;
};

// "ドロップシャドウ": an offset, blurred silhouette in the shadow colour behind the object, in the
// grown picture or drawn into the frame as an object of its own.
class DropShadowFilter final : public ResourceFilter<DropShadowFilter, DropShadowResource> {
 public:
  DropShadowFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber x{items, L"X", -40, -1000.0, 1000.0, 1.0};
  EffectItemNumber y{items, L"Y", 24, -1000.0, 1000.0, 1.0};
  EffectItemNumber density{items, L"濃さ", 40, 0, 100.0, 0.1};
  EffectItemNumber blur{items, L"拡散", 10, 0, 500.0, 1.0};
  EffectItemColor color{items, L"影色", 0x000000};
  EffectItemCheck separate{items, L"影を別オブジェクトで描画", false};
};

struct SharpenResource {
  SharpenResource();
  Media::PixelShader sharpen;
};

// "シャープ": sharpens by adding the picture's difference from its blur.
class ShapeFilter final : public ResourceFilter<ShapeFilter, SharpenResource> {
 public:
  ShapeFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber strength{items, L"強さ", 50, 0, 800.0, 0.1};
  EffectItemNumber range{items, L"範囲", 5, 0, 100.0, 1.0};
};

}  // namespace Effect
