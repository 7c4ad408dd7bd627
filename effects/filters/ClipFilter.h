#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"
#include "graphics/WipeMask.h"

namespace Effect {

// The flags of the four edge handles of "クリッピング", one per margin item.
namespace ClipFlag {
inline constexpr uint32_t kLeft = 0x20;
inline constexpr uint32_t kRight = 0x40;
inline constexpr uint32_t kTop = 0x80;
inline constexpr uint32_t kBottom = 0x100;
}  // namespace ClipFlag

// "クリッピング": crops the picture by four margins; under singleObject the margins are painted with
// the scene's background instead. Publishes one handle per edge, dragged along its axis.
class ClipFilter final : public AnchorEffectBase {
 public:
  ClipFilter();
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<ClipFilter>(); }
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  void collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width, int32_t height) override;
  // Drags only: the handle's margin follows the mouse along its axis.
  bool anchorEvent(Anchor::AnchorDrag& event) override;

  EffectItemNumber top{items, L"上", 0, 0, 4000.0, 1.0};
  EffectItemNumber bottom{items, L"下", 0, 0, 4000.0, 1.0};
  EffectItemNumber left{items, L"左", 0, 0, 4000.0, 1.0};
  EffectItemNumber right{items, L"右", 0, 0, 4000.0, 1.0};
  EffectItemCheck moveCenter{items, L"中心の位置を変更", false};
};

struct LineClipResource {
  LineClipResource();
  Media::PixelShader halfPlane;
  Media::PixelShader band;
  // offset float2, direction float2, length float, range float
  Shader::ConstantBufferCopy<32> constant;
};

// "斜めクリッピング": clears one side of a line through a point, or keeps or clears a band along it;
// its mask also cuts the horizontal and vertical wipes.
class LineClipFilter final : public ResourceFilter<LineClipFilter, LineClipResource, AnchorVideoFilter<LineClipFilter>>,
                             public Media::MaskLineClip {
 public:
  LineClipFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // Multiplies the image in place by the soft line mask: angle 0 keeps the part above the line
  // through the centre moved by (x, y); a band width keeps (positive) or clears (negative) a band
  // of that width; the soft edge is feather + 1 pixels wide.
  void drawMask(Media::ResourceBuffer& image, float lineAngle, int32_t bandWidth, float centreX, float centreY,
                int32_t feather);
  void clipLine(Media::ResourceBuffer& mask, float lineAngle, float bandWidth, float offsetX, float offsetY,
                int32_t feather) override {
    drawMask(mask, lineAngle, static_cast<int32_t>(bandWidth), offsetX, offsetY, feather);
  }

  EffectItemNumber x{items, L"中心X", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumber y{items, L"中心Y", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumberGroup center{items, L"Group", {&x, &y}};
  EffectItemNumber angle{items, L"角度", 0, -3600.0, 3600.0, 0.01};
  EffectItemNumber blur{items, L"ぼかし", 1, 0, 2000.0, 1.0};
  EffectItemNumber width{items, L"幅", 0, -2000.0, 2000.0, 1.0};
};

struct AngleClipResource {
  AngleClipResource();
  Media::PixelShader narrow;  // fans below 180 degrees
  Media::PixelShader wide;
  // offset float2, directionS float2, directionE float2, directionL float2, range float, limit float
  Shader::ConstantBufferCopy<48> constant;
};

// "扇クリッピング": clears a fan around a point; its mask also cuts the clock wipe.
class AngleClipFilter final
    : public ResourceFilter<AngleClipFilter, AngleClipResource, AnchorVideoFilter<AngleClipFilter>>,
      public Media::MaskFanClip {
 public:
  AngleClipFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // Multiplies the image in place by the soft fan mask: the fan of range degrees from the base
  // angle (centred on it when centring is set) around the centre moved by (x, y) is cleared.
  void drawMask(Media::ResourceBuffer& image, float baseAngle, float rangeAngle, float centreX, float centreY,
                int32_t feather, bool centring);
  void clipFan(Media::ResourceBuffer& mask, float startAngle, float angle, float centreX, float centreY,
               int32_t feather, bool centring) override {
    drawMask(mask, startAngle, angle, centreX, centreY, feather, centring);
  }

  EffectItemNumber x{items, L"中心X", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumber y{items, L"中心Y", 0, -5000.0, 5000.0, 0.1};
  EffectItemNumberGroup center{items, L"Group", {&x, &y}};
  EffectItemNumber base{items, L"基準角", 0, -3600.0, 3600.0, 0.01};
  EffectItemNumber range{items, L"範囲角", 90, -360.0, 360.0, 0.01};
  EffectItemNumber blur{items, L"ぼかし", 1, 0, 2000.0, 1.0};
  EffectItemCheck centred{items, L"基準角を中央にする", false};
};

}  // namespace Effect
