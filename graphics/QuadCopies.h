#pragma once

#include <array>
#include <cstddef>

#include "platform/gpu/GpuObjects.h"

namespace Media {

class RenderBuffer;
class ResourceBuffer;

// How the copies of one picture are drawn: the sampler at slot 0, back faces culled or not, and
// the single-fetch pixel shader (where no pixel of any copy needs supersampling) or the
// supersampling one of the normal blend mode.
struct QuadCopyStyle {
  Platform::Gpu::SamplerState* sampler = nullptr;
  bool culling = false;
  bool singleFetch = false;

  bool operator==(const QuadCopyStyle& other) const = default;
};

// One copy of the shared quad of a picture (its size, centred on the origin): the placement and
// projection as the polygon constant holds them (transposed rows) and the opacity.
struct QuadCopy {
  std::array<std::array<float, 4>, 4> rows{};
  float alpha = 0;
};

// The most copies one draw of drawQuadCopies takes.
constexpr size_t kMaxQuadCopies = 512;

// Draws up to kMaxQuadCopies copies of the picture over the frame in the normal blend mode in one
// instanced draw, each as the single draw of the shared quad with its placement and opacity would
// (the same products place the corners, the same pixel shader reads the picture), one after the
// other in the order given, so overlapping copies blend as they would one draw at a time.
// Threads: the drawing threads, one at a time, like the immediate context.
void drawQuadCopies(RenderBuffer& frame, ResourceBuffer& picture, const QuadCopyStyle& style, const QuadCopy* copies,
                    size_t count);

}  // namespace Media
