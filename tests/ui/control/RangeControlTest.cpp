// The scroll bar, the track bar and the zoom gauge: their layout, the requests they hand their
// owners (never storing them) and their painting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/control/ControlTestSupport.h"
#include "ui/control/ScrollBarControl.h"
#include "ui/control/TrackBarControl.h"
#include "ui/control/ZoomGaugeControl.h"
#include "ui/window/Icons.h"

namespace {

using namespace ControlTest;
using Control::ScrollBarControl;
using Control::TrackBarControl;
using Control::ZoomGaugeControl;

// The bars only ask their owner for a new position and wait to be told. The tests therefore play
// the owner, through callbacks that record each request and then apply it, or leave it out to show
// that nothing changes.
class RangeControlTest : public ControlTest::ControlFixture {
 protected:
  // A bar whose owner applies every request, as owners do.
  void follow(ScrollBarControl& bar) {
    bar.onScroll = [this](ScrollBarControl& b, int32_t start) {
      // Recorded before it is applied, so the list holds what the bar asked for and not what
      // setViewRange() made of it.
      requests.push_back(start);
      // The owner keeps the length of the view: with 40..59 shown, a request for 21 gives 21..40.
      b.setViewRange(start, start + (b.viewEnd - b.viewStart));
    };
  }
  // A vertical bar 20 x 200 at (0, 0) over [0, 99] showing 40..59: arrows of 20, a track of 160.
  std::unique_ptr<ScrollBarControl> makeBar() {
    auto bar = std::make_unique<ScrollBarControl>(list, 0, 0, 20, 200);
    // The maximum comes first because setViewRange() clamps to it.
    bar->maximum = 99;
    bar->setViewRange(40, 59);
    follow(*bar);
    return bar;
  }
  std::vector<int32_t> requests;
};

TEST_F(RangeControlTest, ScrollBarArrowsAndTrackFollowItsSize) {
  // An arrow is as long as the bar is thick, but at most half the bar's length less 3, and never
  // below 0. The track is what two arrows leave: 100 - 2 * 20 = 60, or 30 - 2 * 12 = 6 for the
  // shortened ones. With a length of 5 the formula gives 2 - 3 = -1, so the arrows vanish and the
  // track takes it all.
  const struct {
    int32_t w, h;
    bool vertical;
    int32_t arrow, track;
  } cases[] = {
      {20, 30, true, 12, 6},                         // 30 / 2 - 3 = 12 <= 20: shortened arrows
      {20, 100, true, 20, 60},                       // square arrows
      {100, 20, false, 20, 60},                      // wider than high
      {30, 14, false, 12, 6},   {3, 5, true, 0, 5},  // shorter than 6 pixels: all track
      {5, 4, false, 0, 5},      {3, 7, true, 0, 7},  // 7 / 2 - 3 = 0
  };
  for (const auto& c : cases) {
    ScrollBarControl bar(list, 10, 10, c.w, c.h);
    const std::string size = std::to_string(c.w) + " x " + std::to_string(c.h);
    EXPECT_EQ(bar.vertical, c.vertical) << size;
    EXPECT_EQ(bar.arrowSize, c.arrow) << size;
    EXPECT_EQ(bar.trackLength, c.track) << size;
    EXPECT_EQ(bar.arrowBack.icon, nullptr) << size << ": sized bars have no arrow icons";
    const Window::MouseRect& back = bar.arrowBack.controlRect;
    const Window::MouseRect& forward = bar.arrowForward.controlRect;
    EXPECT_EQ(c.vertical ? back.height : back.width, c.arrow) << size;
    EXPECT_EQ(c.vertical ? forward.height : forward.width, c.arrow) << size;
    // Arrows of length 0 are left out here, as their place in the bar has no meaning.
    if (c.arrow > 0) {
      EXPECT_EQ(c.vertical ? forward.top + forward.height : forward.left + forward.width,
                c.vertical ? 10 + c.h : 10 + c.w)
          << size << ": the forward arrow ends the bar";
    }
  }
}

// A size of 0 stands for stretching with the window and decides the direction. Comparing the
// numbers as sizes would call 20 x 0 wider than high, so the constructor must look at the anchors
// first.
TEST_F(RangeControlTest, ScrollBarOrientationFromStretchingAnchors) {
  ScrollBarControl tall(list, -20, 0, 20, 0);
  EXPECT_TRUE(tall.vertical);
  EXPECT_EQ(tall.arrowBack.icon, &Media::Icons::TriangleUp);
  EXPECT_EQ(tall.arrowForward.icon, &Media::Icons::TriangleDown);
  ScrollBarControl wide(list, 0, -20, 0, 20);
  EXPECT_FALSE(wide.vertical);
  EXPECT_EQ(wide.arrowBack.icon, &Media::Icons::TriangleLeft);
  EXPECT_EQ(wide.arrowForward.icon, &Media::Icons::Play);
  EXPECT_EQ(wide.controlRect.width, 320);
}

TEST_F(RangeControlTest, SetViewRangeClampsAndPlacesTheThumb) {
  ScrollBarControl bar(list, 0, 0, 20, 200);
  bar.maximum = 100;
  const struct {
    // An end before the start is raised to the start. Each end is clamped by itself, so -10..20
    // becomes 0..20 and gets shorter, unlike the requests of a drag or a page, which keep the
    // length.
    int32_t start, end, viewStart, viewEnd;
  } cases[] = {{5, 3, 5, 5}, {150, 200, 100, 100}, {-10, 20, 0, 20}, {10, 30, 10, 30}};
  for (const auto& c : cases) {
    bar.setViewRange(c.start, c.end);
    EXPECT_EQ(bar.viewStart, c.viewStart) << c.start << ".." << c.end;
    EXPECT_EQ(bar.viewEnd, c.viewEnd) << c.start << ".." << c.end;
  }
  // 10..30 of 101 values over a track of 160: the thumb from 160 * 10/101 - 3 to 160 * 31/101 + 3.
  EXPECT_FLOAT_EQ(bar.startRatio, 10.0f / 101);
  // The end value 30 is part of the view, so the ratio uses 31. Both ends of 0..100 count as well,
  // which makes 101 values.
  EXPECT_FLOAT_EQ(bar.endRatio, 31.0f / 101);
  EXPECT_FLOAT_EQ(bar.thumbStart, 160.0f * 10 / 101 - 3);
  EXPECT_EQ(bar.thumb.rect.top, 20 + 13);  // arrow + lround(12.84)
  EXPECT_EQ(bar.thumb.rect.height, 40);    // lround(52.11 - 12.84) + 1
  // The thumb's rectangle takes the full width for the mouse; only its painting is inset.
  EXPECT_EQ(bar.thumb.rect.width, 20);
}

// No owner is set here, and an empty callback would throw, so setViewCenter() moves the view
// itself instead of asking for it.
TEST_F(RangeControlTest, SetViewCenterMovesAPartialViewOnly) {
  ScrollBarControl bar(list, 0, 0, 20, 200);
  bar.maximum = 10;
  bar.setViewRange(0, 10);
  bar.setViewCenter(0.9f);
  EXPECT_EQ(bar.viewStart, 0) << "a view over the whole range stays";
  EXPECT_EQ(bar.viewEnd, 10);
  bar.maximum = 99;
  bar.setViewRange(0, 9);
  const struct {
    float ratio;
    // The view holds its span of 9 at both ends: ratio 1 gives 90..99 and does not run past 99,
    // and 0.02 stops at 0.
    int32_t start;
  } cases[] = {{0.5f, 46}, {1.0f, 90}, {0.0f, 0}, {0.02f, 0}};
  for (const auto& c : cases) {
    bar.setViewCenter(c.ratio);
    EXPECT_EQ(bar.viewStart, c.start) << c.ratio;
    EXPECT_EQ(bar.viewEnd, c.start + 9) << c.ratio;
  }
}

// A click on the track moves by viewEnd - viewStart, here 19, so one value of the old page stays
// in sight. The bar's step matters only to the wheel and the arrows.
TEST_F(RangeControlTest, TrackClicksPageByTheViewAndTheWheelSteps) {
  auto bar = makeBar();
  bar->step = 5;
  down(10, 30);  // before the thumb's middle
  up(10, 30);
  EXPECT_EQ(bar->viewStart, 21) << "one page back: 40 - (59 - 40)";
  // The first click moved the view to 21..40 and the thumb with it, so y 170 is now far behind the
  // thumb and pages forward again by 19.
  down(10, 170);  // after it
  up(10, 170);
  EXPECT_EQ(bar->viewStart, 40);
  bar->setViewRange(75, 94);
  // 75 + 19 would be 94, and the view would then end at 113, so the start is held at 99 - 19 = 80.
  down(10, 178);  // below the thumb (137..175), above the forward arrow
  up(10, 178);
  EXPECT_EQ(bar->viewStart, 80) << "clamped so the view ends at the maximum";
  requests.clear();
  // The step would lead to 85, which is held at 80, the start it already has.
  wheel(10, 100, -120);
  EXPECT_TRUE(requests.empty()) << "a request for the current start is not made";
  // Only the sign of the wheel's delta counts: 240 moves by a single step of 5 just as 120 does,
  // and 0 is taken as a turn forwards.
  const struct { int32_t delta, start; } wheels[] = {{120, 75}, {-120, 80}, {240, 75}, {0, 80}};
  for (const auto& w : wheels) {
    wheel(10, 100, w.delta);
    EXPECT_EQ(bar->viewStart, w.start) << w.delta;
  }
}

// Goes through the other ways to scroll, and ends with an owner that ignores requests and with no
// owner at all.
TEST_F(RangeControlTest, TheArrowsAndTheThumbRequestAndTheBarStoresNothing) {
  auto bar = makeBar();
  bar->step = 3;
  down(10, 5);
  up(10, 5);
  EXPECT_EQ(bar->viewStart, 37) << "the back arrow";
  down(10, 195);
  up(10, 195);
  EXPECT_EQ(bar->viewStart, 40) << "the forward arrow";
  // Thumb 40..59: from 20 + lround(61) for 39 pixels.
  ASSERT_EQ(bar->thumb.rect.top, 81);
  // y 100 is inside the thumb, which covers 81 to 119, so this press begins a drag and does not
  // page.
  down(10, 100);
  EXPECT_EQ(mouse->pressTarget, &bar->thumb);
  later();
  move(10, 150);
  // 50 pixels of 160 over 99 values: trunc(30.9) from the start at the press.
  EXPECT_EQ(requests.back(), 70);
  // Both moves are measured from the press at y 100 with the start at 40, and not from the move
  // before. Adding up rounded moves would let the thumb drift away from the pointer.
  move(10, 60);
  EXPECT_EQ(requests.back(), 16) << "40 pixels back: trunc(-24.75)";
  up(10, 60);

  bar->onScroll = [](ScrollBarControl&, int32_t) {};
  wheel(10, 100, 120);
  EXPECT_EQ(bar->viewStart, 16) << "an owner that ignores the request keeps the view";
  bar->onScroll = nullptr;
  // The value must differ from the current start of 16, because a request for the same start is
  // dropped before the callback is reached.
  EXPECT_THROW(bar->scrollTo(0), std::bad_function_call);
}

TEST_F(RangeControlTest, TheThumbPaintsInItsStateInsideTheTrack) {
  auto bar = makeBar();
  bar->paint();
  expectPixel(10, 100, kButtonBody, "thumb at rest");
  // The inset is 0.2 * 20 = 4 pixels, so x 2 is still background although the thumb's rectangle
  // covers it.
  expectPixel(2, 100, kBackground, "inset across by 0.2 of the width");
  expectPixel(10, 40, kBackground, "the track outside the thumb");
  // paint() is not called again after this: entering and pressing the thumb must repaint it by
  // themselves.
  move(10, 100);
  expectPixel(10, 100, kButtonHover, "hovered thumb");
  down(10, 100);
  expectPixel(10, 100, kButtonPress, "pressed thumb");
  up(10, 100);
}

// The bar takes requests through setPosition(), which clamps and asks the owner, and is told the
// result through updatePosition(), which stores it. An owner that called setPosition() from its
// own callback would only ask again.
class TrackBarTest : public RangeControlTest {
 protected:
  // 200 x 20 over [0, 100]: thumbs 6 wide, a track of 194. The owner applies each request.
  TrackBarTest() : bar(list, 0, 200) {
    // The height is changed after construction, so the layout must run again before the track and
    // the thumb are used.
    bar.anchorH = 20;
    Window::WindowControl::layoutChildren(list);
    bar.setRange(100);
    bar.onChange = [this](TrackBarControl& b, int32_t value) {
      changes.push_back(value);
      b.updatePosition(value);
    };
  }
  TrackBarControl bar;
  std::vector<int32_t> changes;
};

TEST_F(TrackBarTest, SetPositionAsksOnlyForAnotherClampedValue) {
  EXPECT_EQ(bar.trackLength, 194);
  EXPECT_FLOAT_EQ(bar.thumbHalfWidth, 3.0f);
  bar.setPosition(0);
  EXPECT_TRUE(changes.empty()) << "the current position";
  bar.setPosition(-5);
  EXPECT_TRUE(changes.empty()) << "clamped to the current position";
  // From here on the owner records a request without applying it, so a position of 0 afterwards
  // proves that the bar kept no copy of its own.
  bar.onChange = [this](TrackBarControl&, int32_t value) { changes.push_back(value); };
  bar.setPosition(150);
  EXPECT_EQ(changes, std::vector<int32_t>{100});
  EXPECT_EQ(bar.position, 0) << "the bar does not store the request";
  bar.onChange = nullptr;
  // 10 differs from the position, which is still 0; asking for the current value would return
  // before the empty callback is called.
  EXPECT_THROW(bar.setPosition(10), std::bad_function_call);
}

TEST_F(TrackBarTest, RangesAreClampedIntoTheRange) {
  bar.updatePosition(80);
  bar.setMarkedRange(20, 10);
  EXPECT_EQ(bar.markedStart, 20);
  EXPECT_EQ(bar.markedEnd, 20);
  bar.setGrooveRange(-5, 500);
  EXPECT_EQ(bar.grooveStart, 0);
  EXPECT_EQ(bar.grooveEnd, 100);
  // A groove end stands at the value itself, 100 of 101, where the scroll bar's end ratio counts
  // one value more.
  EXPECT_FLOAT_EQ(bar.grooveRatioEnd, 100.0f / 101);
  // A single negative bound becomes the minimum with 0 as the maximum. The position of 80, the
  // marked range and the groove all lie above that and must be pulled down to 0, or they would
  // point outside the track.
  bar.setRange(-30);
  EXPECT_EQ(bar.minimum, -30);
  EXPECT_EQ(bar.maximum, 0);
  EXPECT_EQ(bar.position, 0);
  EXPECT_EQ(bar.markedStart, 0);
  EXPECT_EQ(bar.grooveStart, 0);
  EXPECT_EQ(bar.grooveEnd, 0);
}

TEST_F(TrackBarTest, APressJumpsAndThenDragsTheThumb) {
  // The press is handed on to the thumb after the jump. The thumb starts at 96 and is 6 wide, so
  // it lies under the pointer at 100, and the drag can go on without a second press.
  down(100, 10);
  // trunc(100 * (100 - 3) / 194) = 50, then the thumb at lround(194 * 50 / 101) = 96 takes the press.
  EXPECT_EQ(changes, std::vector<int32_t>{50});
  EXPECT_EQ(bar.thumb.rect.left, 96);
  EXPECT_EQ(mouse->pressTarget, &bar.thumb);
  later();
  move(120, 10);
  EXPECT_EQ(changes.back(), 60) << "20 pixels: trunc(100 * 20 / 194) more than 50";
  // 100 pixels back is trunc(-51.5) = -51 from the 50 at the press, so -1 is held at the minimum.
  move(0, 10);
  EXPECT_EQ(changes.back(), 0);
  up(0, 10);
}

// x 60 stands for about the value 30, within the marked 20..60, and x 150 for about 77, within the
// highlighted 70..90. The row at y 10 hits the groove and the row at y 3 passes above it.
TEST_F(TrackBarTest, PaintShowsTheRangesTheGrooveAndTheThumb) {
  bar.setMarkedRange(20, 60);
  bar.setGrooveRange(70, 90);
  bar.paint();
  expectPixel(60, 3, kTrackBarRange, "the marked range");
  expectPixel(60, 10, kButtonDisable, "the groove");
  expectPixel(150, 10, kFrameRangeSelect, "the highlighted groove");
  expectPixel(150, 3, kBackground, "above the groove, outside the marked range");
  expectPixel(3, 5, kButtonBody, "the thumb at position 0");
}

// The gauge offers a zoom through onChange and reads its own zoom member to tell whether the offer
// would change anything. The owner here records the offer and stores it, so each step starts from
// the one before.
class ZoomGaugeTest : public RangeControlTest {
 protected:
  ZoomGaugeTest() : gauge(list, 0, 100, 100, 20) {
    gauge.onChange = [this](ZoomGaugeControl& g, const Edit::FrameZoom& zoom) {
      offers.push_back(zoom.value);
      g.zoom = zoom;
    };
  }
  ZoomGaugeControl gauge;
  std::vector<int32_t> offers;
};

TEST_F(ZoomGaugeTest, ThePointerPicksAZoomBetweenNeighbouringSteps) {
  // The 26 segments share 100 pixels, which gives 100 / 26 = 3 each. They take 78, and half of the
  // 22 left over is the margin of 11.
  EXPECT_EQ(gauge.segmentCount, 26);
  EXPECT_EQ(gauge.segmentWidth, 3);
  EXPECT_EQ(gauge.marginLeft, 11);
  // x counts from the gauge's left edge. Segment 0 starts at 11, so x 12 is one third into it and
  // gives 33, a third of the way from 30 to 40. At x 14 segment 1 begins and the result is exactly
  // 40.
  const struct {
    int32_t x, zoom;
  } cases[] = {
      {5, 20},                 // b = -1: the first step
      {6, 20},                 // b = -0.67: below the first step, limited to it
      {9, 23},                 // 2/3 of the way from 20 to 30
      {10, 27}, {12, 33},      // the first segment: between the second and third steps
      {14, 40}, {86, 100000},  // right of the last segment
  };
  for (const auto& c : cases) EXPECT_EQ(gauge.zoomAt(c.x), c.zoom) << c.x;
}

TEST_F(ZoomGaugeTest, PressMoveAndWheelOfferOnlyAChangedZoom) {
  gauge.zoom = Edit::FrameZoom(27);
  // x 10 stands for 27, the zoom set just above, so the press is taken but offers nothing.
  down(10, 110);
  EXPECT_TRUE(offers.empty()) << "the zoom it has";
  move(12, 110);
  EXPECT_EQ(offers, std::vector<int32_t>{33});
  up(12, 110);
  move(14, 110);
  EXPECT_EQ(offers.size(), 1u) << "no press: a move only hovers";
  gauge.zoom = Edit::FrameZoom(12000);
  // 12000 lies between two steps, and the first turn up goes to the next step above it, 15000. A
  // delta of 0 counts as a turn down, as it does for the scroll bar's wheel.
  const struct { int32_t delta, zoom; } wheels[] = {{120, 15000}, {-120, 10000}, {0, 7500}, {-120, 5000}};
  for (const auto& w : wheels) {
    wheel(50, 110, w.delta);
    EXPECT_EQ(gauge.zoom.value, w.zoom) << w.delta;
  }
}

TEST_F(ZoomGaugeTest, LitAndUnlitSegmentsFollowTheHover) {
  gauge.litCount = 10;
  gauge.paint();
  expectPixel(12, 110, kZoomGauge, "segment 0, lit");
  expectPixel(13, 110, kBackground, "the pixel between segments");
  // Segment n starts at 11 + 3 * n. With ten lit, 9 is the last lit one and 10 the first unlit
  // one.
  expectPixel(11 + 9 * 3, 110, kZoomGauge, "segment 9, lit");
  expectPixel(11 + 10 * 3, 110, kZoomGaugeOff, "segment 10, unlit");
  expectPixel(12, 101, kBackground, "above the segments");
  // The pointer may be anywhere on the gauge: the hover changes the colours of all segments and
  // repaints them without a call to paint().
  move(50, 110);
  expectPixel(12, 110, kZoomGaugeHover, "lit, hovered");
  expectPixel(11 + 10 * 3, 110, kZoomGaugeOffHover, "unlit, hovered");
}

TEST_F(ZoomGaugeTest, ANarrowGaugeDrawsCentredOnePixelSegments) {
  ZoomGaugeControl narrow(list, 200, 0, 40, 20);
  // 40 / 26 gives a width of 1, which leaves no room for the gap that wider segments have, so
  // segments 0 and 1 touch at x 207 and 208. The margin is (40 - 26) / 2 = 7.
  EXPECT_EQ(narrow.segmentWidth, 1);
  EXPECT_EQ(narrow.marginLeft, 7);
  narrow.litCount = 1;
  narrow.paint();
  expectPixel(200 + 6, 10, kBackground, "left margin");
  expectPixel(200 + 7, 10, kZoomGauge, "segment 0");
  expectPixel(200 + 8, 10, kZoomGaugeOff, "segment 1");
  // The last segment ends at 7 + 25 = 32 from the left, and the background starts again right
  // after it.
  expectPixel(200 + 32, 10, kZoomGaugeOff, "segment 25");
  expectPixel(200 + 33, 10, kBackground, "right margin");
}

}  // namespace
