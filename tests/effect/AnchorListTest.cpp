/*
 * Checks the item builders of AnchorList on hand-made matrices, and unprojectMoveDelta, which
 * carries a mouse move back into the space a matrix projects from. A builder that projects turns a
 * position into (X, Y, Z, W), keeps it when W/Z - 1 is above 0 and stores X/W and Y/W. Builders
 * that return a reference give the stored item, or a dummy of kind 0 when nothing was added, so
 * the tests look at both the reference and the size of items. Lists are local to the tests, so no
 * state passes between them.
 */
#include "effect/AnchorList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Anchor::AnchorItem;
using Anchor::AnchorList;
using System::Matrix4;
using System::Vector4;

// Z is always 1 and W is the point's z: a point is visible exactly when its z exceeds 1.
Matrix4 depthAsW() {
  // Vectors are rows here: row 2 sends the input z to W, and row 3 sends the input w to Z. With w
  // = 1, (4, -2, 2) becomes (4, -2, 1, 2) and lands on (2, -1).
  Matrix4 m;
  m.m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}};
  return m;
}

// A flat scene transform: 1920 x 1080 pixels onto -1..1, the origin at depth 0.5 (visible).
Matrix4 flatScene() {
  // For w = 1 the last row alone gives Z = 0.5 and W = 1, so W/Z - 1 is 1 whatever the position's
  // z, which the zero third row ignores. (960, -540) lands on (1, -1).
  Matrix4 m;
  m.m = {{{1.0f / 960, 0, 0, 0}, {0, 1.0f / 540, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5f, 1}}};
  return m;
}

// The size check guards the indexing below. A failed ASSERT leaves only this helper, so the
// calling test runs on.
void expectPoints(const AnchorItem& item, const std::vector<AnchorItem::Point>& expected) {
  ASSERT_EQ(item.points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(item.points[i].x, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(item.points[i].y, expected[i].y, 1e-6) << i;
  }
}

TEST(AnchorListTest, PointsBehindTheCameraPlaneAreDropped) {
  struct Case {
    float z;
    bool visible;
  };
  // W = 1 sits exactly on the limit and counts as hidden, 1.001 is just past it. Zero is included
  // because X/W would have no value there.
  const Case cases[] = {{1.0f, false}, {1.001f, true}, {2.0f, true}, {0.5f, false}, {-3.0f, false}, {0.0f, false}};
  for (const Case& c : cases) {
    AnchorList list;
    // The position comes in with w = 0, yet startPosition.w is expected to be 1. The builder has
    // to set it before projecting, as depthAsW would otherwise give Z = 0.
    AnchorItem& item = list.addLargePoint(nullptr, nullptr, 7, {4, -2, c.z, 0}, depthAsW(), 0x10000);
    ASSERT_EQ(list.items.size(), c.visible ? 1u : 0u) << c.z;
    if (!c.visible) {
      EXPECT_EQ(item.kind, 0) << c.z;
      continue;
    }
    // The reference must be the stored item itself and not a copy, so that a caller can go on
    // filling it in.
    EXPECT_EQ(&item, &list.items[0]);
    EXPECT_EQ(item.kind, 8);
    EXPECT_EQ(item.id, 7u);
    // The caller's 0x10000 plus 0x8000, the mark this builder adds.
    EXPECT_EQ(item.flags, 0x18000u);
    expectPoints(item, {{4 / c.z, -2 / c.z}});
    EXPECT_EQ(item.startPosition.z, c.z);
    EXPECT_EQ(item.startPosition.w, 1.0f);
    EXPECT_EQ(item.currentPosition.x, 4.0f);
    EXPECT_EQ(item.matrix, depthAsW());
  }
}

TEST(AnchorListTest, PointBuildersGiveTheirKinds) {
  AnchorList list;
  list.addLargePoint(nullptr, nullptr, 1, {0, 0, 0, 0}, flatScene(), 0);
  list.addMediumPoint(nullptr, nullptr, 2, {960, 0, 0, 0}, flatScene(), 0);
  list.addSmallPoint(nullptr, nullptr, 3, {0, -540, 0, 0}, flatScene(), 0x40000000);
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0].kind, 8);
  EXPECT_EQ(list.items[1].kind, 6);
  EXPECT_EQ(list.items[2].kind, 7);
  EXPECT_EQ(list.items[2].flags, 0x40008000u);
  expectPoints(list.items[1], {{1, 0}});
  expectPoints(list.items[2], {{0, -1}});
}

