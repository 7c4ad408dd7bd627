#pragma once

#include <cstdint>
#include <vector>

namespace Effect {

// What the effect framework reads of an object on the timeline: its layer, its frames and its
// section points. The project model's object derives from it, so effects and movements read these
// fields directly on the render threads (under the model's shared lock) without a virtual call.
struct TimelineObject {
  virtual ~TimelineObject() = default;

  int32_t start = 0;  // first frame
  int32_t end = 0;    // last frame, inclusive
  // Inner section points as offsets from start, strictly increasing; an object with n offsets
  // has n + 1 sections and n + 2 points (start, each offset, end).
  std::vector<int32_t> sectionOffsets;
  int32_t layer = -1;  // -1 while the object is not placed
};

}  // namespace Effect
