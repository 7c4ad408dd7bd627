// The timeline's axis arithmetic: zoom steps, frames to pixels, visible counts, scroll ranges, the
// drag auto-scroll, the frame-range completion and the ruler's steps and labels.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/Text.h"
#include "project/FrameZoom.h"
#include "ui/timeline/TimeAxis.h"

namespace {

using namespace Component::TimeAxis;

TEST(TimeAxisTest, ZoomStepsCountABetweenZoomAsTheLowerEntry) {
  struct Case {
    int32_t zoom, steps, expected;
  };
  for (const Case& c : {Case{60, 1, 75},
                        {60, -1, 40},
                        {50, 1, 75},
                        {50, -1, 40},
                        {100000, 1, 100000},
                        {10, 1, 20},
                        {10, -1, 20},
                        {20, -1, 20},
                        {200000, -1, 100000},
                        {10000, 3, 30000},
                        {10000, -30, 20}}) {
    EXPECT_EQ(Edit::FrameZoom::stepZoom(c.zoom, c.steps), c.expected) << c.zoom << " " << c.steps;
  }
  for (const auto& [zoom, index] : {std::pair{20, 0}, {21, 1}, {10000, 19}, {100000, 26}, {100001, 27}, {1, 0}}) {
    EXPECT_EQ(Edit::FrameZoom::findZoomStep(zoom), index) << zoom;
  }
}

TEST(TimeAxisTest, FramesMapToPixelsWithRoundingAtTheZoom) {
  struct Case {
    int64_t frame, first;
    int32_t zoom, x;
  };
  for (const Case& c : {Case{5, 0, 10000, 5},
                        {6, 0, 10000, 6},
                        {0, 0, 20, 0},
                        {249, 0, 20, 0},
                        {250, 0, 20, 1},
                        {749, 0, 20, 1},
                        {750, 0, 20, 2},
                        {0, 10, 10000, -9},
                        {3, 1, 100000, 20},
                        {200000, 0, 100000, 2000000},
                        {2000000000, 0, 100000, INT32_MAX},
                        {0, 2000000000, 100000, INT32_MIN}}) {
    EXPECT_EQ(frameToX(c.frame, c.first, c.zoom), c.x) << c.frame << " at " << c.zoom;
  }
}

TEST(TimeAxisTest, VisibleCountsLeaveNothingWithoutRoom) {
  EXPECT_EQ(visibleFrameCount(620, 100, 20, 10000), 501);
  EXPECT_EQ(visibleFrameCount(620, 100, 20, 20), 250001);
  // No column beside header and bar: no frame at all.
  EXPECT_EQ(visibleFrameCount(120, 100, 20, 10000), 0);
  EXPECT_EQ(visibleFrameCount(50, 100, 20, 10000), 0);
  EXPECT_EQ(visibleLayerCount(372, 32, 20, 32), 11);
  EXPECT_EQ(visibleLayerCount(52, 32, 20, 32), 0);
  // A height of no rows cannot divide: it counts as one pixel.
  EXPECT_EQ(visibleLayerCount(372, 32, 20, 0), 321);
  EXPECT_EQ(visibleLayerCount(372, 32, 20, -5), 321);
}

TEST(TimeAxisTest, ScrollMaximaGrowUntilAReset) {
  struct Case {
    int32_t position, visible, last, stored;
    bool reset;
    int32_t maximum, clamped;
  };
  for (const Case& c : {
           Case{0, 100, 0, 0, false, 100, 0},       // an empty scene does not scroll
           {50, 100, 0, 0, true, 100, 0},           //
           {1000, 100, 299, 0, false, 349, 249},    // the last frame reaches the middle of the view
           {1000, 100, 299, 800, false, 800, 700},  // a grown maximum stays without reset
           {1000, 100, 299, 800, true, 349, 249},   // and follows the content with it
           {-5, 100, 299, 0, false, 349, 0},        //
           {10, 0, 299, 0, false, 299, 10},         // no visible frames: the maximum is the last frame
           {400, 0, 299, 0, true, 299, 299},        //
       }) {
    const Scroll s = scroll(c.position, c.visible, c.last, c.stored, c.reset);
    EXPECT_EQ(s.maximum, c.maximum) << c.position << " " << c.stored << " " << c.reset;
    EXPECT_EQ(s.position, c.clamped) << c.position << " " << c.stored << " " << c.reset;
  }
}

TEST(TimeAxisTest, ZoomAroundAFrameKeepsItsColumn) {
  // Frame 200 at x 100 (first 100, one pixel a frame) stays at x 100 at two pixels a frame.
  EXPECT_EQ(zoomFirstFrame(200, 100, 10000, 20000, false), 150);
  EXPECT_EQ(zoomFirstFrame(200, 100, 10000, 5000, false), 0);
  EXPECT_EQ(zoomFirstFrame(200, 100, 10000, 20000, true), 200);
  // A frame left of the view moves further left: the caller's scroll clamps it.
  EXPECT_EQ(zoomFirstFrame(0, 100, 10000, 5000, false), 198);
  EXPECT_EQ(zoomFirstFrame(1000, 0, 10000, 20, false), -499000);
}

TEST(TimeAxisTest, AutoScrollMovesByTheRatioOfTheDistanceBeyondAnEdge) {
  struct Case {
    int32_t x, first, zoom, ratio, largest, expected;
  };
  for (const Case& c : {Case{640, 100, 10000, 50, 1000, 120},
                        {640, 990, 10000, 50, 1000, 1000},
                        {-40, 100, 10000, 50, 1000, 80},
                        {-40, 10, 10000, 50, 1000, 0},
                        {-1, 100, 10000, 50, 1000, 99},
                        {300, 100, 10000, 50, 1000, 100},
                        {601, 100, 20000, 50, 1000, 100},
                        {603, 100, 20000, 50, 1000, 101},
                        {610, 100, 100, 100, 100000, 1100}}) {
    EXPECT_EQ(autoScrollFrame(c.x, 600, c.first, c.zoom, c.ratio, c.largest), c.expected) << c.x << " " << c.first;
  }
}

TEST(TimeAxisTest, OpenFrameRangeEndsAreCompleted) {
  struct Case {
    int32_t start, end, currentStart, currentEnd, last, expectedStart, expectedEnd;
  };
  for (const Case& c : {
           Case{-1, 30, -1, -1, 299, 0, 30},  // (open, 30) without a selection
           {50, -1, 10, 20, 299, 50, 299},    // (50, open) with [10, 20]
           {50, -1, 10, 20, 40, 40, 50},      // swapped when 50 lies past the last frame
           {-1, -1, 10, 20, 299, -1, -1},     // both open: no selection
           {-1, 15, 10, 20, 299, 10, 15},     // the current start when it is not after the end
           {-1, 5, 10, 20, 299, 0, 5},        //
           {12, -1, 10, 20, 299, 12, 20},     // the current end when it is not before the start
           {30, 10, -1, -1, 299, 10, 30},     //
       }) {
    const auto [s, e] = completeFrameRange(c.start, c.end, c.currentStart, c.currentEnd, c.last);
    EXPECT_EQ(s, c.expectedStart) << c.start << "," << c.end;
    EXPECT_EQ(e, c.expectedEnd) << c.start << "," << c.end;
  }
}

TEST(TimeAxisTest, TheRulerSpacesItsTicksByTenPixelsAndLabelsTimes) {
  EXPECT_EQ(minorTickStep(1.0f, 10000), 10);
  EXPECT_EQ(minorTickStep(1.0f, 100000), 1);
  EXPECT_EQ(minorTickStep(1.0f, 20), 5000);
  EXPECT_EQ(minorTickStep(1.5f, 10000), 15);
  EXPECT_EQ(minorTickStep(1.0f, 2000000), 1);
  EXPECT_EQ(gaugeTimeText(100, 30, 1), L"00:00:03.33");
  EXPECT_EQ(gaugeTimeText(108000, 30, 1), L"01:00:00.00");
  EXPECT_EQ(gaugeTimeText(30, 30000, 1001), L"00:00:01.00");
  EXPECT_EQ(gaugeTimeText(0, 30, 1), L"00:00:00.00");
}

TEST(TimeAxisTest, ShortNumbersDropTrailingZeros) {
  for (const auto& [value, text] : {std::pair{0.0, L"0"},
                                    {10.0, L"10"},
                                    {0.001, L"0.001"},
                                    {-0.5, L"-0.5"},
                                    {44.1, L"44.1"},
                                    {29.97002997, L"29.97003"},
                                    {1.5, L"1.5"}}) {
    EXPECT_EQ(System::formatNumberShort(value), text) << value;
  }
}

}  // namespace

namespace {

TEST(TimeAxisTest, AutoScrollCountsTheRowsPastEitherEdgeAlike) {
  // Rows of 32, 10 shown: the thresholds are -32 (above the first row) and 288 (the last row).
  struct Case {
    int32_t d, ratio, rows;
  };
  for (const Case& c : {Case{0, 50, 0},
                        {-31, 50, 0},
                        {287, 50, 0},
                        {-32, 50, -1},
                        {288, 50, 1},
                        {-32 - 95, 50, -1},
                        {288 + 95, 50, 1},
                        {-32 - 96, 50, -2},
                        {288 + 96, 50, 2},
                        {-32 - 320, 100, -10},
                        {288 + 320, 100, 10},
                        {-32 - 320, 0, -1}}) {
    EXPECT_EQ(Component::TimeAxis::autoScrollRows(c.d, 32, 10, c.ratio), c.rows) << c.d << " " << c.ratio;
  }
  for (int32_t past = 0; past < 400; past += 7) {
    EXPECT_EQ(Component::TimeAxis::autoScrollRows(-32 - past, 32, 10, 50),
              -Component::TimeAxis::autoScrollRows(288 + past, 32, 10, 50))
        << "equal distances scroll equally: " << past;
  }
}

}  // namespace
