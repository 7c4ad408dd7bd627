#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/GpuDevice.h"

namespace Media {

// The vertex records of the drawing code. The 40-byte ones are the 28-byte ones with a normal
// after the position; the shaders read positions and normals as three floats.

// A position, a texture coordinate ((0, 0) top left of the image, (1, 1) bottom right), the vertex
// alpha and a spare value carried along (0 where this layer makes vertices).
struct XYZ_UV {
  float x, y, z;
  float u, v;
  float alpha;
  float extra;
};
static_assert(sizeof(XYZ_UV) == 28);

// A position and an RGBA colour: the vertex of coloured polygons and of the camera's guides.
struct XYZ_COL {
  float x, y, z;
  float r, g, b, a;
};
static_assert(sizeof(XYZ_COL) == 28);

struct XYZ_UV_NORM {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  float alpha;
  float extra;
};
static_assert(sizeof(XYZ_UV_NORM) == 40);

struct XYZ_COL_NORM {
  float x, y, z;
  float nx, ny, nz;
  float r, g, b, a;
};
static_assert(sizeof(XYZ_COL_NORM) == 40);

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
