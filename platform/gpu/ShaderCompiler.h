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
// at the layer's bases, semantics kept on interface variables, names kept for reflection, not optimised,
// warnings treated as errors.
namespace Platform::Gpu {

struct CompileOutput {
  Result result = kOk;   // kOk, or the failure code when there is no message
  std::string messages;  // the compiler's errors and warnings
  std::vector<uint32_t> spirv;
};

// A failure without a message from the compiler (an unknown profile, a compiler that could not start).
constexpr Result kCompileFailed = static_cast<int32_t>(0x80004005u);

// How long the compiler program may take before it is killed.
constexpr std::chrono::milliseconds kCompileTimeLimit{60000};

// The compiler program, built with the executables and found in the running executable's folder.
// It takes the profile, the entry point and the source name as its arguments and the source on its
// standard input, and writes its answer on its standard output (compiler/main.cpp).
constexpr const char* kCompilerProgram = "kinelo2-shader-compiler";

// profile: "vs_5_0", "ps_5_0", "cs_5_0" (any "vs_", "ps_", "cs_" profile). #include "x" resolves
// against the folder of sourceName, then of the including file. The compiler runs as a program of
// its own, so that a crash inside it ends only that process: that is reported as a failure message,
// and so is a compiler that has not answered once timeLimit has passed (it is killed). compiler
// names another compiler program than the one beside the executable.
[[nodiscard]] CompileOutput compileHlsl(const std::string& sourceName, std::string_view source,
                                        const std::string& entryPoint, const std::string& profile,
                                        std::chrono::milliseconds timeLimit = kCompileTimeLimit,
                                        const std::string& compiler = {});

// The same in this process: what the compiler program runs, and for tests that compare the two.
[[nodiscard]] CompileOutput compileHlslInProcess(const std::string& sourceName, std::string_view source,
                                                 const std::string& entryPoint, const std::string& profile);

// Reflection of a SPIR-V module: signatures, constant buffers with member offsets, bound resources.
[[nodiscard]] Result reflectShader(const void* code, size_t size, ShaderReflection& out);

}  // namespace Platform::Gpu
