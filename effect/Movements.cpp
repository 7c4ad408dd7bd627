/*
 * Computes the value of a number item at a time position for the movements that work section by
 * section or from fixed values. A constructor sets the movement's key, value count and settings;
 * getValue then reads the item's values around the position's section and blends them by the
 * offset within it. Straight movement needs the two values at the section's ends, while the spline
 * also needs the points beyond them and the lengths of the neighbouring sections. Nothing is kept
 * between calls.
 */
#include "effect/Movements.h"

#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectTimePosition.h"
#include "effect/MovementPoints.h"

namespace Effect {

using MovementPoints::bezier;

namespace {

// Straight from a to b over s, with the acceleration (ease-in) and deceleration (ease-out)
// options bending the ends to rest.
double easedLine(double a, double b, double s, bool easeIn, bool easeOut) {
  if (!easeIn && !easeOut) return a + (b - a) * s;
  // An eased end puts its control point on the end value, which makes the slope there zero; the
  // other control point sits at the middle. From 0 to 8 with ease-in only, the controls are 0 and
  // 4, and s = 0.5 gives 2.5 instead of 4.
  const double m = (a + b) / 2;
  return bezier(a, easeIn ? a : m, easeOut ? b : m, b, s);
}

}  // namespace

NoMove::NoMove() : NoMove(L"移動無し", 1) {}

NoMove::NoMove(const wchar_t* name, int32_t valueCount) : MovementBase(name, valueCount) {}

// The position is ignored, so the result is constant. MovieRange inherits this and its second
// value plays no part here.
double NoMove::getValue(const EffectItemNumber& item, const EffectTimePosition&, const EffectContext&) const {
  return item.valueAt(0);
}

MovieRange::MovieRange() : NoMove(L"再生範囲", 2) { listed = false; }

LinearMove::LinearMove() : MovementBase(L"直線移動", -1) {
  accelerationSetting = 0;
  decelerationSetting = 0;
}

double LinearMove::getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                            const EffectContext&) const {
  const int32_t o = position.section;
  const double s = position.offset / position.sectionLength;
  // Only the outer ends of the whole path are eased: the start of the first section and the end of
  // the last. An object with one section can have both; inner section points are passed without
  // slowing down.
  return easedLine(
      item.valueAt(o), item.valueAt(static_cast<int64_t>(o) + 1), s,
      o == 0 && (item.flags & EffectItemNumber::kAcceleration),
      position.sectionCount == static_cast<int64_t>(o) + 1 && (item.flags & EffectItemNumber::kDeceleration));
}

InterpolationMove::InterpolationMove() : MovementBase(L"補間移動", -1) {
  accelerationSetting = 1;
  decelerationSetting = 1;
  singleSectionSetting = -1;
}

namespace {

// Lengths in frames of the sections before and after section o, from the object's points.
struct NeighbourLengths {
  int64_t previous;
  int64_t next;
};

// A missing neighbour counts as long as the section itself. With a whole length of 100 and points
// {30, 70}, the sections are 30, 40 and 30 long, so section 1 gets 30 on both sides and section 0
// gets 40 as its next.
NeighbourLengths neighbourLengths(const EffectTimePosition& position, const EffectContext& context) {
  const int64_t o = position.section;
  const int64_t n = position.sectionCount;
  const int64_t N = position.sectionLength;
  NeighbourLengths lengths{N, N};
  if (o > 0 || o < n - 1) {
    // Stands in when the context has no object, so that the code below needs no null check.
    static const TimelineObject empty;
    const TimelineObject& object = context.object ? *context.object : empty;
    const std::vector<int32_t>& points = object.sectionOffsets;
    const int64_t count = static_cast<int64_t>(points.size());
    const int64_t whole = static_cast<int64_t>(object.end) - object.start;
    // The last section has no point at its end, so its length runs from the last point to the end
    // of the object.
    const int64_t last = count ? whole - points[count - 1] : whole;
    if (o > 0) {
      if (count == 0) {
        lengths.previous = whole;
      } else if (o == 1) {
        lengths.previous = points[0];
      } else {
        lengths.previous = o - 1 < count ? points[o - 1] - points[o - 2] : last;
      }
    }
    if (o < n - 1) {
      if (count == 0) {
        lengths.next = whole;
      } else if (o < 0) {
        lengths.next = points[0];
      } else {
        lengths.next = o + 1 < count ? points[o + 1] - points[o] : last;
      }
    }
  }
  return lengths;
}

}  // namespace

double InterpolationMove::getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                                   const EffectContext& context) const {
  const MovementPoints::Axes axes(item);
  const int64_t o = position.section;
  const int64_t n = position.sectionCount;
  // In the first section the index is held at 0, which makes qm the same point as q0.
  MovementPoints::Point qm = axes.at(std::max<int64_t>(o - 1, 0));
  const MovementPoints::Point q0 = axes.at(o);
  const MovementPoints::Point q1 = axes.at(o + 1);
  MovementPoints::Point q2 = axes.at(o + 2);
  // Without the acceleration (deceleration) option the curve runs on through a phantom point;
  // with it the clamped duplicate point stays and the curve starts (ends) at rest.
  const MovementPoints::Point qmRead = qm;
  // The weights of the phantom point add up to 1, so it stays in line with a straight path: for 0,
  // 10, 20 it lies at about -3.33.
  if (o <= 0 && !(item.flags & EffectItemNumber::kAcceleration)) qm = MovementPoints::extrapolate(q0, q1, q2);
  if (o >= n - 1 && !(item.flags & EffectItemNumber::kDeceleration)) {
    // Uses the point as read, because with a single section qm has just been replaced by its own
    // phantom point.
    q2 = MovementPoints::extrapolate(q1, q0, qmRead);
  }

  const double N = position.sectionLength;
  const NeighbourLengths around = neighbourLengths(position, context);
  // c1 and c2 shape time within the section so that r advances at the same rate per frame on both
  // sides of a join, 2.25 divided by the two lengths together. Between sections of 30 and 60
  // frames that is 0.025 per frame from either side; a plain offset / N would jump there from 1/30
  // to 1/60.
  const double c1 = 0.75 * N / static_cast<double>(std::max<int64_t>(position.sectionLength + around.previous, 1));
  const double c2 = 1 - 0.75 * N / static_cast<double>(std::max<int64_t>(position.sectionLength + around.next, 1));
  const double r = bezier(0, c1, c2, 1, position.offset / N);
  return MovementPoints::splineSegment(qm, q0, q1, q2, r);
}

TeleportationMove::TeleportationMove() : MovementBase(L"瞬間移動", -1) { singleSectionSetting = -1; }

double TeleportationMove::getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                                   const EffectContext&) const {
  return item.valueAt(position.section);
}

bool TeleportationMove::isValueEditable(const EffectItemNumber& item, int32_t index) const {
  // The size is made signed before the subtraction, so an empty list gives -1 and no index from 0
  // up passes. With four values, indexes 0 to 2 are editable.
  return index < static_cast<int32_t>(item.values.size()) - 1;
}

SpeedMove::SpeedMove() : MovementBase(L"移動量指定", -1) { singleSectionSetting = 2; }

double SpeedMove::getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                           const EffectContext&) const {
  // A first value of 100 and a second of 2 give 160 at offset 30.
  return item.valueAt(0) + item.valueAt(1) * position.offset;
}

bool SpeedMove::isValueEditable(const EffectItemNumber&, int32_t index) const { return index == 0; }

}  // namespace Effect
