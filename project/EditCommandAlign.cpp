// Align and distribute of the selected objects.
#include "project/EditCommandAlign.h"

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/Log.h"
#include "project/EditService.h"
#include "project/LayerEntry.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"

namespace Edit::EditCommand {

namespace {

using ObjectPtr = std::shared_ptr<Object>;

// Lines up, packs or evenly resizes the selected objects, working layer by layer. Each command
// goes through runAlign, which measures the selected frames per layer once, before anything
// changes, then opens one edit scope with an undo group and hands the scene and those extents to
// the command's lambda. The lambdas record an object for undo before writing its frames, and the
// clamp helpers look up the layer's neighbours so that objects do not run into each other. Ends
// are inclusive, so a length is end - start + 1.
struct Extent {
  int32_t minStart;
  int32_t maxEnd;
};

// The selected objects' extents per layer, in layer order, and the reference layer.
struct Extents {
  std::map<int32_t, Extent> layers;
  int32_t referenceLayer = 0;
  Extent reference{0, 0};
};

// Returns false when no selected object has a layer of 0 or above. Selected objects at 10-19 and
// 40-59 on one layer merge to the extent 10-59, gap included.
bool collectExtents(const Scene& scene, const ObjectPtr& reference, Extents& extents) {
  const auto& selected = scene.selection.objects;
  if (selected.empty()) return false;
  for (const ObjectPtr& o : selected) {
    if (o->layer < 0) continue;
    auto [it, added] = extents.layers.try_emplace(o->layer, Extent{o->start, o->end});
    if (!added) {
      it->second.minStart = std::min(it->second.minStart, o->start);
      it->second.maxEnd = std::max(it->second.maxEnd, o->end);
    }
  }
  if (extents.layers.empty()) return false;
  // A reference object that is not selected is ignored, since its layer might have no entry in the
  // map and at() would throw.
  const bool useReference = reference && reference->selected && reference->layer >= 0;
  extents.referenceLayer = useReference ? reference->layer : selected.back()->layer;
  extents.reference = extents.layers.at(extents.referenceLayer);
  return true;
}

void beginAlign(UpdateSection& scope) {
  scope.relayout = true;
  scope.resetSectionGauge = true;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
}

// Runs the command's body when something is selected, after its log line.
template <typename Body>
void runAlign(const char* place, const char* format, const ObjectPtr& reference, Body&& body) {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  Extents extents;
  if (!collectExtents(*service.currentScene, reference, extents)) return;
  if (format) {
    System::Log::info(place, format, extents.referenceLayer, extents.reference.minStart, extents.reference.maxEnd);
  } else {
    System::Log::info(place, "change object space evenly");
  }
  UpdateSection scope = service.beginEdit();
  beginAlign(scope);
  body(*scope.scene, extents);
}

// Has to run before the object's frames change, so that undo keeps the old ones. It also marks the
// layer's order as dirty, and its ranges when the object has a layer range. The object's layer
// must be 0 or above, because it indexes the layer list.
void record(Scene& scene, const ObjectPtr& object) {
  Undo::UndoService::get().pushObjectUpdate(object);
  LayerEntry& entry = *scene.layers[static_cast<size_t>(object->layer)];
  entry.orderDirty = true;
  if (object->layerRange) entry.rangesDirty = true;
}

// The objects before and after the given frames on the layer (laid out), or null.
const Object* previousObject(const LayerEntry& entry, int32_t start) {
  // Steps back from the first object that starts at or after the given frame, so passing an
  // object's own start skips the object itself.
  auto it = entry.upperBoundObjectStart(start - 1);
  return it == entry.objects.begin() ? nullptr : (it - 1)->get();
}
const Object* nextObject(const LayerEntry& entry, int32_t end) {
  auto it = entry.lowerBoundObjectEnd(end + 1);
  return it == entry.objects.end() ? nullptr : it->get();
}

// A new start that keeps the previous object and the first section point clear.
int64_t clampNewStart(const LayerEntry& entry, const Object& o, int64_t a) {
  if (a == o.start) return a;
  if (a < o.start) {
    const Object* before = previousObject(entry, o.start);
    return before && before->end >= a ? before->end + 1 : a;
  }
  // The limit is exclusive. Without points the start can go as far as the end, leaving one frame.
  // With start 10 and a first offset of 20 the point is at frame 30, so a request for 50 gives 29.
  const int64_t limit = o.sectionOffsets.empty() ? static_cast<int64_t>(o.end) + 1
                                                 : static_cast<int64_t>(o.start) + o.sectionOffsets.front();
  return a >= limit ? limit - 1 : a;
}

// A new end that keeps the next object and the last section point clear.
int64_t clampNewEnd(const LayerEntry& entry, const Object& o, int64_t a) {
  if (a == o.end) return a;
  if (a > o.end) {
    const Object* after = nextObject(entry, o.end);
    return after && after->start <= a ? after->start - 1 : a;
  }
  if (o.sectionOffsets.empty()) return a <= o.start ? o.start : a;
  // With start 10 and a last offset of 50 the point is at frame 60, so a request for 40 gives 61
  // and the point stays inside the object.
  const int64_t limit = static_cast<int64_t>(o.start) + o.sectionOffsets.back();
  return limit >= a ? limit + 1 : a;
}

// Moves the start, the points keeping their frames.
void setStart(Object& o, int64_t start) {
  // Offsets count from the start, so they grow by as much as the start moves left. Moving from 10
  // to 4 turns an offset of 20 into 26, which is still frame 30.
  const int32_t shift = static_cast<int32_t>(o.start - start);
  for (int32_t& offset : o.sectionOffsets) offset += shift;
  o.start = static_cast<int32_t>(start);
}

// The objects of the layer that overlap its selected frames, in layer order.
std::vector<ObjectPtr> spanOf(const LayerEntry& entry, const Extent& extent) {
  std::vector<ObjectPtr> span;
  // Objects that are not selected but lie between selected ones are taken too, so the packing and
  // even spacing commands also change them.
  for (auto it = entry.lowerBoundObjectEnd(extent.minStart); it != entry.objects.end() && (*it)->start <= extent.maxEnd;
       ++it) {
    span.push_back(*it);
  }
  return span;
}

// Moves the packed span by b, as far as the neighbours allow.
void moveSpan(const LayerEntry& entry, const std::vector<ObjectPtr>& span, int64_t b) {
  // The span must not be empty and must be an unbroken run of the layer's objects, as only the
  // neighbours outside its two ends are checked.
  const int64_t first = span.front()->start;
  const int64_t last = span.back()->end;
  if (b < 0) {
    const Object* before = previousObject(entry, span.front()->start);
    // A block starting at 100 that should move by -60, with an object before it ending at 70,
    // moves by -29 and starts at 71.
    if (before && before->end >= first + b) b = before->end - first + 1;
  } else if (b > 0) {
    const Object* after = nextObject(entry, span.back()->end);
    if (after && after->start <= last + b) b = after->start - last - 1;
  }
  if (b == 0) return;
  for (const ObjectPtr& o : span) {
    o->start = static_cast<int32_t>(o->start + b);
    o->end = static_cast<int32_t>(o->end + b);
  }
}

}  // namespace

void alignObjectStart(const ObjectPtr& reference) {
  runAlign("Edit::EditCommand::alignObjectStart", "align object start layer=%d start=%d end=%d", reference,
           [](Scene& scene, const Extents& extents) {
             for (const auto& [layer, extent] : extents.layers) {
               if (layer == extents.referenceLayer) continue;
               const LayerEntry& entry = scene.layerEntry(layer);
               const ObjectPtr o = entry.objectAtFrame(extent.minStart);
               if (!o || o->start == extents.reference.minStart) continue;
               const int64_t m = clampNewStart(entry, *o, extents.reference.minStart);
               record(scene, o);
               setStart(*o, m);
             }
           });
}

void alignObjectEnd(const ObjectPtr& reference) {
  runAlign("Edit::EditCommand::alignObjectEnd", "align object end layer=%d start=%d end=%d", reference,
           [](Scene& scene, const Extents& extents) {
             for (const auto& [layer, extent] : extents.layers) {
               if (layer == extents.referenceLayer) continue;
               const LayerEntry& entry = scene.layerEntry(layer);
               const ObjectPtr o = entry.objectAtFrame(extent.maxEnd);
               if (!o || o->end == extents.reference.maxEnd) continue;
               const int64_t e = clampNewEnd(entry, *o, extents.reference.maxEnd);
               record(scene, o);
               o->end = static_cast<int32_t>(e);
             }
           });
}

void alignObjectStartEnd(const ObjectPtr& reference) {
  runAlign("Edit::EditCommand::alignObjectStartEnd", "align object start end layer=%d start=%d end=%d", reference,
           [](Scene& scene, const Extents& extents) {
             for (const auto& [layer, extent] : extents.layers) {
               if (layer == extents.referenceLayer) continue;
               const LayerEntry& entry = scene.layerEntry(layer);
               const ObjectPtr o = entry.objectAtFrame(extent.minStart);
               if (!o) continue;
               record(scene, o);
               const Extent& r = extents.reference;
               // Going left, the start moves first; otherwise the end does. In the wrong order the
               // object's own old edge would stop the move: 10-20 sent to 50-80 with the start
               // first would clamp the start to 20, while end first gives end 80 and then start
               // 50.
               if (r.minStart < o->start) {
                 const int64_t m = clampNewStart(entry, *o, r.minStart);
                 if (m != o->start) setStart(*o, m);
                 o->end = static_cast<int32_t>(clampNewEnd(entry, *o, r.maxEnd));
               } else {
                 o->end = static_cast<int32_t>(clampNewEnd(entry, *o, r.maxEnd));
                 const int64_t m = clampNewStart(entry, *o, r.minStart);
                 if (m != o->start) setStart(*o, m);
               }
             }
           });
}

void moveAlignObjectStart(const ObjectPtr& reference) {
  runAlign("Edit::EditCommand::moveAlignObjectStart", "move align object start layer=%d start=%d end=%d", reference,
           [](Scene& scene, const Extents& extents) {
             // The reference layer is not skipped here: its shift comes out as 0, but its gaps are
             // closed as well.
             for (const auto& [layer, extent] : extents.layers) {
               const LayerEntry& entry = scene.layerEntry(layer);
               const std::vector<ObjectPtr> span = spanOf(entry, extent);
               if (span.empty()) continue;
               // Objects at 10-19 and 30-34 become 10-19 and 20-24. Lengths are kept, and section
               // points move with their object because they are stored as offsets.
               int64_t m = span.front()->start;
               for (const ObjectPtr& o : span) {
                 record(scene, o);
                 const int64_t length = static_cast<int64_t>(o->end) - o->start + 1;
                 o->start = static_cast<int32_t>(m);
                 o->end = static_cast<int32_t>(m + length - 1);
                 m = o->end + static_cast<int64_t>(1);
               }
               moveSpan(entry, span, static_cast<int64_t>(extents.reference.minStart) - span.front()->start);
             }
           });
}

void moveAlignObjectEnd(const ObjectPtr& reference) {
  runAlign("Edit::EditCommand::moveAlignObjectEnd", "move align object end layer=%d start=%d end=%d", reference,
           [](Scene& scene, const Extents& extents) {
             for (const auto& [layer, extent] : extents.layers) {
               const LayerEntry& entry = scene.layerEntry(layer);
               const std::vector<ObjectPtr> span = spanOf(entry, extent);
               if (span.empty()) continue;
               // Packing runs from the last object back, so the last end holds still: 10-19 and
               // 30-34 become 20-29 and 30-34.
               int64_t m = span.back()->end;
               for (auto it = span.rbegin(); it != span.rend(); ++it) {
                 const ObjectPtr& o = *it;
                 record(scene, o);
                 const int64_t length = static_cast<int64_t>(o->end) - o->start + 1;
                 o->end = static_cast<int32_t>(m);
                 o->start = static_cast<int32_t>(m - length + 1);
                 m = o->start - static_cast<int64_t>(1);
               }
               moveSpan(entry, span, static_cast<int64_t>(extents.reference.maxEnd) - span.back()->end);
             }
           });
}

void changeObjectSpaceEvenly() {
  runAlign("Edit::EditCommand::changeObjectSpaceEvenly", nullptr, nullptr, [](Scene& scene, const Extents& extents) {
    for (const auto& [layer, extent] : extents.layers) {
      const std::vector<ObjectPtr> span = spanOf(scene.layerEntry(layer), extent);
      if (span.empty()) continue;
      const int64_t total = static_cast<int64_t>(extent.maxEnd) - extent.minStart + 1;
      std::vector<int64_t> lengths;
      int64_t sum = 0;
      for (const ObjectPtr& o : span) {
        // The shortest length that leaves separate frames for the start, each point and the end;
        // an object with three points needs 5.
        lengths.push_back(o->sectionOffsets.empty() ? 1 : static_cast<int64_t>(o->sectionOffsets.size()) + 2);
        sum += lengths.back();
      }
      // Raising level by level (every length below k to k, earlier objects first, until the sum
      // reaches S) ends at the highest whole level that fits, the frames left over going one each to
      // the earliest objects at that level.
      if (sum < total) {
        // Frames the layer would take with every length raised to at least k. The result grows
        // with k, which the binary search relies on.
        const auto levelSum = [&](int64_t k) {
          int64_t levelTotal = 0;
          for (int64_t length : lengths) levelTotal += std::max(length, k);
          return levelTotal;
        };
        // Level 1 is known to fit, since the lengths are at least 1 and their sum is below the
        // total. low stays a level that fits and high an upper bound; rounding mid up keeps the
        // loop moving when the two are one apart.
        int64_t low = 1;
        int64_t high = total;
        while (low < high) {
          const int64_t mid = low + (high - low + 1) / 2;
          if (levelSum(mid) <= total) {
            low = mid;
          } else {
            high = mid - 1;
          }
        }
        // Lengths 1, 5, 1 in 10 frames: level 2 takes 9 and level 3 takes 11, so low is 2, one
        // frame is left, and the result is 3, 5, 2. Fewer frames are left than there are lengths
        // at the level, or the next level would have fitted, so one pass places them.
        int64_t left = total - levelSum(low);
        for (int64_t& length : lengths) {
          length = std::max(length, low);
          if (left > 0 && length == low) {
            ++length;
            --left;
          }
        }
      }
      int64_t u = extent.minStart;
      for (size_t i = 0; i < span.size(); ++i) {
        record(scene, span[i]);
        LayerObjectManager::updateObjectFrameSection(scene, *span[i], static_cast<int32_t>(u),
                                                     static_cast<int32_t>(u + lengths[i] - 1));
        u += lengths[i];
      }
    }
  });
}

}  // namespace Edit::EditCommand
