#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effects/objects/OutputShaderEffect.h"

namespace Effect {

// "オフスクリーン描画": draws the object as the frame would show it (placement, rotation, scale)
// into a frame-sized image and goes on with that image at a neutral placement, so that the
// filters after it act on the object's on-screen look. Once done for an object, later ones pass
// the image through, and the output draws the frame-sized image as it is.
// Threads: filterVideo on the render object thread.
class TempDraw final : public EffectBase, public OutputShaderEffect {
 public:
  TempDraw();
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
};

}  // namespace Effect
