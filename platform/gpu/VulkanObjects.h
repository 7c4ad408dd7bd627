#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/GpuObjects.h"
#include "platform/gpu/MemoryAllocator.h"
#include "platform/gpu/ShaderReflect.h"
#include "platform/gpu/VulkanFormats.h"

// The Vulkan side of the layer's objects. Only the device and the context see these.
namespace Platform::Gpu {

class VulkanDevice;

// What the context knows of a resource's last accesses, to order commands against each other.
// Read and written only under the context's lock.
struct AccessState {
  VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
  uint64_t writeEpoch = 0;  // the barrier epoch of the last write; 0: none
  uint64_t readEpoch = 0;
};

class VulkanTexture final : public Texture2D {
 public:
  VulkanTexture(VulkanDevice& device, const Texture2DDesc& desc, const FormatInfo& format)
      : Texture2D(desc), device(device), format(format) {}
  ~VulkanTexture() override;

  bool isStaging() const { return desc_.usage == Usage::Staging; }

  VulkanDevice& device;
  const FormatInfo& format;
  VkImage image = VK_NULL_HANDLE;
  // Staging textures are buffers of tightly packed device rows.
  VkBuffer stagingBuffer = VK_NULL_HANDLE;
  Allocation memory;
  // The image (a staging texture: its buffer) is bound to its memory. Only such a texture goes back
  // to the pool: one whose memory could not be had would otherwise be handed to the next texture of
  // its description.
  bool bound = false;
  AccessState access;
  // A new image holds whatever its memory held; it is cleared to zero on first use unless that use
  // overwrites it whole.
  bool needsZero = false;
  uint64_t lastCopySerial = 0;   // staging: the submission that last copied into it
  std::vector<uint8_t> compact;  // staging A8: the alpha bytes handed out by map()
};

class VulkanBuffer final : public Buffer {
 public:
  VulkanBuffer(VulkanDevice& device, const BufferDesc& desc) : Buffer(desc), device(device) {}
  ~VulkanBuffer() override;

  VulkanDevice& device;
  // Vertex and constant buffers of up to kVersionedLimit bytes keep their contents on the CPU and
  // hand the GPU a copy in the upload ring: a new copy for each update and for each submission that
  // uses them, so an update never waits for or disturbs a draw recorded before it.
  static constexpr uint32_t kVersionedLimit = 64 * 1024;
  bool versioned = false;
  std::vector<uint8_t> shadow;
  VkBuffer ringBuffer = VK_NULL_HANDLE;
  VkDeviceSize ringOffset = 0;
  uint64_t ringSerial = 0;  // the submission the ring copy belongs to; 0: none yet
  // Other buffers live in device memory of their own.
  VkBuffer buffer = VK_NULL_HANDLE;
  Allocation memory;
  AccessState access;
};

// What every view holds: the resource it was made from and, for a texture, the image view.
struct ViewHandles {
  explicit ViewHandles(VulkanDevice& device) : device(device) {}
  ~ViewHandles();
  ViewHandles(const ViewHandles&) = delete;
  ViewHandles& operator=(const ViewHandles&) = delete;

  VulkanDevice& device;
  std::shared_ptr<Texture2D> textureRef;
  std::shared_ptr<Buffer> bufferRef;
  VkImageView view = VK_NULL_HANDLE;
};

class VulkanShaderResourceView final : public ShaderResourceView, public ViewHandles {
 public:
  explicit VulkanShaderResourceView(VulkanDevice& device) : ViewHandles(device) {}
  Texture2D* texture() const override { return textureRef.get(); }
  Buffer* buffer() const override { return bufferRef.get(); }
};

class VulkanRenderTargetView final : public RenderTargetView, public ViewHandles {
 public:
  explicit VulkanRenderTargetView(VulkanDevice& device) : ViewHandles(device) {}
  Texture2D* texture() const override { return textureRef.get(); }
};

class VulkanUnorderedAccessView final : public UnorderedAccessView, public ViewHandles {
 public:
  explicit VulkanUnorderedAccessView(VulkanDevice& device) : ViewHandles(device) {}
  Texture2D* texture() const override { return textureRef.get(); }
  Buffer* buffer() const override { return bufferRef.get(); }
};

class VulkanBlendState final : public BlendState {
 public:
  VulkanBlendState(VulkanDevice& device, const BlendDesc& desc);
  ~VulkanBlendState() override;
  VulkanDevice& device;
  VkPipelineColorBlendAttachmentState attachment{};
  bool dualSource = false;
};

class VulkanSamplerState final : public SamplerState {
 public:
  VulkanSamplerState(VulkanDevice& device, const SamplerDesc& desc) : SamplerState(desc), device(device) {}
  ~VulkanSamplerState() override;
  VulkanDevice& device;
  VkSampler sampler = VK_NULL_HANDLE;
};

class VulkanRasterizerState final : public RasterizerState {
 public:
  VulkanRasterizerState(VulkanDevice& device, const RasterizerDesc& desc) : RasterizerState(desc), device(device) {}
  ~VulkanRasterizerState() override;
  VulkanDevice& device;
};

// A shader module with what the pipelines need to know of it.
struct ShaderCode {
  std::vector<uint32_t> words;  // after the layer's rewrites
  ModuleInfo info;
  VkShaderModule module = VK_NULL_HANDLE;
};

struct PipelineLayout;

class VulkanVertexShader final : public VertexShader {
 public:
  VulkanVertexShader(VulkanDevice& device, ShaderCode code);
  ~VulkanVertexShader() override;
  VulkanDevice& device;
  ShaderCode code;
};

class VulkanPixelShader final : public PixelShader {
 public:
  VulkanPixelShader(VulkanDevice& device, ShaderCode code);
  ~VulkanPixelShader() override;
  VulkanDevice& device;
  ShaderCode code;
};

class VulkanComputeShader final : public ComputeShader {
 public:
  VulkanComputeShader(VulkanDevice& device, ShaderCode code);
  ~VulkanComputeShader() override;
  VulkanDevice& device;
  ShaderCode code;
  std::shared_ptr<const PipelineLayout> layout;
  VkPipeline pipeline = VK_NULL_HANDLE;
};

class VulkanInputLayout final : public InputLayout {
 public:
  explicit VulkanInputLayout(VulkanDevice& device) : device(device) {}
  ~VulkanInputLayout() override;
  VulkanDevice& device;
  std::vector<VkVertexInputAttributeDescription> attributes;
  bool perInstance = false;
};

// One descriptor set layout (pushed per draw) and the pipeline layout over it. Resources of the
// vertex stage are moved up by kVertexBindingOffset so that both stages' registers fit in one set.
constexpr uint32_t kVertexBindingOffset = 128;

struct LayoutBinding {
  DescriptorBinding binding;
  ShaderStage stage = ShaderStage::Pixel;
};

struct PipelineLayout {
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  std::vector<LayoutBinding> bindings;
  uint32_t descriptorCount = 0;
};

}  // namespace Platform::Gpu
