// The docking rules on their own: fractions to pixels, normalising, separators and their drag,
// and the commands that show, hide, group and order clients.
#include "ui/window/DockingLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>

namespace {

using Window::ClientLayout;
using Window::DockingLayout;
using Window::MouseRect;

// A main window of 1000 x 700 client pixels: docking width 5 + 1000 - 2, height 5 + 700 - 24.
constexpr int32_t kW = 1003, kH = 681, kS = 5;

ClientLayout at(float l, float t, float r, float b, int32_t area, int32_t hide = 0, int32_t group = 0) {
  ClientLayout c;
  c.left = l;
  c.top = t;
  c.right = r;
  c.bottom = b;
  c.area = area;
  c.hide = hide;
  c.group = group;
  return c;
}

class DockingLayoutTest : public testing::Test {
 protected:
  DockingLayoutTest() {
    d.width = kW;
    d.height = kH;
    d.separator = kS;
  }
  ClientLayout& add(const ClientLayout& c) {
    ClientLayout& stored = store.emplace_back(c);
    d.clients.push_back(&stored);
    return stored;
  }
  // The middle of the separator strip right of a client, or below it.
  Platform::Point rightOf(const ClientLayout& c) const {
    const MouseRect r = d.pixelRect(c);
    return {r.left + r.width + kS / 2, r.top + r.height / 2};
  }
  Platform::Point below(const ClientLayout& c) const {
    const MouseRect r = d.pixelRect(c);
    return {r.left + r.width / 2, r.top + r.height + kS / 2};
  }
  bool grab(Platform::Point p) { return d.findSeparator(p.x, p.y) && d.collectSeparatorChain(); }

  std::deque<ClientLayout> store;
  DockingLayout d;
};

bool operator==(const MouseRect& a, const MouseRect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

TEST_F(DockingLayoutTest, FractionsMapToPixelsWithTheSeparatorBetweenAndOnePixelAtTheSides) {
  struct Case {
    ClientLayout layout;
    MouseRect rect;
  } cases[] = {
      {at(0, 0, 0.5f, 1, 0), {1, 0, 496, 676}},
      // Its neighbour starts exactly one separator further; right = 1 ends one pixel before the
      // window's right edge (999 of 1000), bottom = 1 where the footer begins (676).
      {at(0.5f, 0, 1, 1, 4), {502, 0, 497, 676}},
      {at(0, 0.25f, 1, 0.5f, 2), {1, 170, 998, 165}},
      // No extent: no negative size.
      {at(0.3f, 0.3f, 0.3f, 0.3f, 4), {301, 204, 0, 0}},
      {at(0, 0, 1, 1, 4, 1), {65536, 65536, 0, 0}},
  };
  for (const Case& c : cases) {
    const MouseRect r = d.pixelRect(c.layout);
    EXPECT_TRUE(r == c.rect) << c.layout.left << "," << c.layout.top << " -> " << r.left << "," << r.top << ","
                             << r.width << "," << r.height;
  }
}

TEST_F(DockingLayoutTest, FractionsFromADamagedFileAreClampedOnTheFirstLayout) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    ClientLayout in;
    float left, top, right, bottom;
  } cases[] = {
      {at(0.9995f, -0.5f, 0.2f, 2, 4, 1), 0.999f, 0, 0.999f, 1},
      {at(nan, 0.5f, 0.1f, 0.4f, 4, 1), 0, 0.5f, 0.1f, 0.5f},
      {at(1.5f, 1.5f, -1, -1, 4, 1), 0.999f, 0.999f, 0.999f, 0.999f},
  };
  for (const Case& c : cases) {
    ClientLayout& client = add(c.in);
    d.normalize();
    EXPECT_FLOAT_EQ(client.left, c.left);
    EXPECT_FLOAT_EQ(client.top, c.top);
    EXPECT_FLOAT_EQ(client.right, c.right);
    EXPECT_FLOAT_EQ(client.bottom, c.bottom);
  }
}

TEST_F(DockingLayoutTest, AnAreaWhoseOnlyClientHasNoExtentStillGetsAShare) {
  ClientLayout& thin = add(at(0.2f, 0.5f, 0.2f, 0.5f, 0));
  ClientLayout& centre = add(at(0.2f, 0, 1, 1, 4));
  d.normalize();
  EXPECT_FLOAT_EQ(thin.right, 0.001f / 0.801f);
  EXPECT_EQ(thin.left, 0);
  EXPECT_EQ(centre.left, thin.right);
  EXPECT_EQ(thin.top, 0);
  EXPECT_EQ(thin.bottom, 1);
}

