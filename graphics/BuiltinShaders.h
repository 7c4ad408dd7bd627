#pragma once

#include "graphics/ShaderList.h"
#include "graphics/ShaderStateList.h"

namespace Media {

// The built-in shader list and the three state lists, as the rest of the layer reaches them: the
// full-screen draws, frame copies and format conversions. Their owner installs them at start-up and
// removes them at shutdown; they must outlive every draw.
struct BuiltinShaders {
  Shader::ShaderList* shaders = nullptr;
  Shader::SamplerStateList* samplers = nullptr;
  Shader::BlendStateList* blends = nullptr;
  Shader::RasterizerStateList* rasterizers = nullptr;

  // Raises "built-in shaders not set." when none are installed.
  static const BuiltinShaders& get();
  // The installed set, or null.
  static const BuiltinShaders* installed();
  static void install(const BuiltinShaders* shaders);
};

// Makes the pipelines of the frame copies, which every frame draws from the first one on, and the
// wrapping sampler the model cache's loader thread takes, so that no loader makes it beside a
// render thread.
void prepareBuiltinShaders(const BuiltinShaders& builtins);

// The four lists in the order they are built (samplers, blends, rasterizers, shaders) for a process
// without the graphics resource registry, which otherwise owns them. Installs them while it lives,
// unless another set is installed already.
class BuiltinShaderSet {
 public:
  BuiltinShaderSet();
  ~BuiltinShaderSet();
  BuiltinShaderSet(const BuiltinShaderSet&) = delete;
  BuiltinShaderSet& operator=(const BuiltinShaderSet&) = delete;

  const BuiltinShaders& shaders() const { return record_; }

  Shader::SamplerStateList samplerStates;
  Shader::BlendStateList blendStates;
  Shader::RasterizerStateList rasterizerStates;
  Shader::ShaderList shaderList;

 private:
  BuiltinShaders record_;
  bool installed_ = false;
};

}  // namespace Media