TEST(AnchorListTest, WritesIntoTheDummyAreDiscarded) {
  AnchorList list;
  // Both positions are hidden, with W = 1 and W = -1. What is written through the first reference
  // must not show in the second, so a rejected add has to hand out an empty item.
  AnchorItem& first = list.addMediumPoint(nullptr, nullptr, 1, {0, 0, 1, 0}, depthAsW(), 0);
  first.flags = 0xFFFF;
  first.points.push_back({1, 2});
  AnchorItem& second = list.addMediumPoint(nullptr, nullptr, 1, {0, 0, -1, 0}, depthAsW(), 0);
  EXPECT_EQ(second.kind, 0);
  EXPECT_EQ(second.flags, 0u);
  EXPECT_TRUE(second.points.empty());
  EXPECT_TRUE(list.items.empty());
}

TEST(AnchorListTest, QuadsAreClippedAtTheCameraPlaneInEdgeOrder) {
  // Identity matrix: Z and W are the corners' own; W/Z - 1 is w - 1 at z 1.
  const Matrix4 identity = Matrix4::identity();
  // The two values lie 1 above and 0.5 below the plane, so an edge between them is cut at 1 / (1 +
  // 0.5) = 2/3 of the way from its visible end.
  const float in = 2.0f;
  const float out = 0.5f;
  struct Case {
    const char* name;
    std::array<float, 4> w;
    std::vector<AnchorItem::Point> expected;
  };
  // In "two visible" the edge from (1, -1) to (1, 1) is cut at y = -1 + 2 * 2/3 = 1/3, where w is
  // 1, so the division leaves (1, 1/3). Cut points take the place of the hidden corners in edge
  // order, which is why one hidden corner turns four points into five.
  const Case cases[] = {
      {"all visible", {in, in, in, in}, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}},
      {"all behind", {out, out, out, out}, {}},
      {"on the plane", {1, 1, 1, 1}, {}},
      {"two visible", {in, in, out, out}, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {1, 1.0f / 3}, {-1, 1.0f / 3}}},
      {"one visible", {in, out, out, out}, {{-0.5f, -0.5f}, {1.0f / 3, -1}, {-1, 1.0f / 3}}},
      {"three visible",
       {in, in, in, out},
       {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-1.0f / 3, 1}, {-1, 1.0f / 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnchorList list;
    const std::array<Vector4, 4> corners = {
        {{-1, -1, 1, c.w[0]}, {1, -1, 1, c.w[1]}, {1, 1, 1, c.w[2]}, {-1, 1, 1, c.w[3]}}};
    AnchorItem& item = list.addClippedPolygon(nullptr, nullptr, 100000000, corners, identity, 0);
    if (c.expected.empty()) {
      EXPECT_TRUE(list.items.empty());
      EXPECT_EQ(item.kind, 0);
      continue;
    }
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(item.kind, 9);
    EXPECT_EQ(item.flags, 0x8000u);
    expectPoints(item, c.expected);
    // Flags 0 ask for no snap points.
    EXPECT_TRUE(item.snapPoints.empty());
  }
}

TEST(AnchorListTest, SnapPointsAreTheCornersAtTheOriginsDepth) {
  const std::array<Vector4, 4> corners = {
      {{-960, -540, 0, 1}, {960, -540, 0, 1}, {960, 540, 0.25f, 1}, {-960, 540, 0, 1}}};
  Matrix4 m = flatScene();
  m.m[2][2] = 1;  // z counts towards Z, so the third corner lies off the origin's depth
  struct Case {
    uint32_t flags;
    size_t snaps;
  };
  // Either bit alone turns snap points on. The origin has Z = 0.5, which corners 0, 1 and 3 share;
  // corner 2 has 0.25 + 0.5 = 0.75 and yields none, though it is still visible.
  for (const Case& c : {Case{0, 0}, Case{0x2000000, 3}, Case{0x4000000, 3}}) {
    AnchorList list;
    AnchorItem& item = list.addClippedPolygon(nullptr, nullptr, 0, corners, m, c.flags);
    ASSERT_EQ(item.kind, 9);
    ASSERT_EQ(item.snapPoints.size(), c.snaps) << c.flags;
    if (c.snaps == 0) continue;
    EXPECT_FLOAT_EQ(item.snapPoints[0].x, -1);
    EXPECT_FLOAT_EQ(item.snapPoints[1].x, 1);
    // Index 2 holds corner 3, as the corner passed over leaves no gap.
    EXPECT_FLOAT_EQ(item.snapPoints[2].y, 1);
    EXPECT_FLOAT_EQ(item.snapPoints[2].x, -1);
  }
}

