// Path geometries of the drawing layer: arcs, curves, bounds, fill modes and the sink's rules.
#include <gtest/gtest.h>

#include <memory>

#include "platform/draw/Canvas.h"
#include "platform/draw/Geometry.h"
#include "tests/graphics/DrawTestSupport.h"

namespace {

namespace Draw = Platform::Draw;

void expectRect(const Draw::Rect& actual, const Draw::Rect& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.left, expected.left, tolerance) << what;
  EXPECT_NEAR(actual.top, expected.top, tolerance) << what;
  EXPECT_NEAR(actual.right, expected.right, tolerance) << what;
  EXPECT_NEAR(actual.bottom, expected.bottom, tolerance) << what;
}

// The square (inset, inset)-(32 - inset, 32 - inset) as one closed figure.
void addSquare(Draw::PathGeometry::Sink& sink, float inset, Draw::FigureBegin begin) {
  sink.beginFigure({inset, inset}, begin);
  sink.addLine({32 - inset, inset});
  sink.addLine({32 - inset, 32 - inset});
  sink.addLine({inset, 32 - inset});
  sink.endFigure(Draw::FigureEnd::Closed);
}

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
    EXPECT_EQ(path.open(), nullptr);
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
    canvas.fillGeometry(path, red);
    EXPECT_EQ(canvas.endDraw(), Draw::kWrongState) << "a path that was never closed";
  }
}

TEST(DrawGeometryTest, FillModeDecidesTheInnerSquareOfTwoNestedOnes) {
  for (Draw::FillMode mode : {Draw::FillMode::Alternate, Draw::FillMode::Winding}) {
    Draw::PathGeometry path;
    Draw::PathGeometry::Sink* sink = path.open();
    sink->setFillMode(mode);
    for (float inset : {0.0f, 8.0f}) addSquare(*sink, inset, Draw::FigureBegin::Filled);
    ASSERT_EQ(sink->close(), Draw::kOk);
    auto surface = std::make_shared<Draw::Surface>(32, 32);
    Draw::Canvas canvas(surface);
    Draw::SolidColorBrush red({1, 0, 0, 1});
    canvas.beginDraw();
    canvas.fillGeometry(path, red, {0, 0});
    ASSERT_EQ(canvas.endDraw(), Draw::kOk);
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
  canvas.drawGeometry(path, red, 2, nullptr, {1, 0});
  ASSERT_EQ(canvas.endDraw(), Draw::kOk);
  EXPECT_EQ(surface->readPixel(16, 16).a, 0.0f);
  EXPECT_EQ(surface->readPixel(28, 16).a, 1.0f) << "the outline, moved one pixel right";
}

}  // namespace
