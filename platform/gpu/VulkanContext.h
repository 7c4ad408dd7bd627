#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/VulkanDevice.h"
#include "platform/gpu/VulkanObjects.h"

namespace Platform::Gpu {

// The state a graphics pipeline is built from, packed and zero-initialised so that it hashes and
// compares as bytes. Object ids are never reused, so a key never names a different object.
struct GraphicsPipelineKey {
  uint32_t vertexShader = 0;
  uint32_t pixelShader = 0;
  uint32_t inputLayout = 0;
  uint32_t blend = 0;
  uint32_t rasterizer = 0;
  uint32_t targetFormat = 0;  // the layer's Format of the render target; 0: none
  uint32_t topologyClass = 0;

  bool operator==(const GraphicsPipelineKey& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};

struct GraphicsPipelineKeyHash {
  size_t operator()(const GraphicsPipelineKey& key) const;
};

struct GraphicsPipeline {
  VkPipeline pipeline = VK_NULL_HANDLE;
  std::shared_ptr<const PipelineLayout> layout;
};

// The immediate context: bound state, command recording and submission.
// Threads: every public call takes mutex_; recording happens on the calling thread.
// Pipeline cache: key = GraphicsPipelineKey; no budget (the program draws with a fixed set of shader
// and state pairs plus its scripts' shaders); a pipeline is destroyed when any object of its key is
// released (after the GPU has passed its last use).
class VulkanContext final : public DeviceContext {
 public:
  explicit VulkanContext(VulkanDevice& device);
  ~VulkanContext() override;
  [[nodiscard]] VkResult initialize();

  void setPrimitiveTopology(Topology topology) override;
  void setInputLayout(InputLayout* layout) override;
  void setVertexBuffer(Buffer* buffer, uint32_t stride, uint32_t offset) override;
  void setVertexShader(VertexShader* shader) override;
  void setPixelShader(PixelShader* shader) override;
  void setComputeShader(ComputeShader* shader) override;
  void setConstantBuffers(ShaderStage stage, uint32_t slot, uint32_t count, Buffer* const* buffers) override;
  void setShaderResources(ShaderStage stage, uint32_t slot, uint32_t count, ShaderResourceView* const* views) override;
  void setSamplers(ShaderStage stage, uint32_t slot, uint32_t count, SamplerState* const* samplers) override;
  void setComputeUnorderedAccessViews(uint32_t slot, uint32_t count, UnorderedAccessView* const* views) override;
  void setRenderTargetAndUnorderedAccessViews(RenderTargetView* target, uint32_t uavStart, uint32_t uavCount,
                                              UnorderedAccessView* const* views) override;
  void setBlendState(BlendState* state, const float* factor, uint32_t sampleMask) override;
  void setRasterizerState(RasterizerState* state) override;
  void setViewport(const Viewport& viewport) override;
  void draw(uint32_t vertexCount, uint32_t startVertex) override;
  void drawInstanced(uint32_t vertexCount, uint32_t instanceCount) override;
  void dispatch(uint32_t x, uint32_t y, uint32_t z) override;
  void copyResource(Texture2D* destination, Texture2D* source) override;
  void copySubresourceRegion(Texture2D* destination, uint32_t x, uint32_t y, Texture2D* source,
                             const Box* box) override;
  void copyRegionsForSampling(Texture2D* source, uint32_t count, Texture2D* const* destinations,
                              const Box* boxes) override;
  void updateBuffer(Buffer* buffer, const void* data) override;
  void updateTexture(Texture2D* texture, const Box* box, const void* data, uint32_t rowPitch) override;
  void clearRenderTargetView(RenderTargetView* view, const float color[4]) override;
  void discardResource(Texture2D* texture) override;
  void clearView(RenderTargetView* view, const float color[4], const Rect& rect) override;
  void clearUnorderedAccessViewFloat(UnorderedAccessView* view, const float values[4]) override;
  [[nodiscard]] Result map(Texture2D* staging, MappedSubresource& mapped) override;
  void unmap(Texture2D* staging) override;
  [[nodiscard]] Result flush() override;
  [[nodiscard]] Result finish() override;
  uint64_t submissionMark() const override;
  void waitForMark(uint64_t mark) override;
  ContextStatistics statistics() const override;
  [[nodiscard]] Result beginExternalAccess(ShaderResourceView* view, ExternalImage& out) override;
  void endExternalAccess() override;

  // For the device: initial contents of new resources, and pipelines made ahead of use.
  void uploadBuffer(VulkanBuffer& buffer, const void* data);
  [[nodiscard]] Result prepareGraphicsPipeline(const GraphicsPipelineDesc& desc);

 private:
  struct StageSlots {
    std::array<BufferPtr, kConstantBufferSlots> constantBuffers;
    std::array<ShaderResourceViewPtr, kShaderResourceSlots> resources;
    std::array<SamplerStatePtr, kSamplerSlots> samplers;
  };

  struct Use {
    AccessState* state = nullptr;
    VulkanTexture* texture = nullptr;  // null for a buffer
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
    bool write = false;
    bool overwritesAll = false;  // the use replaces every pixel, so stale contents need no clearing
  };

