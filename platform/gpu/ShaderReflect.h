#pragma once

#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace Platform::Gpu {

// Descriptor bindings of a register kind start at these numbers (binding = base + register); the
// compiler options of the layer and of the build's shader rules use the same bases.
constexpr uint32_t kConstantBufferBindingBase = 0;
constexpr uint32_t kShaderResourceBindingBase = 16;
constexpr uint32_t kSamplerBindingBase = 48;
constexpr uint32_t kUnorderedAccessBindingBase = 64;

struct DescriptorBinding {
  uint32_t binding = 0;
  VkDescriptorType type = VK_DESCRIPTOR_TYPE_SAMPLER;
  uint32_t count = 1;
  ResourceKind kind = ResourceKind::Texture;
  uint32_t slot = 0;  // the register number
};

// A user interface variable: its semantic (upper case with index, "TEXCOORD0") and location.
struct InterfaceLocation {
  std::string semantic;
  uint32_t location = 0;
};

struct ModuleInfo {
  std::string entryPoint;
  ShaderReflection reflection;
  std::vector<DescriptorBinding> bindings;
  std::vector<InterfaceLocation> inputs;
  std::vector<InterfaceLocation> outputs;
  bool writesColor = false;  // a fragment shader with an output at location 0
  bool writesStorage = false;
};

// Reads the module with SPIRV-Cross. Fails with kInvalidArgument for a module it cannot parse or a
// resource outside the register ranges.
[[nodiscard]] Result reflectModule(const uint32_t* words, size_t count, ModuleInfo& out);

}  // namespace Platform::Gpu
