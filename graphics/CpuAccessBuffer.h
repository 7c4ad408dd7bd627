#pragma once

#include <cstdint>

#include "graphics/Direct3DService.h"

namespace Media {

// A staging texture through which GPU images are read back: copy into it, map it, read the rows
// (mapped row pitch apart), unmap. Mapping waits for the copy; it is the one synchronisation point.
class CpuAccessBuffer {
 public:
  CpuAccessBuffer(uint32_t width, uint32_t height, Gpu::Format format);
  CpuAccessBuffer(const CpuAccessBuffer&) = delete;
  CpuAccessBuffer& operator=(const CpuAccessBuffer&) = delete;

  // Whole-resource copy of the source into the staging texture.
  void copyFrom(Gpu::Texture2D* source);
  Gpu::MappedSubresource map();

  // Unmaps when the scope ends, also when an exception passes.
  class unmap {
   public:
    explicit unmap(CpuAccessBuffer& buffer) : buffer_(buffer) {}
    ~unmap();
    unmap(const unmap&) = delete;
    unmap& operator=(const unmap&) = delete;

   private:
    CpuAccessBuffer& buffer_;
  };

  Direct3DService& Direct3D;
  Gpu::Texture2DPtr texture;
};

}  // namespace Media
