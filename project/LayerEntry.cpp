/*
 * Finds which object of a layer lies at or near a frame by binary search, and handles removing
 * objects and resetting the layer's settings. The single-object lookups start from
 * lowerBoundObjectEnd and answer a miss with a reference to one shared empty slot, so callers test
 * the pointer and not an iterator. A hit refers into the list itself and holds only until the list
 * changes.
 */
#include "project/LayerEntry.h"

#include <algorithm>
#include <cstdlib>

#include "project/Object.h"

namespace Edit {

namespace {

// The objects of a laid-out list never overlap, so their ends are in order as well as their starts.
template <typename It>
It lowerBoundEnd(It first, It last, int32_t frame) {
  // An end equal to the frame still counts: with objects 0..9 and 10..19, frame 9 gives the first
  // and frame 20 the list's end.
  return std::partition_point(first, last, [frame](const std::shared_ptr<Object>& o) { return o->end < frame; });
}

template <typename It>
It upperBoundStart(It first, It last, int32_t frame) {
  return std::partition_point(first, last, [frame](const std::shared_ptr<Object>& o) { return o->start <= frame; });
}

}  // namespace

LayerEntry::LayerEntry(int32_t number) : layer(std::make_shared<Layer>()) { layer->number = number; }

const LayerEntry& LayerEntry::emptyEntry() {
  static const LayerEntry entry(-1);
  return entry;
}

const std::shared_ptr<Object>& LayerEntry::emptySlot() {
  static const std::shared_ptr<Object> slot;
  return slot;
}

LayerEntry::ObjectList::iterator LayerEntry::lowerBoundObjectEnd(int32_t frame) {
  return lowerBoundEnd(objects.begin(), objects.end(), frame);
}

LayerEntry::ObjectList::const_iterator LayerEntry::lowerBoundObjectEnd(int32_t frame) const {
  return lowerBoundEnd(objects.begin(), objects.end(), frame);
}

LayerEntry::ObjectList::iterator LayerEntry::upperBoundObjectStart(int32_t frame) {
  return upperBoundStart(objects.begin(), objects.end(), frame);
}

LayerEntry::ObjectList::const_iterator LayerEntry::upperBoundObjectStart(int32_t frame) const {
  return upperBoundStart(objects.begin(), objects.end(), frame);
}

const std::shared_ptr<Object>& LayerEntry::findNearestObject(int32_t from, int32_t to) const {
  // Added in 64 bits so that two large frames cannot overflow; 10 and 15 give 12.
  const int64_t middle = (static_cast<int64_t>(from) + to) / 2;
  const std::shared_ptr<Object>* best = &emptySlot();
  int64_t bestDistance = 0;
  for (auto it = lowerBoundObjectEnd(from); it != objects.end() && (*it)->start <= to; ++it) {
    const int64_t d = std::min(std::llabs((*it)->start - middle), std::llabs((*it)->end - middle));
    // The first candidate is taken at any distance. For 0..20 the middle is 10, so objects 0..8
    // and 12..30 both score 2 and the earlier stays.
    if (!*best || d < bestDistance) {
      best = &*it;
      bestDistance = d;
    }
  }
  return *best;
}

const std::shared_ptr<Object>& LayerEntry::objectAtFrame(int32_t frame) const {
  const auto it = lowerBoundObjectEnd(frame);
  // In a gap the search lands on the next object: with 0..9 and 20..29, frame 15 finds the second,
  // and its start rejects it.
  if (it != objects.end() && (*it)->start <= frame) return *it;
  return emptySlot();
}

void LayerEntry::removeObject(const Object* object) {
  std::erase_if(objects, [object](const std::shared_ptr<Object>& o) { return o.get() == object; });
}

void LayerEntry::resetLayer() {
  auto fresh = std::make_shared<Layer>();
  fresh->number = layer->number;
  // The number must be copied before this line overwrites it.
  layer->number = -1;
  layer = std::move(fresh);
}

}  // namespace Edit