  struct RingSlot {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    uint8_t* data = nullptr;
  };
  struct RingChunk {
    VkBuffer buffer = VK_NULL_HANDLE;
    Allocation memory;
    VkDeviceSize size = 0;
    VkDeviceSize used = 0;
  };
  struct Submission {
    uint64_t serial = 0;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    std::vector<RingChunk> chunks;
  };

  StageSlots& slots(ShaderStage stage);
  // The open command buffer, begun when none is; null once the context has failed.
  VkCommandBuffer commands();
  // Keeps the first failure of a Vulkan call; from then on nothing is recorded or submitted, and
  // flush, finish and map return it.
  void fail(const char* call, VkResult result);
  // Gives the open command buffer and its ring chunks back unsubmitted.
  void dropRecording();
  void flushLocked();
  void flushIfLong();
  void waitForSerial(uint64_t serial);
  void retireCompleted(bool wait);
  void endRendering();
  void beginRendering(VulkanRenderTargetView* view, const VkClearColorValue* clear);
  // Orders the uses after earlier commands: clears stale new images, then one barrier when any use
  // would race with an earlier access or needs another layout. May end the rendering in progress.
  void prepare(std::vector<Use>& uses);
  void markAccess(const std::vector<Use>& uses);
  void zeroImage(VulkanTexture& texture);
  Use textureUse(Texture2D* texture, VkImageLayout layout, bool write, bool overwritesAll = false);
  RingSlot ringAllocate(VkDeviceSize size, VkDeviceSize alignment);
  void refreshVersion(VulkanBuffer& buffer);
  VkDescriptorBufferInfo bufferDescriptor(Buffer* buffer);
  const VkDescriptorImageInfo* imageDescriptor(const ViewHandles* view, VkImageLayout layout, bool write,
                                               std::vector<Use>& uses);

  const GraphicsPipeline* graphicsPipeline(const GraphicsPipelineKey& key, VulkanVertexShader* vs,
                                           VulkanPixelShader* ps, VulkanInputLayout* layout, VulkanBlendState* blend,
                                           VulkanRasterizerState* rasterizer, const FormatInfo* target);
  void evictRetiredPipelines();
  // Fills descriptors_ and the uses of one pipeline layout from the bound slots.
  void gatherDescriptors(const PipelineLayout& layout, bool compute, std::vector<Use>& uses);
  void pushDescriptors(VkPipelineBindPoint point, const PipelineLayout& layout);
  void recordDraw(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex);

  VulkanDevice& device_;
  mutable std::mutex mutex_;
  // The texture outside code holds while beginExternalAccess keeps mutex_ locked; null otherwise.
  VulkanTexture* external_ = nullptr;

  // ---- bound state ----
  Topology topology_ = Topology::Undefined;
  InputLayoutPtr inputLayout_;
  BufferPtr vertexBuffer_;
  uint32_t vertexStride_ = 0;
  uint32_t vertexOffset_ = 0;
  VertexShaderPtr vertexShader_;
  PixelShaderPtr pixelShader_;
  ComputeShaderPtr computeShader_;
  StageSlots vertexSlots_, pixelSlots_, computeSlots_;
  std::array<UnorderedAccessViewPtr, kUnorderedAccessSlots> pixelUavs_, computeUavs_;
  RenderTargetViewPtr renderTarget_;
  BlendStatePtr blend_;
  float blendFactor_[4] = {1, 1, 1, 1};
  RasterizerStatePtr rasterizer_;
  Viewport viewport_;

  // ---- recording ----
  VkCommandPool pool_ = VK_NULL_HANDLE;
  VkCommandBuffer commands_ = VK_NULL_HANDLE;
  VkFence fence_ = VK_NULL_HANDLE;
  uint32_t recorded_ = 0;  // commands in the open command buffer (roughly: calls that recorded)
  Result failure_ = kOk;
  std::vector<std::pair<VkCommandBuffer, VkFence>> idle_;
  std::deque<Submission> inFlight_;
  uint64_t completedSerial_ = 0;
  uint64_t epoch_ = 1;
  bool hostReadPending_ = false;
  bool rendering_ = false;
  RenderTargetViewPtr renderingView_;
  VkRect2D renderingArea_{};
  VkPipeline boundGraphics_ = VK_NULL_HANDLE;
  VkPipeline boundCompute_ = VK_NULL_HANDLE;
  bool viewportDirty_ = true;
  bool blendConstantsDirty_ = true;
  bool topologyDirty_ = true;
  VkBuffer boundVertexBuffer_ = VK_NULL_HANDLE;
  VkDeviceSize boundVertexOffset_ = 0;
  uint32_t boundVertexStride_ = 0;
  std::vector<RingChunk> chunks_;      // ring chunks of the submission being recorded
  std::vector<RingChunk> freeChunks_;  // chunks the GPU is done with

  std::unordered_map<GraphicsPipelineKey, GraphicsPipeline, GraphicsPipelineKeyHash> pipelines_;

  // Scratch reused by every draw, so a draw allocates nothing.
  std::vector<Use> uses_;
  std::vector<VkImageMemoryBarrier2> imageBarriers_;
  std::vector<VkImageCopy> regions_;  // copyRegionsForSampling's, kept for their capacity
  std::vector<VkWriteDescriptorSet> writes_;
  std::vector<VkDescriptorImageInfo> imageInfos_;
  std::vector<VkDescriptorBufferInfo> bufferInfos_;

  ContextStatistics stats_;
};

}  // namespace Platform::Gpu
