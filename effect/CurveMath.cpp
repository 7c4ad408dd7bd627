/*
 * Computes points and parameters of cubic curves with stateless functions. Input that would lead
 * to a division by zero, such as an empty range or coinciding points, is caught by an early exit.
 */
#include "effect/CurveMath.h"

#include <algorithm>
#include <cmath>

namespace System {

double solveBezierX(double x0, double x1, double x2, double x3, double x, double tolerance) {
  const double w = x3 - x0;
  if (w <= 0) return 0.5;
  const double g = std::clamp((x - x0) / w, 0.0, 1.0);
  // With both inner values held in 0..1 the curve's x never runs backwards, so each x has one t.
  const double l = std::clamp((x1 - x0) / w, 0.0, 1.0);
  const double m = std::clamp((x2 - x0) / w, 0.0, 1.0);
  double t = g;
  for (int update = 0; update < 64; ++update) {
    const double u = 1 - t;
    const double residual = 3 * l * t * u * u + 3 * m * t * t * u + t * t * t - g;
    if (std::fabs(residual) < tolerance) break;
    const double slope = l * (9 * t * t - 12 * t + 3) + m * (6 * t - 9 * t * t) + 3 * t * t;
    if (slope == 0) break;
    t -= residual / slope;
  }
  return t;
}

namespace {
double distance(const SplinePoint& a, const SplinePoint& b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

SplinePoint interpolateSpline(double t, const SplinePoint& p0, const SplinePoint& p1, const SplinePoint& p2,
                              const SplinePoint& p3) {
  const double r = distance(p1, p0);
  const double u = distance(p2, p1);
  const double w = distance(p3, p2);
  // Past this check u is positive, so neither divisor below can be zero, even where p0 equals p1
  // or p2 equals p3.
  if (u <= 0) return p1;
  const double s = 1 - t;
  SplinePoint out{};
  for (int k = 0; k < 3; ++k) {
    const double b1 = p1[k] + ((p2[k] - p1[k]) * r + u * (p1[k] - p0[k])) / (2 * (u + r));
    const double b2 = p2[k] - (u * (p3[k] - p2[k]) + w * (p2[k] - p1[k])) / (2 * (w + u));
    out[k] = p1[k] * s * s * s + 3 * b1 * t * s * s + 3 * b2 * t * t * s + p2[k] * t * t * t;
  }
  return out;
}

double getSplineControlPoint(double prev, double mid, double next) {
  const double p = (mid - next) * (mid - next) + (prev - mid) * (prev - mid);
  const double e = p + (next - prev) * (next - prev);
  if (e < 1) return mid;
  // For 0, 10, 20: p is 200 and e is 600, which gives 10 + 0.5 * 20 * 200 / 600, about 13.3. Equal
  // neighbours give mid.
  return mid + 0.5 * (next - prev) * p / e;
}

}  // namespace System
