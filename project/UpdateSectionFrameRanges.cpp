// Closing the gaps that removed frame ranges leave on their layers.
#include <algorithm>
#include <limits>

#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"

namespace Edit {

namespace {

// Clamps the 64-bit result of a shift, so a frame beyond the int32_t limits does not wrap.
int32_t saturate(int64_t frame) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(frame, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Both ends count: (10, 19) is 10 frames. Widening first keeps extreme bounds from overflowing.
int64_t lengthOf(const std::pair<int32_t, int32_t>& range) {
  return static_cast<int64_t>(range.second) - range.first + 1;
}

}  // namespace

void UpdateSection::removeFrameRanges(FrameRangeList rangeList) {
  Undo::UndoService& undo = Undo::UndoService::get();
  for (auto& [layer, ranges] : rangeList) {
    if (ranges.empty() || layer < 0 || layer >= static_cast<int32_t>(scene->layers.size())) continue;
    std::sort(ranges.begin(), ranges.end());
    LayerEntry& entry = *scene->layers[layer];
    int64_t shift = -lengthOf(ranges.front());
    size_t next = 1;
    // With ranges (10, 19) and (30, 34), an object at 20 to 29 moves by -10 to 10 to 19, and one
    // at 40 to 49 by -15 to 25 to 34. The index next only moves forward, so the objects must come
    // in ascending order of end.
    for (auto it = entry.lowerBoundObjectEnd(ranges.front().second); it != entry.objects.end(); ++it) {
      Object& object = **it;
      while (next < ranges.size() && ranges[next].second < object.end) shift -= lengthOf(ranges[next++]);
      // Recorded while start and end still hold the old frames.
      undo.pushObjectUpdate(*it);
      object.start = saturate(object.start + shift);
      object.end = saturate(object.end + shift);
      entry.orderDirty = true;
      if (object.layerRange) entry.rangesDirty = true;
    }
  }
}

void UpdateSection::removeObjectFrameRanges(const std::vector<std::shared_ptr<Object>>& objects) {
  scene->relayoutObjects();
  FrameRangeList ranges;
  // Objects on layer -1 are gathered too; removeFrameRanges skips that key.
  for (const std::shared_ptr<Object>& object : objects) ranges[object->layer].emplace_back(object->start, object->end);
  removeFrameRanges(std::move(ranges));
}

}  // namespace Edit
