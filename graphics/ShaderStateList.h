#pragma once

#include <array>
#include <cstddef>

#include "graphics/ComResource.h"
#include "platform/gpu/GpuObjects.h"

namespace Media {
template <>
struct ComResourceName<Platform::Gpu::BlendState> {
  static constexpr const char* value = "ID3D11BlendState";
};
template <>
struct ComResourceName<Platform::Gpu::SamplerState> {
  static constexpr const char* value = "ID3D11SamplerState";
};
template <>
struct ComResourceName<Platform::Gpu::RasterizerState> {
  static constexpr const char* value = "ID3D11RasterizerState";
};
}  // namespace Media

// The fixed pipeline states every draw picks from by index. Each entry is made on first request
// and kept while its list lives; a failed creation leaves the entry empty, so the next request
// tries again. Lists are built after the Direct3D service and used by the drawing threads one at a
// time, like the immediate context (no lock).
namespace Shader {

// A fixed array of lazily made states of one kind.
template <typename State, size_t Count>
class StateList {
 public:
  static constexpr size_t kCount = Count;
  StateList(const StateList&) = delete;
  StateList& operator=(const StateList&) = delete;

  Media::ComResource<State>& operator[](size_t index) { return entries.at(index); }

  std::array<Media::ComResource<State>, Count> entries;

 protected:
  StateList() = default;
};

// 22 blend states of render target 0 (all channels written). 0 premultiplied over, 1 under,
// 2 straight-alpha over, 3 over clipped to the destination alpha, 4 replace (blending off),
// 5 to 7 dual-source mixes, 8 and 9 masking and erasing, 10 to 19 scaled, additive, maximum and
// clipped forms, 20 and 21 cross-fades by the blend factor.
class BlendStateList : public StateList<Platform::Gpu::BlendState, 22> {
 public:
  BlendStateList();
  static Platform::Gpu::BlendDesc describe(size_t index);
};

// 8 sampler states reading mip 0 only: 0 linear with a transparent border, 1 linear clamped,
// 2 linear wrapped, 3 linear mirrored, 4 linear mirrored across and bordered down, 5 nearest with a
// transparent border, 6 nearest clamped, 7 linear with a white border.
class SamplerStateList : public StateList<Platform::Gpu::SamplerState, 8> {
 public:
  SamplerStateList();
  static Platform::Gpu::SamplerDesc describe(size_t index);
};

// 3 rasterizer states: 0 solid without culling (every draw's default), 1 solid with back faces
// culled, 2 wireframe.
class RasterizerStateList : public StateList<Platform::Gpu::RasterizerState, 3> {
 public:
  RasterizerStateList();
  static Platform::Gpu::RasterizerDesc describe(size_t index);
};

}  // namespace Shader
