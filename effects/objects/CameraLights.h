#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/FilterBase.h"
#include "graphics/PixelShader.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ShaderList.h"

namespace Effect {

// The header of the camera's filters: a filter under the menu label "カメラ制御", for the camera's
// lights (media CameraLight) or for the objects it films (media Video).
template <typename Derived>
class CameraFilter : public EffectBase {
 public:
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<Derived>(); }

 protected:
  CameraFilter(const wchar_t* name, EffectMedia media)
      : EffectBase(name, EffectKind::Filter, media, static_cast<EffectMenuClass>(media)) {
    label = L"カメラ制御";
  }
};

// "並行光源(カメラ制御)": a directional light from "緯度" and "経度" (rolled by "傾き"), casting
// shadows over "影の範囲" when "影を付ける" is on. It draws nothing: its pre-input slot, which the
// camera runs at its scope begin, appends the light to the frame.
class CameraLight final : public CameraFilter<CameraLight> {
 public:
  CameraLight();
  void preInputVideo(EffectContext& context) override;
  bool onItemEvent(EffectItemEvent& event) override;
  void updateItemState() override;

  // The light's record at the context's time.
  Media::RenderBuffer::LightRecord makeRecord(const EffectContext& context) const;

  EffectItemNumber latitude{items, L"緯度", 0, -3600, 3600, 0.01};
  EffectItemNumber longitude{items, L"経度", 0, -3600, 3600, 0.01};
  EffectItemNumber tilt{items, L"傾き", 0, -3600, 3600, 0.01};
  EffectItemNumber brightness{items, L"明るさ", 50, 0, 200, 0.01};
  EffectItemColor color{items, L"色", 0xFFFFFF};
  EffectItemCheck shadow{items, L"影を付ける", true};
  EffectItemInteger shadowRange{items, L"影の範囲", 20000, 1000, 100000};
};

// "環境光(カメラ制御)": light from everywhere, of "明るさ" and "色".
class CameraLightAmbient final : public CameraFilter<CameraLightAmbient> {
 public:
  CameraLightAmbient();
  void preInputVideo(EffectContext& context) override;
  Media::RenderBuffer::LightRecord makeRecord(const EffectContext& context) const;

  EffectItemNumber brightness{items, L"明るさ", 50, 0, 200, 0.01};
  EffectItemColor color{items, L"色", 0xFFFFFF};
};

// What the light bloom blurs with: the shared box blur of the blur filter (its passes in runs of
// pixels, whatever the radius), transparent outside the picture.
struct CameraLightBloomResource {
  CameraLightBloomResource();
  BokashiFilter blur;
};

// "ライトブルーム(カメラ制御)": the light above 1.0 of the finished camera frame, blurred four times
// with growing radii and added to the frame. Runs in the control slot at the camera's scope end.
class CameraLightBloom final
    : public ResourceFilter<CameraLightBloom, CameraLightBloomResource, CameraFilter<CameraLightBloom>> {
 public:
  CameraLightBloom();
  void controlVideo(EffectContext& context) override;
  // One box blur of radius n along the rows and the columns, transparent outside; n 0 keeps r.
  std::shared_ptr<Media::ResourceBuffer> blurPair(std::shared_ptr<Media::ResourceBuffer> r, int32_t n);

  EffectItemNumber strength{items, L"強さ", 100, 0, 500, 0.1};
  EffectItemNumber spread{items, L"拡散", 400, 0, 2000, 1};
};

// "材質設定(カメラ制御)": the shine of the object under the camera's lights.
class MaterialSetting final : public CameraFilter<MaterialSetting> {
 public:
  MaterialSetting();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber gloss{items, L"光沢度", 70, 0, 100, 1};
};

// "カメラ制御オプション": whether the object turns to face the camera and hides its back faces.
class CameraOption final : public CameraFilter<CameraOption> {
 public:
  CameraOption();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemSelect facing;
  EffectItemCheck hideBack{items, L"裏面を表示しない", false};
};

}  // namespace Effect
