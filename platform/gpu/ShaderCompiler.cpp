#include "platform/gpu/ShaderCompiler.h"

#include <fcntl.h>
#include <poll.h>
#include <shaderc/shaderc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/gpu/ShaderReflect.h"

namespace Platform::Gpu {

namespace {

// A failure without a message from the compiler (an unknown profile, a compiler that could not start).
constexpr Result kCompileFailed = static_cast<int32_t>(0x80004005u);

struct IncludeResult {
  shaderc_include_result result{};
  std::string name;
  std::string content;
};

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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
  include->result.source_name = include->name.c_str();
  include->result.source_name_length = include->name.size();
  include->result.content = include->content.c_str();
  include->result.content_length = include->content.size();
  include->result.user_data = include;
  return &include->result;
}

void releaseInclude(void*, shaderc_include_result* result) { delete static_cast<IncludeResult*>(result->user_data); }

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

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads to the end of the pipe; false on an error, or with timedOut set when the deadline passes first.
bool readAll(int fd, std::string& out, std::chrono::steady_clock::time_point deadline, bool& timedOut) {
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    const int ready =
        left.count() > 0 ? poll(&readable, 1, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX))) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) {
      timedOut = true;
      return false;
    }
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// The child's answer on the pipe: result, message length, SPIR-V byte count, then both.
struct WireHeader {
  int32_t result;
  uint32_t messageBytes;
  uint32_t spirvBytes;
};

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
  if (const char* message = shaderc_result_get_error_message(result.get())) out.messages = message;
  if (shaderc_result_get_compilation_status(result.get()) != shaderc_compilation_status_success) {
    out.result = kCompileFailed;
    return out;
  }
  const size_t bytes = shaderc_result_get_length(result.get());
  out.spirv.resize(bytes / 4);
  std::memcpy(out.spirv.data(), shaderc_result_get_bytes(result.get()), out.spirv.size() * 4);
  return out;
}

CompileOutput compileHlsl(const std::string& sourceName, std::string_view source, const std::string& entryPoint,
                          const std::string& profile, std::chrono::milliseconds timeLimit) {
  const auto deadline = std::chrono::steady_clock::now() + timeLimit;
  CompileOutput out;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    out.result = static_cast<int32_t>(0x80070000u | static_cast<uint32_t>(errno));
    return out;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    out.result = static_cast<int32_t>(0x80070000u | static_cast<uint32_t>(errno));
    close(fds[0]);
    close(fds[1]);
    return out;
  }
  if (pid == 0) {
    // The child: a fault must end it, without a core file, and not reach the parent's fault handlers.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) signal(s, SIG_DFL);
    close(fds[0]);
    const CompileOutput child = compileHlslInProcess(sourceName, source, entryPoint, profile);
    const WireHeader header{child.result, static_cast<uint32_t>(child.messages.size()),
                            static_cast<uint32_t>(child.spirv.size() * 4)};
    const bool ok = writeAll(fds[1], &header, sizeof(header)) &&
                    writeAll(fds[1], child.messages.data(), child.messages.size()) &&
                    writeAll(fds[1], child.spirv.data(), child.spirv.size() * 4);
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  std::string answer;
  bool timedOut = false;
  readAll(fds[0], answer, deadline, timedOut);
  close(fds[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    out.result = kCompileFailed;
    out.messages = "the shader compiler did not finish within " + std::to_string(timeLimit.count()) + " ms";
    return out;
  }
  WireHeader header{};
  if (answer.size() >= sizeof(header)) std::memcpy(&header, answer.data(), sizeof(header));
  if (WIFSIGNALED(status) || answer.size() < sizeof(header) ||
      answer.size() != sizeof(header) + header.messageBytes + header.spirvBytes) {
    out.result = kCompileFailed;
    out.messages = WIFSIGNALED(status) ? "the shader compiler stopped with signal " + std::to_string(WTERMSIG(status))
                                       : "the shader compiler gave no answer";
    return out;
  }
  out.result = header.result;
  out.messages.assign(answer.data() + sizeof(header), header.messageBytes);
  out.spirv.resize(header.spirvBytes / 4);
  if (!out.spirv.empty()) {
    std::memcpy(out.spirv.data(), answer.data() + sizeof(header) + header.messageBytes, out.spirv.size() * 4);
  }
  return out;
}

Result reflectShader(const void* code, size_t size, ShaderReflection& out) {
  if (!code || size % 4 != 0) return kInvalidArgument;
  ModuleInfo info;
  const Result result = reflectModule(static_cast<const uint32_t*>(code), size / 4, info);
  if (result == kOk) out = std::move(info.reflection);
  return result;
}

}  // namespace Platform::Gpu
