#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/Direct3DService.h"
#include "graphics/ShaderBase.h"
#include "graphics/ShaderCompile.h"

namespace Media {

// A compute shader and its dispatch. The caller binds its unordered-access views
// (Direct3DService::setComputeUav) and inputs.
class ComputeShader : public ShaderBase, public ShaderCompile {
 public:
  ComputeShader();

  void loadFromMemory(const void* bytecode, size_t size);
  // Profile "cs_5_0", then load.
  void compileFromMemory(const std::string& sourceName, const std::string& source, const std::string& entryPoint);
  // Binds this shader unless the service's cache holds it, then runs x by y by z thread groups.
  void dispatch(uint32_t x, uint32_t y, uint32_t z);

  Direct3DService& Direct3D;
  Gpu::ComputeShaderPtr shader;
};

}  // namespace Media
