#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Gpu {

enum class MemoryUse : uint8_t {
  DeviceImage,   // images: device-local
  DeviceBuffer,  // buffers written by the GPU: device-local
  HostBuffer,    // buffers the CPU writes and the GPU reads: host-visible, coherent, mapped
  Readback,      // buffers the GPU writes and the CPU reads: host-visible, cached if possible, mapped
};

struct Allocation {
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkDeviceSize offset = 0;
  VkDeviceSize size = 0;
  uint8_t* mapped = nullptr;    // at offset, for host-visible memory
  uint32_t block = UINT32_MAX;  // UINT32_MAX: a dedicated allocation
  uint32_t memoryType = 0;
  bool coherent = true;
};

// Sub-allocates device memory from large blocks, one list of blocks per memory type and use
// (images and buffers never share a block, so no granularity padding is needed). Each block keeps
// a free list of ranges merged with their neighbours. Requests of half a block or more get memory
// of their own. Blocks stay allocated until the allocator ends, so that a frame's images reuse
// the memory of the previous frame's. Thread-safe.
class MemoryAllocator {
 public:
  static constexpr VkDeviceSize kBlockSize = 64ull << 20;

  MemoryAllocator() = default;
  ~MemoryAllocator();
  MemoryAllocator(const MemoryAllocator&) = delete;
  MemoryAllocator& operator=(const MemoryAllocator&) = delete;

  void initialize(VkPhysicalDevice physical, VkDevice device);
  void destroy();

  [[nodiscard]] VkResult allocate(const VkMemoryRequirements& requirements, MemoryUse use, Allocation& out);
  void free(const Allocation& allocation);
  // Makes device writes visible to the CPU for non-coherent memory.
  void invalidate(const Allocation& allocation);

  uint64_t allocatedBytes() const;

 private:
  struct Block {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint32_t memoryType = 0;
    MemoryUse use = MemoryUse::DeviceImage;
    uint8_t* mapped = nullptr;
    std::map<VkDeviceSize, VkDeviceSize> freeRanges;  // offset -> size
  };

  int findMemoryType(uint32_t typeBits, MemoryUse use) const;
  bool hostVisible(MemoryUse use) const { return use == MemoryUse::HostBuffer || use == MemoryUse::Readback; }

  VkDevice device_ = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties properties_{};
  VkDeviceSize nonCoherentAtomSize_ = 1;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Block>> blocks_;
  uint64_t usedBytes_ = 0;
};

}  // namespace Platform::Gpu