// The visible clients' cells [int(W l), int(W r)) x [int(H t), int(H b)) must cover the docking
// area exactly once, whatever the settings said.
TEST_F(DockingLayoutTest, NormalisingAnyLayoutTilesTheDockingAreaWithoutGapOrOverlap) {
  std::mt19937 random(20261227);
  std::uniform_real_distribution<float> fraction(-0.5f, 1.5f);
  std::uniform_int_distribution<int> count(1, 13), area(0, 4), percent(0, 99);
  for (int round = 0; round < 4000; ++round) {
    store.clear();
    d.clients.clear();
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
      ClientLayout c = at(fraction(random), fraction(random), fraction(random), fraction(random), area(random),
                          percent(random) < 25 ? 1 : 0);
      if (percent(random) < 15) c.right = c.left;
      if (percent(random) < 15) c.bottom = c.top;
      add(c);
    }
    d.normalize();
    std::vector<std::array<int64_t, 4>> cells;
    for (const ClientLayout* c : d.clients) {
      ASSERT_TRUE(c->left >= 0 && c->left <= c->right && c->right <= 1) << round;
      ASSERT_TRUE(c->top >= 0 && c->top <= c->bottom && c->bottom <= 1) << round;
      if (c->hide) continue;
      cells.push_back({static_cast<int64_t>(kW * c->left), static_cast<int64_t>(kH * c->top),
                       static_cast<int64_t>(kW * c->right), static_cast<int64_t>(kH * c->bottom)});
    }
    if (cells.empty()) continue;
    int64_t covered = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      covered += (cells[i][2] - cells[i][0]) * (cells[i][3] - cells[i][1]);
      for (size_t j = i + 1; j < cells.size(); ++j) {
        const int64_t w = std::min(cells[i][2], cells[j][2]) - std::max(cells[i][0], cells[j][0]);
        const int64_t h = std::min(cells[i][3], cells[j][3]) - std::max(cells[i][1], cells[j][1]);
        ASSERT_FALSE(w > 0 && h > 0) << "round " << round << ": clients " << i << " and " << j << " overlap";
      }
    }
    ASSERT_EQ(covered, int64_t{kW} * kH) << "round " << round;
  }
}

TEST_F(DockingLayoutTest, AVerticalSeparatorMovesItsWholeLineAcrossStackedClients) {
  ClientLayout& a = add(at(0, 0, 0.3f, 0.5f, 0));
  ClientLayout& b = add(at(0, 0.5f, 0.3f, 1, 0));
  ClientLayout& c = add(at(0.3f, 0, 1, 1, 4));
  d.normalize();
  ASSERT_TRUE(grab(rightOf(a)));
  EXPECT_EQ(d.orientation, 0);
  ASSERT_EQ(d.selection.size(), 3u);
  EXPECT_EQ(d.selection[0], &a);
  EXPECT_EQ(d.selection[1], &c);
  EXPECT_EQ(d.selection[2], &b);
  const float start = d.position;
  const DockingLayout::DragStep step = d.dragSeparator(100);
  EXPECT_TRUE(step.moved);
  const float moved = start + 100.0f / kW;
  EXPECT_FLOAT_EQ(a.right, moved);
  EXPECT_FLOAT_EQ(b.right, moved);
  EXPECT_FLOAT_EQ(c.left, moved);
  EXPECT_EQ(a.left, 0);
  EXPECT_EQ(c.right, 1);
}

TEST_F(DockingLayoutTest, ALineThatEndsUnevenlyCannotBeDragged) {
  // The client below the grabbed one stops short of the line the right side goes on along.
  ClientLayout& a = add(at(0, 0, 0.5f, 0.5f, 0));
  add(at(0, 0.5f, 0.4f, 1, 0));
  add(at(0.5f, 0, 1, 1, 4));
  ASSERT_TRUE(d.findSeparator(rightOf(a).x, rightOf(a).y));
  EXPECT_FALSE(d.collectSeparatorChain());
}

