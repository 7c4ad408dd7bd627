#include "ui/timeline/TempoGrid.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Component::TempoGrid;

TEST(TempoGridTest, LinesFallOnBeatsOrBarsWhileTheyLieMoreThanFivePixelsApart) {
  struct Case {
    int32_t zoom;
    int32_t beats;
    bool grid;
    int32_t secondLine;  // the frame of line 1
    bool firstIsBar, secondIsBar;
  };
  // 30 frames, 120 a minute: a beat is 15 frames, a bar of four 60.
  for (const Case& c : {Case{10000, 4, true, 15, true, false},
                        {4000, 4, true, 15, true, false},
                        {3334, 4, false, 0, false, false},   // 15 * 0.3334 = 5.001: still beats
                        {3333, 4, true, 60, true, true},     // 4.9995 pixels a beat: bars
                        {3333, 1, false, 0, false, false},   // a bar of one beat is no bar
                        {10000, 0, true, 15, false, false},  // no beats to a bar: no bar lines
                        {833, 4, false, 0, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.beats);
    const std::optional<TempoGrid> grid = TempoGrid::at(30, 1, 120.0f, c.beats, 0.0f, c.zoom);
    if (c.zoom == 3334) {
      ASSERT_TRUE(grid);
      EXPECT_EQ(grid->lineFrame(1), 15);
      continue;
    }
    ASSERT_EQ(grid.has_value(), c.grid);
    if (!grid) continue;
    EXPECT_EQ(grid->lineFrame(1), c.secondLine);
    EXPECT_EQ(grid->isBarLine(0), c.firstIsBar);
    EXPECT_EQ(grid->isBarLine(1), c.secondIsBar);
  }
}

TEST(TempoGridTest, OffsetsIndexesAndTheNearestLine) {
  // 30000/1001 frames and an offset of one second: 29.97 frames.
  const std::optional<TempoGrid> grid = TempoGrid::at(30000, 1001, 120.0f, 4, 1.0f, 10000);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->lineFrame(0), 30);   // ceil(29.97)
  EXPECT_EQ(grid->lineFrame(1), 45);   // ceil(29.97 + 14.985)
  EXPECT_EQ(grid->lineFrame(-2), 0);   // ceil(-0.0)
  EXPECT_EQ(grid->firstIndex(0), -2);  // trunc(-29.97 / 14.985)
  EXPECT_EQ(grid->firstIndex(100), 4);
  EXPECT_EQ(grid->nearestLine(37), 30);
  EXPECT_EQ(grid->nearestLine(38), 45);
  // Lines at -7, 8, 23, ...: the one nearest to frame 0 lies before it and is no snap.
  EXPECT_FALSE(TempoGrid::at(30, 1, 120.0f, 4, 0.25f, 10000)->nearestLine(0));
  EXPECT_EQ(TempoGrid::at(30, 1, 120.0f, 4, 0.25f, 10000)->nearestLine(5), 8);
  // Far out the frame leaves the int range: no line there.
  EXPECT_FALSE(grid->lineFrame(int64_t{1} << 40));
}

TEST(TempoGridTest, ATempoThatCannotPlaceLinesHasNone) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    int32_t rate, scale;
    float bpm, offset;
  };
  for (const Case& c : {
           Case{30, 1, 0.0f, 0},
           {30, 1, -1.0f, 0},
           {30, 1, nan, 0},
           {30, 1, inf, 0},
           {0, 1, 120.0f, 0},
           {-30, 1, 120.0f, 0},
           {30, 0, 120.0f, 0},
           {30, 1, 120.0f, nan},
           {30, 1, 120.0f, -inf},
       }) {
    SCOPED_TRACE(testing::Message() << c.rate << "/" << c.scale << " " << c.bpm << " " << c.offset);
    EXPECT_FALSE(TempoGrid::at(c.rate, c.scale, c.bpm, 4, c.offset, 10000));
  }
  // A tempo so slow that its second line lies past the int range of frames.
  const std::optional<TempoGrid> slow = TempoGrid::at(30, 1, 1e-30f, 4, 0.0f, 10000);
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->lineFrame(0), 0);
  EXPECT_FALSE(slow->lineFrame(1));
  EXPECT_FALSE(slow->nearestLine(2000000000) && *slow->nearestLine(2000000000) != 0);
}

}  // namespace
