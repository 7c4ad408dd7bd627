/*
 * Supplies the behaviour a movement has when it overrides nothing.
 */
#include "effect/MovementBase.h"

#include <algorithm>

#include "effect/TimelineObject.h"
#include "foundation/Exception.h"

namespace Effect {

MovementBase::MovementBase(const wchar_t* name, int32_t valueCount) : name(name), valueCount(valueCount) {}

// Not pure virtual, so a movement that lacks its own getValue still compiles and throws when first
// evaluated.
double MovementBase::getValue(const EffectItemNumber&, const EffectTimePosition&, const EffectContext&) const {
  throw System::makeException("Effect::MovementBase::getValue", "not implement.");
}

int32_t MovementBase::getSectionIndex(const EffectItemNumber&, const EffectTimePosition&) const { return -1; }

std::vector<double> MovementBase::getSectionPositions(const TimelineObject& object, const EffectItemNumber&) const {
  // Held as a double so that the division below keeps fractions: offset 50 of length 200 gives
  // 0.25. The minimum of 1 avoids dividing by zero.
  const double length = std::max<int64_t>(static_cast<int64_t>(object.end) - object.start, 1);
  std::vector<double> positions;
  positions.reserve(object.sectionOffsets.size());
  for (int32_t offset : object.sectionOffsets) positions.push_back(offset / length);
  return positions;
}

bool MovementBase::isValueEditable(const EffectItemNumber&, int32_t) const { return true; }

bool MovementBase::hasPath() const { return true; }

}  // namespace Effect