TEST_F(DockingLayoutTest, ADragStopsTwentyFourPixelsFromAClientsFarEdge) {
  ClientLayout& a = add(at(0, 0, 0.5f, 1, 0));
  ClientLayout& c = add(at(0.5f, 0, 1, 1, 4));
  d.normalize();
  ASSERT_TRUE(grab(rightOf(a)));
  d.dragSeparator(-600);
  EXPECT_NEAR(a.right, 24.0f / kW, 1e-6f);
  EXPECT_EQ(c.left, a.right);
  ASSERT_TRUE(grab(rightOf(a)));
  d.dragSeparator(2000);
  EXPECT_NEAR(a.right, 1 - 24.0f / kW, 1e-6f);
  // A move against the drag's direction after clamping does nothing.
  EXPECT_FALSE(d.dragSeparator(0).moved);
}

TEST_F(DockingLayoutTest, BetweenTwoClientsOfOneAreaTheFarEdgeReordersThem) {
  ClientLayout& c1 = add(at(0, 0, 0.3f, 1, 4));
  ClientLayout& c2 = add(at(0.3f, 0, 0.6f, 1, 4));
  ClientLayout& c3 = add(at(0.6f, 0, 1, 1, 4));
  d.normalize();
  ASSERT_TRUE(grab(rightOf(c1)));
  ASSERT_EQ(d.selection.size(), 2u);
  EXPECT_EQ(d.dragSeparator(100).cursor, DockingLayout::DragCursor::Size);
  EXPECT_NEAR(c1.right, 0.3f + 100.0f / kW, 1e-6f);
  // Within 24 pixels of c2's far edge: the swap cursor, no move.
  DockingLayout::DragStep step = d.dragSeparator(static_cast<int32_t>(0.29f * kW));
  EXPECT_EQ(step.cursor, DockingLayout::DragCursor::Swap);
  EXPECT_FALSE(step.moved);
  EXPECT_NEAR(c1.right, 0.3f + 100.0f / kW, 1e-6f);
  // Past it: c2 moves one place on and the drag goes on with the separator before it.
  step = d.dragSeparator(static_cast<int32_t>(0.35f * kW));
  EXPECT_TRUE(step.swapped);
  EXPECT_TRUE(step.continues);
  const std::vector<ClientLayout*> order = d.visibleInArea(4);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], &c1);
  EXPECT_EQ(order[1], &c3);
  EXPECT_EQ(order[2], &c2);
  EXPECT_FLOAT_EQ(c1.right, 0.3f);
  ASSERT_EQ(d.selection.size(), 2u);
  EXPECT_EQ(d.selection[0], &c3);
  EXPECT_EQ(d.selection[1], &c2);

  // Backwards past c3's far edge: c2 goes back before it.
  step = d.dragSeparator(-static_cast<int32_t>(0.35f * kW));
  EXPECT_TRUE(step.swapped);
  EXPECT_EQ(d.visibleInArea(4)[1], &c2);
}

TEST_F(DockingLayoutTest, ForwardsPastTheLastClientTheOrderStays) {
  ClientLayout& c1 = add(at(0, 0, 0.5f, 1, 4));
  ClientLayout& c2 = add(at(0.5f, 0, 1, 1, 4));
  d.normalize();
  ASSERT_TRUE(grab(rightOf(c1)));
  const DockingLayout::DragStep step = d.dragSeparator(kW);
  EXPECT_TRUE(step.swapped);
  EXPECT_EQ(d.visibleInArea(4)[0], &c1);
  EXPECT_FLOAT_EQ(c1.right, 0.5f);
  EXPECT_FLOAT_EQ(c2.left, 0.5f);
}

TEST_F(DockingLayoutTest, HorizontalSeparatorsBetweenStackedClients) {
  ClientLayout& a = add(at(0, 0, 0.4f, 0.5f, 0));
  ClientLayout& b = add(at(0, 0.5f, 0.4f, 1, 0));
  add(at(0.4f, 0, 1, 1, 4));
  d.normalize();
  ASSERT_TRUE(grab(below(a)));
  EXPECT_EQ(d.orientation, 1);
  ASSERT_EQ(d.selection.size(), 2u);
  d.dragSeparator(-50);
  EXPECT_FLOAT_EQ(a.bottom, 0.5f - 50.0f / kH);
  EXPECT_EQ(b.top, a.bottom);
}

