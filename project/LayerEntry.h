#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "project/Layer.h"

namespace Edit {

class Object;

// One layer-range object of a layer as the timeline draws it: its frames and the number of layers
// below it that it acts on.
struct LayerRange {
  int32_t start = 0;
  int32_t end = 0;
  int32_t layerCount = 0;  // 1000000 when the effect acts on every layer below
};

// One layer slot of a scene: its objects in start order, the marks that tell the next relayout what
// to rebuild, the layer's settings and its layer-range records.
// Between a change and the relayout that closes the update scope, the list may still hold objects
// that moved to another layer or left the scene (removalsPending) and may be out of order
// (orderDirty): code inside a scope trusts an object's own layer, not the list it was found in. The
// lookups below are binary searches and valid only on a laid-out list.
// Threads: changed by the UI thread inside an update scope; read by any thread inside a read scope.
class LayerEntry {
 public:
  using ObjectList = std::vector<std::shared_ptr<Object>>;

  // Fresh default settings numbered as given; no objects.
  explicit LayerEntry(int32_t number);

  // The entry that stands in for any layer index outside a scene, numbered -1. It never holds
  // objects, so it is handed out read-only.
  static const LayerEntry& emptyEntry();
  // The empty object slot the lookups answer with when they find nothing.
  static const std::shared_ptr<Object>& emptySlot();

  // The first object whose end is at or after the frame (or the list's end).
  ObjectList::iterator lowerBoundObjectEnd(int32_t frame);
  ObjectList::const_iterator lowerBoundObjectEnd(int32_t frame) const;
  // The first object whose start is after the frame (or the list's end).
  ObjectList::iterator upperBoundObjectStart(int32_t frame);
  ObjectList::const_iterator upperBoundObjectStart(int32_t frame) const;
  // Among the objects from lowerBoundObjectEnd(from) that start at or before to, the one whose start
  // or end lies nearest to (from + to) / 2; the earlier one on a tie; else the empty slot.
  const std::shared_ptr<Object>& findNearestObject(int32_t from, int32_t to) const;
  // The object with start <= frame <= end, else the empty slot.
  const std::shared_ptr<Object>& objectAtFrame(int32_t frame) const;

  // Erases the object from the list, keeping the order of the others.
  void removeObject(const Object* object);
  // Fresh default settings that keep the entry's number; the previous settings (which undo records
  // may still hold) are numbered -1.
  void resetLayer();

  ObjectList objects;
  bool orderDirty = false;       // objects were added or their frames changed: sort
  bool removalsPending = false;  // an object moved away or left the scene: drop it
  bool rangesDirty = false;      // a layer-range object was added, moved or removed: rebuild ranges
  std::shared_ptr<Layer> layer;
  std::vector<LayerRange> ranges;  // in list order
};

}  // namespace Edit
