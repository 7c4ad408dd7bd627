#pragma once

#include <vulkan/vulkan.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/MemoryAllocator.h"
#include "platform/gpu/VulkanObjects.h"

namespace Platform::Gpu {

class VulkanContext;

struct DeviceFeatures {
  bool dualSourceBlend = false;
  bool fillModeNonSolid = false;
  bool depthClamp = false;
  bool nullDescriptor = false;
  bool customBorderColor = false;
  bool fragmentShaderInterlock = false;
  // Fragments of a pixel run in primitive order without interlock (the CPU implementation).
  bool orderedFragments = false;
};

// The Vulkan device and everything that outlives one command: memory, object creation, state
// de-duplication, pipeline layouts and the deferred freeing of released objects.
// Threads: creation calls and releases may come from any thread; they serialise on mutex_
// (allocator, retired objects, state and layout tables). The context takes its own lock first and
// this one inside it, never the other way round.
class VulkanDevice final : public Device {
 public:
  VulkanDevice() = default;
  ~VulkanDevice() override;

  [[nodiscard]] Result initialize(const DeviceOptions& options);

  // ---- Device ----
  DeviceContext& immediateContext() override;
  const AdapterInfo& adapter() const override { return adapter_; }
  bool rasterizerOrderedViews() const override { return features.fragmentShaderInterlock || features.orderedFragments; }
  [[nodiscard]] Result checkFormatSupport(Format format, uint32_t& support) const override;
  uint64_t allocatedMemory() const override { return allocator.allocatedBytes(); }
  VideoMemoryInfo queryVideoMemoryInfo() const override;
  uint64_t createdImageCount() const override { return createdImages_.load(std::memory_order_relaxed); }

  [[nodiscard]] Result createTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                                       Texture2DPtr& out) override;
  [[nodiscard]] Result createBuffer(const BufferDesc& desc, const SubresourceData* initial, BufferPtr& out) override;
  [[nodiscard]] Result createShaderResourceView(const Texture2DPtr& texture, ShaderResourceViewPtr& out) override;
  [[nodiscard]] Result createShaderResourceView(const BufferPtr& buffer, ShaderResourceViewPtr& out) override;
  [[nodiscard]] Result createRenderTargetView(const Texture2DPtr& texture, RenderTargetViewPtr& out) override;
  [[nodiscard]] Result createUnorderedAccessView(const Texture2DPtr& texture, UnorderedAccessViewPtr& out) override;
  [[nodiscard]] Result createUnorderedAccessView(const BufferPtr& buffer, UnorderedAccessViewPtr& out) override;
  [[nodiscard]] Result createBlendState(const BlendDesc& desc, BlendStatePtr& out) override;
  [[nodiscard]] Result createSamplerState(const SamplerDesc& desc, SamplerStatePtr& out) override;
  [[nodiscard]] Result createRasterizerState(const RasterizerDesc& desc, RasterizerStatePtr& out) override;
  [[nodiscard]] Result createVertexShader(const void* code, size_t size, VertexShaderPtr& out) override;
  [[nodiscard]] Result createPixelShader(const void* code, size_t size, PixelShaderPtr& out) override;
  [[nodiscard]] Result createComputeShader(const void* code, size_t size, ComputeShaderPtr& out) override;
  [[nodiscard]] Result createInputLayout(const InputElementDesc* elements, uint32_t count, const void* vertexShaderCode,
                                         size_t size, InputLayoutPtr& out) override;
  [[nodiscard]] Result prepareGraphicsPipeline(const GraphicsPipelineDesc& desc) override;

  // ---- for the objects and the context ----
  // Frees the handles once the GPU has finished the submission being recorded now.
  void retire(std::function<void()> destroy);
  // A released image of a texture, once the GPU is done with it: kept for the next texture of the
  // same description, the oldest destroyed beyond the pool's budget.
  void recycleImage(const Texture2DDesc& desc, VkImage image, VkBuffer buffer, const Allocation& memory);
  // Forgets pipelines built from an object that is gone.
  void retireObjectId(uint32_t id);
  std::vector<uint32_t> takeRetiredIds();
  void collectGarbage(uint64_t completedSerial);
  uint64_t recordingSerial() const { return recordingSerial_.load(std::memory_order_acquire); }
  void advanceRecordingSerial() { recordingSerial_.fetch_add(1, std::memory_order_acq_rel); }

