#pragma once

#include <memory>

#include "effect/EffectItemSelect.h"
#include "foundation/Singleton.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ComResource.h"
#include "graphics/FigureList.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ResourceFontFace.h"
#include "graphics/ResourcePath.h"
#include "graphics/ResourceStrokeStyle.h"
#include "graphics/ResourceText.h"
#include "graphics/ShaderList.h"
#include "graphics/ShaderStateList.h"
#include "graphics/TransitionList.h"

namespace Media {

template <>
struct ComResourceName<ResourceBuffer> {
  static constexpr const char* value = "ID3D11Texture2D";
};

// The process-wide record of the drawing resources many parts share: the interface's stroke styles
// and text formats, the built-in shapes, the pipeline state lists and built-in shaders, the native
// controls' fonts, the figures, the wipes and the two noise textures. Built once at start-up on the
// UI thread, after the 2D and GPU services (which it needs) and before the event service; gone at
// shutdown before them. While it lives it installs its shaders and states as the layer's built-in
// set, its stroke styles for the stroke-style users and its figure names for the figure items.
// Nothing here locks: the interface resources are used on the UI thread, the GPU ones (states,
// shaders, noise, wipe masks) on the render threads one at a time.
class GraphicsResourceRegistry {
 public:
  GraphicsResourceRegistry();
  ~GraphicsResourceRegistry();
  GraphicsResourceRegistry(const GraphicsResourceRegistry&) = delete;
  GraphicsResourceRegistry& operator=(const GraphicsResourceRegistry&) = delete;

  static GraphicsResourceRegistry* instance() { return System::Singleton<GraphicsResourceRegistry>::instance(); }
  // Throws when the registry does not exist.
  static GraphicsResourceRegistry& get() { return System::Singleton<GraphicsResourceRegistry>::get(); }

  // ---- the shared shaders by what they compute ----
  Shader::ConstantBufferCopy<16>& sharedConstant() { return shaderList.constant16; }
  PixelShader& copyShader() { return shaderList.copy; }
  PixelShader& offsetCopyShader() { return shaderList.copyOffset; }
  PixelShader& offsetClampShader() { return shaderList.copyOffsetClamp; }
  PixelShader& exponentShader() { return shaderList.expandLight; }
  PixelShader& logarithmShader() { return shaderList.compressLight; }
  PixelShader& rowAverageShader() { return shaderList.averageX; }
  PixelShader& columnAverageShader() { return shaderList.averageY; }
  PixelShader& brightPassShader() { return shaderList.brightPass; }
  PixelShader& colorFillShader() { return shaderList.fillColor; }
  PixelShader& alphaScaleShader() { return shaderList.copyAlpha; }
  PixelShader& alphaColorShader() { return shaderList.alphaColor; }
  PixelShader& blendModeShader() { return shaderList.blendFrame; }
  PixelShader& wipeShader() { return shaderList.luminanceMask; }
  PixelShader& enlargeHorizontalShader() { return shaderList.stretchLinearX; }
  PixelShader& enlargeVerticalShader() { return shaderList.stretchLinearY; }
  PixelShader& shrinkHorizontalShader() { return shaderList.shrinkAreaX; }
  PixelShader& shrinkVerticalShader() { return shaderList.shrinkAreaY; }
  PixelShader& textureShader() { return shaderList.sampleCopy; }
  VertexShader& quadVertexShader() { return shaderList.fullScreenUvVS; }

  // ---- the noise textures, made on first request ----
  // The permutation noise: every (k + 0.5) / 65536 once.
  ResourceBuffer* uniformNoiseTable() { return noiseTexture.createResource(); }
  // The smoothed noise in [-0.5, 0.5].
  ResourceBuffer* smoothNoiseTable() { return smoothNoiseTexture.createResource(); }

  // Members in the order they are built (and destroyed in reverse).
  Resource::StrokeStyleList strokeStyles;
  Resource::TextFormatList textFormats;
  Resource::BuiltinShapes shapes;
  Shader::SamplerStateList samplerStates;
  Shader::BlendStateList blendStates;
  Shader::RasterizerStateList rasterizerStates;
  Shader::ShaderList shaderList;
  Resource::GdiFontList gdiFonts;
  Effect::EffectItemSelect::SharedList figureNames;
  Resource::FigureList figures;
  Resource::TransitionList transitions;
  ComResource<ResourceBuffer> noiseTexture;
  ComResource<ResourceBuffer> smoothNoiseTexture;

 private:
  BuiltinShaders builtins_;
  const BuiltinShaders* previousBuiltins_ = nullptr;  // a set installed before, back when this goes
};

}  // namespace Media

// Bases of classes that draw with the registry's resources: plain pointers into it, taken when the
// object is made (null while there is none). They own nothing.
namespace Resource {

// The built-in shader list (the registry's, or the built-in set installed without it).
class ShaderResource {
 public:
  ShaderResource();
  Shader::ShaderList* shaderList;
};

class ShaderStateResource {
 public:
  ShaderStateResource();
  Shader::SamplerStateList* samplerStates;
  Shader::BlendStateList* blendStates;
  Shader::RasterizerStateList* rasterizerStates;
};

class FontResource {
 public:
  FontResource();
  TextFormatList* textFormatList;
};

class FigureResource {
 public:
  FigureResource();
  FigureList* figureList;
};

class TransitionResource {
 public:
  TransitionResource();
  TransitionList* transitionList;
};

}  // namespace Resource
