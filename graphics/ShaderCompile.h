#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace Media {

// Run-time compiling and reflection of HLSL shaders for the shader classes.
class ShaderCompile {
 public:
  // Compiles zero-terminated HLSL text with includes resolved against files beside sourceName,
  // optimised, warnings as errors. profile: "ps_5_0", "cs_5_0", "vs_5_0". A failure with compiler
  // messages raises "D3DCompile() failed" with the messages as its note.
  static std::vector<uint32_t> compileFromMemory(const std::string& sourceName, const std::string& source,
                                                 const std::string& entryPoint, const std::string& profile);
  static Platform::Gpu::ShaderReflection getShaderReflection(const void* bytecode, size_t size);
};

}  // namespace Media
