// Number items and the object's section points and preview handles.
#include <algorithm>

#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"

namespace Effect {

namespace {
constexpr uint8_t kPlaySpeed = 4;
}  // namespace

// Adds the value for a point that splits a section. Items with a fixed count or a start and end
// only are left alone. A map entry supplies the value, and its section replaces the argument
// unless it is -1.
void EffectItemNumber::insertSectionValue(int32_t section, const ValueMap* map) {
  if (movement->valueCount >= 0 || (flags & kIgnoreSections)) return;
  int32_t value = defaultValue;
  int64_t index = static_cast<int64_t>(section) + 1;
  if (map) {
    if (const auto it = map->find(this); it != map->end()) {
      value = toStored(it->second.value);
      if (it->second.section != -1) index = static_cast<int64_t>(it->second.section) + 1;
    }
  }
  // The index is clamped to the last value, so the new one goes in before the end value: section 0
  // of {10, 20, 30} gives {10, v, 20, 30}.
  values.insert(values.begin() + clampValueIndex(index), value);
}

void EffectItemNumber::removeSectionValue(int32_t point) {
  if (movement->valueCount >= 0 || (flags & kIgnoreSections)) return;
  // The end value always stays: an item never runs out of values.
  if (values.size() < 2) return;
  values.erase(values.begin() + clampValueIndex(point));
}

void EffectItemNumber::setSectionValue(int32_t point, const ValueMap* map, int32_t sourceSection) {
  // Stands before the fixed-count test, so a play speed is copied whatever its movement keeps.
  if (type == kPlaySpeed && sourceSection != -1) {
    // The speed of the split section continues on both sides.
    values[clampValueIndex(point)] = values[clampValueIndex(sourceSection)];
    return;
  }
  if (movement->valueCount >= 0 || (flags & kIgnoreSections)) return;
  int32_t value = defaultValue;
  if (map) {
    if (const auto it = map->find(this); it != map->end()) value = toStored(it->second.value);
  }
  values[clampValueIndex(point)] = value;
}

// Three sections are bounded by four points, hence the extra one; a fixed count or kIgnoreSections
// still overrides it in resizeValues.
void EffectItemNumber::setSectionCount(int32_t sections) { resizeValues(sections + 1); }

bool EffectItemNumber::hasCurrentAnchor(const EffectContext& context) const {
  return hasCurrentAnchor(context, static_cast<int32_t>(values.size()));
}

bool EffectItemNumber::hasCurrentAnchor(const EffectContext& context, int32_t n) {
  const int64_t p = context.object ? static_cast<int64_t>(context.object->sectionOffsets.size()) : 0;
  int64_t point = -1;
  if (context.object && context.frame == context.object->end) {
    // The end frame belongs to the last section, so it is named as a point of its own here.
    point = context.position.sectionCount;
  } else if (context.position.offset == 0) {
    point = context.position.section;
  }
  // Between two points only an item with fewer than two values can be edited, as its value holds
  // for the whole object.
  if (point < 0) return n < 2;
  if (point == 0 || point >= p + 1) return true;
  // At an inner point there must be a value per point: with two inner points, four values pass and
  // a start and end pair does not.
  return n < 2 || n == p + 2;
}

// Maps a handle to the value indices it edits and visits those the movement allows. With two inner
// points and four values, ids 0 to 3 map to themselves. With two values, id 3 gives index 1 and
// ids 1 and 2 visit nothing. With a single value, such ids give index 0.
template <typename Visit>
void EffectItemNumber::forEachAnchorIndex(const TimelineObject& object, int32_t anchorId, Visit visit) const {
  const int64_t n = static_cast<int64_t>(values.size());
  const int64_t p = static_cast<int64_t>(object.sectionOffsets.size());
  if (anchorId == kCurrentValueAnchor) {
    for (int32_t i = 0; i < n; ++i) {
      if (movement->isValueEditable(*this, i)) visit(i);
    }
    return;
  }
  int64_t index = 0;
  if (n >= 2 && anchorId >= 1) {
    if (anchorId <= p) {
      if (n != p + 2) return;  // the item does not keep a value per point
      index = anchorId;
    } else {
      index = n - 1;
    }
  }
  if (movement->isValueEditable(*this, static_cast<int32_t>(index))) visit(static_cast<int32_t>(index));
}

void EffectItemNumber::setAnchorValue(const TimelineObject& object, int32_t anchorId, double value) {
  forEachAnchorIndex(object, anchorId, [&](int32_t i) { setValue(value, i); });
}

bool EffectItemNumber::offsetAnchorValue(const TimelineObject& object, int32_t anchorId, double delta) {
  bool changed = false;
  // The |= always calls addValue, so later values still move after one has changed; || would stop
  // at the first.
  forEachAnchorIndex(object, anchorId, [&](int32_t i) { changed |= addValue(delta, i); });
  return changed;
}

// Needs no timeline, since it goes over the indices directly, and returns true only if a stored
// value differs after clamping.
bool EffectItemNumber::offsetAllValues(double delta) {
  bool changed = false;
  for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i) {
    if (movement->isValueEditable(*this, i)) changed |= addValue(delta, i);
  }
  return changed;
}

EffectItemTimeRangeNumber::EffectItemTimeRangeNumber(EffectItemList& owner, std::wstring label, double defaultValue,
                                                     double minValue, double maxValue, double step)
    : EffectItemNumber(owner, std::move(label), defaultValue, minValue, maxValue, step, 2) {}

}  // namespace Effect
