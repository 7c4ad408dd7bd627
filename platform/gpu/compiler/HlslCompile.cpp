/*
 * Compiles one HLSL text to SPIR-V words through shaderc. compileHlslInProcess picks the shader
 * stage from the profile, sets the options, runs the compile and copies messages and words into
 * its answer. During the compile shaderc calls resolveInclude for an #include and hands the result
 * to releaseInclude once done with it. Nothing is kept between calls: compiler, options and result
 * are made and released within one.
 */
#include "platform/gpu/ShaderCompiler.h"

#include <shaderc/shaderc.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/gpu/ShaderReflect.h"

// The compiling itself, without a process around it: linked into the compiler program
// (main.cpp beside this file) and, for the tests, into the platform library.
namespace Platform::Gpu {

namespace {

// The shaderc struct holds bare pointers, so the strings they point to live in the same heap
// object and stay valid until releaseInclude.
struct IncludeResult {
  shaderc_include_result result{};
  std::string name;
  std::string content;
};

// Keeps the trailing separator so that a file name can be appended directly: "a/b.hlsl" gives
// "a/", while a bare "b.hlsl" gives an empty folder and leaves the path relative to the working
// directory.
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A relative name is looked up beside the file that asks for it, so nested includes resolve from
// their own folder; the include type and depth are ignored.
shaderc_include_result* resolveInclude(void*, const char* requested, int, const char* requesting, size_t) {
  auto* include = new IncludeResult;
  const std::string path = requested[0] == '/' ? std::string(requested) : folderOf(requesting) + requested;
  std::ifstream file(path, std::ios::binary);
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    include->name = path;
    include->content = text.str();
  } else {
    include->content = "cannot open include file: " + path;  // an empty name marks the failure
  }
  // Taken only once the strings have their final content, since assigning to them can move their
  // buffers.
  include->result.source_name = include->name.c_str();
  include->result.source_name_length = include->name.size();
  include->result.content = include->content.c_str();
  include->result.content_length = include->content.size();
  include->result.user_data = include;
  return &include->result;
}

void releaseInclude(void*, shaderc_include_result* result) { delete static_cast<IncludeResult*>(result->user_data); }

// Looks only at the prefix: "vs_5_0" and "vs_4_0" both mean a vertex shader. On false, kind is
// left unset and must not be read.
bool shaderKind(const std::string& profile, shaderc_shader_kind& kind) {
  if (profile.rfind("vs_", 0) == 0)
    kind = shaderc_vertex_shader;
  else if (profile.rfind("ps_", 0) == 0)
    kind = shaderc_fragment_shader;
  else if (profile.rfind("cs_", 0) == 0)
    kind = shaderc_compute_shader;
  else
    return false;
  return true;
}

}  // namespace

CompileOutput compileHlslInProcess(const std::string& sourceName, std::string_view source,
                                   const std::string& entryPoint, const std::string& profile) {
  CompileOutput out;
  shaderc_shader_kind kind;
  if (!shaderKind(profile, kind)) {
    out.result = kCompileFailed;
    return out;
  }
  std::unique_ptr<shaderc_compiler, decltype(&shaderc_compiler_release)> compiler(shaderc_compiler_initialize(),
                                                                                  shaderc_compiler_release);
  std::unique_ptr<shaderc_compile_options, decltype(&shaderc_compile_options_release)> options(
      shaderc_compile_options_initialize(), shaderc_compile_options_release);
  if (!compiler || !options) {
    out.result = kCompileFailed;
    return out;
  }
  shaderc_compile_options_t o = options.get();
  // Keep these in step with the glslc flags of graphics/shaders/shaders.cmake.
  shaderc_compile_options_set_source_language(o, shaderc_source_language_hlsl);
  shaderc_compile_options_set_target_env(o, shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_1);
  shaderc_compile_options_set_target_spirv(o, shaderc_spirv_version_1_3);
  shaderc_compile_options_set_hlsl_io_mapping(o, true);
  shaderc_compile_options_set_hlsl_functionality1(o, true);
  shaderc_compile_options_set_auto_bind_uniforms(o, true);
  // HLSL counts b, t, s and u registers separately, but a Vulkan descriptor set has a single range
  // of binding numbers. The base is added to the register number, so t3 becomes
  // kShaderResourceBindingBase + 3.
  shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_buffer, kConstantBufferBindingBase);
  shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_texture, kShaderResourceBindingBase);
  shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_sampler, kSamplerBindingBase);
  shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_unordered_access_view, kUnorderedAccessBindingBase);
  // Not optimised here: the optimiser drops inputs a shader declares but does not read, and the
  // drawing code chooses how to draw a shader by its declared inputs. Drivers optimise anyway.
  shaderc_compile_options_set_generate_debug_info(o);
  shaderc_compile_options_set_optimization_level(o, shaderc_optimization_level_zero);
  shaderc_compile_options_set_warnings_as_errors(o);
  shaderc_compile_options_set_include_callbacks(o, resolveInclude, releaseInclude, nullptr);

  const std::string text(source);
  std::unique_ptr<shaderc_compilation_result, decltype(&shaderc_result_release)> result(
      shaderc_compile_into_spv(compiler.get(), text.c_str(), text.size(), kind, sourceName.c_str(), entryPoint.c_str(),
                               o),
      shaderc_result_release);
  if (!result) {
    out.result = kCompileFailed;
    return out;
  }
  // Read before the status check, so a failed compile still returns its text.
  if (const char* message = shaderc_result_get_error_message(result.get())) out.messages = message;
  if (shaderc_result_get_compilation_status(result.get()) != shaderc_compilation_status_success) {
    out.result = kCompileFailed;
    return out;
  }
  const size_t bytes = shaderc_result_get_length(result.get());
  // The length is in bytes and a SPIR-V word takes four: 20 bytes make 5 words. They are copied
  // because the bytes belong to result and go away with it.
  out.spirv.resize(bytes / 4);
  std::memcpy(out.spirv.data(), shaderc_result_get_bytes(result.get()), out.spirv.size() * 4);
  return out;
}

}  // namespace Platform::Gpu
