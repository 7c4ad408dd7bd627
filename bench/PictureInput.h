#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderList.h"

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

// An output that composes the picture over the frame with the plain copy shader and no placement.
class PlainOutput final : public Effect::EffectBase {
 public:
  PlainOutput()
      : EffectBase(L"plain", Effect::EffectKind::Output, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  void outputVideo(Effect::EffectContext&, Media::RenderBuffer& frame,
                   const std::shared_ptr<Media::ResourceBuffer>& picture) override {
    const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
    builtins.shaders->copy.drawRenderFromResource(frame, *picture, nullptr, (*builtins.blends)[0].createResource());
  }
};

}  // namespace GpuBench
