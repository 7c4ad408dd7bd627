/*
 * Builds the shared drawing resources and publishes them through installed pointers, which the
 * small base classes at the end copy when an object is made. Those copies are not refreshed, so an
 * object made before the registry keeps its null or earlier pointers, and none may be used after
 * the registry is gone.
 */
#include "graphics/GraphicsResourceRegistry.h"

#include "effect/EffectItemReference.h"
#include "graphics/NoiseTexture.h"

namespace Media {

GraphicsResourceRegistry::GraphicsResourceRegistry()
    : figures(shapes, [this](int32_t index, const std::wstring& name) { figureNames.add(index, name); }),
      noiseTexture([](std::shared_ptr<ResourceBuffer>& made) { made = Noise::upload(Noise::makePermutation()); }),
      smoothNoiseTexture([](std::shared_ptr<ResourceBuffer>& made) { made = Noise::upload(Noise::makeSmooth()); }),
      builtins_{&shaderList, &samplerStates, &blendStates, &rasterizerStates} {
  transitions.load(shapes);
  // The set is prepared before it is installed, so that users never pick up an unprepared one.
  prepareBuiltinShaders(builtins_);
  previousBuiltins_ = BuiltinShaders::installed();
  BuiltinShaders::install(&builtins_);
  Resource::StrokeStyleResource::setList(&strokeStyles);
  Effect::EffectItemFigureSelect::installFigureNames(&figureNames);
}

GraphicsResourceRegistry::~GraphicsResourceRegistry() {
  Effect::EffectItemFigureSelect::installFigureNames(nullptr);
  Resource::StrokeStyleResource::setList(nullptr);
  // The earlier set comes back only if this one is still installed; a set installed later is left
  // alone.
  if (BuiltinShaders::installed() == &builtins_) BuiltinShaders::install(previousBuiltins_);
}

}  // namespace Media

namespace Resource {

namespace {
Media::GraphicsResourceRegistry* registry() { return Media::GraphicsResourceRegistry::instance(); }
}  // namespace

ShaderResource::ShaderResource() {
  const Media::BuiltinShaders* builtins = Media::BuiltinShaders::installed();
  shaderList = builtins ? builtins->shaders : nullptr;
}

ShaderStateResource::ShaderStateResource() {
  const Media::BuiltinShaders* builtins = Media::BuiltinShaders::installed();
  samplerStates = builtins ? builtins->samplers : nullptr;
  blendStates = builtins ? builtins->blends : nullptr;
  rasterizerStates = builtins ? builtins->rasterizers : nullptr;
}

FontResource::FontResource() : textFormatList(registry() ? &registry()->textFormats : nullptr) {}

FigureResource::FigureResource() : figureList(registry() ? &registry()->figures : nullptr) {}

TransitionResource::TransitionResource() : transitionList(registry() ? &registry()->transitions : nullptr) {}

}  // namespace Resource
