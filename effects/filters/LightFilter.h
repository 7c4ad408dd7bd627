#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"

namespace Effect {

// The light images and the canvases their halos are added into hold colours above 1 (the bright
// pass reaches 16): they are half floats whatever the pixel format is.

// "発光": the bright parts spill light in four widening halos.
class BloomFilter final : public VideoFilter<BloomFilter> {
 public:
  BloomFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  // Blurs the light image by size and adds it centred on the canvas, whose picture has its pixel
  // (0, 0) at (x, y); consumes the light image.
  void addBlurred(Media::ResourceBuffer& canvas, std::shared_ptr<Media::ResourceBuffer> light, int32_t size, bool fixed,
                  int32_t x, int32_t y);

  EffectItemNumber strength{items, L"強さ", 100, 0, 500, 0.1};
  EffectItemNumber spread{items, L"拡散", 250, 10, 1000, 1};
  EffectItemNumber threshold{items, L"しきい値", 80, 0, 200, 0.1};
  EffectItemNumber spreadSpeed{items, L"拡散速度", 0, 0, 60, 1};
  EffectItemColor lightColor{items, L"光色", 0xFFFFFF, 16};
  EffectItemCheck fixedSize{items, L"サイズ固定", false};
};

// "閃光": a radial flash thrown from a point, in front of or behind the picture, or alone.
class FlashFilter final : public VideoFilter<FlashFilter> {
 public:
  FlashFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
  EffectItemNumber x{items, L"X", 0, -2000, 2000, 0.1};
  EffectItemNumber y{items, L"Y", 0, -2000, 2000, 0.1};
  EffectItemSelect mode;
  EffectItemColor lightColor{items, L"光色", 0xFFFFFF, 16};
  EffectItemCheck fixedSize{items, L"サイズ固定", false};
};

struct DiffusionResource {
  DiffusionResource();
  Media::PixelShader diffusion;
};

// "拡散光": a soft diffuse glow laid over the picture.
class DiffusionFilter final : public ResourceFilter<DiffusionFilter, DiffusionResource> {
 public:
  DiffusionFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber strength{items, L"強さ", 50, 0, 100, 0.1};
  EffectItemNumber spread{items, L"拡散", 12, 0, 500, 1};
  EffectItemCheck fixedSize{items, L"サイズ固定", false};
};

struct LightResource {
  LightResource();
  Media::PixelShader run;     // the runs of a window's first pass
  Media::PixelShader window;  // the window's sum from the runs and the texels after them
  // color float4, axis int2, start int, span int, count int, rest int, mode int, divive float
  Shader::ConstantBufferCopy<48> constant;
};

// "ライト": lights the object with a colour from inside (by its nearby opacity, or its rim against
// the light) and as a halo outside.
class LightFilter final : public ResourceFilter<LightFilter, LightResource> {
 public:
  LightFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 300, 0.1};
  EffectItemNumber spread{items, L"拡散", 25, 0, 500, 1};
  EffectItemNumber ratio{items, L"比率", 0, -100, 100, 0.1};
  EffectItemCheck backLight{items, L"逆光", false};
  EffectItemColor color{items, L"色", 0xFFFFFF};
};

struct GlowResource {
  GlowResource();
  Media::PixelShader streak;  // every sample in one pass
  Media::PixelShader steps;   // a tent of a few samples a pass, or the fall over the tents
  // offset float2, step float2, stepRatio float, sampleNum int
  Shader::ConstantBufferCopy<32> constant;
  // offset float2, step float2, reach int, fall float, smoothFall int
  Shader::ConstantBufferCopy<32> stepConstant;
};

// "グロー": soft glow or star-shaped streaks from the bright parts.
class GlowFilter final : public ResourceFilter<GlowFilter, GlowResource> {
 public:
  GlowFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  // Adds the image to the canvas, centred.
  void addLayer(Media::ResourceBuffer& canvas, Media::ResourceBuffer& image);
  // Adds a streak of length steps forwards and ratio times as long backwards at the angle
  // (degrees, 0 down) from the light image, centred on the canvas. Where its samples would take
  // more than kOnePassBudget texel reads and it reaches as far both ways, the light is first taken
  // in tents of up to kTentTaps samples each side whose steps multiply from pass to pass, together
  // at most 1/kTentShare of the streak wide, and the streak's fall is summed over those tents: the
  // fall between the tents' steps is then interpolated linearly.
  void addStreak(Media::ResourceBuffer& canvas, Media::ResourceBuffer& light, float length, float backward,
                 float degrees);

  static constexpr uint64_t kOnePassBudget = uint64_t{1} << 24;
  static constexpr int32_t kTentTaps = 4;
  static constexpr int32_t kTentShare = 8;

  EffectItemNumber strength{items, L"強さ", 40, 0, 500, 0.01};
  EffectItemNumber spread{items, L"拡散", 50, 0, 500, 1};
  EffectItemNumber angle{items, L"角度", 25, -3600, 3600, 0.01};
  EffectItemNumber threshold{items, L"しきい値", 80, 0, 200, 0.1};
  EffectItemNumber ratio{items, L"比率", 100, 0, 100, 0.1};
  EffectItemNumber blur{items, L"ぼかし", 1, 0, 50, 1};
  EffectItemSelect shape;
  EffectItemColor lightColor{items, L"光色", 0xFFFFFF, 16};
  EffectItemCheck lightOnly{items, L"光成分のみ", false};
  EffectItemCheck fixedSize{items, L"サイズ固定", false};

 private:
  // The streak of n samples of (stepX, stepY) each way through tents; false where none is narrow
  // enough or their image would pass the size limit.
  bool addStreakInSteps(Media::ResourceBuffer& canvas, Media::ResourceBuffer& light, int32_t n, float stepX,
                        float stepY);
};

}  // namespace Effect
