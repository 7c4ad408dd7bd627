/*
 * Hands out Vulkan memory by first fit from shared blocks, or as separate allocations for large
 * requests. allocate picks a memory type, then searches the matching blocks' free ranges, and
 * calls the driver only when none fits. The Allocation it fills records the block index and range,
 * which free needs to put the range back. One mutex guards the blocks and the byte count.
 * initialize must run first, and the device must outlive destroy, which the destructor also calls.
 */
#include "platform/gpu/MemoryAllocator.h"

#include <algorithm>

namespace Platform::Gpu {

namespace {

// Division rather than a bit mask, so the alignment need not be a power of two: 100 aligned to 256
// gives 256, and 0 or 1 leaves the value alone.
VkDeviceSize alignUp(VkDeviceSize value, VkDeviceSize alignment) {
  return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

}  // namespace

MemoryAllocator::~MemoryAllocator() { destroy(); }

void MemoryAllocator::initialize(VkPhysicalDevice physical, VkDevice device) {
  device_ = device;
  vkGetPhysicalDeviceMemoryProperties(physical, &properties_);
  VkPhysicalDeviceProperties props;
  vkGetPhysicalDeviceProperties(physical, &props);
  nonCoherentAtomSize_ = std::max<VkDeviceSize>(1, props.limits.nonCoherentAtomSize);
}

// Frees the shared blocks only. Dedicated allocations are not listed here and must go through free
// beforehand, and so must sub-allocations, whose block index means nothing once the list is
// cleared. A second call finds no blocks and does nothing.
void MemoryAllocator::destroy() {
  std::lock_guard lock(mutex_);
  for (auto& block : blocks_) {
    if (block && block->memory) vkFreeMemory(device_, block->memory, nullptr);
  }
  blocks_.clear();
  usedBytes_ = 0;
}

int MemoryAllocator::findMemoryType(uint32_t typeBits, MemoryUse use) const {
  VkMemoryPropertyFlags required = 0;
  VkMemoryPropertyFlags preferred = 0;
  switch (use) {
    case MemoryUse::DeviceImage:
    case MemoryUse::DeviceBuffer: preferred = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT; break;
    case MemoryUse::HostBuffer:
      required = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
      break;
    case MemoryUse::Readback:
      required = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
      preferred = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
      break;
  }
  // The first type with the required but not all preferred flags. For Readback, if type 1 is only
  // host-visible and type 2 is also cached, 1 is noted here and 2 is returned. -1 means that no
  // type qualifies.
  int fallback = -1;
  for (uint32_t i = 0; i < properties_.memoryTypeCount; ++i) {
    if (!(typeBits & (1u << i))) continue;
    const VkMemoryPropertyFlags flags = properties_.memoryTypes[i].propertyFlags;
    if ((flags & required) != required) continue;
    if ((flags & preferred) == preferred) return static_cast<int>(i);
    if (fallback < 0) fallback = static_cast<int>(i);
  }
  return fallback;
}

VkResult MemoryAllocator::allocate(const VkMemoryRequirements& requirements, MemoryUse use, Allocation& out) {
  // Every failure below leaves an empty allocation, which free accepts and ignores.
  out = {};
  const int type = findMemoryType(requirements.memoryTypeBits, use);
  if (type < 0) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  const bool coherent = (properties_.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
  // Non-coherent ranges are invalidated in whole atoms, so their allocations are aligned to atoms.
  const VkDeviceSize alignment = std::max(requirements.alignment, coherent ? VkDeviceSize{1} : nonCoherentAtomSize_);
  const VkDeviceSize size = alignUp(requirements.size, alignment);

  std::lock_guard lock(mutex_);
  if (size < kBlockSize / 2) {
    for (uint32_t b = 0; b < blocks_.size(); ++b) {
      Block* block = blocks_[b].get();
      if (!block || block->memoryType != static_cast<uint32_t>(type) || block->use != use) continue;
      for (auto it = block->freeRanges.begin(); it != block->freeRanges.end(); ++it) {
        // Example: a free range at 100 of 1000 bytes, asked for 512 aligned to 256, gives start
        // 256 and end 1100. The gap of 156 bytes at 100 and the tail of 332 bytes at 768 go back
        // to the free list.
        const VkDeviceSize start = alignUp(it->first, alignment);
        const VkDeviceSize end = it->first + it->second;
        if (start + size > end) continue;
        // Copied before the erase, which invalidates the iterator.
        const VkDeviceSize rangeStart = it->first;
        block->freeRanges.erase(it);
        if (start > rangeStart) block->freeRanges[rangeStart] = start - rangeStart;
        if (start + size < end) block->freeRanges[start + size] = end - (start + size);
        out = {
            block->memory, start, size, block->mapped ? block->mapped + start : nullptr, b, static_cast<uint32_t>(type),
            coherent};
        usedBytes_ += size;
        return VK_SUCCESS;
      }
    }
  }

  const bool dedicated = size >= kBlockSize / 2;
  VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  info.allocationSize = dedicated ? size : kBlockSize;
  info.memoryTypeIndex = static_cast<uint32_t>(type);
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkResult result = vkAllocateMemory(device_, &info, nullptr, &memory);
  if (result != VK_SUCCESS) return result;
  uint8_t* mapped = nullptr;
  if (hostVisible(use)) {
    void* p = nullptr;
    // Maps the whole memory once for its lifetime, because Vulkan does not allow a memory object
    // to be mapped twice at the same time. Sub-allocations point into this mapping.
    result = vkMapMemory(device_, memory, 0, VK_WHOLE_SIZE, 0, &p);
    if (result != VK_SUCCESS) {
      vkFreeMemory(device_, memory, nullptr);
      return result;
    }
    mapped = static_cast<uint8_t*>(p);
  }
  if (dedicated) {
    out = {memory, 0, size, mapped, UINT32_MAX, static_cast<uint32_t>(type), coherent};
    usedBytes_ += size;
    return VK_SUCCESS;
  }
  auto block = std::make_unique<Block>();
  block->memory = memory;
  block->memoryType = static_cast<uint32_t>(type);
  block->use = use;
  block->mapped = mapped;
  // The new block's first range goes to this request, so only the remainder is listed as free.
  if (size < kBlockSize) block->freeRanges[size] = kBlockSize - size;
  blocks_.push_back(std::move(block));
  // This index stays valid because blocks are only appended until destroy clears them.
  out = {memory, 0, size, mapped, static_cast<uint32_t>(blocks_.size() - 1), static_cast<uint32_t>(type), coherent};
  usedBytes_ += size;
  return VK_SUCCESS;
}

// The caller's allocation is not reset, so it must not be passed in a second time.
void MemoryAllocator::free(const Allocation& allocation) {
  if (!allocation.memory) return;
  std::lock_guard lock(mutex_);
  usedBytes_ -= allocation.size;
  if (allocation.block == UINT32_MAX) {
    vkFreeMemory(device_, allocation.memory, nullptr);
    return;
  }
  Block& block = *blocks_[allocation.block];
  VkDeviceSize start = allocation.offset;
  VkDeviceSize size = allocation.size;
  // The first free range behind the freed one; the one before it, if there is one, is the only
  // other possible neighbour.
  auto next = block.freeRanges.lower_bound(start);
  // Merging both sides keeps free ranges from ever touching. With 0 to 256 and 768 to 1024 free,
  // returning 256 to 768 first grows to 256 to 1024, then joins the front into a single range of
  // 1024 bytes at 0.
  if (next != block.freeRanges.end() && next->first == start + size) {
    size += next->second;
    next = block.freeRanges.erase(next);
  }
  if (next != block.freeRanges.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == start) {
      start = previous->first;
      size += previous->second;
      block.freeRanges.erase(previous);
    }
  }
  block.freeRanges[start] = size;
}

void MemoryAllocator::invalidate(const Allocation& allocation) {
  // Vulkan requires the memory to be mapped here. The range meets the atom rule because allocate
  // aligned both offset and size for non-coherent types.
  if (allocation.coherent || !allocation.memory) return;
  VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
  range.memory = allocation.memory;
  range.offset = allocation.offset;
  range.size = allocation.size;
  vkInvalidateMappedMemoryRanges(device_, 1, &range);
}

uint64_t MemoryAllocator::allocatedBytes() const {
  std::lock_guard lock(mutex_);
  // Counts the aligned sizes of live allocations, not the full size of the blocks held from the
  // driver.
  return usedBytes_;
}

}  // namespace Platform::Gpu
