// The movements timed by the path: both walk the whole path in the object's time (through the
// item's time curve), evenly over the segments' lengths, ignoring the section timing.
#include "effect/EffectItemNumber.h"
#include "effect/EffectTimePosition.h"
#include "effect/MovementPoints.h"
#include "effect/Movements.h"

namespace Effect {

namespace {

using MovementPoints::Axes;
using MovementPoints::Point;
using MovementPoints::distance;

struct PathPlace {
  int64_t segment;
  double fraction;
};

int64_t segmentCount(const EffectItemNumber& item) { return static_cast<int64_t>(item.values.size()) - 1; }

template <typename LengthOf>
double totalLength(int64_t segments, const LengthOf& length) {
  double total = 0;
  for (int64_t i = 0; i < segments; ++i) total += length(i);
  return total;
}

// The segment reached at position p (0..1) of the path. Beyond the end the last segment runs on.
template <typename LengthOf>
PathPlace walkPath(int64_t segments, double p, const LengthOf& length) {
  if (segments <= 1) return {0, p};
  double left = p * totalLength(segments, length);
  for (int64_t i = 0; i < segments; ++i) {
    const double li = length(i);
    if (left <= li) return {i, li != 0 ? left / li : 0};
    left -= li;
  }
  const double last = length(segments - 1);
  return {segments - 1, last != 0 ? 1 + left / last : 1};
}

// Running sums of the lengths after each segment but the last, as fractions of the whole.
template <typename LengthOf>
std::vector<double> innerPositions(const EffectItemNumber& item, const LengthOf& length) {
  const int64_t segments = segmentCount(item);
  std::vector<double> positions;
  if (item.values.size() < 3) return positions;
  const double total = totalLength(segments, length);
  if (!(total > 0)) return positions;
  double sum = 0;
  for (int64_t i = 0; i + 1 < segments; ++i) {
    sum += length(i);
    positions.push_back(sum / total);
  }
  return positions;
}

// Straight segments; the acceleration and deceleration options give the first and the last
// segment twice their share of the time.
struct LinearLengths {
  const EffectItemNumber& item;
  Axes axes;
  int64_t segments;

  explicit LinearLengths(const EffectItemNumber& item) : item(item), axes(item), segments(segmentCount(item)) {}

  double operator()(int64_t i) const {
    double l = distance(axes.at(i), axes.at(i + 1));
    if (i == 0 && (item.flags & EffectItemNumber::kAcceleration)) l *= 2;
    if (i == segments - 1 && (item.flags & EffectItemNumber::kDeceleration)) l *= 2;
    return l;
  }
};

// The spline's point table: the points with a phantom point before the first and after the last.
struct SplineTable {
  Axes axes;
  int64_t count;

  explicit SplineTable(const EffectItemNumber& item)
      : axes(item), count(static_cast<int64_t>(item.values.size())) {}

  Point original(int64_t j) const { return axes.at(j - 1); }

  Point entry(int64_t j) const {
    if (j == 0) return MovementPoints::extrapolate(original(1), original(2), original(3));
    if (j == count + 1) return MovementPoints::extrapolate(original(count), original(count - 1), original(count - 2));
    return original(j);
  }

  // Chord length of entry i + 1: the straight distance from point i to point i + 1.
  double operator()(int64_t i) const { return distance(axes.at(i), axes.at(i + 1)); }
};

PathPlace linearPlace(const EffectItemNumber& item, const EffectTimePosition& position) {
  const LinearLengths lengths(item);
  return walkPath(lengths.segments, item.applyTimeCurve(position.objectPosition), lengths);
}

PathPlace splinePlace(const EffectItemNumber& item, const EffectTimePosition& position) {
  return walkPath(segmentCount(item), item.applyTimeCurve(position.objectPosition), SplineTable(item));
}

}  // namespace

LinearSpeed::LinearSpeed() : MovementBase(L"直線移動(時間制御)", -1) {
  accelerationSetting = 0;
  decelerationSetting = 0;
  currentValueAtAnyFrame = false;
  usesTimeCurve = true;
}

double LinearSpeed::getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                             const EffectContext&) const {
  const PathPlace place = linearPlace(item, position);
  const double e = item.valueAt(place.segment);
  const double f = item.valueAt(place.segment + 1);
  const bool easeIn = place.segment == 0 && (item.flags & EffectItemNumber::kAcceleration);
  const bool easeOut = position.sectionCount == place.segment + 1 && (item.flags & EffectItemNumber::kDeceleration);
  if (!easeIn && !easeOut) return e + (f - e) * place.fraction;
  const double m = (e + f) / 2;
  return MovementPoints::bezier(e, easeIn ? e : m, easeOut ? f : m, f, place.fraction);
}

int32_t LinearSpeed::getSectionIndex(const EffectItemNumber& item, const EffectTimePosition& position) const {
  return static_cast<int32_t>(linearPlace(item, position).segment);
}

std::vector<double> LinearSpeed::getSectionPositions(const TimelineObject&, const EffectItemNumber& item) const {
  return innerPositions(item, LinearLengths(item));
}

InterpolationSpeed::InterpolationSpeed() : MovementBase(L"補間移動(時間制御)", -1) {
  singleSectionSetting = -1;
  currentValueAtAnyFrame = false;
  usesTimeCurve = true;
}

double InterpolationSpeed::getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                                    const EffectContext&) const {
  if (item.values.size() < 2) return item.valueAt(0);
  const SplineTable table(item);
  const PathPlace place = walkPath(segmentCount(item), item.applyTimeCurve(position.objectPosition), table);
  const int64_t i = place.segment;
  const Point qm = table.entry(i);
  const Point q0 = table.entry(i + 1);
  const Point q1 = table.entry(i + 2);
  const Point q2 = table.entry(i + 3);
  const double a = distance(q0, qm);
  const double s = distance(q1, q0);
  const double d = distance(q2, q1);
  const double c1 = (2.0 / 3.0) * s / std::max(s + a, 0.0001);
  const double c2 = 1 - (2.0 / 3.0) * s / std::max(s + d, 0.0001);
  const double r = MovementPoints::bezier(0, c1, c2, 1, place.fraction);
  return MovementPoints::splineSegment(qm, q0, q1, q2, r);
}

int32_t InterpolationSpeed::getSectionIndex(const EffectItemNumber& item, const EffectTimePosition& position) const {
  return static_cast<int32_t>(splinePlace(item, position).segment);
}

std::vector<double> InterpolationSpeed::getSectionPositions(const TimelineObject&,
                                                            const EffectItemNumber& item) const {
  return innerPositions(item, SplineTable(item));
}

}  // namespace Effect
