#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "graphics/Direct3DService.h"
#include "graphics/ShaderBase.h"
#include "graphics/ShaderCompile.h"

namespace Media {

class ResourceBuffer;
class RenderBuffer;

// A pixel shader drawn over a whole target. Loading looks at the shader's inputs to choose the
// full-screen quad: position only, or position and texture coordinate; a shader with other inputs
// keeps a draw that does nothing. Each draw operation binds its target, inputs (pixel slots 0 and
// 1), constant buffer (slot 0, left bound) and blend state (none: replace), draws, and unbinds the
// inputs and the target.
class PixelShader : public ShaderBase, public ShaderCompile {
 public:
  using DrawFunction = std::function<void(PixelShader& shader, Gpu::BlendState* blend, const float* factor)>;

  PixelShader();
  ~PixelShader() override;

  void loadFromMemory(const void* bytecode, size_t size);
  // Profile "ps_5_0", then load.
  void compileFromMemory(const std::string& sourceName, const std::string& source, const std::string& entryPoint);
  void initializeDrawFunction(const void* bytecode, size_t size);

  void drawResource(ResourceBuffer& target, Gpu::Buffer* constant, Gpu::BlendState* blend);
  void drawResourceFromResource(ResourceBuffer& target, ResourceBuffer& input, Gpu::Buffer* constant,
                                Gpu::BlendState* blend);
  void drawRenderFromResource(RenderBuffer& target, ResourceBuffer& input, Gpu::Buffer* constant,
                              Gpu::BlendState* blend);
  void drawRenderFromResourceBlend(RenderBuffer& target, ResourceBuffer& input, const float factor[4],
                                   Gpu::BlendState* blend);
  void drawResourceFromResourceBlend(ResourceBuffer& target, ResourceBuffer& input, Gpu::BlendState* blend);
  // Into a picture through a blend state that reads the blend factor (a frame's view as the input
  // serves as well as a picture's).
  void drawResourceFromViewBlend(ResourceBuffer& target, Gpu::ShaderResourceView* input, const float factor[4],
                                 Gpu::BlendState* blend);
  void drawRenderFromResourcePlain(RenderBuffer& target, ResourceBuffer& input);
  void drawResourceFromTwo(ResourceBuffer& target, ResourceBuffer& input0, ResourceBuffer& input1,
                           Gpu::BlendState* blend);
  void drawRenderFromTwo(RenderBuffer& target, ResourceBuffer& input0, ResourceBuffer& input1, Gpu::BlendState* blend);
  void drawRenderFromView(RenderBuffer& target, Gpu::ShaderResourceView* input, Gpu::BlendState* blend);
  void drawRenderFromTwoViews(RenderBuffer& target, Gpu::ShaderResourceView* input0, Gpu::ShaderResourceView* input1,
                              Gpu::BlendState* blend);
  void drawResourceFromRender(ResourceBuffer& target, RenderBuffer& input);
  void drawResourceFromRenderConstant(ResourceBuffer& target, RenderBuffer& input, Gpu::Buffer* constant);

  Direct3DService& Direct3D;
  Gpu::PixelShaderPtr shader;
  DrawFunction drawFunction;

 private:
  template <typename Target>
  void drawInto(Target& target, Gpu::ShaderResourceView* input0, Gpu::ShaderResourceView* input1, Gpu::Buffer* constant,
                Gpu::BlendState* blend, const float* factor);
};

}  // namespace Media
