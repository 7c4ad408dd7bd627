// The settings panel's section, scroll and gauge arithmetic.
#include <gtest/gtest.h>

#include "ui/settings/SettingAxis.h"

namespace {

namespace Axis = Component::SettingAxis;

TEST(SettingAxisTest, TheShownPointFollowsTheModeAndTheMiddleOfEachSection) {
  struct Case {
    std::vector<int32_t> offsets;
    int32_t frame, mode, shown, nearest;
  };
  const std::vector<int32_t> two{10, 30};
  for (const Case& c : {// Mode 0: the nearer point; the exact middle belongs to the earlier one.
                        Case{two, 5, 0, 0, 0},
                        {two, 6, 0, 1, 1},
                        {two, 20, 0, 1, 1},
                        {two, 21, 0, 2, 2},
                        {two, 44, 0, 2, 2},
                        {two, 45, 0, 3, 3},
                        {two, 59, 0, 3, 3},
                        // Mode 2: the section by its first point, the nearest point still counted.
                        {two, 30, 2, 2, 2},
                        {two, 45, 2, 2, 3},
                        {two, 59, 2, 2, 3},
                        {two, 6, 2, 0, 1},
                        // Outside the object: the first point before it, the last after it.
                        {two, -5, 0, 0, 0},
                        {two, 200, 0, 3, 3},
                        // No mid-points: the first half shows the start, the rest the end (modes 0, 1).
                        {{}, 29, 0, 0, 0},
                        {{}, 30, 0, 1, 1},
                        {{}, 30, 1, 1, 1},
                        {{}, 30, 2, 0, 1}}) {
    const Axis::SectionIndex index = Axis::sectionIndexAt(0, 59, c.offsets, c.frame, c.mode);
    EXPECT_EQ(index.count, static_cast<int32_t>(c.offsets.size()) + 1);
    EXPECT_EQ(index.shown, c.shown) << "frame " << c.frame << " mode " << c.mode;
    EXPECT_EQ(index.nearest, c.nearest) << "frame " << c.frame << " mode " << c.mode;
  }
  // Mode 2 shows point 2 for the whole last section.
  for (int32_t frame = 30; frame <= 59; ++frame) EXPECT_EQ(Axis::sectionIndexAt(0, 59, two, frame, 2).shown, 2);
}

TEST(SettingAxisTest, TheScrollMarginIsAnEighthBetweenOneAndFourRows) {
  struct Case {
    int32_t height, margin;
  };
  for (const Case& c : {Case{800, 88}, {400, 50}, {100, 22}, {0, 22}, {2000, 88}}) {
    EXPECT_EQ(Axis::scrollMargin(c.height, 22), c.margin) << c.height;
  }
  EXPECT_EQ(Axis::maxScrollPosition(100, 24, 50, 400), 0) << "short content does not scroll";
  EXPECT_EQ(Axis::maxScrollPosition(1000, 24, 50, 400), 674);
}

TEST(SettingAxisTest, GaugeColumnsFramesAndPointsMapBothWays) {
  // 100 frames from 200 over 100 pixels after a margin of 12.
  const Axis::GaugeAxis axis{200, 100, 100, 12};
  struct XCase {
    int32_t frame, x;
  };
  for (const XCase& c : {XCase{200, 0}, {299, 99}, {250, 50}, {199, -1}, {300, -1}}) {
    EXPECT_EQ(axis.xOf(c.frame), c.x) << c.frame;
  }
  struct FrameCase {
    int32_t x, frame;
  };
  for (const FrameCase& c : {FrameCase{12, 0}, {111, 99}, {62, 50}, {0, -11}, {200, 188}}) {
    EXPECT_EQ(axis.frameAt(c.x), c.frame) << c.x;
  }
  // A one-frame object: column 0 and offset 0 everywhere.
  const Axis::GaugeAxis single{5, 1, 100, 12};
  EXPECT_EQ(single.xOf(5), 0);
  EXPECT_EQ(single.frameAt(80), 0);

  struct HitCase {
    std::vector<int32_t> offsets;
    int32_t x, point;
  };
  for (const HitCase& c : {// Within 8 pixels of the mid-point at offset 40 (x 52).
                           HitCase{{40}, 52, 1},
                           {{40}, 59, 1},
                           {{40}, 61, -1},
                           // Two points 6 frames apart, pressed half way: the earlier one wins.
                           {{40, 46}, 55, 1},
                           // The start and the end point (end + 1, drawn past the last frame).
                           {{40}, 12, 0},
                           {{40}, 111, 2},
                           {{40}, 30, -1}}) {
    EXPECT_EQ(axis.hitPoint(c.x, c.offsets), c.point) << c.x;
  }
  EXPECT_EQ(Axis::pointFrame(200, 299, {40}, 0), 200);
  EXPECT_EQ(Axis::pointFrame(200, 299, {40}, 1), 240);
  EXPECT_EQ(Axis::pointFrame(200, 299, {40}, 2), 300) << "the end point stands at end + 1";
}

}  // namespace