TEST(AnchorListTest, PathsSplitWhereTheyPassBehindTheCamera) {
  // v has W/Z - 1 = 1 and projects to 0.25; h has exactly 0 and is hidden.
  const Vector4 v{0.5f, 0.5f, 1, 2};
  const Vector4 h{0.5f, 0.5f, 1, 1};
  struct Case {
    const char* name;
    std::vector<Vector4> points;
    std::vector<size_t> runs;
  };
  // A hidden point ends the current run, and a run needs two points to become an item.
  // "alternating" therefore gives nothing, although three of its points are visible.
  const Case cases[] = {
      {"all visible", {v, v, v}, {3}},
      {"middle hidden", {v, v, h, v, v}, {2, 2}},
      {"alternating", {v, h, v, h, v}, {}},
      {"hidden ends", {h, v, v, v, h}, {3}},
      {"one point", {v}, {}},
      {"empty", {}, {}},
  };
  const AnchorList::Color red{1, 0, 0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The null needs its type spelled out, because both elements of the braced list must have the
    // same type for it to be deduced.
    for (const AnchorList::Color* color : {static_cast<const AnchorList::Color*>(nullptr), &red}) {
      AnchorList list;
      // The list's address merely serves as a distinct pointer value; the test compares it and
      // does not read through it.
      const auto* effect = reinterpret_cast<const Effect::EffectBase*>(&list);
      list.addPath(effect, c.points.data(), c.points.size(), color);
      ASSERT_EQ(list.items.size(), c.runs.size());
      for (size_t i = 0; i < c.runs.size(); ++i) {
        const AnchorItem& item = list.items[i];
        EXPECT_EQ(item.kind, color ? 10 : 11);
        EXPECT_EQ(item.points.size(), c.runs[i]);
        EXPECT_FLOAT_EQ(item.points[0].x, 0.25f);
        EXPECT_EQ(item.effectPointer, effect);
        EXPECT_EQ(item.effect, nullptr);
        EXPECT_EQ(item.object, nullptr);
        EXPECT_EQ(item.flags, 0u);
        EXPECT_EQ(item.id, 0u);
        EXPECT_EQ(item.color, color ? red : AnchorList::Color{});
      }
    }
  }
}

