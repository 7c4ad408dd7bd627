/*
 * Records draw, dispatch, copy and clear calls into Vulkan command buffers and submits them to the
 * device queue. Setters store shared references under mutex_; a draw or dispatch turns that state
 * into a pipeline, pushed descriptors and a list of uses. prepare() compares those uses with the
 * epochs and layouts kept on each resource and records a barrier where one is needed, and
 * markAccess() must follow it once the command is recorded. commands() opens a recording on
 * demand, flushLocked() submits it under a serial, and retireCompleted() takes back its fence,
 * command buffer and upload chunks. The first failure kept in failure_ stops new recordings from
 * opening. The private helpers expect the caller to hold mutex_.
 */
#include "platform/gpu/VulkanContext.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/SpirvPatch.h"

namespace Platform::Gpu {

namespace {

// Upload memory is cut from chunks of 4 MiB. A larger request gets a chunk of its own size, so
// this is a minimum and not a limit.
constexpr VkDeviceSize kRingChunkSize = 4ull << 20;
// Chunks kept for reuse once the GPU is done with them; more are freed.
constexpr VkDeviceSize kRingKeepBytes = 64ull << 20;
// A submission is closed at the next command once it is this long, so that its upload memory and
// the objects released meanwhile come back while work goes on without a read-back.
constexpr uint32_t kLongSubmission = 4096;
// Measured in bytes used, not in chunk capacity: 128 MiB is 32 full default chunks. It is twice
// what retireCompleted() keeps for reuse, so after a very long submission part of its chunks is
// freed again.
constexpr VkDeviceSize kLongSubmissionRing = 128ull << 20;

// Rounds up by integer division, so the alignment need not be a power of two but must not be zero.
// alignUp(5000, 4096) computes 9095 / 4096 = 2 and returns 8192; a value that is already aligned
// comes back unchanged.
VkDeviceSize alignUp(VkDeviceSize value, VkDeviceSize alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Stores shared references, so a bound object stays alive until its slot is overwritten. A null
// items pointer clears the whole range, and slots past the end are dropped: with N = 16, slot 14
// and count 4, only 14 and 15 are written. shared_from_this() requires each item to be owned by a
// shared_ptr already.
template <typename T, size_t N, typename P>
void assignSlots(std::array<std::shared_ptr<T>, N>& array, uint32_t slot, uint32_t count, P* const* items) {
  for (uint32_t i = 0; i < count && slot + i < N; ++i) {
    P* item = items ? items[i] : nullptr;
    array[slot + i] = item ? std::static_pointer_cast<T>(item->shared_from_this()) : nullptr;
  }
}

// Turns the raw pointer of the public interface into an owning reference; null stays null and so
// unbinds. The static cast does no check at run time, so T must be the real base type of the
// object.
template <typename T, typename P>
std::shared_ptr<T> share(P* item) {
  return item ? std::static_pointer_cast<T>(item->shared_from_this()) : nullptr;
}

VkPrimitiveTopology vkTopology(Topology topology) {
  switch (topology) {
    case Topology::PointList: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case Topology::LineList: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case Topology::LineStrip: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case Topology::TriangleList: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
  }
}

// The pipeline is built for a class of topologies, and the exact one is set while recording. Lists
// and strips of the same primitive therefore share one pipeline: LineList and LineStrip both give
// 2, and both triangle forms give 3. A new topology must be added here and in vkTopology()
// together, since both have a default branch.
uint32_t topologyClass(Topology topology) {
  switch (topology) {
    case Topology::PointList: return 1;
    case Topology::LineList:
    case Topology::LineStrip: return 2;
    default: return 3;
  }
}

// Colours are taken as floats, so this suits float and normalised formats. For alpha-only
// A8_UNORM, a colour of (1, 0.5, 0.2, 0.7) becomes (0, 0, 0, 0.7).
VkClearColorValue clearValue(const VulkanTexture& texture, const float color[4]) {
  VkClearColorValue value{};
  std::memcpy(value.float32, color, sizeof(value.float32));
  // A mask keeps only its alpha; the colour channels stay zero as the format has none.
  if (texture.desc().format == Format::A8_UNORM) value.float32[0] = value.float32[1] = value.float32[2] = 0;
  return value;
}

// One mip level and one array layer: the barriers and image clears here treat a texture as a
// single subresource, and a texture's access state holds a single layout to match.
const VkImageSubresourceRange kColorRange{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};

}  // namespace

size_t GraphicsPipelineKeyHash::operator()(const GraphicsPipelineKey& key) const {
  // Hashes the raw bytes of the key, so it must hold no padding or uninitialised bytes; two equal
  // keys that differed there would land in different buckets and the same pipeline would be built
  // twice.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
  uint64_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < sizeof(key); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return static_cast<size_t>(hash);
}

VulkanContext::VulkanContext(VulkanDevice& device) : device_(device) {}

VkResult VulkanContext::initialize() {
  VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  // Lets a single command buffer be reset on its own, which commands() and dropRecording() rely on
  // when they recycle one while others from the same pool are still in flight.
  info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  info.queueFamilyIndex = device_.queueFamily;
  VkResult result = vkCreateCommandPool(device_.device, &info, nullptr, &pool_);
  if (result != VK_SUCCESS) return result;
  if (device_.dummyImage) {
    // The stand-in for empty image slots is read and written in the general layout.
    std::lock_guard lock(mutex_);
    // The old layout is undefined, so earlier contents are discarded and no source stage or access
    // has to be named. The barrier goes into the first recording and is therefore submitted with,
    // and ahead of, the first real work.
    VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    barrier.image = device_.dummyImage;
    barrier.subresourceRange = kColorRange;
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    VkCommandBuffer cmd = commands();
    // The mutex is taken for this block because commands() changes the recording state. A null
    // command buffer means that failure_ was set, so it is the code to return.
    if (!cmd) return static_cast<VkResult>(failure_);
    vkCmdPipelineBarrier2(cmd, &dependency);
  }
  return VK_SUCCESS;
}

VulkanContext::~VulkanContext() {
  {
    // The order matters: submit what is recorded, wait for the fences, and only then drop the
    // bound objects and destroy pipelines and chunks that the GPU might still have been using.
    // Waiting also moves each finished submission's fence into idle_ and its chunks into
    // freeChunks_ or back to the allocator, which is why the loops below cover just those lists.
    std::lock_guard lock(mutex_);
    flushLocked();
    retireCompleted(true);
    inputLayout_.reset();
    vertexBuffer_.reset();
    vertexShader_.reset();
    pixelShader_.reset();
    computeShader_.reset();
    vertexSlots_ = {};
    pixelSlots_ = {};
    computeSlots_ = {};
    pixelUavs_ = {};
    computeUavs_ = {};
    renderTarget_.reset();
    renderingView_.reset();
    blend_.reset();
    rasterizer_.reset();
  }
  VkDevice d = device_.device;
  for (auto& [key, p] : pipelines_) vkDestroyPipeline(d, p.pipeline, nullptr);
  for (RingChunk& chunk : freeChunks_) {
    vkDestroyBuffer(d, chunk.buffer, nullptr);
    device_.allocator.free(chunk.memory);
  }
  for (auto& [commands, fence] : idle_) vkDestroyFence(d, fence, nullptr);
  // Destroying the pool frees the command buffers allocated from it, so the loop above has only
  // fences to destroy.
  if (pool_) vkDestroyCommandPool(d, pool_, nullptr);
}

VulkanContext::StageSlots& VulkanContext::slots(ShaderStage stage) {
  // Any stage other than vertex or pixel falls through to the compute slots. The caller must hold
  // mutex_ while it uses the returned reference.
  return stage == ShaderStage::Vertex ? vertexSlots_ : stage == ShaderStage::Pixel ? pixelSlots_ : computeSlots_;
}

// ---- bound state ----

void VulkanContext::setPrimitiveTopology(Topology topology) {
  std::lock_guard lock(mutex_);
  // Setting the same topology again must not clear a dirty flag that is still pending, so the flag
  // is only ever raised here; recordDraw() lowers it after recording the command.
  if (topology_ != topology) topologyDirty_ = true;
  topology_ = topology;
}

void VulkanContext::setInputLayout(InputLayout* layout) {
  std::lock_guard lock(mutex_);
  inputLayout_ = share<InputLayout>(layout);
}

void VulkanContext::setVertexBuffer(Buffer* buffer, uint32_t stride, uint32_t offset) {
  std::lock_guard lock(mutex_);
  // No dirty flag is needed: recordDraw() compares buffer, offset and stride with what was last
  // bound. That also catches a versioned buffer whose ring location has moved although this setter
  // was not called again.
  vertexBuffer_ = share<Buffer>(buffer);
  vertexStride_ = stride;
  vertexOffset_ = offset;
}

void VulkanContext::setVertexShader(VertexShader* shader) {
  std::lock_guard lock(mutex_);
  vertexShader_ = share<VertexShader>(shader);
  ++stats_.shaderBinds;
}

void VulkanContext::setPixelShader(PixelShader* shader) {
  std::lock_guard lock(mutex_);
  pixelShader_ = share<PixelShader>(shader);
  ++stats_.shaderBinds;
}

void VulkanContext::setComputeShader(ComputeShader* shader) {
  std::lock_guard lock(mutex_);
  computeShader_ = share<ComputeShader>(shader);
  ++stats_.shaderBinds;
}

void VulkanContext::setConstantBuffers(ShaderStage stage, uint32_t slot, uint32_t count, Buffer* const* buffers) {
  std::lock_guard lock(mutex_);
  assignSlots(slots(stage).constantBuffers, slot, count, buffers);
}

void VulkanContext::setShaderResources(ShaderStage stage, uint32_t slot, uint32_t count,
                                       ShaderResourceView* const* views) {
  std::lock_guard lock(mutex_);
  assignSlots(slots(stage).resources, slot, count, views);
}

void VulkanContext::setSamplers(ShaderStage stage, uint32_t slot, uint32_t count, SamplerState* const* samplers) {
  std::lock_guard lock(mutex_);
  assignSlots(slots(stage).samplers, slot, count, samplers);
  ++stats_.stateBinds;
}

void VulkanContext::setComputeUnorderedAccessViews(uint32_t slot, uint32_t count, UnorderedAccessView* const* views) {
  std::lock_guard lock(mutex_);
  assignSlots(computeUavs_, slot, count, views);
}

void VulkanContext::setRenderTargetAndUnorderedAccessViews(RenderTargetView* target, uint32_t uavStart,
                                                           uint32_t uavCount, UnorderedAccessView* const* views) {
  std::lock_guard lock(mutex_);
  // The current rendering pass is left open. recordDraw() compares the bound target with the one
  // being rendered, so binding another target and then the first one again with no draw between
  // costs no new pass.
  renderTarget_ = share<RenderTargetView>(target);
  // The whole array is cleared first, so views outside the given range are unbound too. With
  // uavStart 1 and uavCount 1, slot 0 ends up empty whatever it held before.
  pixelUavs_ = {};
  assignSlots(pixelUavs_, uavStart, uavCount, views);
}

void VulkanContext::setBlendState(BlendState* state, const float* factor, uint32_t) {
  std::lock_guard lock(mutex_);
  blend_ = share<BlendState>(state);
  const float one[4] = {1, 1, 1, 1};
  // A null factor means ones in all four channels. The array is copied, so the caller's memory
  // need not outlive the call.
  std::memcpy(blendFactor_, factor ? factor : one, sizeof(blendFactor_));
  blendConstantsDirty_ = true;
  ++stats_.stateBinds;
}

void VulkanContext::setRasterizerState(RasterizerState* state) {
  std::lock_guard lock(mutex_);
  rasterizer_ = share<RasterizerState>(state);
  ++stats_.stateBinds;
}

void VulkanContext::setViewport(const Viewport& viewport) {
  std::lock_guard lock(mutex_);
  viewport_ = viewport;
  viewportDirty_ = true;
}

ContextStatistics VulkanContext::statistics() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

Result VulkanContext::beginExternalAccess(ShaderResourceView* view, ExternalImage& out) {
  // A unique_lock is used because a successful call leaves with the mutex still held. Early
  // returns unlock it and leave external_ null, so a matching endExternalAccess() then does
  // nothing.
  std::unique_lock lock(mutex_);
  auto* handles = dynamic_cast<VulkanShaderResourceView*>(view);
  auto* texture = handles ? static_cast<VulkanTexture*>(handles->texture()) : nullptr;
  if (!texture || texture->isStaging()) return kInvalidArgument;
  // Declared as a write in the general layout, which orders earlier work on the texture before the
  // outside code. The tracked layout stays general afterwards, so the outside code must hand the
  // image back in that layout.
  std::vector<Use> uses{textureUse(texture, VK_IMAGE_LAYOUT_GENERAL, true)};
  prepare(uses);
  markAccess(uses);
  // Recorded work goes out and everything finishes, so the outside code finds the device idle.
  flushLocked();
  retireCompleted(true);
  if (failure_ != kOk) return failure_;
  out.instance = device_.instance;
  out.physicalDevice = device_.physical;
  out.device = device_.device;
  out.queue = device_.queue;
  out.queueFamily = device_.queueFamily;
  out.image = texture->image;
  out.view = handles->view;
  out.format = static_cast<int32_t>(texture->format.vkFormat);
  out.layout = static_cast<int32_t>(VK_IMAGE_LAYOUT_GENERAL);
  out.width = texture->desc().width;
  out.height = texture->desc().height;
  external_ = texture;
  // Other threads that call into this context block until endExternalAccess(). A mutex must be
  // unlocked by the thread that locked it, so both calls belong on the same thread.
  lock.release();  // held until endExternalAccess
  return kOk;
}

void VulkanContext::endExternalAccess() {
  // external_ is non-null only between a successful begin and its end, and it also shows that the
  // mutex is held; without this check the unlock below could release a mutex nobody locked.
  if (!external_) return;
  // What the outside code wrote is ordered before the next use by the barrier a write asks for.
  external_->access.writeEpoch = epoch_;
  external_ = nullptr;
  mutex_.unlock();
}

// ---- recording and submission ----

VkCommandBuffer VulkanContext::commands() {
  // With a recording open this only counts the request and returns the buffer. recorded_ therefore
  // counts calls to this function, not Vulkan commands; it is the measure flushIfLong() compares
  // with kLongSubmission.
  if (commands_) {
    ++recorded_;
    return commands_;
  }
  // After a failure no new recording starts. Callers have to check for null, and public operations
  // that do so turn into no-ops until the caller sees the error from flush(), finish() or map().
  if (failure_ != kOk) return VK_NULL_HANDLE;
  recorded_ = 0;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  // Command buffer and fence travel as a pair. Entries in idle_ are no longer in use by the GPU,
  // so both can be reset; the fence has to be unsignalled before it is submitted again. On failure
  // the pair goes back to idle_ so that the destructor still destroys the fence.
  if (!idle_.empty()) {
    std::tie(commands, fence) = idle_.back();
    idle_.pop_back();
    VkResult result = vkResetCommandBuffer(commands, 0);
    if (result == VK_SUCCESS) result = vkResetFences(device_.device, 1, &fence);
    if (result != VK_SUCCESS) {
      idle_.emplace_back(commands, fence);
      fail("vkResetFences", result);
      return VK_NULL_HANDLE;
    }
  } else {
    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    info.commandPool = pool_;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    VkResult result = vkAllocateCommandBuffers(device_.device, &info, &commands);
    if (result != VK_SUCCESS) {
      fail("vkAllocateCommandBuffers", result);
      return VK_NULL_HANDLE;
    }
    VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    result = vkCreateFence(device_.device, &fenceInfo, nullptr, &fence);
    if (result != VK_SUCCESS) {
      vkFreeCommandBuffers(device_.device, pool_, 1, &commands);
      fail("vkCreateFence", result);
      return VK_NULL_HANDLE;
    }
  }
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  const VkResult result = vkBeginCommandBuffer(commands, &begin);
  if (result != VK_SUCCESS) {
    idle_.emplace_back(commands, fence);
    fail("vkBeginCommandBuffer", result);
    return VK_NULL_HANDLE;
  }
  commands_ = commands;
  fence_ = fence;
  // A fresh command buffer inherits no state from the one before. Forgetting the bound handles and
  // raising the dirty flags makes the next draw set pipeline, vertex buffer, viewport, blend
  // constants and topology again.
  boundGraphics_ = boundCompute_ = VK_NULL_HANDLE;
  boundVertexBuffer_ = VK_NULL_HANDLE;
  viewportDirty_ = blendConstantsDirty_ = topologyDirty_ = true;
  return commands_;
}

void VulkanContext::fail(const char* call, VkResult result) {
  // Only the first failure is kept, as later ones are often consequences of it, but each one is
  // reported. Nothing here resets failure_, so an error on this path lasts for the life of the
  // context.
  if (failure_ == kOk) failure_ = result;
  device_.message(2, std::string(call) + " failed: " + std::to_string(result));
}

void VulkanContext::dropRecording() {
  rendering_ = false;
  renderingView_.reset();
  vkResetCommandBuffer(commands_, 0);  // a failure here leaves it to the next reset, which reports it
  idle_.emplace_back(commands_, fence_);
  // The GPU never saw this recording, so its chunks can be reused at once, without waiting for a
  // fence as retireCompleted() must.
  for (RingChunk& chunk : chunks_) {
    chunk.used = 0;
    freeChunks_.push_back(chunk);
  }
  chunks_.clear();
  commands_ = VK_NULL_HANDLE;
  fence_ = VK_NULL_HANDLE;
}

Result VulkanContext::flush() {
  std::lock_guard lock(mutex_);
  flushLocked();
  return failure_;
}

Result VulkanContext::finish() {
  std::lock_guard lock(mutex_);
  flushLocked();
  retireCompleted(true);
  return failure_;
}

uint64_t VulkanContext::submissionMark() const {
  std::lock_guard lock(mutex_);
  // Submissions carry the serials below the one being recorded.
  return device_.recordingSerial() - 1;
}

void VulkanContext::waitForMark(uint64_t mark) {
  std::lock_guard lock(mutex_);
  // The mark comes from submissionMark() and covers work already submitted at that time. Commands
  // still being recorded then are not included, and nothing is flushed here; a caller that needs
  // them must flush before taking the mark.
  waitForSerial(mark);
  retireCompleted(false);
}

void VulkanContext::flushIfLong() {
  // Counts the bytes used in the chunks of the current recording only. Draws and dispatches call
  // this before they fetch a command buffer or a pipeline, since a flush replaces the first and
  // may evict the second.
  VkDeviceSize ring = 0;
  for (const RingChunk& c : chunks_) ring += c.used;
  if (recorded_ >= kLongSubmission || ring >= kLongSubmissionRing) flushLocked();
}

void VulkanContext::flushLocked() {
  if (!commands_) return;
  // An open rendering pass has to be closed before the barrier below and before the command buffer
  // can be ended.
  endRendering();
  // A signalled fence alone does not make GPU writes visible to the CPU. This barrier does so for
  // every staging copy in the recording at once, so the copies themselves only set the flag.
  if (hostReadPending_) {
    VkMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.memoryBarrierCount = 1;
    dependency.pMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands_, &dependency);
    hostReadPending_ = false;
  }
  if (failure_ == kOk) {
    const VkResult result = vkEndCommandBuffer(commands_);
    if (result != VK_SUCCESS) fail("vkEndCommandBuffer", result);
  }
  if (failure_ == kOk) {
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands_;
    const VkResult result = vkQueueSubmit(device_.queue, 1, &submit, fence_);
    if (result != VK_SUCCESS) fail("vkQueueSubmit", result);
  }
  // What was not submitted has no fence that will signal: nothing waits for it.
  if (failure_ != kOk) {
    dropRecording();
    retireCompleted(false);
    return;
  }
  // The chunks move along with the submission because the GPU reads them until its fence signals.
  // The serial is stored before it advances: a recording with serial 7 is queued as 7, and the
  // next one gets a higher serial. Versioned buffers whose ringSerial is 7 then count as outdated
  // and are copied again.
  inFlight_.push_back({device_.recordingSerial(), commands_, fence_, std::move(chunks_)});
  chunks_.clear();
  commands_ = VK_NULL_HANDLE;
  fence_ = VK_NULL_HANDLE;
  device_.advanceRecordingSerial();
  ++stats_.submissions;
  retireCompleted(false);
  evictRetiredPipelines();
}

void VulkanContext::retireCompleted(bool wait) {
  // Submissions finish in queue order, so the oldest is checked first and the loop stops at the
  // first one still running. With wait set, it blocks on each fence until the queue is empty or a
  // wait fails.
  while (!inFlight_.empty()) {
    Submission& s = inFlight_.front();
    if (wait) {
      const VkResult result = vkWaitForFences(device_.device, 1, &s.fence, VK_TRUE, UINT64_MAX);
      if (result != VK_SUCCESS) {
        fail("vkWaitForFences", result);
        break;
      }
    } else if (vkGetFenceStatus(device_.device, s.fence) != VK_SUCCESS) {
      break;
    }
    completedSerial_ = s.serial;
    // Counted again for each submission, since freeChunks_ grows as chunks return. With 60 MiB
    // already kept, a 4 MiB chunk reaches exactly 64 MiB and is kept; the next one would exceed
    // the limit and is freed.
    VkDeviceSize kept = 0;
    for (const RingChunk& c : freeChunks_) kept += c.size;
    for (RingChunk& chunk : s.chunks) {
      if (kept + chunk.size > kRingKeepBytes) {
        vkDestroyBuffer(device_.device, chunk.buffer, nullptr);
        device_.allocator.free(chunk.memory);
        continue;
      }
      chunk.used = 0;
      kept += chunk.size;
      freeChunks_.push_back(chunk);
    }
    idle_.emplace_back(s.commands, s.fence);
    inFlight_.pop_front();
  }
  // With nothing recorded and nothing in flight, what was released since the last submission was
  // last used by a submission that is done.
  device_.collectGarbage(inFlight_.empty() && !commands_ ? device_.recordingSerial() : completedSerial_);
}

void VulkanContext::waitForSerial(uint64_t serial) {
  // Waits from the oldest on until nothing at or below the serial remains. With 7, 8 and 9 in
  // flight and serial 8, it waits for 7, retires whatever is done, waits for 8 if that is still
  // queued, and leaves 9 alone. A serial older than everything in flight returns at once.
  while (!inFlight_.empty() && inFlight_.front().serial <= serial) {
    const VkResult result = vkWaitForFences(device_.device, 1, &inFlight_.front().fence, VK_TRUE, UINT64_MAX);
    if (result != VK_SUCCESS) {
      fail("vkWaitForFences", result);
      return;
    }
    retireCompleted(false);
  }
}

VulkanContext::RingSlot VulkanContext::ringAllocate(VkDeviceSize size, VkDeviceSize alignment) {
  // Only the last chunk is filled; the tail of an earlier one stays unused until the chunk is
  // recycled. With 1000 bytes used, alignment 256 and size 3072, the slot starts at 1024 and used
  // becomes 4096. If the request does not fit, the first free chunk that is large enough is taken
  // before a new one is created.
  if (chunks_.empty() || alignUp(chunks_.back().used, alignment) + size > chunks_.back().size) {
    auto reuse =
        std::find_if(freeChunks_.begin(), freeChunks_.end(), [&](const RingChunk& c) { return c.size >= size; });
    if (reuse != freeChunks_.end()) {
      chunks_.push_back(*reuse);
      freeChunks_.erase(reuse);
    } else {
      // The chunk joins chunks_ only after buffer, memory and binding have all succeeded; each
      // error path undoes exactly the steps before it. The returned slot is then empty, so callers
      // test slot.data before they write.
      RingChunk chunk;
      chunk.size = std::max(kRingChunkSize, alignUp(size, 4096));
      VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
      info.size = chunk.size;
      info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT |
                   VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
      VkResult result = vkCreateBuffer(device_.device, &info, nullptr, &chunk.buffer);
      if (result != VK_SUCCESS) {
        fail("vkCreateBuffer", result);
        return {};
      }
      VkMemoryRequirements requirements;
      vkGetBufferMemoryRequirements(device_.device, chunk.buffer, &requirements);
      result = device_.allocator.allocate(requirements, MemoryUse::HostBuffer, chunk.memory);
      if (result != VK_SUCCESS) {
        vkDestroyBuffer(device_.device, chunk.buffer, nullptr);
        fail("vkAllocateMemory", result);
        return {};
      }
      result = vkBindBufferMemory(device_.device, chunk.buffer, chunk.memory.memory, chunk.memory.offset);
      if (result != VK_SUCCESS) {
        vkDestroyBuffer(device_.device, chunk.buffer, nullptr);
        device_.allocator.free(chunk.memory);
        fail("vkBindBufferMemory", result);
        return {};
      }
      chunks_.push_back(chunk);
    }
  }
  RingChunk& chunk = chunks_.back();
  const VkDeviceSize offset = alignUp(chunk.used, alignment);
  chunk.used = offset + size;
  return {chunk.buffer, offset, chunk.memory.mapped + offset};
}

void VulkanContext::refreshVersion(VulkanBuffer& buffer) {
  // A versioned buffer keeps its contents in shadow and is copied into the ring at most once per
  // recording and update. The copy is valid only while its serial is the one being recorded,
  // because the chunk may be reused after that submission retires. If the allocation fails, the
  // old location stays and failure_ is set.
  if (buffer.ringSerial == device_.recordingSerial()) return;
  const VkDeviceSize alignment = std::max<VkDeviceSize>(16, device_.properties.limits.minUniformBufferOffsetAlignment);
  const RingSlot slot = ringAllocate(buffer.shadow.size(), alignment);
  if (!slot.data) return;
  std::memcpy(slot.data, buffer.shadow.data(), buffer.shadow.size());
  buffer.ringBuffer = slot.buffer;
  buffer.ringOffset = slot.offset;
  buffer.ringSerial = device_.recordingSerial();
}

// ---- ordering ----

VulkanContext::Use VulkanContext::textureUse(Texture2D* texture, VkImageLayout layout, bool write, bool overwritesAll) {
  auto* t = static_cast<VulkanTexture*>(texture);
  Use use;
  use.state = &t->access;
  // A staging texture is backed by a buffer and has no image layout. Leaving texture null keeps it
  // out of zero-filling and layout changes, while its access state still takes part in the epoch
  // checks.
  use.texture = t->isStaging() ? nullptr : t;
  use.layout = layout;
  use.write = write;
  use.overwritesAll = overwritesAll;
  return use;
}

void VulkanContext::zeroImage(VulkanTexture& texture) {
  // vkCmdClearColorImage is not allowed inside a rendering pass, and neither is this kind of
  // barrier.
  endRendering();
  VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
  barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  barrier.dstStageMask = VK_PIPELINE_STAGE_2_CLEAR_BIT;
  barrier.dstAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
  barrier.oldLayout = texture.access.layout;
  barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  barrier.image = texture.image;
  barrier.subresourceRange = kColorRange;
  VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dependency.imageMemoryBarrierCount = 1;
  dependency.pImageMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(commands(), &dependency);
  const VkClearColorValue zero{};
  vkCmdClearColorImage(commands_, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &kColorRange);
  // Recording the clear as a write in the current epoch, in the transfer layout, makes prepare()
  // see a conflict right afterwards, so it places a barrier between this clear and the command
  // that asked for the texture.
  texture.access.layout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  texture.access.writeEpoch = epoch_;
  texture.needsZero = false;
}

void VulkanContext::prepare(std::vector<Use>& uses) {
  // This loop has to run before the check below, because zeroImage() changes the layout and write
  // epoch that the check reads. A command that overwrites the whole texture just drops the flag
  // and saves the clear.
  for (Use& u : uses) {
    if (!u.texture || !u.texture->needsZero) continue;
    if (u.overwritesAll) {
      u.texture->needsZero = false;
    } else {
      zeroImage(*u.texture);
    }
  }
  // An epoch is the stretch of commands between two barriers. If a dispatch writes a texture in
  // epoch 5, a read in epoch 5 needs a barrier, which starts epoch 6; a second read in epoch 6
  // finds writeEpoch 5 and needs none. Reads after reads never conflict, but a write after a read
  // in the same epoch does. A layout mismatch needs a barrier in any case.
  bool needed = false;
  for (const Use& u : uses) {
    const AccessState& a = *u.state;
    if (u.texture && a.layout != u.layout) needed = true;
    if (a.writeEpoch == epoch_ || (u.write && a.readEpoch == epoch_)) needed = true;
  }
  if (!needed) return;
  // The barrier cannot be recorded inside a rendering pass, so a pass may end here. Callers that
  // want to draw must check afterwards whether it is still open.
  endRendering();
  // One global dependency on everything before, plus the layout changes. The program's command
  // streams are short chains of passes that each read the previous one's output, so finer
  // tracking would buy little.
  VkMemoryBarrier2 memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
  memory.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  memory.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  memory.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  memory.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
  imageBarriers_.clear();
  for (const Use& u : uses) {
    if (!u.texture || u.state->layout == u.layout) continue;
    VkImageMemoryBarrier2& b = imageBarriers_.emplace_back();
    b = {VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    b.srcStageMask = memory.srcStageMask;
    b.srcAccessMask = memory.srcAccessMask;
    b.dstStageMask = memory.dstStageMask;
    b.dstAccessMask = memory.dstAccessMask;
    b.oldLayout = u.state->layout;
    b.newLayout = u.layout;
    b.image = u.texture->image;
    b.subresourceRange = kColorRange;
    u.state->layout = u.layout;  // a texture used twice in one command keeps its first layout
  }
  VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dependency.memoryBarrierCount = 1;
  dependency.pMemoryBarriers = &memory;
  dependency.imageMemoryBarrierCount = static_cast<uint32_t>(imageBarriers_.size());
  dependency.pImageMemoryBarriers = imageBarriers_.data();
  vkCmdPipelineBarrier2(commands(), &dependency);
  // The barrier covers all memory, so one new epoch settles the earlier accesses of every
  // resource, including those not named in uses.
  ++epoch_;
  ++stats_.barriers;
}

void VulkanContext::markAccess(const std::vector<Use>& uses) {
  // Must run after prepare(), which may have started a new epoch. Marking first would make a
  // command conflict with itself, or leave its accesses in the epoch that the barrier has just
  // closed.
  for (const Use& u : uses) {
    if (u.write) {
      u.state->writeEpoch = epoch_;
    } else {
      u.state->readEpoch = epoch_;
    }
  }
}

void VulkanContext::endRendering() {
  if (!rendering_) return;
  vkCmdEndRendering(commands_);
  rendering_ = false;
  // The reference held since beginRendering() is dropped, so a view that was unbound meanwhile is
  // not kept alive by a finished pass.
  renderingView_.reset();
}

void VulkanContext::beginRendering(VulkanRenderTargetView* view, const VkClearColorValue* clear) {
  // Callers must have ended the previous pass and, through prepare(), moved the target to the
  // attachment layout. A clear colour replaces the old contents of the whole target when the pass
  // opens; without one they are loaded and kept.
  VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
  info.layerCount = 1;
  VkRenderingAttachmentInfo color{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
  if (view) {
    const Texture2DDesc& desc = view->texture()->desc();
    info.renderArea = {{0, 0}, {desc.width, desc.height}};
    color.imageView = view->view;
    color.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    color.loadOp = clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    if (clear) color.clearValue.color = *clear;
    info.colorAttachmentCount = 1;
    info.pColorAttachments = &color;
    renderingView_ = std::static_pointer_cast<RenderTargetView>(view->shared_from_this());
  } else {
    // Drawing into unordered-access views alone: the viewport gives the area.
    const int32_t x = static_cast<int32_t>(viewport_.topLeftX);
    const int32_t y = static_cast<int32_t>(viewport_.topLeftY);
    info.renderArea = {{std::max(0, x), std::max(0, y)},
                       {static_cast<uint32_t>(std::max(1.0f, viewport_.width)),
                        static_cast<uint32_t>(std::max(1.0f, viewport_.height))}};
  }
  vkCmdBeginRendering(commands(), &info);
  // The scissor is dynamic state of the pipelines built here, so it has to be set. It is reset
  // with each pass and always covers the whole render area.
  vkCmdSetScissor(commands_, 0, 1, &info.renderArea);
  rendering_ = true;
  renderingArea_ = info.renderArea;
  ++stats_.renderPasses;
}

// ---- descriptors ----

VkDescriptorBufferInfo VulkanContext::bufferDescriptor(Buffer* buffer) {
  auto* b = static_cast<VulkanBuffer*>(buffer);
  if (!b) {
    if (device_.features.nullDescriptor) return {VK_NULL_HANDLE, 0, VK_WHOLE_SIZE};
    return {device_.dummyBuffer, 0, 256};
  }
  if (b->versioned) {
    // The copy is refreshed before its location is read, as the buffer may have been updated or
    // last used in an earlier recording. The descriptor therefore points at contents fixed for
    // this draw.
    refreshVersion(*b);
    return {b->ringBuffer, b->ringOffset, b->desc().byteWidth};
  }
  return {b->buffer, 0, b->desc().byteWidth};
}

const VkDescriptorImageInfo* VulkanContext::imageDescriptor(const ViewHandles* view, VkImageLayout layout, bool write,
                                                            std::vector<Use>& uses) {
  if (view && view->textureRef) {
    imageInfos_.push_back({VK_NULL_HANDLE, view->view, layout});
    uses.push_back(textureUse(view->textureRef.get(), layout, write));
  } else {
    // An empty slot reads zero: a null descriptor, or the stand-in image kept in the general layout.
    imageInfos_.push_back({VK_NULL_HANDLE, device_.features.nullDescriptor ? VK_NULL_HANDLE : device_.dummyView,
                           VK_IMAGE_LAYOUT_GENERAL});
  }
  return &imageInfos_.back();
}

void VulkanContext::gatherDescriptors(const PipelineLayout& layout, bool compute, std::vector<Use>& uses) {
  // Fills writes_ with one entry per array element and collects in uses what prepare() needs. It
  // records no command itself, but it may take ring memory for versioned buffers. It must run
  // before prepare(), and pushDescriptors() must run before the arrays are filled again.
  writes_.clear();
  imageInfos_.clear();
  bufferInfos_.clear();
  // Reserved up front: the writes point into these arrays.
  imageInfos_.reserve(layout.descriptorCount);
  bufferInfos_.reserve(layout.descriptorCount);
  const bool nullDescriptor = device_.features.nullDescriptor;
  for (const LayoutBinding& lb : layout.bindings) {
    const DescriptorBinding& b = lb.binding;
    StageSlots& s = compute ? computeSlots_ : slots(lb.stage);
    auto& uavs = compute ? computeUavs_ : pixelUavs_;
    // An array binding maps to consecutive slots: slot 3 with count 2 reads slots 3 and 4 into
    // array elements 0 and 1. Each case checks the slot against its own table size, and a slot
    // beyond the table is treated as empty.
    for (uint32_t k = 0; k < b.count; ++k) {
      const uint32_t slot = b.slot + k;
      VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
      write.dstBinding = b.binding;
      write.dstArrayElement = k;
      write.descriptorCount = 1;
      write.descriptorType = b.type;
      switch (b.type) {
        case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER: {
          Buffer* buffer = slot < kConstantBufferSlots ? s.constantBuffers[slot].get() : nullptr;
          bufferInfos_.push_back(bufferDescriptor(buffer));
          write.pBufferInfo = &bufferInfos_.back();
          auto* vb = static_cast<VulkanBuffer*>(buffer);
          // A versioned buffer is read from ring memory that the CPU filled before the submission,
          // and submitting makes such writes visible to the GPU. Only a buffer with GPU memory of
          // its own, filled by a recorded copy, has to be ordered.
          if (vb && !vb->versioned) uses.push_back({&vb->access, nullptr, VK_IMAGE_LAYOUT_UNDEFINED, false, false});
          break;
        }
        case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
          write.pImageInfo = imageDescriptor(
              slot < kShaderResourceSlots ? static_cast<VulkanShaderResourceView*>(s.resources[slot].get()) : nullptr,
              VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false, uses);
          break;
        case VK_DESCRIPTOR_TYPE_SAMPLER: {
          auto* sampler = static_cast<VulkanSamplerState*>(slot < kSamplerSlots ? s.samplers[slot].get() : nullptr);
          imageInfos_.push_back(
              {sampler ? sampler->sampler : device_.defaultSampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
          write.pImageInfo = &imageInfos_.back();
          break;
        }
        case VK_DESCRIPTOR_TYPE_STORAGE_IMAGE:
          write.pImageInfo = imageDescriptor(
              slot < kUnorderedAccessSlots ? static_cast<VulkanUnorderedAccessView*>(uavs[slot].get()) : nullptr,
              VK_IMAGE_LAYOUT_GENERAL, true, uses);
          break;
        case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER: {
          Buffer* buffer = nullptr;
          // The same Vulkan type serves two kinds of slot. A writable structured buffer comes from
          // the unordered-access slots and counts as a write; a read-only one comes from the
          // shader-resource slots and counts as a read.
          const bool writable = b.kind == ResourceKind::UavStructuredBuffer;
          if (writable && slot < kUnorderedAccessSlots && uavs[slot]) buffer = uavs[slot]->buffer();
          if (!writable && slot < kShaderResourceSlots && s.resources[slot]) buffer = s.resources[slot]->buffer();
          bufferInfos_.push_back(bufferDescriptor(buffer));
          write.pBufferInfo = &bufferInfos_.back();
          if (auto* vb = static_cast<VulkanBuffer*>(buffer)) {
            uses.push_back({&vb->access, nullptr, VK_IMAGE_LAYOUT_UNDEFINED, writable, false});
          }
          break;
        }
        default:
          // Texel buffers have no binding path in the layer; they read as empty where the device allows it.
          if (!nullDescriptor) continue;
          static const VkBufferView kNoView = VK_NULL_HANDLE;
          write.pTexelBufferView = &kNoView;
          break;
      }
      writes_.push_back(write);
    }
  }
}

void VulkanContext::pushDescriptors(VkPipelineBindPoint point, const PipelineLayout& layout) {
  // Vulkan does not accept a push of zero descriptors, and a shader without bindings has none to
  // set. The descriptors go straight into the command buffer, so no descriptor pool or set has to
  // outlive the call.
  if (writes_.empty()) return;
  device_.cmdPushDescriptorSet(commands_, point, layout.layout, 0, static_cast<uint32_t>(writes_.size()),
                               writes_.data());
}

// ---- pipelines ----

const GraphicsPipeline* VulkanContext::graphicsPipeline(const GraphicsPipelineKey& key, VulkanVertexShader* vs,
                                                        VulkanPixelShader* ps, VulkanInputLayout* inputLayout,
                                                        VulkanBlendState* blend, VulkanRasterizerState* rasterizer,
                                                        const FormatInfo* target) {
  // The returned pointer refers into pipelines_ and holds until the entry is evicted, which
  // happens in flushLocked(). A caller must not flush between this lookup and its draw. A failed
  // creation is not stored, so a later call with the same key tries again.
  auto found = pipelines_.find(key);
  if (found != pipelines_.end()) return &found->second;

  GraphicsPipeline made;
  std::vector<LayoutBinding> bindings;
  for (const DescriptorBinding& b : vs->code.info.bindings) bindings.push_back({b, ShaderStage::Vertex});
  if (ps) {
    for (const DescriptorBinding& b : ps->code.info.bindings) bindings.push_back({b, ShaderStage::Pixel});
  }
  if (device_.pipelineLayout(bindings, made.layout) != kOk) return nullptr;

  // The pixel stage reads the vertex stage's outputs by semantic, whatever order each declares them in.
  VkShaderModule pixelModule = ps ? ps->code.module : VK_NULL_HANDLE;
  VkShaderModule linkedModule = VK_NULL_HANDLE;
  if (ps) {
    // Works on a copy, because the same pixel shader can be paired with vertex shaders that place
    // their outputs differently. Each pipeline gets its own linked module when the locations
    // change.
    std::vector<uint32_t> linked = ps->code.words;
    uint32_t nextFree = 0;
    // Inputs with no matching output get locations above all the outputs, so that they cannot pick
    // up another value. With outputs at 0 and 1, nextFree starts at 2, and two unmatched inputs
    // receive 2 and 3.
    for (const InterfaceLocation& o : vs->code.info.outputs) nextFree = std::max(nextFree, o.location + 1);
    const bool changed = Spirv::remapInputLocations(linked, [&](const std::string& semantic) {
      std::string name;
      uint32_t index = 0;
      Spirv::splitSemantic(semantic, name, index);
      // The index is always written out, so an input named TEXCOORD is looked up as TEXCOORD0. The
      // semantics stored for the vertex outputs must have the same form.
      const std::string key = name + std::to_string(index);
      for (const InterfaceLocation& o : vs->code.info.outputs) {
        if (o.semantic == key) return static_cast<int>(o.location);
      }
      return static_cast<int>(nextFree++);
    });
    if (changed && device_.createShaderModule(linked, linkedModule) == VK_SUCCESS) pixelModule = linkedModule;
  }

  VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                               {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vs->code.module;
  stages[0].pName = vs->code.info.entryPoint.c_str();
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = pixelModule;
  stages[1].pName = ps ? ps->code.info.entryPoint.c_str() : "main";

  VkVertexInputBindingDescription vertexBinding{0, 0, VK_VERTEX_INPUT_RATE_VERTEX};
  VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  if (inputLayout && !inputLayout->attributes.empty()) {
    if (inputLayout->perInstance) vertexBinding.inputRate = VK_VERTEX_INPUT_RATE_INSTANCE;
    vertexInput.vertexBindingDescriptionCount = 1;
    vertexInput.pVertexBindingDescriptions = &vertexBinding;
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(inputLayout->attributes.size());
    vertexInput.pVertexAttributeDescriptions = inputLayout->attributes.data();
  }
  VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  // Only the class matters here; recordDraw() sets the exact topology as dynamic state.
  assembly.topology = key.topologyClass == 1   ? VK_PRIMITIVE_TOPOLOGY_POINT_LIST
                      : key.topologyClass == 2 ? VK_PRIMITIVE_TOPOLOGY_LINE_LIST
                                               : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  viewport.viewportCount = viewport.scissorCount = 1;

  const RasterizerDesc rasterDesc = rasterizer ? rasterizer->desc() : RasterizerDesc{};
  VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  raster.polygonMode = rasterDesc.fillMode == FillMode::Wireframe ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
  raster.cullMode = rasterDesc.cullMode == CullMode::Back    ? VK_CULL_MODE_BACK_BIT
                    : rasterDesc.cullMode == CullMode::Front ? VK_CULL_MODE_FRONT_BIT
                                                             : VK_CULL_MODE_NONE;
  // The viewport is flipped (negative height), so windings read as they do on the target.
  raster.frontFace = rasterDesc.frontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
  // Turning depth clipping off means clamping in Vulkan, which is an optional feature. Without it,
  // geometry outside the depth range is still clipped.
  raster.depthClampEnable = !rasterDesc.depthClipEnable && device_.features.depthClamp;
  raster.depthBiasEnable = rasterDesc.depthBias != 0 || rasterDesc.slopeScaledDepthBias != 0;
  raster.depthBiasConstantFactor = static_cast<float>(rasterDesc.depthBias);
  raster.depthBiasClamp = rasterDesc.depthBiasClamp;
  raster.depthBiasSlopeFactor = rasterDesc.slopeScaledDepthBias;
  raster.lineWidth = 1.0f;
  VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};

  VkPipelineColorBlendAttachmentState attachment{};
  // Without a blend state all four channels are written and blending is off.
  attachment.colorWriteMask = 0xF;
  if (blend) {
    attachment = blend->attachment;
    if (blend->dualSource && !device_.features.dualSourceBlend) attachment.blendEnable = VK_FALSE;
  }
  // Alpha-only data sits in the alpha channel of a four-channel image, so the other channels must
  // stay untouched: a mask of 0xF becomes 0x8 here.
  if (target && target->format == Format::A8_UNORM) attachment.colorWriteMask &= VK_COLOR_COMPONENT_A_BIT;
  // With no pixel shader, or one that writes no colour, the attachment's value would be undefined;
  // a zero mask keeps the target as it is.
  if (!ps || !ps->code.info.writesColor) attachment.colorWriteMask = 0;
  VkPipelineColorBlendStateCreateInfo colorBlend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  colorBlend.attachmentCount = target ? 1 : 0;
  colorBlend.pAttachments = &attachment;

  // The vertex stride must stay last in this array, because the count below leaves it out by
  // dropping the final entry.
  const VkDynamicState dynamic[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                    VK_DYNAMIC_STATE_BLEND_CONSTANTS, VK_DYNAMIC_STATE_PRIMITIVE_TOPOLOGY,
                                    VK_DYNAMIC_STATE_VERTEX_INPUT_BINDING_STRIDE};
  VkPipelineDynamicStateCreateInfo dynamicState{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  // The stride is dynamic only where there is a vertex buffer to stride through.
  dynamicState.dynamicStateCount =
      static_cast<uint32_t>(std::size(dynamic)) - (vertexInput.vertexBindingDescriptionCount ? 0 : 1);
  dynamicState.pDynamicStates = dynamic;

  VkFormat colorFormat = target ? target->vkFormat : VK_FORMAT_UNDEFINED;
  VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
  rendering.colorAttachmentCount = target ? 1 : 0;
  rendering.pColorAttachmentFormats = &colorFormat;

  VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  info.pNext = &rendering;
  // Without a pixel shader only the first stage is passed, so the null module in stages[1] is
  // never read.
  info.stageCount = ps ? 2 : 1;
  info.pStages = stages;
  info.pVertexInputState = &vertexInput;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pDepthStencilState = &depth;
  info.pColorBlendState = &colorBlend;
  info.pDynamicState = &dynamicState;
  info.layout = made.layout->layout;
  const VkResult result =
      vkCreateGraphicsPipelines(device_.device, device_.pipelineCache, 1, &info, nullptr, &made.pipeline);
  // A shader module is no longer needed once pipeline creation has returned, so the linked copy
  // can go whether or not creation succeeded.
  if (linkedModule) vkDestroyShaderModule(device_.device, linkedModule, nullptr);
  if (result != VK_SUCCESS) {
    device_.message(2, "vkCreateGraphicsPipelines failed: " + std::to_string(result));
    return nullptr;
  }
  ++stats_.pipelinesCreated;
  return &pipelines_.emplace(key, std::move(made)).first->second;
}

void VulkanContext::evictRetiredPipelines() {
  // Pipelines are keyed by object ids, so an entry is dropped as soon as any object that went into
  // it has been retired; otherwise the map would keep growing with entries that can no longer be
  // asked for.
  const std::vector<uint32_t> ids = device_.takeRetiredIds();
  if (ids.empty()) return;
  for (auto it = pipelines_.begin(); it != pipelines_.end();) {
    const GraphicsPipelineKey& k = it->first;
    const bool stale = std::any_of(ids.begin(), ids.end(), [&](uint32_t id) {
      return id == k.vertexShader || id == k.pixelShader || id == k.inputLayout || id == k.blend || id == k.rasterizer;
    });
    if (!stale) {
      ++it;
      continue;
    }
    VulkanDevice& d = device_;
    // Submissions in flight may still use the pipeline, so its destruction is handed to the device
    // instead of being done here.
    d.retire([&d, p = it->second.pipeline] { vkDestroyPipeline(d.device, p, nullptr); });
    // The driver may give a new pipeline the same handle value. Keeping the old one would make
    // recordDraw() take the new pipeline for bound and skip the bind.
    if (boundGraphics_ == it->second.pipeline) boundGraphics_ = VK_NULL_HANDLE;
    it = pipelines_.erase(it);
  }
}

Result VulkanContext::prepareGraphicsPipeline(const GraphicsPipelineDesc& desc) {
  std::lock_guard lock(mutex_);
  auto* vs = static_cast<VulkanVertexShader*>(desc.vertexShader);
  if (!vs) return kInvalidArgument;
  const FormatInfo* target = desc.renderTargetFormat == Format::Unknown ? nullptr : findFormat(desc.renderTargetFormat);
  // Has to build the key by the same rules as recordDraw(), with 0 for an absent object, or the
  // first draw would not find the pipeline made here. It records no commands, so it can run before
  // any drawing.
  GraphicsPipelineKey key;
  key.vertexShader = vs->id();
  key.pixelShader = desc.pixelShader ? desc.pixelShader->id() : 0;
  key.inputLayout = desc.inputLayout ? desc.inputLayout->id() : 0;
  key.blend = desc.blendState ? desc.blendState->id() : 0;
  key.rasterizer = desc.rasterizerState ? desc.rasterizerState->id() : 0;
  key.targetFormat = target ? static_cast<uint32_t>(target->format) : 0;
  key.topologyClass = topologyClass(desc.topology);
  return graphicsPipeline(key, vs, static_cast<VulkanPixelShader*>(desc.pixelShader),
                          static_cast<VulkanInputLayout*>(desc.inputLayout),
                          static_cast<VulkanBlendState*>(desc.blendState),
                          static_cast<VulkanRasterizerState*>(desc.rasterizerState), target)
             ? kOk
             : VK_ERROR_INITIALIZATION_FAILED;
}

// ---- work ----

void VulkanContext::draw(uint32_t vertexCount, uint32_t startVertex) {
  std::lock_guard lock(mutex_);
  recordDraw(vertexCount, 1, startVertex);
}

void VulkanContext::drawInstanced(uint32_t vertexCount, uint32_t instanceCount) {
  std::lock_guard lock(mutex_);
  if (instanceCount > 0) recordDraw(vertexCount, instanceCount, 0);
}

void VulkanContext::recordDraw(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex) {
  flushIfLong();
  auto* vs = static_cast<VulkanVertexShader*>(vertexShader_.get());
  const bool anyUav = std::any_of(pixelUavs_.begin(), pixelUavs_.end(), [](auto& u) { return u != nullptr; });
  // A draw is skipped without an error if it has no vertex shader, no vertices, nothing to write
  // to, or an empty viewport. Unordered-access views alone are enough, so a target is not
  // required.
  if (!vs || vertexCount == 0 || (!renderTarget_ && !anyUav) || viewport_.width <= 0 || viewport_.height <= 0) {
    return;
  }
  auto* ps = static_cast<VulkanPixelShader*>(pixelShader_.get());
  auto* view = static_cast<VulkanRenderTargetView*>(renderTarget_.get());
  auto* target = view ? static_cast<VulkanTexture*>(view->texture()) : nullptr;
  GraphicsPipelineKey key;
  key.vertexShader = vs->id();
  key.pixelShader = ps ? ps->id() : 0;
  key.inputLayout = inputLayout_ ? inputLayout_->id() : 0;
  key.blend = blend_ ? blend_->id() : 0;
  key.rasterizer = rasterizer_ ? rasterizer_->id() : 0;
  key.targetFormat = target ? static_cast<uint32_t>(target->desc().format) : 0;
  key.topologyClass = topologyClass(topology_);
  const GraphicsPipeline* pipeline = graphicsPipeline(
      key, vs, ps, static_cast<VulkanInputLayout*>(inputLayout_.get()), static_cast<VulkanBlendState*>(blend_.get()),
      static_cast<VulkanRasterizerState*>(rasterizer_.get()), target ? &target->format : nullptr);
  if (!pipeline) return;
  VkCommandBuffer cmd = commands();
  if (!cmd) return;

  uses_.clear();
  // The descriptors come first because gathering them finds the resources that prepare() must
  // order before the draw.
  gatherDescriptors(*pipeline->layout, false, uses_);
  auto sameRendering = [&] {
    if (!rendering_) return false;
    if (view) return renderingView_.get() == view;
    return !renderingView_ && renderingArea_.extent.width == static_cast<uint32_t>(viewport_.width) &&
           renderingArea_.extent.height == static_cast<uint32_t>(viewport_.height);
  };
  // While its pass continues, the target is already in the right layout and needs no barrier
  // between draws. Listing it then would find the previous draw's write in the same epoch and
  // split the pass at every draw.
  if (target && !sameRendering()) uses_.push_back(textureUse(target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true));
  auto* vertices = static_cast<VulkanBuffer*>(vertexBuffer_.get());
  if (vertices && !vertices->versioned) {
    uses_.push_back({&vertices->access, nullptr, VK_IMAGE_LAYOUT_UNDEFINED, false, false});
  }
  prepare(uses_);
  // Asked a second time because prepare() may have ended the pass for a barrier or a zero fill.
  // The pass is then opened again with its contents loaded, so earlier draws are kept.
  if (!sameRendering()) {
    endRendering();
    beginRendering(view, nullptr);
  }

  if (boundGraphics_ != pipeline->pipeline) {
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->pipeline);
    boundGraphics_ = pipeline->pipeline;
    boundVertexBuffer_ = VK_NULL_HANDLE;  // a pipeline with a static stride forgets the binding's
    ++stats_.pipelineBinds;
  }
  if (viewportDirty_) {
    // Flipped, so that y grows downwards as on the desktop interface.
    const VkViewport v{viewport_.topLeftX, viewport_.topLeftY + viewport_.height,
                       viewport_.width,    -viewport_.height,
                       viewport_.minDepth, viewport_.maxDepth};
    vkCmdSetViewport(cmd, 0, 1, &v);
    viewportDirty_ = false;
  }
  if (blendConstantsDirty_) {
    vkCmdSetBlendConstants(cmd, blendFactor_);
    blendConstantsDirty_ = false;
  }
  if (topologyDirty_) {
    vkCmdSetPrimitiveTopology(cmd, vkTopology(topology_));
    topologyDirty_ = false;
  }
  if (vertices && inputLayout_) {
    VkBuffer buffer = vertices->buffer;
    VkDeviceSize offset = vertexOffset_;
    if (vertices->versioned) {
      refreshVersion(*vertices);
      buffer = vertices->ringBuffer;
      offset += vertices->ringOffset;
    }
    // For a versioned buffer the ring location is part of the comparison, so a fresh copy leads to
    // a new bind even if the application set nothing.
    if (buffer != boundVertexBuffer_ || offset != boundVertexOffset_ || vertexStride_ != boundVertexStride_) {
      const VkDeviceSize stride = vertexStride_;
      vkCmdBindVertexBuffers2(cmd, 0, 1, &buffer, &offset, nullptr, &stride);
      boundVertexBuffer_ = buffer;
      boundVertexOffset_ = offset;
      boundVertexStride_ = vertexStride_;
    }
  }
  pushDescriptors(VK_PIPELINE_BIND_POINT_GRAPHICS, *pipeline->layout);
  vkCmdDraw(cmd, vertexCount, instanceCount, startVertex, 0);
  markAccess(uses_);
  // When the pass was continued, the target is not in uses_, so its write is marked here. A later
  // use of the target then gets its barrier.
  if (target) target->access.writeEpoch = epoch_;
  ++stats_.draws;
}

void VulkanContext::dispatch(uint32_t x, uint32_t y, uint32_t z) {
  std::lock_guard lock(mutex_);
  flushIfLong();
  auto* cs = static_cast<VulkanComputeShader*>(computeShader_.get());
  if (!cs || x == 0 || y == 0 || z == 0) return;
  VkCommandBuffer cmd = commands();
  if (!cmd) return;
  // A dispatch is not allowed inside a rendering pass. Ending it first also means that the next
  // draw opens a new one.
  endRendering();
  uses_.clear();
  gatherDescriptors(*cs->layout, true, uses_);
  prepare(uses_);
  if (boundCompute_ != cs->pipeline) {
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, cs->pipeline);
    boundCompute_ = cs->pipeline;
    ++stats_.pipelineBinds;
  }
  pushDescriptors(VK_PIPELINE_BIND_POINT_COMPUTE, *cs->layout);
  vkCmdDispatch(cmd, x, y, z);
  markAccess(uses_);
  ++stats_.dispatches;
}

// ---- copies ----

void VulkanContext::copyResource(Texture2D* destination, Texture2D* source) {
  copySubresourceRegion(destination, 0, 0, source, nullptr);
}

void VulkanContext::copySubresourceRegion(Texture2D* destination, uint32_t x, uint32_t y, Texture2D* source,
                                          const Box* box) {
  auto* dst = static_cast<VulkanTexture*>(destination);
  auto* src = static_cast<VulkanTexture*>(source);
  // A staging texture has no image to copy from, so it can only be a destination.
  if (!dst || !src || src->isStaging()) return;
  Box b = box ? *box : Box{0, 0, 0, src->desc().width, src->desc().height, 1};
  b.right = std::min(b.right, src->desc().width);
  b.bottom = std::min(b.bottom, src->desc().height);
  // These checks also protect the unsigned subtractions below, which would wrap for an empty box
  // or an origin outside the destination.
  if (b.left >= b.right || b.top >= b.bottom || x >= dst->desc().width || y >= dst->desc().height) return;
  // The copy is cut to what both sides can hold: for a destination 100 wide, x = 90 and a box 30
  // wide give a width of 10.
  const uint32_t width = std::min(b.right - b.left, dst->desc().width - x);
  const uint32_t height = std::min(b.bottom - b.top, dst->desc().height - y);
  const bool whole = x == 0 && y == 0 && width == dst->desc().width && height == dst->desc().height;
  std::lock_guard lock(mutex_);
  VkCommandBuffer cmd = commands();
  if (!cmd) return;
  endRendering();
  // A copy within one texture reads and writes it in the one layout that allows both.
  const VkImageLayout srcLayout = src == dst ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
  const VkImageLayout dstLayout = src == dst ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  uses_.clear();
  uses_.push_back(textureUse(src, srcLayout, false));
  // Covering the whole destination spares its zero fill, except in a copy within one texture,
  // where the old contents are the source.
  uses_.push_back(textureUse(dst, dstLayout, true, whole && src != dst));
  prepare(uses_);
  if (dst->isStaging()) {
    VkBufferImageCopy region{};
    // The staging buffer holds tightly packed rows of the full texture width. With width 100, 4
    // bytes per pixel, x = 5 and y = 2, the copy starts at (2 * 100 + 5) * 4 = 820.
    region.bufferOffset = (VkDeviceSize{y} * dst->desc().width + x) * dst->format.deviceBytes;
    region.bufferRowLength = dst->desc().width;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {static_cast<int32_t>(b.left), static_cast<int32_t>(b.top), 0};
    region.imageExtent = {width, height, 1};
    vkCmdCopyImageToBuffer(cmd, src->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dst->stagingBuffer, 1, &region);
    // map() uses this serial to decide whether it has to submit the recording and which fence to
    // wait for.
    dst->lastCopySerial = device_.recordingSerial();
    hostReadPending_ = true;
  } else {
    VkImageCopy region{};
    region.srcSubresource = region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.srcOffset = {static_cast<int32_t>(b.left), static_cast<int32_t>(b.top), 0};
    region.dstOffset = {static_cast<int32_t>(x), static_cast<int32_t>(y), 0};
    region.extent = {width, height, 1};
    vkCmdCopyImage(cmd, src->image, srcLayout, dst->image, dstLayout, 1, &region);
  }
  markAccess(uses_);
}

void VulkanContext::copyRegionsForSampling(Texture2D* source, uint32_t count, Texture2D* const* destinations,
                                           const Box* boxes) {
  auto* src = static_cast<VulkanTexture*>(source);
  if (!src || src->isStaging() || count == 0) return;
  std::lock_guard lock(mutex_);
  VkCommandBuffer cmd = commands();
  if (!cmd) return;
  endRendering();
  // The copies after one barrier, then one more that turns every written destination to sampling.
  regions_.clear();
  uses_.clear();
  uses_.push_back(textureUse(src, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false));
  for (uint32_t i = 0; i < count; ++i) {
    auto* dst = static_cast<VulkanTexture*>(destinations[i]);
    if (!dst || dst == src || dst->isStaging()) {
      // A skipped entry still adds an empty region, so regions_ keeps the same indices as
      // destinations. The copy loop recognises it by its zero width.
      regions_.push_back({});
      continue;
    }
    const uint32_t right = std::min(boxes[i].right, src->desc().width);
    const uint32_t bottom = std::min(boxes[i].bottom, src->desc().height);
    if (boxes[i].left >= right || boxes[i].top >= bottom) {
      regions_.push_back({});
      continue;
    }
    VkImageCopy& region = regions_.emplace_back();
    region.srcSubresource = region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.srcOffset = {static_cast<int32_t>(boxes[i].left), static_cast<int32_t>(boxes[i].top), 0};
    region.extent = {std::min(right - boxes[i].left, dst->desc().width),
                     std::min(bottom - boxes[i].top, dst->desc().height), 1};
    const bool whole = region.extent.width == dst->desc().width && region.extent.height == dst->desc().height;
    uses_.push_back(textureUse(dst, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true, whole));
  }
  // Only the source is listed, so there is nothing to copy, and leaving here avoids a layout
  // change for nothing.
  if (uses_.size() == 1) return;
  prepare(uses_);
  for (uint32_t i = 0; i < count; ++i) {
    if (regions_[i].extent.width == 0) continue;
    auto* dst = static_cast<VulkanTexture*>(destinations[i]);
    vkCmdCopyImage(cmd, src->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dst->image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &regions_[i]);
  }
  // The destinations have to be marked as written before they are declared again as reads; the
  // next prepare() then orders the copies before any sampling and changes all layouts in one
  // barrier.
  markAccess(uses_);
  uses_.erase(uses_.begin());
  for (Use& u : uses_) {
    u.layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    u.write = false;
    u.overwritesAll = false;
  }
  prepare(uses_);
  markAccess(uses_);
}

void VulkanContext::uploadBuffer(VulkanBuffer& buffer, const void* data) {
  std::lock_guard lock(mutex_);
  VkCommandBuffer cmd = commands();
  if (!cmd) return;
  endRendering();
  const VkDeviceSize size = buffer.desc().byteWidth;
  const RingSlot slot = ringAllocate(size, 16);
  if (!slot.data) return;
  // Null data fills the buffer with zeros. Either way the bytes are copied now, so the caller may
  // reuse its memory when the call returns.
  if (data) {
    std::memcpy(slot.data, data, size);
  } else {
    std::memset(slot.data, 0, size);
  }
  uses_.clear();
  uses_.push_back({&buffer.access, nullptr, VK_IMAGE_LAYOUT_UNDEFINED, true, true});
  prepare(uses_);
  const VkBufferCopy region{slot.offset, 0, size};
  vkCmdCopyBuffer(cmd, slot.buffer, buffer.buffer, 1, &region);
  markAccess(uses_);
}

void VulkanContext::updateBuffer(Buffer* buffer, const void* data) {
  auto* b = static_cast<VulkanBuffer*>(buffer);
  if (!b || !data) return;
  if (b->versioned) {
    // The data must cover the full size of the buffer, as there are no partial updates. A
    // versioned buffer costs only a CPU copy here and leaves an open rendering pass alone, unlike
    // uploadBuffer().
    std::lock_guard lock(mutex_);
    std::memcpy(b->shadow.data(), data, b->shadow.size());
    // Zero works as an outdated mark only as long as it is never the serial being recorded.
    b->ringSerial = 0;  // the next draw takes a fresh copy; draws recorded before keep theirs
    return;
  }
  uploadBuffer(*b, data);
}

void VulkanContext::updateTexture(Texture2D* texture, const Box* box, const void* data, uint32_t rowPitch) {
  auto* t = static_cast<VulkanTexture*>(texture);
  if (!t || !data || t->isStaging()) return;
  Box b = box ? *box : Box{0, 0, 0, t->desc().width, t->desc().height, 1};
  b.right = std::min(b.right, t->desc().width);
  b.bottom = std::min(b.bottom, t->desc().height);
  if (b.left >= b.right || b.top >= b.bottom) return;
  const uint32_t width = b.right - b.left;
  const uint32_t height = b.bottom - b.top;
  // An alpha-only texture has one byte per pixel for the caller and four on the device, so a row
  // of 3 pixels is 3 bytes in and 12 bytes out. For other formats the two sizes must agree, since
  // a row is copied as it stands.
  const uint32_t deviceRow = width * t->format.deviceBytes;
  const uint32_t callerRow = width * t->format.bytesPerPixel;
  if (rowPitch == 0) rowPitch = callerRow;
  std::lock_guard lock(mutex_);
  VkCommandBuffer cmd = commands();
  if (!cmd) return;
  endRendering();
  // Vulkan wants the buffer offset of an image copy to be a multiple of the texel size; 16
  // satisfies this for texels of 1, 2, 4, 8 and 16 bytes. The rows are packed tightly, which
  // matches the region's row length of zero.
  const RingSlot slot = ringAllocate(VkDeviceSize{deviceRow} * height, 16);
  if (!slot.data) return;
  const auto* source = static_cast<const uint8_t*>(data);
  for (uint32_t row = 0; row < height; ++row) {
    uint8_t* out = slot.data + VkDeviceSize{row} * deviceRow;
    const uint8_t* in = source + static_cast<size_t>(row) * rowPitch;
    if (isAlphaOnly(t->desc().format)) {
      for (uint32_t i = 0; i < width; ++i) {
        out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = 0;
        out[i * 4 + 3] = in[i];
      }
    } else {
      std::memcpy(out, in, deviceRow);
    }
  }
  const bool whole = width == t->desc().width && height == t->desc().height;
  uses_.clear();
  uses_.push_back(textureUse(t, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true, whole));
  prepare(uses_);
  VkBufferImageCopy region{};
  region.bufferOffset = slot.offset;
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageOffset = {static_cast<int32_t>(b.left), static_cast<int32_t>(b.top), 0};
  region.imageExtent = {width, height, 1};
  vkCmdCopyBufferToImage(cmd, slot.buffer, t->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
  markAccess(uses_);
}

// ---- clears ----

void VulkanContext::clearRenderTargetView(RenderTargetView* view, const float color[4]) {
  auto* v = static_cast<VulkanRenderTargetView*>(view);
  if (!v) return;
  auto* t = static_cast<VulkanTexture*>(v->texture());
  const VkClearColorValue value = clearValue(*t, color);
  std::lock_guard lock(mutex_);
  VkCommandBuffer cmd = commands();
  if (!cmd) return;
  // The target is already being rendered, so the clear is recorded inside the pass and needs
  // neither a barrier nor a new pass. The render area of a pass with a view is the whole texture,
  // so everything is cleared.
  if (rendering_ && renderingView_.get() == view) {
    VkClearAttachment attachment{VK_IMAGE_ASPECT_COLOR_BIT, 0, {}};
    attachment.clearValue.color = value;
    const VkClearRect rect{renderingArea_, 0, 1};
    vkCmdClearAttachments(cmd, 1, &attachment, 1, &rect);
    t->access.writeEpoch = epoch_;
    return;
  }
  // The clear opens the target's next pass: drawing into it right after continues that pass.
  endRendering();
  uses_.clear();
  // The load operation overwrites every pixel, so a pending zero fill is dropped as unnecessary.
  uses_.push_back(textureUse(t, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true, true));
  prepare(uses_);
  beginRendering(v, &value);
  markAccess(uses_);
}

void VulkanContext::discardResource(Texture2D* texture) {
  auto* t = static_cast<VulkanTexture*>(texture);
  if (!t || t->isStaging()) return;
  std::lock_guard lock(mutex_);
  // The caller gives up the contents, so the first use no longer pays for a zero fill. What the
  // texture holds is undefined until it is written.
  t->needsZero = false;
}

void VulkanContext::clearView(RenderTargetView* view, const float color[4], const Rect& rect) {
  auto* v = static_cast<VulkanRenderTargetView*>(view);
  if (!v) return;
  auto* t = static_cast<VulkanTexture*>(v->texture());
  const int32_t left = std::max(rect.left, 0);
  const int32_t top = std::max(rect.top, 0);
  const int32_t right = std::min(rect.right, static_cast<int32_t>(t->desc().width));
  const int32_t bottom = std::min(rect.bottom, static_cast<int32_t>(t->desc().height));
  // The rectangle has been clipped to the texture, since a clear may not reach outside the render
  // area. An empty result returns before any recording is opened.
  if (left >= right || top >= bottom) return;
  const VkClearColorValue value = clearValue(*t, color);
  std::lock_guard lock(mutex_);
  VkCommandBuffer cmd = commands();
  if (!cmd) return;
  if (!rendering_ || renderingView_.get() != view) {
    endRendering();
    uses_.clear();
    // Not declared as overwriting everything, because only the rectangle is cleared. A texture
    // that still needs its zero fill gets it first, and the pass loads the rest of the contents.
    uses_.push_back(textureUse(t, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true));
    prepare(uses_);
    beginRendering(v, nullptr);
    markAccess(uses_);
  }
  VkClearAttachment attachment{VK_IMAGE_ASPECT_COLOR_BIT, 0, {}};
  attachment.clearValue.color = value;
  const VkClearRect clear{
      {{left, top}, {static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top)}}, 0, 1};
  vkCmdClearAttachments(cmd, 1, &attachment, 1, &clear);
  t->access.writeEpoch = epoch_;
}

void VulkanContext::clearUnorderedAccessViewFloat(UnorderedAccessView* view, const float values[4]) {
  auto* v = static_cast<VulkanUnorderedAccessView*>(view);
  if (!v) return;
  std::lock_guard lock(mutex_);
  VkCommandBuffer cmd = commands();
  if (!cmd) return;
  endRendering();
  uses_.clear();
  if (v->textureRef) {
    auto* t = static_cast<VulkanTexture*>(v->textureRef.get());
    uses_.push_back(textureUse(t, VK_IMAGE_LAYOUT_GENERAL, true, true));
    prepare(uses_);
    const VkClearColorValue value = clearValue(*t, values);
    vkCmdClearColorImage(cmd, t->image, VK_IMAGE_LAYOUT_GENERAL, &value, 1, &kColorRange);
  } else if (v->bufferRef) {
    auto* b = static_cast<VulkanBuffer*>(v->bufferRef.get());
    uses_.push_back({&b->access, nullptr, VK_IMAGE_LAYOUT_UNDEFINED, true, true});
    prepare(uses_);
    // A buffer is filled with one repeated 32-bit word, so only the first value counts and its
    // float bits are copied unchanged: 1.0 fills the buffer with 0x3F800000.
    uint32_t bits;
    std::memcpy(&bits, &values[0], 4);
    vkCmdFillBuffer(cmd, b->buffer, 0, VK_WHOLE_SIZE, bits);
  }
  markAccess(uses_);
}

// ---- read-back ----

Result VulkanContext::map(Texture2D* staging, MappedSubresource& mapped) {
  mapped = {};
  auto* t = static_cast<VulkanTexture*>(staging);
  if (!t || !t->isStaging()) return kInvalidArgument;
  std::lock_guard lock(mutex_);
  // If the last copy into this texture is still in the open recording, it has to be submitted
  // first, as no fence would ever signal for it. Otherwise the recording is left open and only
  // older submissions are waited for.
  if (commands_ && t->lastCopySerial >= device_.recordingSerial()) flushLocked();
  waitForSerial(t->lastCopySerial);
  if (failure_ != kOk) return failure_;
  // Must come after the wait: the CPU's view of the memory is refreshed only once the GPU has
  // finished writing to it.
  device_.allocator.invalidate(t->memory);
  const Texture2DDesc& desc = t->desc();
  if (isAlphaOnly(desc.format)) {
    // Alpha-only texels are stored as four bytes, so every fourth byte is gathered: pixel 2 comes
    // from byte 2 * 4 + 3 = 11. The result belongs to the texture and is overwritten by the next
    // map() of it.
    t->compact.resize(static_cast<size_t>(desc.width) * desc.height);
    const uint8_t* rgba = t->memory.mapped;
    for (size_t i = 0; i < t->compact.size(); ++i) t->compact[i] = rgba[i * 4 + 3];
    mapped.data = t->compact.data();
  } else {
    mapped.data = t->memory.mapped;
  }
  mapped.rowPitch = desc.width * t->format.bytesPerPixel;
  mapped.depthPitch = mapped.rowPitch * desc.height;
  return kOk;
}

// map() takes nothing that has to be given back: it returns a pointer into memory that the texture
// holds anyway.
void VulkanContext::unmap(Texture2D*) {}

}  // namespace Platform::Gpu
