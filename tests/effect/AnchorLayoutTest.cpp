#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/AnchorList.h"

namespace {

using Anchor::AnchorItem;
using Point = AnchorItem::Point;

AnchorItem laidOut(int32_t kind, std::vector<Point> screen) {
  AnchorItem item(kind, 0, nullptr, nullptr, 0);
  item.screenPoints = std::move(screen);
  item.extra1 = {1, 0, 0, 0};
  return item;
}

// An item whose normalised points land on the given control pixels in a 200 x 200 image at
// (0, 0): x = (px - 100) / 100, y = -(py - 100) / 100.
AnchorItem placed(int32_t kind, const std::vector<Point>& pixels) {
  AnchorItem item(kind, 0, nullptr, nullptr, 0);
  for (const Point& p : pixels) item.points.push_back({(p.x - 100) / 100, -(p.y - 100) / 100});
  item.updateScreenPoints(100, 100, 100, -100);
  return item;
}

float sideLength(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(AnchorLayoutTest, EachKindHitsItsOwnShape) {
  struct Case {
    const char* name;
    AnchorItem item;
    int32_t x, y;
    bool hit;
  };
  const AnchorItem button = laidOut(1, {{10, 20}, {42, 52}});
  const AnchorItem line = laidOut(4, {{0, 0}, {50, 50}, {60, 0}});
  const AnchorItem corner = laidOut(5, {{100, 100}, {0, 0}, {0, 0}});
  const AnchorItem medium = laidOut(6, {{100, 100}});
  const AnchorItem small = laidOut(7, {{100, 100}});
  const AnchorItem large = laidOut(8, {{100, 100}});
  const AnchorItem marker = laidOut(2, {{100, 100}});
  const AnchorItem path = laidOut(11, {{100, 100}, {200, 100}});
  const AnchorItem dot = laidOut(12, {{100, 100}});
  const std::vector<Case> cases = {
      {"button top-left edge", button, 10, 20, true},
      {"button bottom-right edge", button, 42, 52, true},
      {"button one past the right", button, 43, 30, false},
      {"line handle knob", line, 53, 54, true},
      {"line handle just outside 5", line, 54, 54, false},
      {"line handle origin", line, 0, 0, false},
      {"corner at +6", corner, 106, 94, true},
      {"corner at 7", corner, 107, 100, false},
      {"medium at 20", medium, 120, 100, true},
      {"medium beyond 20", medium, 115, 114, false},
      {"small at 10", small, 106, 108, true},
      {"small beyond 10", small, 108, 107, false},
      {"large at 36", large, 100, 136, true},
      {"large beyond 36", large, 100, 137, false},
      {"marker is never hit", marker, 100, 100, false},
      {"path is never hit", path, 150, 100, false},
      {"plain point is never hit", dot, 100, 100, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.item.hitTest(c.x, c.y), c.hit) << c.name;
}

TEST(AnchorLayoutTest, PolygonsHitByNonZeroWindingWithHalfOpenRows) {
  // A square 10..20 and a bow tie whose two lobes wind in opposite directions.
  const AnchorItem square = laidOut(9, {{10, 10}, {20, 10}, {20, 20}, {10, 20}});
  const AnchorItem reversed = laidOut(9, {{10, 20}, {20, 20}, {20, 10}, {10, 10}});
  // Two loops of one square: winding 2, still inside.
  const AnchorItem twice = laidOut(9, {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 20}, {10, 20}});
  struct Case {
    const AnchorItem* item;
    int32_t x, y;
    bool hit;
  };
  const std::vector<Case> cases = {
      {&square, 15, 15, true},    {&square, 15, 10, true},  // the top edge's row belongs to the square
      {&square, 15, 20, false},                             // the bottom edge's row does not
      {&square, 10, 15, true},                              // the left edge is inside
      {&square, 20, 15, false},                             // right edge excluded
      {&square, 25, 15, false},   {&reversed, 15, 15, true}, {&reversed, 15, 10, true},
      {&reversed, 15, 20, false}, {&twice, 15, 15, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.item->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(AnchorLayoutTest, CornerHandlesArePushedClearOfSmallRectangles) {
  // Neighbours 10 pixels to the right and below: each pushes 3 pixels, and the pushes add up.
  AnchorItem corner = placed(5, {{100, 100}, {110, 100}, {100, 110}});
  EXPECT_NEAR(corner.screenPoints[0].x, 97, 1e-4);
  EXPECT_NEAR(corner.screenPoints[0].y, 97, 1e-4);
  // 16 pixels or more: nothing moves; a neighbour on the corner itself moves it by nothing.
  AnchorItem wide = placed(5, {{100, 100}, {116, 100}, {100, 100}});
  EXPECT_NEAR(wide.screenPoints[0].x, 100, 1e-4);
  EXPECT_NEAR(wide.screenPoints[0].y, 100, 1e-4);
  // Both neighbours keep at least 8 pixels away after the push.
  AnchorItem tiny = placed(5, {{100, 100}, {102, 100}, {100, 102}});
  EXPECT_GE(sideLength(tiny.screenPoints[0], tiny.screenPoints[1]), 8.0f);
  EXPECT_GE(sideLength(tiny.screenPoints[0], tiny.screenPoints[2]), 8.0f);
}

TEST(AnchorLayoutTest, SmallPolygonsGrowToSixteenPixels) {
  // Collapsed to one point: a 16 x 16 square around it.
  AnchorItem point = placed(9, {{50, 60}, {50, 60}, {50, 60}, {50, 60}});
  ASSERT_EQ(point.screenPoints.size(), 4u);
  EXPECT_NEAR(point.screenPoints[0].x, 42, 1e-4);
  EXPECT_NEAR(point.screenPoints[0].y, 52, 1e-4);
  EXPECT_NEAR(point.screenPoints[2].x, 58, 1e-4);
  EXPECT_NEAR(point.screenPoints[2].y, 68, 1e-4);
  EXPECT_NEAR(point.radius, std::sqrt(128.0f), 1e-3);
  EXPECT_TRUE(point.hitTest(57, 67));
  EXPECT_FALSE(point.hitTest(59, 60));

  // A long thin diagonal strip, 2 pixels across: a rotated box 16 pixels wide, as long as before.
  AnchorItem strip = placed(9, {{100, 100}, {170, 170}, {171.414f, 168.586f}, {101.414f, 98.586f}});
  ASSERT_EQ(strip.screenPoints.size(), 4u);
  const float a = sideLength(strip.screenPoints[0], strip.screenPoints[1]);
  const float b = sideLength(strip.screenPoints[1], strip.screenPoints[2]);
  EXPECT_NEAR(std::min(a, b), 16, 1e-2);
  EXPECT_NEAR(std::max(a, b), std::hypot(70.0f, 70.0f), 1e-2);
  EXPECT_TRUE(strip.hitTest(135, 128));   // 5 pixels off the strip's axis, inside the grown box
  EXPECT_FALSE(strip.hitTest(135, 120));  // 10 pixels off

  // Large enough: left as it is.
  AnchorItem square = placed(9, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  EXPECT_NEAR(square.screenPoints[1].x, 100, 1e-4);
  EXPECT_NEAR(square.radius, std::hypot(50.0f, 50.0f), 1e-3);
}

TEST(AnchorLayoutTest, LineHandlesTakeTheirLengthAndAZeroLengthHandleIsInert) {
  // One unit at the origin's depth is 50 pixels: the end moves to a fiftieth of its offset.
  AnchorItem handle = placed(4, {{100, 100}, {200, 100}, {150, 100}});
  EXPECT_NEAR(handle.screenPoints[1].x, 102, 1e-4);
  EXPECT_NEAR(handle.extra1.x, 20, 1e-4);

  // The unit has no length: the handle collapses onto its origin with extra 1 = 0, never hit.
  AnchorItem flat = placed(4, {{100, 100}, {200, 100}, {100, 100}});
  EXPECT_EQ(flat.screenPoints[1].x, flat.screenPoints[0].x);
  EXPECT_EQ(flat.extra1.x, 0.0f);
  EXPECT_TRUE(std::isfinite(flat.extra1.x));
  EXPECT_FALSE(flat.hitTest(100, 100));
}

TEST(AnchorLayoutTest, WorldPointsMapOntoTheImageRectangle) {
  AnchorItem item(8, 0, nullptr, nullptr, 0);
  item.points = {{-1, 1}, {1, -1}};
  item.updateScreenPoints(480, 360, 480, -270);
  EXPECT_NEAR(item.screenPoints[0].x, 0, 1e-4);
  EXPECT_NEAR(item.screenPoints[0].y, 90, 1e-4);
  EXPECT_NEAR(item.screenPoints[1].x, 960, 1e-4);
  EXPECT_NEAR(item.screenPoints[1].y, 630, 1e-4);
  EXPECT_NEAR(item.centre.x, 480, 1e-4);
  EXPECT_NEAR(item.centre.y, 360, 1e-4);
  EXPECT_EQ(item.radius, 0.0f);
}

}  // namespace
