#pragma once

#include <array>

// Curve functions shared by the movements, the number items' time curves, the time-curve window
// and the script API.
namespace System {

// The parameter t of a one-dimensional cubic Bezier with x control values x0..x3 at which the
// curve's x equals x (Newton's method on the curve normalised to 0..1; 0.5 when x3 <= x0).
double solveBezierX(double x0, double x1, double x2, double x3, double x, double tolerance);

// The chord-weighted spline between p1 and p2 for points of up to three coordinates (missing
// coordinates 0).
using SplinePoint = std::array<double, 3>;
SplinePoint interpolateSpline(double t, const SplinePoint& p0, const SplinePoint& p1, const SplinePoint& p2,
                              const SplinePoint& p3);

// The control value at mid between its neighbours; mid itself where the three lie within 1 of
// each other (in squared value units).
double getSplineControlPoint(double prev, double mid, double next);

}  // namespace System