TEST(AnchorListTest, LineHandlesNeedTwoVisibleDistinctEnds) {
  const Vector4 origin{0.2f, 0.4f, 1, 2};
  struct Case {
    const char* name;
    Vector4 end;
    bool added;
  };
  // "same place" has other coordinates than the origin but the same projection: 0.4 / 4 = 0.2 / 2
  // and 0.8 / 4 = 0.4 / 2. The ends are thus compared after the division by W.
  const Case cases[] = {
      {"distinct", {0.6f, 0.4f, 1, 2}, true},
      {"same place", {0.4f, 0.8f, 1, 4}, false},
      {"end behind", {0.6f, 0.4f, 1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnchorList list;
    list.addLineHandle(origin, c.end, nullptr, nullptr, 3, {5, 6, 7, 0}, flatScene(), 0x100004);
    ASSERT_EQ(list.items.size(), c.added ? 1u : 0u);
    if (!c.added) continue;
    const AnchorItem& item = list.items[0];
    EXPECT_EQ(item.kind, 4);
    EXPECT_EQ(item.flags, 0x100004u);  // no builder mark
    // The third point is the origin with 1 added to X before the division: (0.2 + 1) / 2 = 0.6. It
    // gives the length of one unit at the origin's depth.
    expectPoints(item, {{0.1f, 0.2f}, {0.3f, 0.2f}, {0.6f, 0.2f}});
    EXPECT_EQ(item.startPosition.z, 7.0f);
    EXPECT_EQ(item.startPosition.w, 1.0f);
    EXPECT_EQ(item.currentPosition.x, 5.0f);
  }
  AnchorList hidden;
  // Here the origin is the hidden end, with W/Z - 1 = 0, while the other end is visible.
  hidden.addLineHandle({0, 0, 1, 1}, {1, 0, 1, 2}, nullptr, nullptr, 3, {}, flatScene(), 0);
  EXPECT_TRUE(hidden.items.empty());
}

TEST(AnchorListTest, SizeHandlesAreFourCornersWithTheirOppositeCorners) {
  Matrix4 place = Matrix4::identity();
  place.m[3] = {100, 50, 0, 1};  // drag positions are offset by (100, 50)
  Matrix4 drag = Matrix4::identity();
  // No other matrix here has this scale, so using drag to place or project the corners would show
  // as x values three times too large.
  drag.m[0][0] = 3;
  AnchorList list;
  list.addSizeHandles(nullptr, nullptr, 2, 200, 100, {7, 8, 9, 0}, {150, 0, 0, 0}, drag, place, flatScene(), 0x10000);
  ASSERT_EQ(list.items.size(), 4u);
  // 0x80 and 0x100 go with the sign of y, but 0x20 and 0x40 do not go with the sign of x: 0x20
  // belongs to the diagonal corners 0 and 2, 0x40 to 1 and 3.
  const uint32_t tags[] = {0x80 | 0x20, 0x80 | 0x40, 0x100 | 0x20, 0x100 | 0x40};
  const float x[] = {-100, 100, 100, -100};
  const float y[] = {-50, -50, 50, 50};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const AnchorItem& item = list.items[k];
    EXPECT_EQ(item.kind, 5);
    EXPECT_EQ(item.id, 2u);
    EXPECT_EQ(item.flags, 0x10000u | 0x208000u | tags[k]);
    // Adding 3 modulo 4 is one step back round the rectangle: corner 0 has neighbours 3 and 1.
    const size_t before = (k + 3) % 4;
    const size_t after = (k + 1) % 4;
    // The projected points come from the bare corners. The offset by place enters only the drag
    // positions checked below, so corner 0 is drawn from x = -100 but starts its drag at x = 0.
    expectPoints(item,
                 {{x[k] / 960, y[k] / 540}, {x[before] / 960, y[before] / 540}, {x[after] / 960, y[after] / 540}});
    EXPECT_EQ(item.startPosition.x, x[k] + 100);
    EXPECT_EQ(item.startPosition.y, y[k] + 50);
    EXPECT_EQ(item.currentPosition.y, y[k] + 50);
    // The opposite corner is two steps on, offset by place like the start position.
    EXPECT_EQ(item.extra1.x, x[(k + 2) % 4] + 100);
    EXPECT_EQ(item.extra1.y, y[(k + 2) % 4] + 50);
    EXPECT_EQ(item.extra2.x, 150.0f);
    EXPECT_EQ(item.extra3.z, 9.0f);
    EXPECT_EQ(item.extra3.w, 1.0f);
    EXPECT_EQ(item.matrix, drag);
  }
  AnchorList flat;
  flat.addSizeHandles(nullptr, nullptr, 2, 0, 100, {}, {}, drag, place, flatScene(), 0);
  EXPECT_TRUE(flat.items.empty()) << "a zero-width rectangle has coinciding corners";
}

TEST(AnchorListTest, MarkersButtonsAndPlainPoints) {
  AnchorList list;
  const auto* effect = reinterpret_cast<const Effect::EffectBase*>(&list);
  const AnchorList::Color blue{0, 0, 1, 1};
  list.addMarker(effect, {1, 1, 1, 2}, &blue);
  list.addMarker(effect, {1, 1, 1, 2}, nullptr);
  list.addMarker(effect, {1, 1, 1, 1}, &blue);
  list.addPlainPoint(effect, {1, -1, 1, 4});
  list.addPlainPoint(effect, {1, -1, 0, 0});
  list.addCrossMarker(nullptr, nullptr, {960, 0, 0, 0}, flatScene(), 0x2000000);
  list.addCrossMarker(nullptr, nullptr, {960, 0, 0, 0}, flatScene(), 0);
  AnchorItem& button = list.addButton(nullptr, nullptr, 200000000, 3);
  // Eight calls leave six items: the marker with W/Z = 1 and the plain point with Z = W = 0 are
  // dropped.
  ASSERT_EQ(list.items.size(), 6u);
  EXPECT_EQ(list.items[0].kind, 3);
  EXPECT_EQ(list.items[0].color, blue);
  EXPECT_EQ(list.items[1].kind, 2);
  expectPoints(list.items[1], {{0.5f, 0.5f}});
  EXPECT_EQ(list.items[2].kind, 12);
  expectPoints(list.items[2], {{0.25f, -0.25f}});
  EXPECT_EQ(list.items[2].effectPointer, effect);
  EXPECT_EQ(list.items[3].kind, 2);
  EXPECT_EQ(list.items[3].id, 0u);
  // The two cross markers differ only in their flags, and only the one with 0x2000000 gets a snap
  // point.
  ASSERT_EQ(list.items[3].snapPoints.size(), 1u);
  EXPECT_FLOAT_EQ(list.items[3].snapPoints[0].x, 1);
  EXPECT_TRUE(list.items[4].snapPoints.empty());
  EXPECT_EQ(&button, &list.items[5]);
  EXPECT_EQ(button.kind, 1);
  EXPECT_EQ(button.flags, 0x68000u);
  EXPECT_EQ(button.image, 3);
  expectPoints(button, {{0, 0}, {32, 32}});
}

TEST(AnchorListTest, UnprojectWithoutMovementGivesThePositionBack) {
  Matrix4 perspective;
  perspective.m = {{{1.2f, 0.1f, 0, 0}, {0, 0.9f, 0, 0}, {0, 0, 1, 1}, {0.3f, -0.2f, 0.5f, 2}}};
  // flatScene has a zero row and so no plain inverse, while perspective gives this point W = 3 + 2
  // = 5, a division that has to be undone for w to come back as 1.
  for (const Matrix4& m : {Matrix4::identity(), flatScene(), perspective}) {
    const Vector4 p{120, -45, 3, 1};
    const Vector4 r = Anchor::unprojectMoveDelta(p, m, 0, 0, 640, 360);
    EXPECT_NEAR(r.x, p.x, 1e-3);
    EXPECT_NEAR(r.y, p.y, 1e-3);
    EXPECT_NEAR(r.w, 1, 1e-5);
  }
}

TEST(AnchorListTest, UnprojectInvertsAFlatMatrix) {
  // Third row zero: inverted as if it were (0, 0, 1, 0), so z comes back and x, y move by the
  // pixels over half the image, divided by the matrix's scale.
  const Vector4 p{96, 54, 0, 1};
  // 10 pixels over half of 200 is 0.1, or 96 units, so x becomes 192. 5 pixels over half of 100 is
  // also 0.1, or 54 units, and y becomes 0: moving the mouse down lowers y.
  const Vector4 r = Anchor::unprojectMoveDelta(p, flatScene(), 10, 5, 200, 100);
  EXPECT_NEAR(r.x, 96 + 10.0f / 100 * 960, 1e-2);
  EXPECT_NEAR(r.y, 54 - 5.0f / 50 * 540, 1e-2);
  EXPECT_NEAR(r.z, 0, 1e-5);
  EXPECT_NEAR(r.w, 1, 1e-5);
  const Vector4 tiny = Anchor::unprojectMoveDelta(p, flatScene(), 1, 0, 0, 0);
  EXPECT_NEAR(tiny.x, 96 + 2.0f * 960, 1e-1) << "an empty image counts as one pixel";
}

TEST(AnchorListTest, UnprojectMovesTheProjectedPointByTheMouse) {
  Matrix4 perspective;
  perspective.m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0.01f}, {0, 0, 1, 3}}};
  const Vector4 p{40, 20, 100, 1};
  const Vector4 before = System::transform(p, perspective);
  // W is 100 * 0.01 + 3 = 4, so p projects to (10, 5). The move adds 0.1 to both, and the mouse's
  // -8 raises y.
  const Vector4 r = Anchor::unprojectMoveDelta(p, perspective, 16, -8, 320, 160);
  const Vector4 after = System::transform(r, perspective);
  EXPECT_NEAR(after.x / after.w - before.x / before.w, 2.0f * 16 / 320, 1e-5);
  EXPECT_NEAR(after.y / after.w - before.y / before.w, 2.0f * 8 / 160, 1e-5);
}

}  // namespace
