/*
 * Describes shapes as lists of commands in shape units and replays them into a geometry sink at a
 * requested place and size. PathData::createPathGeometry derives one PathMapping from the shape's
 * box and the target rectangle, and the commands send their mapped points through it in the order
 * they were added. A shape therefore has to start with a move and end with a close. BuiltinShapes
 * fills its table once, in the constructor, with paths made this way.
 */
#include "graphics/ResourcePath.h"

#include <cmath>
#include <numbers>

#include "foundation/Exception.h"
#include "graphics/Direct2DService.h"

namespace Resource {

namespace Draw = Platform::Draw;

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A regular polygon in the box (-1, -1)-(1, 1) with its first corner at the top.
void polygon(PathData& p, int corners, double lineScaleDegrees) {
  // The unit circle around the origin fits this box, so corners can be written directly as sine
  // and cosine.
  p.offsetX = p.offsetY = -1;
  p.scaleX = p.scaleY = 2;
  // The callers pass 90 - 180 / corners degrees, whose sine is the ratio of the inscribed to the
  // circumscribed circle: sin 30 = 0.5 for the triangle, sin 60 = 0.866 for the hexagon.
  p.lineScale = static_cast<float>(std::sin(radians(lineScaleDegrees)));
  p.moveTo(0, -1);
  for (int i = 1; i < corners; ++i) {
    // Angles run clockwise from the top, with y pointing down. The triangle gets (0, -1), (0.866,
    // 0.5) and (-0.866, 0.5); closePath draws the side back to the first corner.
    const double a = radians(360.0 * i / corners);
    p.lineTo(static_cast<float>(std::sin(a)), static_cast<float>(-std::cos(a)));
  }
  p.closePath();
}

}  // namespace

void PathCommandMoveTo::apply(const PathMapping& m) const {
  m.sink->beginFigure(m.map(x, y), Draw::FigureBegin::Filled);
}

void PathCommandLineTo::apply(const PathMapping& m) const { m.sink->addLine(m.map(x, y)); }

void PathCommandArcTo::apply(const PathMapping& m) const {
  Draw::ArcSegment arc;
  arc.point = m.map(endX, endY);
  // Radii are lengths, so they take the scale but not the origin. A radius of 0.5 in a 200 x 100
  // rectangle with a unit box becomes 100 x 50, an ellipse.
  arc.size = {static_cast<float>(radiusX * m.sx), static_cast<float>(radiusY * m.sy)};
  arc.rotationAngle = angle;
  arc.sweepDirection = clockwise ? Draw::SweepDirection::Clockwise : Draw::SweepDirection::CounterClockwise;
  arc.arcSize = largeArc ? Draw::ArcSize::Large : Draw::ArcSize::Small;
  m.sink->addArc(arc);
}

void PathCommandBezier2To::apply(const PathMapping& m) const {
  // The sink takes the control point before the end point, the reverse of the command's
  // constructor.
  m.sink->addQuadraticBezier(m.map(controlX, controlY), m.map(endX, endY));
}

void PathCommandClosePath::apply(const PathMapping& m) const { m.sink->endFigure(Draw::FigureEnd::Closed); }

std::shared_ptr<Draw::PathGeometry> PathData::createPathGeometry(float x, float y, float width, float height) const {
  constexpr const char* place = "Resource::PathData::createPathGeometry";
  std::shared_ptr<Draw::PathGeometry> path = Media::Direct2DService::Get().factory->createPathGeometry();
  Draw::PathGeometry::Sink* sink = path->open();
  if (!sink) throw System::makeFailedCallException("path->Open", place, Draw::kWrongState);
  const double sx = static_cast<double>(width) / scaleX, sy = static_cast<double>(height) / scaleY;
  // The origin is where shape point (0, 0) lands. For offset -1, scale 2, x = 10 and width = 100,
  // sx is 50 and the origin 60, so -1 maps to 10 and 1 to 110. Neither scale may be 0.
  const PathMapping mapping{sink, x - offsetX * sx, y - offsetY * sy, sx, sy};
  for (const auto& command : commands) command->apply(mapping);
  // The geometry is handed out only after the sink has closed successfully; a failure here becomes
  // an exception.
  if (const Draw::Status s = sink->close(); s != Draw::kOk)
    throw System::makeFailedCallException("slink->Close", place, s);
  return path;
}

BuiltinShapes::BuiltinShapes() {
  PathData& circle = shapes_[Circle];
  circle.lineScale = 1.0f;
  circle.moveTo(1, 0.5f);
  // Two half turns, because an arc that ends where it starts does not determine a circle. The
  // circle, square and diamond keep the default box from 0 to 1.
  circle.arcTo(0, 0.5f, 0.5f, 0.5f, 0, true);
  circle.arcTo(1, 0.5f, 0.5f, 0.5f, 0, true);
  circle.closePath();

  PathData& square = shapes_[Square];
  square.lineScale = 1.0f;
  square.moveTo(0, 0);
  square.lineTo(1, 0);
  square.lineTo(1, 1);
  square.lineTo(0, 1);
  square.closePath();

  polygon(shapes_[Triangle], 3, 30);
  polygon(shapes_[Pentagon], 5, 54);
  polygon(shapes_[Hexagon], 6, 60);

  PathData& star = shapes_[Star];
  star.offsetX = star.offsetY = -1;
  star.scaleX = star.scaleY = 2;
  // sin 18 = 0.309 is the distance from the centre to the star's edge lines when its tips lie at
  // radius 1.
  star.lineScale = static_cast<float>(std::sin(radians(18)));
  // k is -0.382, the negated radius of the inner corners. The minus sign turns a direction of 216
  // degrees into 36, so the first inner corner is (0.2245, -0.309), midway in angle between the
  // tips at 0 and 72 degrees.
  const double k = -std::cos(radians(72)) / std::cos(radians(36));
  for (int i = 0; i < 5; ++i) {
    const double a = radians(72.0 * i), b = a + radians(216);
    const auto ox = static_cast<float>(std::sin(a)), oy = static_cast<float>(-std::cos(a));
    if (i == 0) {
      star.moveTo(ox, oy);
    } else {
      star.lineTo(ox, oy);
    }
    star.lineTo(static_cast<float>(k * std::sin(b)), static_cast<float>(-k * std::cos(b)));
  }
  star.closePath();

  PathData& heart = shapes_[Heart];
  // The box spans 0.09 to 0.91, close around the drawn outline, so the heart fills its rectangle
  // instead of keeping the margin of its coordinates.
  heart.offsetX = heart.offsetY = 0.09f;
  heart.scaleX = heart.scaleY = 0.82f;
  heart.lineScale = 0.6666f;
  heart.moveTo(0.1f, 0.35f);
  heart.arcTo(0.5f, 0.3f, 0.2f, 0.2f, 0, false);
  heart.arcTo(0.9f, 0.35f, 0.2f, 0.2f, 0, false);
  heart.bezier2To(0.5f, 0.9f, 0.9f, 0.5f);
  // This curve ends on the starting point, so closing the path adds no further visible side.
  heart.bezier2To(0.1f, 0.35f, 0.1f, 0.5f);
  heart.closePath();

  PathData& diamond = shapes_[Diamond];
  diamond.lineScale = 1.0f;
  diamond.moveTo(0.5f, 0);
  diamond.lineTo(1, 0.5f);
  diamond.lineTo(0.5f, 1);
  diamond.lineTo(0, 0.5f);
  diamond.closePath();
}

}  // namespace Resource
