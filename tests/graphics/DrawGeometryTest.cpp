// Path geometries of the drawing layer: arcs, curves, bounds, fill modes and the sink's rules.
#include <gtest/gtest.h>

#include <memory>

#include "platform/draw/Canvas.h"
#include "platform/draw/CoverageMask.h"
#include "platform/draw/Geometry.h"
#include "tests/graphics/DrawTestSupport.h"

namespace {

namespace Draw = Platform::Draw;

// Builds paths through a sink and checks the bounds they report, the pixels they leave on a small
// surface, or the status returned for a wrong sequence of calls. A valid path follows one order:
// open it, begin a figure, add segments, end the figure, close the sink, and only then measure or
// draw it. Mistakes in that order surface late, in the result of the sink's close or the canvas's
// endDraw. Bounds are compared edge by edge within a tolerance, since curve extremes come out of
// floating-point arithmetic.
void expectRect(const Draw::Rect& actual, const Draw::Rect& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.left, expected.left, tolerance) << what;
  EXPECT_NEAR(actual.top, expected.top, tolerance) << what;
  EXPECT_NEAR(actual.right, expected.right, tolerance) << what;
  EXPECT_NEAR(actual.bottom, expected.bottom, tolerance) << what;
}

// The square (inset, inset)-(32 - inset, 32 - inset) as one closed figure.
void addSquare(Draw::PathGeometry::Sink& sink, float inset, Draw::FigureBegin begin) {
  // The corners run right, down, then left, so squares of different insets wind in the same
  // direction. The fill mode test relies on this: opposite directions would cancel out in the
  // inner square under Winding too.
  sink.beginFigure({inset, inset}, begin);
  sink.addLine({32 - inset, inset});
  sink.addLine({32 - inset, 32 - inset});
  sink.addLine({inset, 32 - inset});
  sink.endFigure(Draw::FigureEnd::Closed);
}

// One radius serves both axes, so the arc is circular. The start point is not part of the segment:
// it is wherever the figure currently ends.
Draw::ArcSegment arc(Draw::Point to, float r, Draw::SweepDirection sweep, Draw::ArcSize size) {
  Draw::ArcSegment a;
  a.point = to;
  a.size = {r, r};
  a.sweepDirection = sweep;
  a.arcSize = size;
  return a;
}

TEST(DrawGeometryTest, TwoHalfArcsMakeACircle) {
  Draw::PathGeometry path;
  Draw::PathGeometry::Sink* sink = path.open();
  ASSERT_NE(sink, nullptr);
  sink->beginFigure({30, 20}, Draw::FigureBegin::Filled);
  // The end points are 20 apart, exactly the diameter, so the only possible centre is (20, 20) and
  // both arcs are half circles. Large and Small therefore describe the same sweep here, and the
  // direction alone picks the half.
  sink->addArc(arc({10, 20}, 10, Draw::SweepDirection::Clockwise, Draw::ArcSize::Large));
  sink->addArc(arc({30, 20}, 10, Draw::SweepDirection::Clockwise, Draw::ArcSize::Large));
  sink->endFigure(Draw::FigureEnd::Closed);
  ASSERT_EQ(sink->close(), Draw::kOk);
  expectRect(path.getBounds(), {10, 10, 30, 30}, 1e-3f, "circle");
}

TEST(DrawGeometryTest, ClockwiseArcGoesThroughTheLowerHalfOnScreen) {
  // From the right end to the left end of a circle at (20, 20): clockwise on a y-down screen passes
  // below the centre, counter-clockwise above it.
  struct Case {
    Draw::SweepDirection sweep;
    Draw::Rect bounds;
  } cases[] = {{Draw::SweepDirection::Clockwise, {10, 20, 30, 30}},
               {Draw::SweepDirection::CounterClockwise, {10, 10, 30, 20}}};
  for (const Case& c : cases) {
    Draw::PathGeometry path;
    Draw::PathGeometry::Sink* sink = path.open();
    sink->beginFigure({30, 20}, Draw::FigureBegin::Filled);
    sink->addArc(arc({10, 20}, 10, c.sweep, Draw::ArcSize::Small));
    sink->endFigure(Draw::FigureEnd::Open);
    ASSERT_EQ(sink->close(), Draw::kOk);
    expectRect(path.getBounds(), c.bounds, 1e-3f, "half circle");
  }
}

