#pragma once

// Points of a number item over its group's coordinates, for the movements that measure distances.
// Internal to the movements.
#include <algorithm>
#include <cmath>

#include "effect/CurveMath.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"

namespace Effect::MovementPoints {

using Point = System::SplinePoint;

// The item's own coordinate first, then its partners in a linked group of two or three: the next
// members, cyclically, each standing in for itself unless it shares the item's movement and flags.
struct Axes {
  const EffectItemNumber* axis[3] = {nullptr, nullptr, nullptr};

  explicit Axes(const EffectItemNumber& item) {
    axis[0] = &item;
    const EffectItemNumberGroup* group = item.group;
    if (!group || !group->linked) return;
    const size_t count = group->members.size();
    if (count != 2 && count != 3) return;
    size_t self = 0;
    while (self < count && group->members[self] != &item) ++self;
    if (self == count) return;
    for (size_t k = 1; k < count; ++k) {
      const EffectItemNumber* partner = group->members[(self + k) % count];
      const bool matches = partner->movement == item.movement && partner->flags == item.flags;
      axis[k] = matches ? partner : &item;
    }
  }

  Point at(int64_t index) const {
    Point p{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      if (axis[k]) p[k] = axis[k]->valueAt(index);
    }
    return p;
  }
};

inline double distance(const Point& a, const Point& b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// 5/3 a - b + 1/3 c, the phantom point beyond an end of the path.
inline Point extrapolate(const Point& a, const Point& b, const Point& c) {
  Point p;
  for (int k = 0; k < 3; ++k) p[k] = 5.0 / 3.0 * a[k] - b[k] + 1.0 / 3.0 * c[k];
  return p;
}

inline double bezier(double a, double c1, double c2, double b, double s) {
  const double u = 1 - s;
  return a * u * u * u + 3 * c1 * s * u * u + 3 * c2 * s * s * u + b * s * s * s;
}

// The own coordinate of the chord-weighted spline segment from q0 to q1 at parameter r.
inline double splineSegment(const Point& qm, const Point& q0, const Point& q1, const Point& q2, double r) {
  const double a = distance(q0, qm);
  const double s = distance(q1, q0);
  const double d = distance(q2, q1);
  const double b1 = q0[0] + (a * (q1[0] - q0[0]) + s * (q0[0] - qm[0])) / (3 * std::max(s + a, 0.0001));
  const double b2 = q1[0] - (s * (q2[0] - q1[0]) + d * (q1[0] - q0[0])) / (3 * std::max(d + s, 0.0001));
  return bezier(q0[0], b1, b2, q1[0], r);
}

}  // namespace Effect::MovementPoints
