// The movements timed by the path: both walk the whole path in the object's time (through the
// item's time curve), evenly over the segments' lengths, ignoring the section timing.
#include <array>

#include "effect/EffectItemNumber.h"
#include "effect/EffectTimePosition.h"
#include "effect/MovementPoints.h"
#include "effect/Movements.h"

namespace Effect {

namespace {

using MovementPoints::Axes;
using MovementPoints::distance;
using MovementPoints::Point;

struct PathPlace {
  int64_t segment;
  double fraction;
};

// The straight lengths of the segments between neighbouring values over the group coordinates.
// With doubledEnds the acceleration and deceleration options give the first and the last segment
// twice their share of the time. Kept on the stack for paths of up to kStackSegments segments
// (every path the editor builds by hand) and computed again on each use beyond that, so that an
// evaluation never allocates.
class SegmentLengths {
 public:
  static constexpr int64_t kStackSegments = 64;

  SegmentLengths(const EffectItemNumber& item, const Axes& axes, bool doubledEnds)
      : axes_(axes),
        segments_(static_cast<int64_t>(item.values.size()) - 1),
        stored_(segments_ <= kStackSegments),
        doubleFirst_(doubledEnds && (item.flags & EffectItemNumber::kAcceleration)),
        doubleLast_(doubledEnds && (item.flags & EffectItemNumber::kDeceleration)) {
    Point previous = axes.at(0);
    for (int64_t i = 0; i < segments_; ++i) {
      const Point next = axes.at(i + 1);
      const double l = adjusted(i, distance(previous, next));
      if (stored_) lengths_[static_cast<size_t>(i)] = l;
      total_ += l;
      previous = next;
    }
  }

  int64_t segments() const { return segments_; }
  double total() const { return total_; }
  double operator()(int64_t i) const {
    return stored_ ? lengths_[static_cast<size_t>(i)] : adjusted(i, distance(axes_.at(i), axes_.at(i + 1)));
  }

  // The segment reached at position p (0..1) of the path. Beyond the end the last segment runs on.
  PathPlace walk(double p) const {
    if (segments_ <= 1) return {0, p};
    double left = p * total_;
    for (int64_t i = 0; i < segments_; ++i) {
      const double li = (*this)(i);
      if (left <= li) return {i, li != 0 ? left / li : 0};
      left -= li;
    }
    const double last = (*this)(segments_ - 1);
    return {segments_ - 1, last != 0 ? 1 + left / last : 1};
  }

  // Running sums of the lengths after each segment but the last, as fractions of the whole.
  std::vector<double> innerPositions() const {
    std::vector<double> positions;
    if (segments_ < 2 || !(total_ > 0)) return positions;
    double sum = 0;
    for (int64_t i = 0; i + 1 < segments_; ++i) {
      sum += (*this)(i);
      positions.push_back(sum / total_);
    }
    return positions;
  }

 private:
  double adjusted(int64_t i, double length) const {
    if (i == 0 && doubleFirst_) length *= 2;
    if (i == segments_ - 1 && doubleLast_) length *= 2;
    return length;
  }

  const Axes& axes_;
  int64_t segments_;
  bool stored_;
  bool doubleFirst_;
  bool doubleLast_;
  double total_ = 0;
  std::array<double, kStackSegments> lengths_;
};

// The spline's point table: the points with a phantom point before the first and after the last.
Point splineEntry(const Axes& axes, int64_t count, int64_t j) {
  auto original = [&](int64_t k) { return axes.at(k - 1); };
  if (j == 0) return MovementPoints::extrapolate(original(1), original(2), original(3));
  if (j == count + 1) return MovementPoints::extrapolate(original(count), original(count - 1), original(count - 2));
  return original(j);
}

PathPlace placeOnPath(const EffectItemNumber& item, const EffectTimePosition& position, bool doubledEnds) {
  const Axes axes(item);
  return SegmentLengths(item, axes, doubledEnds).walk(item.applyTimeCurve(position.objectPosition));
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
  const PathPlace place = placeOnPath(item, position, true);
  const double e = item.valueAt(place.segment);
  const double f = item.valueAt(place.segment + 1);
  const bool easeIn = place.segment == 0 && (item.flags & EffectItemNumber::kAcceleration);
  const bool easeOut = position.sectionCount == place.segment + 1 && (item.flags & EffectItemNumber::kDeceleration);
  if (!easeIn && !easeOut) return e + (f - e) * place.fraction;
  const double m = (e + f) / 2;
  return MovementPoints::bezier(e, easeIn ? e : m, easeOut ? f : m, f, place.fraction);
}

int32_t LinearSpeed::getSectionIndex(const EffectItemNumber& item, const EffectTimePosition& position) const {
  return static_cast<int32_t>(placeOnPath(item, position, true).segment);
}

std::vector<double> LinearSpeed::getSectionPositions(const TimelineObject&, const EffectItemNumber& item) const {
  const Axes axes(item);
  return SegmentLengths(item, axes, true).innerPositions();
}

InterpolationSpeed::InterpolationSpeed() : MovementBase(L"補間移動(時間制御)", -1) {
  singleSectionSetting = -1;
  currentValueAtAnyFrame = false;
  usesTimeCurve = true;
}

double InterpolationSpeed::getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                                    const EffectContext&) const {
  const int64_t count = static_cast<int64_t>(item.values.size());
  if (count < 2) return item.valueAt(0);
  const Axes axes(item);
  const PathPlace place = SegmentLengths(item, axes, false).walk(item.applyTimeCurve(position.objectPosition));
  const int64_t i = place.segment;
  const Point qm = splineEntry(axes, count, i);
  const Point q0 = splineEntry(axes, count, i + 1);
  const Point q1 = splineEntry(axes, count, i + 2);
  const Point q2 = splineEntry(axes, count, i + 3);
  const double a = distance(q0, qm);
  const double s = distance(q1, q0);
  const double d = distance(q2, q1);
  const double c1 = (2.0 / 3.0) * s / std::max(s + a, 0.0001);
  const double c2 = 1 - (2.0 / 3.0) * s / std::max(s + d, 0.0001);
  const double r = MovementPoints::bezier(0, c1, c2, 1, place.fraction);
  return MovementPoints::splineSegment(qm, q0, q1, q2, r);
}

int32_t InterpolationSpeed::getSectionIndex(const EffectItemNumber& item, const EffectTimePosition& position) const {
  return static_cast<int32_t>(placeOnPath(item, position, false).segment);
}

std::vector<double> InterpolationSpeed::getSectionPositions(const TimelineObject&, const EffectItemNumber& item) const {
  if (item.values.size() < 3) return {};
  const Axes axes(item);
  return SegmentLengths(item, axes, false).innerPositions();
}

}  // namespace Effect