TEST_F(DockingLayoutTest, HidingTheLastClientOfTheLeftAreaAndShowingItGivesItsWidthBack) {
  ClientLayout& left = add(at(0, 0, 0.25f, 1, 0));
  ClientLayout& centre = add(at(0.25f, 0, 1, 1, 4));
  d.normalize();
  d.switchVisible(left);
  d.normalize();
  EXPECT_EQ(left.hide, 1);
  EXPECT_EQ(centre.left, 0);
  d.switchVisible(left);
  d.normalize();
  EXPECT_EQ(left.hide, 0);
  EXPECT_NEAR(left.right, 0.25f, 1e-6f);
  EXPECT_EQ(centre.left, left.right);
  EXPECT_EQ(centre.right, 1);
}

TEST_F(DockingLayoutTest, AClientJoiningAnAreaTakesItsExtentAndTheOthersShrink) {
  ClientLayout& top = add(at(0, 0, 0.3f, 1, 0));
  ClientLayout& joining = add(at(0, 0.7f, 0.3f, 1, 0, 1));
  add(at(0.3f, 0, 1, 1, 4));
  d.normalize();
  d.switchVisible(joining);
  d.normalize();
  EXPECT_NEAR(top.bottom, 0.7f, 1e-6f);
  EXPECT_EQ(joining.top, top.bottom);
  EXPECT_EQ(joining.bottom, 1);
}

// Tool windows whose stored extent is the whole docking width, shown one after the other beside a
// centre client of 752 pixels: each takes its room from the largest client of the area and leaves
// it 240 pixels; the right area keeps its width; hidden in either order, each room goes back to
// the client it came from, and the centre ends as it began.
TEST_F(DockingLayoutTest, ShownClientsTakeTheirRoomFromTheLargestNeighbourAndHiddenGiveItBack) {
  // The pixels of a client left the least size: that, or a pixel or two more where its edges fall.
  const auto least = [&](const ClientLayout& c) {
    const int32_t w = d.pixelRect(c).width;
    return w >= 240 && w <= 242;
  };
  // The fractions of a client as wide as that in pixels, with the separator after it.
  const auto wide = [](int32_t pixels) { return static_cast<float>(pixels + kS + 1) / kW; };
  for (const bool sameOrder : {true, false}) {
    SCOPED_TRACE(sameOrder ? "hidden in the order shown" : "hidden in the reverse order");
    store.clear();
    d.clients.clear();
    ClientLayout& centre = add(at(0, 0, 0.75f, 1, 4));
    ClientLayout& right = add(at(0.75f, 0, 1, 1, 1));
    ClientLayout& log = add(at(0, 0.7f, 1, 1, 4, 1));
    ClientLayout& system = add(at(0, 0.7f, 1, 1, 4, 1));
    d.normalize();
    const std::vector<float> before{centre.left, centre.top, centre.right, centre.bottom,
                                    right.left,  right.top,  right.right,  right.bottom};

    d.switchVisible(log);
    d.normalize();
    EXPECT_TRUE(least(centre)) << d.pixelRect(centre).width;
    EXPECT_NEAR(log.right - log.left, 0.75f - wide(240), 1e-6f);
    EXPECT_EQ(log.left, centre.right);
    EXPECT_EQ(log.top, 0);
    EXPECT_EQ(log.bottom, 1);
    d.switchVisible(system);
    d.normalize();
    EXPECT_TRUE(least(centre)) << d.pixelRect(centre).width;
    EXPECT_TRUE(least(log)) << d.pixelRect(log).width;
    EXPECT_NEAR(system.right - system.left, 0.75f - 2 * wide(240), 1e-6f);
    EXPECT_EQ(right.left, 0.75f);
    EXPECT_EQ(system.right, right.left);

    ClientLayout& first = sameOrder ? log : system;
    ClientLayout& second = sameOrder ? system : log;
    d.switchVisible(first);
    d.normalize();
    EXPECT_NEAR(centre.right - centre.left, (sameOrder ? 2 : 1) * wide(240), 1e-6f);
    d.switchVisible(second);
    d.normalize();
    EXPECT_EQ(log.hide + system.hide, 2);
    const std::vector<float> after{centre.left, centre.top, centre.right, centre.bottom,
                                   right.left,  right.top,  right.right,  right.bottom};
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-6f) << i;
  }
}

