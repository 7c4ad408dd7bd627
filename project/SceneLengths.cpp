// The length changes of objects and sections. Each keeps the object clear of its neighbours on the
// layer: objects on one layer never overlap.
#include <algorithm>
#include <cmath>
#include <limits>

#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

namespace {

constexpr int64_t kLastFrame = std::numeric_limits<int32_t>::max();

// The frames an object may grow into on its layer: up to the end of the object before it and the
// start of the object after it. On a list changed in this scope and not yet laid out again, the
// binary searches cannot be trusted, so the list is walked.
struct Room {
  int64_t first = 0;          // the first frame the start may take
  int64_t last = kLastFrame;  // the last frame the end may take
};

Room roomAround(const LayerEntry& entry, const Object& object) {
  Room room;
  room.first = std::min<int64_t>(0, object.start);
  if (!entry.orderDirty && !entry.removalsPending) {
    auto before = entry.lowerBoundObjectEnd(object.start);
    if (before != entry.objects.begin()) room.first = static_cast<int64_t>((*(before - 1))->end) + 1;
    auto after = entry.upperBoundObjectStart(object.end);
    if (after != entry.objects.end()) room.last = static_cast<int64_t>((*after)->start) - 1;
    return room;
  }
  const int32_t index = entry.layer->number;
  for (const auto& other : entry.objects) {
    if (other.get() == &object || other->layer != index) continue;
    if (other->end < object.start) room.first = std::max<int64_t>(room.first, static_cast<int64_t>(other->end) + 1);
    if (other->start > object.end) room.last = std::min<int64_t>(room.last, static_cast<int64_t>(other->start) - 1);
  }
  return room;
}

// Pulls the end and the points back under the limit, keeping each point at least one frame after
// the previous one and before the end.
void fitUnder(Object& object, int64_t limit) {
  object.end = static_cast<int32_t>(limit);
  int64_t ceiling = limit - object.start;
  for (auto it = object.sectionOffsets.rbegin(); it != object.sectionOffsets.rend(); ++it) {
    *it = static_cast<int32_t>(std::min<int64_t>(*it, ceiling - 1));
    ceiling = *it;
  }
}

}  // namespace

void Scene::correctMediaLength(Object& object, int32_t length, bool fixedEnd) {
  if (!object.sectionOffsets.empty()) return;
  const int64_t d = length >= 2 ? static_cast<int64_t>(length) - 1 : 0;
  const int64_t current = static_cast<int64_t>(object.end) - object.start;
  if (d == current) return;
  if (d < current) {
    if (fixedEnd) {
      object.start = static_cast<int32_t>(object.end - d);
    } else {
      object.end = static_cast<int32_t>(object.start + d);
    }
    return;
  }
  const Room room = roomAround(layerEntry(object.layer), object);
  if (fixedEnd) {
    object.start = static_cast<int32_t>(std::max(object.end - d, room.first));
  } else {
    object.end = static_cast<int32_t>(std::min(object.start + d, room.last));
  }
}

void Scene::setObjectLength(Object& object, int32_t length) {
  const int64_t limit = roomAround(layerEntry(object.layer), object).last;
  const int64_t a = std::min(static_cast<int64_t>(object.start) + length - 1, limit);
  if (a == object.end) return;
  const float x = static_cast<float>(a - object.start) /
                  static_cast<float>(std::max<int64_t>(1, static_cast<int64_t>(object.end) - object.start));
  int64_t m = 0;
  for (int32_t& offset : object.sectionOffsets) {
    const double scaled = std::trunc(static_cast<double>(static_cast<float>(offset) * x));
    const int64_t moved = static_cast<int64_t>(std::clamp(scaled, -kLastFrame - 1.0, static_cast<double>(kLastFrame)));
    m = std::max(m + 1, moved);
    offset = static_cast<int32_t>(std::min(m, kLastFrame));
  }
  const int64_t end = std::max(a, object.start + m + 1);
  if (end > limit) {
    // Single-precision scaling can round a point up onto the new end.
    fitUnder(object, limit);
  } else {
    object.end = static_cast<int32_t>(end);
  }
  markOrderChanged(object);
}

void Scene::setSectionLength(Object& object, int32_t section, int32_t length) {
  const int32_t n = static_cast<int32_t>(object.sectionOffsets.size());
  if (section < 0 || section > n) return;
  // A section between two points needs a frame, or the points would meet.
  const int64_t wanted = std::max<int64_t>(length, n > 0 ? 1 : 0);
  const int64_t sectionEnd =
      section < n ? static_cast<int64_t>(object.start) + object.sectionOffsets[section] : object.end;
  int64_t a = object.end + object.sectionStart(section) - sectionEnd + wanted;
  a = std::min(a, roomAround(layerEntry(object.layer), object).last);
  const int64_t delta = a - object.end;
  for (int32_t k = section; k < n; ++k)
    object.sectionOffsets[k] = static_cast<int32_t>(object.sectionOffsets[k] + delta);
  object.end = static_cast<int32_t>(a);
  markOrderChanged(object);
}

}  // namespace Edit
