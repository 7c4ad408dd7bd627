#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gpu/GpuObjects.h"
#include "platform/gpu/GpuTypes.h"

// The GPU layer: one Vulkan device with one immediate context, shaped after the desktop GPU
// interface the drawing code was written for (resources, views, immutable state objects, shaders
// with register slots, draws and dispatches on a context with bound state).
namespace Platform::Gpu {

// The immediate context. Every call records on the calling thread under the context's lock, so
// calls from several threads are serialised (the program keeps GPU work on one thread at a time).
// Commands are submitted once per flush(); map() of a staging texture flushes and waits for the
// copy, which makes a read-back the one explicit synchronisation point.
// When a Vulkan call of the recording or submission fails (out of memory, a lost device), the
// context records and submits nothing more, and flush, finish and map return that call's code.
class DeviceContext {
 public:
  virtual ~DeviceContext() = default;

  // ---- input assembler (slot 0) ----
  virtual void setPrimitiveTopology(Topology topology) = 0;
  virtual void setInputLayout(InputLayout* layout) = 0;
  virtual void setVertexBuffer(Buffer* buffer, uint32_t stride, uint32_t offset) = 0;

  // ---- shaders and their slots ----
  virtual void setVertexShader(VertexShader* shader) = 0;
  virtual void setPixelShader(PixelShader* shader) = 0;
  virtual void setComputeShader(ComputeShader* shader) = 0;
  virtual void setConstantBuffers(ShaderStage stage, uint32_t slot, uint32_t count, Buffer* const* buffers) = 0;
  virtual void setShaderResources(ShaderStage stage, uint32_t slot, uint32_t count,
                                  ShaderResourceView* const* views) = 0;
  virtual void setSamplers(ShaderStage stage, uint32_t slot, uint32_t count, SamplerState* const* samplers) = 0;
  virtual void setComputeUnorderedAccessViews(uint32_t slot, uint32_t count, UnorderedAccessView* const* views) = 0;

  // ---- output ----
  // One render target (or none) and unordered-access views for the pixel stage at slots
  // uavStart .. uavStart + uavCount - 1 (slot 0 counts as the render target's); other UAV slots are unbound.
  virtual void setRenderTargetAndUnorderedAccessViews(RenderTargetView* target, uint32_t uavStart, uint32_t uavCount,
                                                      UnorderedAccessView* const* views) = 0;
  void setRenderTarget(RenderTargetView* target) { setRenderTargetAndUnorderedAccessViews(target, 1, 0, nullptr); }
  // factor null means (1, 1, 1, 1).
  virtual void setBlendState(BlendState* state, const float* factor, uint32_t sampleMask) = 0;
  virtual void setRasterizerState(RasterizerState* state) = 0;
  virtual void setViewport(const Viewport& viewport) = 0;

  // ---- work ----
  virtual void draw(uint32_t vertexCount, uint32_t startVertex) = 0;
  // instanceCount copies of the vertices, one after the other in the order of their instances; a
  // per-instance input layout steps through the vertex buffer once per copy.
  virtual void drawInstanced(uint32_t vertexCount, uint32_t instanceCount) = 0;
  virtual void dispatch(uint32_t x, uint32_t y, uint32_t z) = 0;

  // Whole-resource copy; the formats must have the same pixel size. A staging destination receives
  // the texture for map().
  virtual void copyResource(Texture2D* destination, Texture2D* source) = 0;
  // Copies the box of the source (whole source when null) to (x, y) of the destination.
  virtual void copySubresourceRegion(Texture2D* destination, uint32_t x, uint32_t y, Texture2D* source,
                                     const Box* box) = 0;
  // Copies boxes[i] of the source to the top-left corner of destinations[i] and leaves every
  // destination ready to be sampled: pieces cut out of one image that are drawn one after the
  // other then cost two ordering steps in all rather than two each.
  virtual void copyRegionsForSampling(Texture2D* source, uint32_t count, Texture2D* const* destinations,
                                      const Box* boxes) = 0;
  // Replaces the whole buffer's contents.
  virtual void updateBuffer(Buffer* buffer, const void* data) = 0;
  // Replaces the box (whole texture when null) with rows rowPitch bytes apart.
  virtual void updateTexture(Texture2D* texture, const Box* box, const void* data, uint32_t rowPitch) = 0;

  virtual void clearRenderTargetView(RenderTargetView* view, const float color[4]) = 0;
  // Clears one rectangle of the view; an empty or inverted rectangle clears nothing.
  virtual void clearView(RenderTargetView* view, const float color[4], const Rect& rect) = 0;
  virtual void clearUnorderedAccessViewFloat(UnorderedAccessView* view, const float values[4]) = 0;
  // The texture's contents are not needed: the next use writes every pixel, so a new texture is not
  // zero-filled first.
  virtual void discardResource(Texture2D* texture) = 0;

  // Staging textures only. rowPitch is the caller's pixel size times the width.
  [[nodiscard]] virtual Result map(Texture2D* staging, MappedSubresource& mapped) = 0;
  virtual void unmap(Texture2D* staging) = 0;

  [[nodiscard]] virtual Result flush() = 0;
  // Waits until the GPU has finished everything submitted so far.
  [[nodiscard]] virtual Result finish() = 0;
  // A mark of the work submitted so far (recorded work not yet flushed is not in it).
  virtual uint64_t submissionMark() const = 0;
  // Returns once the GPU has finished the work of the mark; what was released by then is reclaimed.
  // Bounds how far recording runs ahead of the GPU.
  virtual void waitForMark(uint64_t mark) = 0;

  virtual ContextStatistics statistics() const = 0;