// A neighbour with less than twice the least size gives half of what it has, never more.
TEST_F(DockingLayoutTest, ASmallNeighbourGivesHalfOfItsRoom) {
  add(at(0, 0, 0.5f, 1, 0));
  ClientLayout& centre = add(at(0.5f, 0, 0.8f, 1, 4));
  add(at(0.8f, 0, 1, 1, 1));
  ClientLayout& joining = add(at(0, 0, 1, 1, 4, 1));
  d.normalize();
  ASSERT_LT(0.3f * kW, 2.0f * DockingLayout::kLeastLenderSize);
  d.switchVisible(joining);
  d.normalize();
  EXPECT_NEAR(joining.left, 0.5f, 1e-6f);
  EXPECT_NEAR(joining.right, 0.65f, 1e-6f);
  EXPECT_EQ(centre.left, joining.right);
  EXPECT_NEAR(centre.right, 0.8f, 1e-6f);
}

TEST_F(DockingLayoutTest, AGroupMemberShownTakesTheVisibleMembersPlace) {
  add(at(0, 0, 0.3f, 1, 0));
  ClientLayout& shown = add(at(0.3f, 0, 1, 1, 4, 0, 1));
  ClientLayout& other = add(at(0, 0, 0.2f, 0.2f, 4, 1, 2));
  d.normalize();
  d.switchVisible(other);
  EXPECT_EQ(shown.hide, 1);
  EXPECT_EQ(other.hide, 0);
  EXPECT_EQ(other.left, shown.left);
  EXPECT_EQ(other.right, shown.right);
  EXPECT_EQ(other.top, shown.top);
  EXPECT_EQ(other.bottom, shown.bottom);
  // Hiding the visible member hands its place to the hidden ones.
  shown.left = 0.9f;
  d.switchVisible(other);
  EXPECT_EQ(shown.left, other.left);
}

TEST_F(DockingLayoutTest, GroupingShowsTheJoinerLastAndLeavingShowsAMember) {
  ClientLayout& a = add(at(0, 0, 0.5f, 1, 4));
  ClientLayout& b = add(at(0.5f, 0, 1, 1, 4));
  d.normalize();
  d.setGroup(a, true);
  EXPECT_EQ(a.group, DockingLayout::kJoinedGroup);
  d.setGroup(b, true);
  EXPECT_EQ(b.hide, 0);
  EXPECT_EQ(a.hide, 1);
  d.setGroup(b, false);
  EXPECT_EQ(b.group, 0);
  // No member was visible any more: the first one shows.
  EXPECT_EQ(a.hide, 0);
}

TEST_F(DockingLayoutTest, MovingWithinAnArea) {
  ClientLayout& c1 = add(at(0, 0, 0.2f, 1, 4));
  ClientLayout& c2 = add(at(0.2f, 0, 0.5f, 1, 4));
  ClientLayout& c3 = add(at(0.5f, 0, 1, 1, 4));
  d.normalize();
  const auto fractions = [&] { return std::vector<float>{c1.left, c1.right, c2.left, c2.right, c3.left, c3.right}; };
  const std::vector<float> before = fractions();
  d.moveFirst(c1);
  EXPECT_EQ(fractions(), before);
  d.moveLast(c3);
  EXPECT_EQ(fractions(), before);
  d.moveUp(c1);
  EXPECT_EQ(fractions(), before);
  d.moveDown(c3);
  EXPECT_EQ(fractions(), before);

  d.moveFirst(c3);
  std::vector<ClientLayout*> order = d.visibleInArea(4);
  EXPECT_EQ(order[0], &c3);
  EXPECT_EQ(order[1], &c1);
  EXPECT_EQ(order[2], &c2);
  EXPECT_NEAR(c3.right, 0.5f, 1e-6f);
  d.moveLast(c3);
  order = d.visibleInArea(4);
  EXPECT_EQ(order[2], &c3);
  EXPECT_NEAR(c3.left, 0.5f, 1e-6f);
  d.moveDown(c1);
  order = d.visibleInArea(4);
  EXPECT_EQ(order[0], &c2);
  EXPECT_EQ(order[1], &c1);
}

}  // namespace
