// Moving an object to a new frame range with its section points rescaled.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Exception.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

namespace {

// The offsets scaled to the new length d (old length `length`), each at least one frame after the
// one before; the last offset is returned through `last`.
void scaleOffsets(const std::vector<int32_t>& old, int64_t d, int64_t length, std::vector<int32_t>& scaled,
                  int64_t& last) {
  // Single precision, as the stored projects were made with it.
  const float x = static_cast<float>(d) / static_cast<float>(std::max<int64_t>(1, length));
  int64_t m = 0;
  for (size_t i = 0; i < old.size(); ++i) {
    const double product = std::trunc(static_cast<double>(static_cast<float>(old[i]) * x));
    // An offset lies below the old length, so the product stays near or below d; the clamp only
    // keeps the conversion defined.
    const int64_t truncated = static_cast<int64_t>(std::clamp(product, 0.0, 2147483647.0));
    m = std::max(m + 1, truncated);
    scaled[i] = static_cast<int32_t>(m);
  }
  last = m;
}

}  // namespace

void LayerObjectManager::updateObjectFrameSection(Scene& scene, Object& object, int32_t a, int32_t b) {
  const int64_t newLength = static_cast<int64_t>(b) - a;
  const int64_t oldLength = static_cast<int64_t>(object.end) - object.start;
  const int64_t n = static_cast<int64_t>(object.sectionOffsets.size());
  auto invalid = [] {
    return System::makeException("Edit::LayerObjectManager::updateObjectFrameSection", "invalid object range");
  };
  if (newLength < 0) throw invalid();
  if (n > 0 && newLength != oldLength) {
    // n points need the frames a, a + 1 .. a + n and an end after them.
    if (newLength < n + 1) throw invalid();
    // Worked on a copy: a range the points do not fit into leaves the object as it was.
    std::vector<int32_t> scaled(object.sectionOffsets.size());
    bool fitted = false;
    for (int64_t d = newLength; d >= 0 && !fitted; --d) {
      int64_t last = 0;
      scaleOffsets(object.sectionOffsets, d, oldLength, scaled, last);
      fitted = a + last < b;
    }
    if (!fitted) throw invalid();
    object.sectionOffsets.swap(scaled);
  }
  object.start = a;
  object.end = b;
  if (object.layer >= 0 && object.layer < static_cast<int32_t>(scene.layers.size())) {
    LayerEntry& entry = *scene.layers[object.layer];
    entry.orderDirty = true;
    if (object.layerRange) entry.rangesDirty = true;
  }
}

}  // namespace Edit
