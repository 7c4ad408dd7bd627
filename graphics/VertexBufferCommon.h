#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/GpuDevice.h"

namespace Media {

// A position and an RGBA colour: the vertex of coloured polygons and of the camera's guides.
struct XYZ_COL {
  float x, y, z;
  float r, g, b, a;
};
static_assert(sizeof(XYZ_COL) == 28);

// One vertex buffer with what it takes to draw it. The shared quads keep a CPU copy of their
// vertices, which update() writes into the buffer.
class VertexBufferCommon {
 public:
  // Replaces the buffer by one of count x stride bytes, filled from initial when given.
  void create(const void* initial, uint32_t vertexCount, uint32_t vertexStride);
  // The buffer from the CPU copy: created on first use, rewritten afterwards.
  void update();

  Platform::Gpu::BufferPtr buffer;
  uint32_t count = 0;
  uint32_t stride = 0;
  Platform::Gpu::Topology topology = Platform::Gpu::Topology::TriangleList;
  std::vector<uint8_t> cpuData;
};

}  // namespace Media