TEST(DrawGeometryTest, RadiiTooSmallForTheEndPointsAreScaledUp) {
  Draw::PathGeometry path;
  Draw::PathGeometry::Sink* sink = path.open();
  sink->beginFigure({0, 0}, Draw::FigureBegin::Filled);
  // A chord of 20 needs a radius of at least 10, so the radius of 1 has to grow tenfold. The
  // centre then falls on the chord at (10, 0), and the arc reaches y -10.
  sink->addArc(arc({20, 0}, 1, Draw::SweepDirection::Clockwise, Draw::ArcSize::Small));
  sink->endFigure(Draw::FigureEnd::Open);
  ASSERT_EQ(sink->close(), Draw::kOk);
  // Clockwise from the left end passes above the chord on a y-down screen.
  expectRect(path.getBounds(), {0, -10, 20, 0}, 1e-3f, "half circle of radius 10");
}

TEST(DrawGeometryTest, QuadraticCurveBoundsIncludeItsExtreme) {
  Draw::PathGeometry path;
  Draw::PathGeometry::Sink* sink = path.open();
  sink->beginFigure({0, 0}, Draw::FigureBegin::Filled);
  // With end points at y 0 and the control point at y 20, y(t) = 2t(1 - t) * 20, which peaks at 10
  // for t = 0.5. Bounds taken from the control points would give 20 instead.
  sink->addQuadraticBezier({10, 20}, {20, 0});
  sink->endFigure(Draw::FigureEnd::Closed);
  ASSERT_EQ(sink->close(), Draw::kOk);
  // The curve's lowest point is half way to its control point.
  expectRect(path.getBounds(), {0, 0, 20, 10}, 1e-3f, "quadratic");
}

TEST(DrawGeometryTest, SinkRefusesSegmentsOutsideAFigureAndASecondOpen) {
  {
    Draw::PathGeometry path;
    Draw::PathGeometry::Sink* sink = path.open();
    // The refused second open leaves the first sink usable, and the calls below still go through
    // it.
    EXPECT_EQ(path.open(), nullptr);
    // No figure has begun, so this line is an error that the sink remembers until close reports
    // it. The path then stays unclosed.
    sink->addLine({1, 1});
    EXPECT_EQ(sink->close(), Draw::kWrongState);
    EXPECT_FALSE(path.isClosed());
  }
  {
    Draw::PathGeometry path;
    Draw::PathGeometry::Sink* sink = path.open();
    sink->beginFigure({0, 0}, Draw::FigureBegin::Filled);
    sink->addLine({1, 1});
    EXPECT_EQ(sink->close(), Draw::kWrongState) << "a figure still open";
  }
  {
    Draw::PathGeometry path;
    auto surface = std::make_shared<Draw::Surface>(4, 4);
    Draw::Canvas canvas(surface);
    Draw::SolidColorBrush red({1, 0, 0, 1});
    canvas.beginDraw();
    // The fill itself reports nothing; the canvas keeps the error and returns it from endDraw.
    canvas.fillGeometry(path, red);
    EXPECT_EQ(canvas.endDraw(), Draw::kWrongState) << "a path that was never closed";
  }
}

TEST(DrawGeometryTest, FillModeDecidesTheInnerSquareOfTwoNestedOnes) {
  for (Draw::FillMode mode : {Draw::FillMode::Alternate, Draw::FillMode::Winding}) {
    Draw::PathGeometry path;
    Draw::PathGeometry::Sink* sink = path.open();
    sink->setFillMode(mode);
    // The outer square covers 0 to 32 and the inner one 8 to 24. At the centre a ray crosses two
    // edges, an even count that Alternate leaves empty, while the winding number is 2, which is
    // not zero and so is filled.
    for (float inset : {0.0f, 8.0f}) addSquare(*sink, inset, Draw::FigureBegin::Filled);
    ASSERT_EQ(sink->close(), Draw::kOk);
    auto surface = std::make_shared<Draw::Surface>(32, 32);
    Draw::Canvas canvas(surface);
    Draw::SolidColorBrush red({1, 0, 0, 1});
    canvas.beginDraw();
    canvas.fillGeometry(path, red, {0, 0});
    ASSERT_EQ(canvas.endDraw(), Draw::kOk);
    // Pixel (2, 2) lies in the outer square alone, so both modes fill it.
    EXPECT_EQ(surface->readPixel(2, 2).a, 1.0f);
    EXPECT_EQ(surface->readPixel(16, 16).a, mode == Draw::FillMode::Winding ? 1.0f : 0.0f);
  }
}

