// Copies of an object's content, splitting an object in two and joining an object onto the one
// before it.
#include "effect/EffectBase.h"
#include "project/Object.h"

namespace Edit {

namespace {

void copyPlacement(const Object& source, Object& target) {
  source.copyContentTo(target);
  target.layer = source.layer;
  target.start = source.start;
  target.end = source.end;
}

template <typename Visit>
void forEachItem(Object& object, Visit visit) {
  for (const auto& effect : object.effects) {
    for (Effect::EffectItem* item : effect->items) visit(*item);
  }
}

}  // namespace

void Object::copyContentTo(Object& target) const {
  target.clipping = clipping;
  target.camera = camera;
  target.groupControl = groupControl;
  target.name = name;
  target.sectionOffsets = sectionOffsets;
  copyEffectsTo(target);
}

bool Object::splitAt(const Object& source, int32_t frame, Object& left, Object& right) {
  if (!(source.start < frame && frame <= source.end)) return false;
  copyPlacement(source, left);
  copyPlacement(source, right);

  // frame > start, so frame - 1 cannot underflow.
  const Effect::ValueMap leftSample = left.collectItemValuesAtFrame(frame - 1, true);
  const Effect::ValueMap rightSample = right.collectItemValuesAtFrame(frame, true);
  const int32_t n = static_cast<int32_t>(source.sectionOffsets.size());
  const int32_t s = source.findSectionIndex(frame);
  forEachItem(left, [&](Effect::EffectItem& item) { item.setSectionValue(n + 1, &leftSample, s); });
  forEachItem(right, [&](Effect::EffectItem& item) { item.setSectionValue(0, &rightSample, s); });

  // From the highest point down, so that the lower indexes stay valid in both halves. A point on
  // the new end or the new start gives way to the value sampled there.
  for (int32_t k = n; k >= 1; --k) {
    const int64_t p = static_cast<int64_t>(source.start) + source.sectionOffsets[k - 1];
    if (p >= static_cast<int64_t>(frame) - 1) left.removeSectionPoint(k);
    if (p <= frame) right.removeSectionPoint(k);
  }
  left.end = frame - 1;
  right.start = frame;
  // The right half's points keep their frames: each offset is now measured from the later start.
  const int64_t shift = static_cast<int64_t>(source.start) - frame;
  for (int32_t& offset : right.sectionOffsets) offset = static_cast<int32_t>(offset + shift);
  return true;
}

bool Object::joinToPrevious(const Object& later, Object& earlier) {
  if (later.layer != earlier.layer || static_cast<int64_t>(earlier.end) + 1 != later.start) return false;
  const int32_t laterLast = static_cast<int32_t>(later.sectionOffsets.size()) + 1;
  const Effect::ValueMap laterEnd = later.collectPointValues(later, laterLast, &earlier);
  const int32_t earlierLast = static_cast<int32_t>(earlier.sectionOffsets.size()) + 1;
  const Effect::ValueMap earlierEnd = earlier.collectPointValues(earlier, earlierLast, nullptr);

  earlier.end = later.end;
  // The seam keeps the values the earlier object ended with.
  earlier.insertSectionPoint(later.start, &earlierEnd);
  const int32_t last = static_cast<int32_t>(earlier.sectionOffsets.size()) + 1;
  forEachItem(earlier, [&](Effect::EffectItem& item) { item.setSectionValue(last, &laterEnd, -1); });
  return true;
}

}  // namespace Edit
