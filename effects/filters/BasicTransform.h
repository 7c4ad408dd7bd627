#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"

namespace Effect {

// "座標": moves the object by X, Y and Z; the picture passes through.
class BasicMove final : public MoveXYZAnchorEffect {
 public:
  BasicMove();
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<BasicMove>(); }
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber x{items, L"X", 0, -100000.0, 100000.0, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000.0, 100000.0, 0.01};
  EffectItemNumber z{items, L"Z", 0, -100000.0, 100000.0, 0.01};
  EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
};

// "拡大率": scales the object as a whole and per axis; the picture passes through.
class BasicScale final : public VideoFilter<BasicScale> {
 public:
  BasicScale();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000.0, 0.001};
  EffectItemNumber x{items, L"X", 100, 0, 10000.0, 0.001};
  EffectItemNumber y{items, L"Y", 100, 0, 10000.0, 0.001};
  EffectItemNumber z{items, L"Z", 100, 0, 10000.0, 0.001};
};

// "透明度": makes the object more transparent; the picture passes through.
class BasicAlpha final : public VideoFilter<BasicAlpha> {
 public:
  BasicAlpha();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber transparency{items, L"透明度", 0, 0, 100.0, 0.01};
};

// "回転": turns the object about its three axes (degrees); the picture passes through.
class BasicAngle final : public VideoFilter<BasicAngle> {
 public:
  BasicAngle();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber x{items, L"X", 0, -3600.0, 3600.0, 0.01};
  EffectItemNumber y{items, L"Y", 0, -3600.0, 3600.0, 0.01};
  EffectItemNumber z{items, L"Z", 0, -3600.0, 3600.0, 0.01};
};

// "領域拡張": adds margins around the picture, transparent or repeating the edge ("塗りつぶし").
class BasicExpand final : public VideoFilter<BasicExpand> {
 public:
  BasicExpand();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber top{items, L"上", 0, 0, 4000.0, 1.0};
  EffectItemNumber bottom{items, L"下", 0, 0, 4000.0, 1.0};
  EffectItemNumber left{items, L"左", 0, 0, 4000.0, 1.0};
  EffectItemNumber right{items, L"右", 0, 0, 4000.0, 1.0};
  EffectItemCheck fill{items, L"塗りつぶし", false};
};

// The address shaders: output = input at p * step + offset, p straight or with x and y swapped.
struct BasicRotateResource {
  BasicRotateResource();
  Media::PixelShader straight;
  Media::PixelShader transposed;
};

// "ローテーション": turns the picture by quarter turns (positive clockwise).
class BasicRotate final : public ResourceFilter<BasicRotate, BasicRotateResource> {
 public:
  BasicRotate();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber quarterTurns{items, L"90度回転", 0, -4.0, 4.0, 1.0};
};

struct BasicInvertResource {
  BasicInvertResource();
  Media::PixelShader flip;         // the straight address shader
  Media::PixelShader colorInvert;  // luminance and hue through the fixed YUV pair
  Media::PixelShader alphaInvert;
};

// "反転": flips the picture and inverts its luminance, hue and transparency.
class BasicInvert final : public ResourceFilter<BasicInvert, BasicInvertResource> {
 public:
  BasicInvert();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemCheck flipVertical{items, L"上下反転", false};
  EffectItemCheck flipHorizontal{items, L"左右反転", false};
  EffectItemCheck invertLuminance{items, L"輝度反転", false};
  EffectItemCheck invertHue{items, L"色相反転", false};
  EffectItemCheck invertAlpha{items, L"透明度反転", false};
};

}  // namespace Effect
