#include "platform/draw/Geometry.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Platform::Draw {

namespace {

double vectorAngle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Extremes of one coordinate of a cubic curve on (0, 1): where its derivative is zero.
void cubicExtremes(double p0, double p1, double p2, double p3, double& lo, double& hi) {
  const double a = -p0 + 3 * p1 - 3 * p2 + p3;
  const double b = 2 * (p0 - 2 * p1 + p2);
  const double c = p1 - p0;
  auto consider = [&](double t) {
    if (t <= 0 || t >= 1) return;
    const double u = 1 - t;
    const double v = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) consider(-c / b);
    return;
  }
  const double d = b * b - 4 * a * c;
  if (d < 0) return;
  const double s = std::sqrt(d);
  consider((-b + s) / (2 * a));
  consider((-b - s) / (2 * a));
}

}  // namespace

PathGeometry::Sink* PathGeometry::open() {
  if (state_ != State::New) return nullptr;
  state_ = State::Open;
  return &sink_;
}

void PathGeometry::push(Kind kind, const Point& a, const Point& b, const Point& c) {
  elements_.push_back({kind, figureHollow_, {a, b, c}});
}

void PathGeometry::Sink::setFillMode(FillMode mode) { path_.fillMode_ = mode; }

void PathGeometry::Sink::beginFigure(const Point& start, FigureBegin begin) {
  PathGeometry& g = path_;
  if (g.state_ != State::Open || g.figureOpen_) return g.fail();
  g.figureOpen_ = true;
  g.figureHollow_ = begin == FigureBegin::Hollow;
  ++g.figureCount_;
  g.current_ = start;
  g.push(Kind::Move, start);
}

void PathGeometry::Sink::addLine(const Point& p) {
  PathGeometry& g = path_;
  if (!g.inFigure()) return g.fail();
  g.push(Kind::Line, p);
  g.current_ = p;
}

void PathGeometry::Sink::addBezier(const Point& control1, const Point& control2, const Point& end) {
  PathGeometry& g = path_;
  if (!g.inFigure()) return g.fail();
  g.push(Kind::Cubic, control1, control2, end);
  g.current_ = end;
}

void PathGeometry::Sink::addQuadraticBezier(const Point& control, const Point& end) {
  const Point& s = path_.current_;
  const Point c1{s.x + 2.0f / 3.0f * (control.x - s.x), s.y + 2.0f / 3.0f * (control.y - s.y)};
  const Point c2{end.x + 2.0f / 3.0f * (control.x - end.x), end.y + 2.0f / 3.0f * (control.y - end.y)};
  addBezier(c1, c2, end);
}

void PathGeometry::Sink::addArc(const ArcSegment& arc) {
  PathGeometry& g = path_;
  if (!g.inFigure()) return g.fail();
  const double x1 = g.current_.x, y1 = g.current_.y;
  const double x2 = arc.point.x, y2 = arc.point.y;
  if (x1 == x2 && y1 == y2) return;
  double rx = std::fabs(arc.size.width), ry = std::fabs(arc.size.height);
  if (rx == 0 || ry == 0) return addLine(arc.point);

  // Centre form of the end-point arc (the construction of the SVG arc notes).
  const double phi = arc.rotationAngle * std::numbers::pi / 180.0;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  const double x1p = cp * dx + sp * dy;
  const double y1p = -sp * dx + cp * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const bool large = arc.arcSize == ArcSize::Large;
  const bool clockwise = arc.sweepDirection == SweepDirection::Clockwise;
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
  if (large == clockwise) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  const double cx = cp * cxp - sp * cyp + (x1 + x2) / 2;
  const double cy = sp * cxp + cp * cyp + (y1 + y2) / 2;
  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  const double theta1 = vectorAngle(1, 0, ux, uy);
  double delta = vectorAngle(ux, uy, vx, vy);
  // y grows downwards, so the clockwise sweep is the one of growing angles.
  if (clockwise && delta < 0) delta += 2 * std::numbers::pi;
  if (!clockwise && delta > 0) delta -= 2 * std::numbers::pi;

  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / segments;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto map = [&](double ex, double ey) {
    return Point{static_cast<float>(cx + rx * cp * ex - ry * sp * ey),
                 static_cast<float>(cy + rx * sp * ex + ry * cp * ey)};
  };
  double a = theta1;
  for (int i = 0; i < segments; ++i) {
    const double b = (i + 1 == segments) ? theta1 + delta : a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const Point c1 = map(ca - k * sa, sa + k * ca);
    const Point c2 = map(cb + k * sb, sb - k * cb);
    const Point end = (i + 1 == segments) ? arc.point : map(cb, sb);
    g.push(Kind::Cubic, c1, c2, end);
    a = b;
  }
  g.current_ = arc.point;
}

void PathGeometry::Sink::endFigure(FigureEnd end) {
  PathGeometry& g = path_;
  if (!g.inFigure()) return g.fail();
  if (end == FigureEnd::Closed) g.push(Kind::Close, {});
  g.figureOpen_ = false;
}

Status PathGeometry::Sink::close() {
  PathGeometry& g = path_;
  if (g.state_ != State::Open || g.figureOpen_) {
    g.fail();
    return kWrongState;
  }
  g.state_ = State::Closed;
  return kOk;
}

Rect PathGeometry::getBounds() const {
  if (elements_.empty()) return {};
  double minX = std::numeric_limits<double>::max(), minY = minX;
  double maxX = -minX, maxY = -minX;
  auto add = [&](const Point& p) {
    minX = std::min<double>(minX, p.x);
    maxX = std::max<double>(maxX, p.x);
    minY = std::min<double>(minY, p.y);
    maxY = std::max<double>(maxY, p.y);
  };
  Point last;
  for (const Element& e : elements_) {
    switch (e.kind) {
      case Kind::Move:
      case Kind::Line:
        add(e.p[0]);
        last = e.p[0];
        break;
      case Kind::Cubic:
        add(e.p[2]);
        cubicExtremes(last.x, e.p[0].x, e.p[1].x, e.p[2].x, minX, maxX);
        cubicExtremes(last.y, e.p[0].y, e.p[1].y, e.p[2].y, minY, maxY);
        last = e.p[2];
        break;
      case Kind::Close: break;
    }
  }
  return {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX), static_cast<float>(maxY)};
}

void PathGeometry::appendTo(cairo_t* context, const Point& offset, bool forFill) const {
  if (state_ != State::Closed) return;
  const double ox = offset.x, oy = offset.y;
  for (const Element& e : elements_) {
    if (forFill && e.hollow) continue;
    switch (e.kind) {
      case Kind::Move: cairo_move_to(context, e.p[0].x + ox, e.p[0].y + oy); break;
      case Kind::Line: cairo_line_to(context, e.p[0].x + ox, e.p[0].y + oy); break;
      case Kind::Cubic:
        cairo_curve_to(context, e.p[0].x + ox, e.p[0].y + oy, e.p[1].x + ox, e.p[1].y + oy, e.p[2].x + ox,
                       e.p[2].y + oy);
        break;
      case Kind::Close: cairo_close_path(context); break;
    }
  }
}

}  // namespace Platform::Draw
