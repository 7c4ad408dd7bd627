#pragma once

#include <cstdint>

namespace Effect {
class EffectBase;
struct EffectContext;
}  // namespace Effect

namespace Effect::Filter {

// A picture grown past the GPU image limit keeps its middle: the size it gets (at most the limit
// per side) and where its pixel (0, 0) goes so that the growth left is even on both sides.
struct GrownSize {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
};
// The picture of width x height grown to wantedWidth x wantedHeight; when that is cut at the limit,
// one WARN line per object says so.
GrownSize growWithinLimit(EffectContext& context, const EffectBase& filter, uint32_t width, uint32_t height,
                          uint64_t wantedWidth, uint64_t wantedHeight);

}  // namespace Effect::Filter