  // ---- code outside the program on the device ----
  // Hands the view's texture to outside code that records on the device itself: finishes every
  // command so far, moves the texture to the GENERAL layout and keeps the context locked until
  // endExternalAccess, so no other thread records meanwhile. The calling thread makes no other call
  // of the context before then. The outside code may submit to the queue and waits for its own
  // work before the access ends; the texture then counts as written.
  [[nodiscard]] virtual Result beginExternalAccess(ShaderResourceView* view, ExternalImage& out) = 0;
  // Nothing when no access was begun.
  virtual void endExternalAccess() = 0;
};

struct AdapterInfo {
  std::wstring description;
  uint64_t dedicatedVideoMemory = 0;  // bytes of the largest device-local heap
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
  bool software = false;  // a CPU implementation (lavapipe)
};

// The memory of the largest device-local heap (the one AdapterInfo::dedicatedVideoMemory gives):
// what is in use and how much the program may use. Where the device reports its budget
// (VK_EXT_memory_budget) these are the driver's figures, which count every process; otherwise the
// layer's own allocations against the heap's size.
struct VideoMemoryInfo {
  uint64_t usage = 0;
  uint64_t budget = 0;
  bool reportedByDriver = false;
};

struct DeviceOptions {
  // Turn the validation layers on when they are installed.
  bool validation = false;
  // Receives validation and driver messages (level 0 info, 1 warning, 2 error).
  std::function<void(int level, const char* text)> messageSink;
  // Off: the device orders no fragments of a pixel, like one without the feature (to try what
  // depends on it on any machine).
  bool fragmentOrdering = true;
  // Off: the memory figures are the layer's own even where the device reports its budget (to try
  // that path on any machine).
  bool memoryBudget = true;
};

// A pipeline the program knows it will draw with, created ahead of the first draw.
struct GraphicsPipelineDesc {
  VertexShader* vertexShader = nullptr;
  PixelShader* pixelShader = nullptr;
  InputLayout* inputLayout = nullptr;
  BlendState* blendState = nullptr;
  RasterizerState* rasterizerState = nullptr;
  Format renderTargetFormat = Format::Unknown;
  Topology topology = Topology::TriangleStrip;
};

// Creation calls are thread-safe. A failed call leaves out empty and returns the code.
class Device {
 public:
  virtual ~Device() = default;

  virtual DeviceContext& immediateContext() = 0;
  virtual const AdapterInfo& adapter() const = 0;
  // Fragments of one pixel are processed in primitive order for storage-image accesses.
  virtual bool rasterizerOrderedViews() const = 0;
  [[nodiscard]] virtual Result checkFormatSupport(Format format, uint32_t& support) const = 0;
  // Bytes of device memory the layer holds at the moment (released images kept for reuse included).
  virtual uint64_t allocatedMemory() const = 0;
  // The figures of the device-local memory now. Any thread.
  virtual VideoMemoryInfo queryVideoMemoryInfo() const = 0;
  // How many device images createTexture2D has made so far; a texture made from a released image of
  // the same description (kept once the GPU is done with it) does not count.
  virtual uint64_t createdImageCount() const = 0;

  [[nodiscard]] virtual Result createTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                                               Texture2DPtr& out) = 0;
  [[nodiscard]] virtual Result createBuffer(const BufferDesc& desc, const SubresourceData* initial, BufferPtr& out) = 0;
  // Views of mip 0 in the texture's format (or a structured buffer's whole range).
  [[nodiscard]] virtual Result createShaderResourceView(const Texture2DPtr& texture, ShaderResourceViewPtr& out) = 0;
  [[nodiscard]] virtual Result createShaderResourceView(const BufferPtr& buffer, ShaderResourceViewPtr& out) = 0;
  [[nodiscard]] virtual Result createRenderTargetView(const Texture2DPtr& texture, RenderTargetViewPtr& out) = 0;
  [[nodiscard]] virtual Result createUnorderedAccessView(const Texture2DPtr& texture, UnorderedAccessViewPtr& out) = 0;
  [[nodiscard]] virtual Result createUnorderedAccessView(const BufferPtr& buffer, UnorderedAccessViewPtr& out) = 0;

  // States are de-duplicated: equal descriptions give the same object.
  [[nodiscard]] virtual Result createBlendState(const BlendDesc& desc, BlendStatePtr& out) = 0;
  [[nodiscard]] virtual Result createSamplerState(const SamplerDesc& desc, SamplerStatePtr& out) = 0;
  [[nodiscard]] virtual Result createRasterizerState(const RasterizerDesc& desc, RasterizerStatePtr& out) = 0;

  // SPIR-V from the layer's compiler or the build's shader rules.
  [[nodiscard]] virtual Result createVertexShader(const void* code, size_t size, VertexShaderPtr& out) = 0;
  [[nodiscard]] virtual Result createPixelShader(const void* code, size_t size, PixelShaderPtr& out) = 0;
  [[nodiscard]] virtual Result createComputeShader(const void* code, size_t size, ComputeShaderPtr& out) = 0;
  // Elements are matched to the vertex shader's inputs by semantic.
  [[nodiscard]] virtual Result createInputLayout(const InputElementDesc* elements, uint32_t count,
                                                 const void* vertexShaderCode, size_t size, InputLayoutPtr& out) = 0;

  [[nodiscard]] virtual Result prepareGraphicsPipeline(const GraphicsPipelineDesc& desc) = 0;
};

// The first physical device with Vulkan 1.3. Fails with the Vulkan code when there is none.
[[nodiscard]] Result createDevice(const DeviceOptions& options, std::unique_ptr<Device>& out);

}  // namespace Platform::Gpu
