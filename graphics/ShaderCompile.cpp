/*
 * Wraps the platform's HLSL compiler and shader reflection so that failures reach callers as
 * exceptions and not as result codes.
 */
#include "graphics/ShaderCompile.h"

#include "foundation/Exception.h"
#include "platform/gpu/ShaderCompiler.h"

namespace Media {

std::vector<uint32_t> ShaderCompile::compileFromMemory(const std::string& sourceName, const std::string& source,
                                                       const std::string& entryPoint, const std::string& profile) {
  constexpr const char* place = "Media::ShaderCompile::compileFromMemory";
  Platform::Gpu::CompileOutput output = Platform::Gpu::compileHlsl(sourceName, source, entryPoint, profile);
  // Empty output counts as a failure even when the result is kOk. Compiler messages, when there
  // are any, take precedence over the result code in the exception.
  if (output.result != Platform::Gpu::kOk || output.spirv.empty()) {
    if (!output.messages.empty()) throw System::makeException(place, "D3DCompile() failed", output.messages.c_str());
    throw System::makeFailedCallException("D3DCompile", place, output.result);
  }
  // The move is needed because spirv is a member of a local and would otherwise be copied.
  return std::move(output.spirv);
}

Platform::Gpu::ShaderReflection ShaderCompile::getShaderReflection(const void* bytecode, size_t size) {
  Platform::Gpu::ShaderReflection reflection;
  const Platform::Gpu::Result result = Platform::Gpu::reflectShader(bytecode, size, reflection);
  if (result != Platform::Gpu::kOk) {
    throw System::makeFailedCallException("D3DReflect", "Media::ShaderCompile::getShaderReflection", result);
  }
  return reflection;
}

}  // namespace Media