  [[nodiscard]] Result pipelineLayout(const std::vector<LayoutBinding>& bindings,
                                      std::shared_ptr<const PipelineLayout>& out);
  [[nodiscard]] VkResult createShaderModule(const std::vector<uint32_t>& words, VkShaderModule& out);
  void message(int level, const std::string& text) const;

  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  uint32_t queueFamily = 0;
  VkPhysicalDeviceProperties properties{};
  DeviceFeatures features;
  MemoryAllocator allocator;
  VkPipelineCache pipelineCache = VK_NULL_HANDLE;
  PFN_vkCmdPushDescriptorSetKHR cmdPushDescriptorSet = nullptr;
  // Bound in place of slots left empty when the device has no null descriptors.
  VkSampler defaultSampler = VK_NULL_HANDLE;
  VkImage dummyImage = VK_NULL_HANDLE;
  VkImageView dummyView = VK_NULL_HANDLE;
  Allocation dummyImageMemory;
  VkBuffer dummyBuffer = VK_NULL_HANDLE;
  Allocation dummyBufferMemory;

 private:
  [[nodiscard]] Result createShaderCode(const void* code, size_t size, ShaderStage stage, ShaderCode& out);
  [[nodiscard]] Result createImageView(VulkanTexture& texture, bool sampled, VkImageView& out);
  [[nodiscard]] VkResult createDummies();
  template <typename View, typename Out>
  [[nodiscard]] Result makeTextureView(const Texture2DPtr& texture, uint32_t bind, bool sampled, Out& out);
  template <typename View, typename Out>
  [[nodiscard]] Result makeBufferView(const BufferPtr& buffer, uint32_t bind, Out& out);
  template <typename Shader, typename Out>
  [[nodiscard]] Result makeShader(const void* code, size_t size, ShaderStage stage, Out& out);
  template <typename Desc, typename Ptr, typename Make>
  [[nodiscard]] Result deduplicate(std::map<std::string, std::weak_ptr<typename Ptr::element_type>>& table,
                                   const Desc& desc, Ptr& out, Make make);

  DeviceOptions options_;
  AdapterInfo adapter_;
  uint32_t localHeap_ = 0;     // the largest device-local heap
  bool memoryBudget_ = false;  // VK_EXT_memory_budget is on
  VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
  std::unique_ptr<VulkanContext> context_;
  std::atomic<uint64_t> recordingSerial_{1};

  std::mutex mutex_;
  struct Retired {
    uint64_t serial;
    std::function<void()> destroy;
  };
  std::deque<Retired> retired_;
  // Released images and staging buffers of equal description are reused, so a steady scene makes
  // no image per frame and a frame read back each frame no staging memory.
  struct PooledImage {
    Texture2DDesc desc;
    VkImage image = VK_NULL_HANDLE;
    VkBuffer buffer = VK_NULL_HANDLE;  // a staging texture's
    Allocation memory;
  };
  static constexpr VkDeviceSize kImagePoolBytes = 256ull * 1024 * 1024;
  [[nodiscard]] bool takePooledImage(const Texture2DDesc& desc, VkImage& image, VkBuffer& buffer, Allocation& memory);
  void destroyPooledImages(VkDeviceSize keepBytes);
  std::deque<PooledImage> imagePool_;  // oldest first
  VkDeviceSize imagePoolBytes_ = 0;
  std::atomic<uint64_t> createdImages_{0};
  std::vector<uint32_t> retiredIds_;
  std::map<std::string, std::weak_ptr<BlendState>> blendStates_;
  std::map<std::string, std::weak_ptr<SamplerState>> samplerStates_;
  std::map<std::string, std::weak_ptr<RasterizerState>> rasterizerStates_;
  std::map<std::string, std::shared_ptr<const PipelineLayout>> layouts_;
};

}  // namespace Platform::Gpu
