#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "graphics/ResourceBuffer.h"

namespace GpuBench {

// An input that hands out one picture made beforehand, as a media object hands out the picture its
// cache holds.
class PictureInput final : public Effect::EffectBase {
 public:
  explicit PictureInput(std::shared_ptr<Media::ResourceBuffer> picture)
      : EffectBase(L"picture", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video),
        picture(std::move(picture)) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext&) override { return picture; }
  std::shared_ptr<Media::ResourceBuffer> picture;
};

}  // namespace GpuBench
