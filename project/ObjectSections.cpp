// The section-point arithmetic of objects and the item values sampled at frames and points.
#include <algorithm>
#include <cwchar>

#include "effect/EffectBase.h"
#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"
#include "project/Object.h"

namespace Edit {

namespace {

// The number items: plain numbers, play positions, display numbers and play speeds.
const Effect::EffectItemNumber* asNumber(const Effect::EffectItem* item) {
  // The type is checked first, and the cast still gives null for an item of another class, so
  // callers must handle null. The item itself must not be null.
  if (item->type < 1 || item->type > 4) return nullptr;
  return dynamic_cast<const Effect::EffectItemNumber*>(item);
}

// The movements that run along their path at their own speed rather than section by section.
bool isSpeedTimed(const Effect::MovementBase& movement) {
  return std::wcscmp(movement.name, L"直線移動(時間制御)") == 0 ||
         std::wcscmp(movement.name, L"補間移動(時間制御)") == 0;
}

template <typename Visit>
void forEachItem(const EffectManager::EffectChain& effects, Visit visit) {
  for (const auto& effect : effects) {
    for (Effect::EffectItem* item : effect->items) visit(*item);
  }
}

}  // namespace

// Counts the offsets at or before the frame, which must be in ascending order. With start 100 and
// offsets 10 and 20, frame 109 gives 0, frame 110 gives 1 and frame 125 gives 2. A frame past the
// end still gives the last section.
int32_t Object::findSectionIndex(int32_t frame) const {
  const int64_t relative = static_cast<int64_t>(frame) - start;
  return static_cast<int32_t>(std::upper_bound(sectionOffsets.begin(), sectionOffsets.end(), relative) -
                              sectionOffsets.begin());
}

// Points are numbered from 1, and 0 means that no point lies on the frame. With start 100 and a
// first offset of 10, frame 110 gives 1 and frame 111 gives 0.
int32_t Object::sectionPointAt(int32_t frame) const {
  const int32_t j = findSectionIndex(frame);
  const int32_t n = static_cast<int32_t>(sectionOffsets.size());
  if (j <= 0 || j > n) return 0;
  return static_cast<int64_t>(start) + sectionOffsets[static_cast<size_t>(j - 1)] == frame ? j : 0;
}

// Section 0 starts at the object's start and section i at point i. An index past the last section
// gives the frame after the end, so the result is 64-bit: end + 1 may not fit in 32 bits.
int64_t Object::sectionStart(int32_t i) const {
  const int64_t n = static_cast<int64_t>(sectionOffsets.size());
  if (i <= 0) return start;
  if (i - 1 < n) return static_cast<int64_t>(start) + sectionOffsets[i - 1];
  return static_cast<int64_t>(end) + 1;
}

// An inner section is measured to the next point, but the last one to the end frame itself, one
// less than the frames it covers. For frames 100-129 with offsets 10 and 20 the lengths are 10, 10
// and 9.
int64_t Object::sectionLength(int32_t i) const {
  const int64_t n = static_cast<int64_t>(sectionOffsets.size());
  if (n == 0) return static_cast<int64_t>(end) - start;
  if (i <= 0) return sectionOffsets[0];
  if (i >= n) return static_cast<int64_t>(end) - sectionOffsets[n - 1] - start;
  return static_cast<int64_t>(sectionOffsets[i]) - sectionOffsets[i - 1];
}

bool Object::canCreateSection(int32_t frame) const {
  const int32_t i = findSectionIndex(frame);
  // The frame must lie strictly inside its section, so one on an existing point, on the object's
  // start or on its end is refused.
  const int64_t into = frame - sectionStart(i);
  return into > 0 && into < sectionLength(i);
}

bool Object::hasSplittableSection(int32_t frame) const {
  const int32_t last = static_cast<int32_t>(sectionOffsets.size());
  // Follows the same search as insertSectionPoint, so true means that an insertion at this frame
  // will find room. A section of length 1 has no frame between its ends.
  for (int32_t i = findSectionIndex(frame); i <= last; ++i) {
    if (sectionLength(i) > 1) return true;
  }
  return false;
}

void Object::insertSectionPoint(int32_t frame, const Effect::ValueMap* sample) {
  const int32_t n = static_cast<int32_t>(sectionOffsets.size());
  // When the frame's own section is too short, the point moves on to the first later section with
  // room; when there is none, nothing changes.
  int32_t i = findSectionIndex(frame);
  while (i <= n && sectionLength(i) <= 1) ++i;
  if (i > n) return;
  const int64_t b = sectionStart(i);
  const int64_t c = sectionLength(i);
  // Keeps the point strictly inside the section. For frames 100-129 with one offset of 10, asking
  // for frame 110 gives 111, as 110 already holds a point, and asking for 129 gives 128.
  const int64_t at = std::min<int64_t>(frame <= b ? b + 1 : frame, b + c - 1);
  // Inserting at index i keeps the offsets ascending, which findSectionIndex relies on.
  sectionOffsets.insert(sectionOffsets.begin() + i, static_cast<int32_t>(at - start));
  // The items count the new point by the section it splits.
  forEachItem(effects, [&](Effect::EffectItem& item) { item.insertSectionValue(i, sample); });
}

// Takes a point number counted from 1 and ignores one out of range. The offset and the items'
// values go together, so that both keep describing the same points.
void Object::removeSectionPoint(int32_t point) {
  if (point < 1 || point > static_cast<int32_t>(sectionOffsets.size())) return;
  sectionOffsets.erase(sectionOffsets.begin() + (point - 1));
  forEachItem(effects, [&](Effect::EffectItem& item) { item.removeSectionValue(point); });
}

Effect::ValueMap Object::collectItemValuesAtFrame(int32_t frame, bool interpolate) const {
  Effect::EffectContext context;
  // The context lives only for this call: it points at the object without owning it.
  context.object =
      std::shared_ptr<Effect::TimelineObject>(std::shared_ptr<Effect::TimelineObject>(), const_cast<Object*>(this));
  context.layer = layer;
  context.frame = frame;
  context.time = frame;
  context.position = Effect::EffectTimePosition::atTime(*this, frame, frame);

  Effect::ValueMap values;
  forEachItem(effects, [&](const Effect::EffectItem& generic) {
    const Effect::EffectItemNumber* item = asNumber(&generic);
    // An item that turns up again keeps its first value.
    if (!item || values.contains(item)) return;
    const bool wholeObject = item->flags & Effect::EffectItemNumber::kIgnoreSections;
    const Effect::EffectTimePosition position =
        wholeObject ? Effect::EffectTimePosition::wholeObject(*this, frame) : context.position;
    Effect::ValueMapEntry entry;
    if (!isSpeedTimed(*item->movement)) {
      entry.value = item->movement->getValue(*item, position, context);
    } else if (interpolate) {
      // Reads straight between the values at the two ends of the section instead of asking the
      // movement. With 10 and 30 at the ends, 5 frames into a section of 20 gives 10 + 0.25 * 20 =
      // 15.
      const int32_t h = context.position.section;
      const double ratio = context.position.offset / context.position.sectionLength;
      const double from = item->valueAt(h);
      entry.value = from + ratio * (item->valueAt(static_cast<int64_t>(h) + 1) - from);
    } else {
      entry.value = item->movement->getValue(*item, position, context);
      // Such a movement finds its section by its own timing, so the section is recorded along with
      // the value.
      entry.section = item->movement->getSectionIndex(*item, position);
    }
    values.emplace(item, entry);
  });
  return values;
}

// Reads stored values at a point without running any movement. With `other` given, each value is
// filed under the item at the same effect and item position there, ready to be applied to that
// object; items without a number counterpart are left out.
Effect::ValueMap Object::collectPointValues(const Object& indexObject, int32_t point, const Object* other) const {
  const int64_t points = static_cast<int64_t>(indexObject.sectionOffsets.size());
  Effect::ValueMap values;
  for (size_t e = 0; e < effects.size(); ++e) {
    const Effect::EffectItemList& items = effects[e]->items;
    const Effect::EffectItemList* counterparts = nullptr;
    if (other) {
      if (e >= other->effects.size()) break;
      counterparts = &other->effects[e]->items;
    }
    for (size_t i = 0; i < items.size(); ++i) {
      const Effect::EffectItemNumber* item = asNumber(items[i]);
      if (!item || item->values.empty()) continue;
      const Effect::EffectItemNumber* key = item;
      if (counterparts) {
        key = i < counterparts->size() ? asNumber((*counterparts)[i]) : nullptr;
        if (!key) continue;
      }
      const int64_t k = static_cast<int64_t>(item->values.size());
      int64_t index = 0;
      // The last value serves any point past the last one, and a middle point has its own value
      // only when the item holds one per point plus the two ends. With 3 points, point 2 reads
      // index 2 of 5 values, but index 0 of 2 values; point 4 reads the last in both cases.
      if (k >= 2 && point > 0) {
        if (point >= points + 1) {
          index = k - 1;
        } else if (k == points + 2) {
          index = point;
        }
      }
      values.emplace(key, Effect::ValueMapEntry{static_cast<double>(item->values[index]) / item->scale, -1});
    }
  }
  return values;
}

}  // namespace Edit