TEST(DrawGeometryTest, HollowFiguresAreStrokedButNotFilled) {
  Draw::PathGeometry path;
  Draw::PathGeometry::Sink* sink = path.open();
  addSquare(*sink, 4, Draw::FigureBegin::Hollow);
  ASSERT_EQ(sink->close(), Draw::kOk);
  auto surface = std::make_shared<Draw::Surface>(32, 32);
  Draw::Canvas canvas(surface);
  Draw::SolidColorBrush red({1, 0, 0, 1});
  canvas.beginDraw();
  canvas.fillGeometry(path, red);
  // The square's right edge is at x 28. A stroke of width 2 spans 27 to 29 there, and the offset
  // moves it to 28 to 30, so pixel 28 is fully covered.
  canvas.drawGeometry(path, red, 2, nullptr, {1, 0});
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  EXPECT_EQ(surface->readPixel(16, 16).a, 0.0f);
  EXPECT_EQ(surface->readPixel(28, 16).a, 1.0f) << "the outline, moved one pixel right";
}

}  // namespace

namespace {

TEST(DrawGeometryTest, ACoverageMaskDrawsWhatThePathDrawsAtItsPhase) {
  Draw::PathGeometry path;
  DrawTest::addSlantedStar(path);
  const Draw::SolidColorBrush brush({0.2f, 0.6f, 1.0f, 0.8f});
  for (const Draw::Point& phase : {Draw::Point{0, 0}, Draw::Point{0.25f, 0.75f}, Draw::Point{0.5f, 0.5f}}) {
    // Width 0 stands for a fill in this loop; a positive width selects a stroke.
    for (const float width : {0.0f, 3.0f}) {
      Draw::Canvas direct(std::make_shared<Draw::Surface>(48, 48));
      Draw::Canvas masked(std::make_shared<Draw::Surface>(48, 48));
      direct.beginDraw();
      masked.beginDraw();
      // The direct drawing takes the whole position, for example (7.25, 5.75). The masked one
      // splits it: the fraction goes into the mask as its phase and the whole pixels (7, 5) go to
      // fillMask.
      const Draw::Point at{7 + phase.x, 5 + phase.y};
      std::shared_ptr<Draw::CoverageMask> mask;
      if (width > 0) {
        direct.drawGeometry(path, brush, width, nullptr, at);
        mask = Draw::CoverageMask::stroke(path, width, nullptr, phase);
      } else {
        direct.fillGeometry(path, brush, at);
        mask = Draw::CoverageMask::fill(path, phase);
      }
      ASSERT_FALSE(mask->empty());
      masked.fillMask(*mask, 7, 5, brush);
      ASSERT_EQ(direct.endDraw(), Draw::kOk);
      ASSERT_EQ(masked.endDraw(), Draw::kOk);
      int covered = 0;
      for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
          const Draw::Color a = direct.surface().readPixel(x, y), b = masked.surface().readPixel(x, y);
          // The tolerance of one and a half steps of 1/255 leaves room for rounding in the mask's
          // coverage.
          DrawTest::expectColor(b, a, 1.5f / 255, "the mask's pixel");
          if (a.a > 0) ++covered;
        }
      }
      // Two blank surfaces would also match pixel for pixel, so the star must have covered a fair
      // number of pixels.
      EXPECT_GT(covered, 100) << "width " << width;
    }
  }
  Draw::PathGeometry empty;
  // Closing at once gives a valid path with no figures. Its mask is still an object, one that
  // reports itself empty.
  ASSERT_EQ(empty.open()->close(), Draw::kOk);
  EXPECT_TRUE(Draw::CoverageMask::fill(empty, {0, 0})->empty());
}

}  // namespace
