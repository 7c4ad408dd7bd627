/*
 * Holds detached copies of objects and works out where the whole set could go in a scene. Copies
 * enter through addCopy, and getBounds condenses them into overall bounds and one extent per
 * layer. The four placement tests read only those figures, never the copies, so getBounds must run
 * after the copies change and before a test. The two fits tests check the limits of the timeline,
 * while the two canPlace tests look at the scene's objects and, when blocked, advance the caller's
 * offset for another try.
 */
#include "project/ObjectList.h"

#include <algorithm>
#include <limits>

#include "foundation/Log.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

namespace {

constexpr int64_t kLastFrame = std::numeric_limits<int32_t>::max();

// Moved frames are 64-bit sums; clamping pins one past the 32-bit range to its edge, where a plain
// cast would wrap it to a wrong frame.
int32_t clampFrame(int64_t frame) {
  return static_cast<int32_t>(std::clamp<int64_t>(frame, std::numeric_limits<int32_t>::min(), kLastFrame));
}

// The last object of the entry that starts at or before the frame and ends at or after `from`.
const Object* lastObjectReaching(const LayerEntry& entry, int64_t from, int64_t frame) {
  // Looking at this one object is enough as long as the layer is ordered by start without
  // overlaps: every earlier object then ends before it.
  const auto it = entry.upperBoundObjectStart(clampFrame(frame));
  if (it == entry.objects.begin()) return nullptr;
  const Object* object = (it - 1)->get();
  return object->end >= from ? object : nullptr;
}

}  // namespace

void ObjectList::addCopy(const Object& source) {
  auto copy = std::make_shared<Object>(source.effectService);
  source.copyContentTo(*copy);
  copy->layer = source.layer;
  copy->start = source.start;
  copy->end = source.end;
  // A reference only: the copy never enters the group's members.
  copy->group = source.group;
  objects.push_back(std::move(copy));
}

// Expects layerExtents to be empty on entry, since only a newly added layer widens minLayer and
// maxLayer.
void ObjectList::getBounds() {
  if (objects.empty()) {
    minLayer = maxLayer = minStart = maxEnd = 0;
    return;
  }
  const Object& first = *objects.front();
  minLayer = maxLayer = first.layer;
  minStart = first.start;
  maxEnd = first.end;
  if (objects.size() == 1) {
    layerExtents[first.layer] = Extent{first.start, first.end};
    return;
  }
  for (const auto& copy : objects) {
    // An extent covers gaps too: copies at 10-20 and 30-40 on one layer give 10-40, so an object
    // at 25 blocks the placement.
    const auto [it, added] = layerExtents.try_emplace(copy->layer, Extent{copy->start, copy->end});
    if (!added) {
      it->second.minStart = std::min(it->second.minStart, copy->start);
      it->second.maxEnd = std::max(it->second.maxEnd, copy->end);
    } else {
      minLayer = std::min(minLayer, copy->layer);
      maxLayer = std::max(maxLayer, copy->layer);
    }
    minStart = std::min(minStart, copy->start);
    maxEnd = std::max(maxEnd, copy->end);
  }
}

bool ObjectList::dropOverlappingCopies(const char* place) {
  std::vector<size_t> order(objects.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indexes are sorted instead of the copies, so the list keeps its order; the stable sort lets
  // list order decide between equal starts.
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    const Object& x = *objects[a];
    const Object& y = *objects[b];
    return x.layer != y.layer ? x.layer < y.layer : x.start < y.start;
  });
  std::vector<bool> dropped(objects.size(), false);
  bool any = false;
  int64_t reached = 0;
  for (size_t n = 0; n < order.size(); ++n) {
    const Object& copy = *objects[order[n]];
    // Ends are inclusive, and a dropped copy does not move `reached`. With 0-10, 5-20 and 15-30
    // the second is dropped and the third stays, because 15 is past 10.
    if (n == 0 || copy.layer != objects[order[n - 1]]->layer || copy.start > reached) {
      reached = copy.end;
      continue;
    }
    System::Log::warn(place, "object dropped: it overlaps another object. layer=%d frame=%d-%d", copy.layer, copy.start,
                      copy.end);
    dropped[order[n]] = true;
    any = true;
  }
  if (!any) return false;
  size_t kept = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!dropped[i]) objects[kept++] = std::move(objects[i]);
  }
  objects.resize(kept);
  return true;
}

bool ObjectList::canPlaceAt(const Scene& scene, int32_t layerOffset, int64_t& frameOffset) const {
  for (const auto& [layer, extent] : layerExtents) {
    const LayerEntry& entry = scene.layerEntry(static_cast<int32_t>(static_cast<int64_t>(layer) + layerOffset));
    const int64_t from = extent.minStart + frameOffset;
    if (const Object* inTheWay = lastObjectReaching(entry, from, extent.maxEnd + frameOffset)) {
      // With an extent starting at 100 and an object ending at 250 the offset becomes 151, so the
      // copies begin at 251. Layers already passed were tested with the old offset, so the caller
      // must test again from the beginning.
      frameOffset = static_cast<int64_t>(inTheWay->end) - extent.minStart + 1;
      return false;
    }
  }
  return true;
}

bool ObjectList::canPlaceAtLayerOffset(const Scene& scene, int32_t& layerOffset) const {
  for (const auto& [layer, extent] : layerExtents) {
    const LayerEntry& entry = scene.layerEntry(static_cast<int32_t>(static_cast<int64_t>(layer) + layerOffset));
    if (lastObjectReaching(entry, extent.minStart, extent.maxEnd)) {
      ++layerOffset;
      return false;
    }
  }
  return true;
}

bool ObjectList::fitsFrames(int64_t frameOffset) const {
  return minStart + frameOffset >= 0 && maxEnd + frameOffset <= kLastFrame;
}

bool ObjectList::fitsLayers(int64_t layerOffset) const {
  return Scene::isValidLayer(minLayer + layerOffset) && Scene::isValidLayer(maxLayer + layerOffset);
}

void ObjectList::clear() {
  objects.clear();
  layerExtents.clear();
}

}  // namespace Edit
