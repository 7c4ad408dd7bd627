#pragma once

#include <cstddef>
#include <vector>

#include "graphics/Direct3DService.h"
#include "graphics/ShaderCompile.h"

namespace Media {

// A vertex shader with the input layout made from its own input signature.
class VertexShader {
 public:
  VertexShader();
  VertexShader(const VertexShader&) = delete;
  VertexShader& operator=(const VertexShader&) = delete;

  void loadFromMemory(const void* bytecode, size_t size);
  // perInstance: every element steps once per instance instead of once per vertex.
  void createInputLayout(const void* bytecode, size_t size, bool perInstance = false);

  // One element per input parameter, in signature order, reading from slot 0 one after the other.
  // The format follows the parameter's component count and type; a four-component "POSITION" or
  // "NORMAL" reads three values (the fourth comes in as 1).
  static std::vector<Gpu::InputElementDesc> inputElements(const Gpu::ShaderReflection& reflection);

  Direct3DService& Direct3D;
  Gpu::VertexShaderPtr shader;
  Gpu::InputLayoutPtr inputLayout;
};

}  // namespace Media
