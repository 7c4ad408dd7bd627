#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/GpuTypes.h"

// Run-time compiling of HLSL to SPIR-V for the layer (scripts bring their own shaders), with the
// same options as the build's shader rules: Vulkan 1.1 / SPIR-V 1.3, registers mapped to bindings
// at the layer's bases, semantics kept on interface variables, names kept for reflection, optimised,
// warnings treated as errors.
namespace Platform::Gpu {

struct CompileOutput {
  Result result = kOk;   // kOk, or the failure code when there is no message
  std::string messages;  // the compiler's errors and warnings
  std::vector<uint32_t> spirv;
};

// How long the compiler's child process may take before it is killed.
constexpr std::chrono::milliseconds kCompileTimeLimit{60000};

// profile: "vs_5_0", "ps_5_0", "cs_5_0" (any "vs_", "ps_", "cs_" profile). #include "x" resolves
// against the folder of sourceName, then of the including file. The compiler runs in a child
// process, so that a crash inside it ends only the child: that is reported as a failure message.
// The child is forked from a program with threads, where a lock another thread held at the fork
// can stop it for good: once timeLimit has passed it is killed and the compile fails.
[[nodiscard]] CompileOutput compileHlsl(const std::string& sourceName, std::string_view source,
                                        const std::string& entryPoint, const std::string& profile,
                                        std::chrono::milliseconds timeLimit = kCompileTimeLimit);

// The same in this process; for tools and tests that compare the two.
[[nodiscard]] CompileOutput compileHlslInProcess(const std::string& sourceName, std::string_view source,
                                                 const std::string& entryPoint, const std::string& profile);

// Reflection of a SPIR-V module: signatures, constant buffers with member offsets, bound resources.
[[nodiscard]] Result reflectShader(const void* code, size_t size, ShaderReflection& out);

}  // namespace Platform::Gpu
