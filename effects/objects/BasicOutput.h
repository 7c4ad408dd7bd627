#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/objects/AudioOutput.h"
#include "effects/objects/OutputShaderEffect.h"

namespace Effect {

// The standard drawing outputs: the user's position, centre, rotation, zoom, aspect ratio,
// transparency and blend mode added to the context's view, drawn with drawObject (into the object
// composite's image inside a composite, texel for texel for a picture already placed in frame
// space). Their X, Y, Z group, zoom and Z rotation are the object's handles on the edit preview.
// The items, in order, are the saved keys.
class BasicOutput : public MoveEffect, public OutputShaderEffect {
 public:
  void outputVideo(EffectContext& context, Media::RenderBuffer& frame,
                   const std::shared_ptr<Media::ResourceBuffer>& picture) override;
  OutputView getOutputView(EffectContext& context) override;

  EffectItemGroupLabel drawLabel{items, L"描画"};
  EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
  EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
  EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.01};
  EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.01};
  EffectItemNumber centerZ{items, L"中心Z", 0, -5000, 5000, 0.01};
  EffectItemNumber rotationX{items, L"X軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber rotationY{items, L"Y軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber rotationZ{items, L"Z軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.001};
  EffectItemNumber transparency{items, L"透明度", 0, 0, 100, 0.01};
  EffectItemSelect blendMode;

 protected:
  BasicOutput(const wchar_t* name, EffectMedia media);
};

// "標準描画".
class VideoOutput final : public BasicOutput {
 public:
  VideoOutput();
  std::shared_ptr<EffectBase> create() const override;
};

// "映像再生": the standard drawing of objects whose input gives picture and sound, with the sound's
// volume and balance.
class MovieOutput final : public BasicOutput, public OutputAudioEffect {
 public:
  MovieOutput();
  std::shared_ptr<EffectBase> create() const override;
  void outputAudio(EffectContext& context, Media::AudioBuffer& mix,
                   const std::shared_ptr<Media::AudioBuffer>& sound) override;

  AudioOutputItems sound{items};
};

}  // namespace Effect
