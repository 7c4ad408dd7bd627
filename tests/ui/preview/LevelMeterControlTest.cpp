// The level meter: its geometry and threshold clamps, and the zones, ticks and markers it paints
// for levels of -60, -6 and 0 dB.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/ui/preview/PreviewTestSupport.h"
#include "ui/preview/LevelMeterControl.h"

namespace {

using namespace PreviewTest;
using Component::LevelMeterControl;
using Window::StyleBrushList;

TEST(LevelMeterGeometryTest, BarsMarkersAndThresholdsFollowTheSize) {
  struct Case {
    int32_t w, h, redDb, yellowDb;
    int32_t barWidth, bar2, marker, red, yellow, drawHeight;
  };
  const Case cases[] = {
      {20, 400, -3, -20, 7, 11, 3, 380, 267, 400},
      {20, 1000, -3, -20, 7, 11, 5, 950, 667, 1000},
      {20, 150, -3, -20, 7, 11, 3, 143, 100, 150},
      {20, 400, 6, -80, 7, 11, 3, 400, 0, 400},  // thresholds beyond 0 and -60 act as 0 and -60
      {5, 1, -3, -20, 1, 5, 3, 1, 1, 1},         // too narrow for two bars of their own, one pixel high
      {5, 0, -3, -20, 1, 5, 3, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " " << c.redDb << "/" << c.yellowDb);
    const LevelMeterControl::Geometry g = LevelMeterControl::computeGeometry(c.w, c.h, c.redDb, c.yellowDb);
    EXPECT_EQ(g.barWidth, c.barWidth);
    EXPECT_EQ(g.bar1, 2);
    EXPECT_EQ(g.bar2, c.bar2);
    EXPECT_EQ(g.marker, c.marker);
    EXPECT_EQ(g.red, c.red);
    EXPECT_EQ(g.yellow, c.yellow);
    EXPECT_EQ(g.drawHeight, c.drawHeight);
    EXPECT_EQ(g.bottom, c.h);
  }
  const LevelMeterControl::Geometry g = LevelMeterControl::computeGeometry(20, 400, -3, -20);
  EXPECT_EQ(g.levelHeight(-60), 0);
  EXPECT_EQ(g.levelHeight(-90), 0);
  EXPECT_EQ(g.levelHeight(0), 400);
  EXPECT_EQ(g.levelHeight(12), 400);
  EXPECT_EQ(g.levelHeight(-9), 340);
  EXPECT_EQ(g.levelHeight(std::nanf("")), 0) << "a level that is no number reads as silence";
}

class LevelMeterControlTest : public PreviewFixture {
 protected:
  // A meter 20 pixels wide at the right of the 320 x 240 window, its full height: drawing height
  // 240, red threshold at 228 (-3 dB), yellow at 160 (-20 dB), ticks every 20 pixels.
  LevelMeterControlTest() : meter(list, nullptr, Render::RenderTaskType::EditPlayback, 300, 0, 0) {
    Window::WindowControl::layoutChildren(list);
  }
  // The colour at a height (the pixel row just above it) in bar 1 or 2.
  Platform::Draw::Color at(int32_t bar, int32_t height) {
    const int32_t x = 300 + (bar == 1 ? meter.geometry().bar1 : meter.geometry().bar2) + 3;
    return window.buffer->readPixel(x, meter.geometry().bottom - height - 1);
  }
  void expectBrush(int32_t bar, int32_t height, StyleBrushList::Index brush, const char* what) {
    const Platform::Draw::Color expected = meter.brushes.solid(brush).getColor();
    const Platform::Draw::Color c = at(bar, height);
    EXPECT_NEAR(c.r, expected.r, 1.5f / 255) << what << " bar " << bar << " height " << height;
    EXPECT_NEAR(c.g, expected.g, 1.5f / 255) << what << " bar " << bar << " height " << height;
    EXPECT_NEAR(c.b, expected.b, 1.5f / 255) << what << " bar " << bar << " height " << height;
  }

  LevelMeterControl meter;
};

TEST_F(LevelMeterControlTest, ZonesLightUpToThePeakWithTicksAndMarkers) {
  ASSERT_EQ(meter.geometry().red, 228);
  ASSERT_EQ(meter.geometry().yellow, 160);
  struct Sample {
    int32_t height;
    StyleBrushList::Index brush;
  };
  struct Case {
    const char* what;
    Render::LevelRecord::Channel channel;
    std::vector<Sample> samples;
  };
  using B = StyleBrushList;
  const Case cases[] = {
      {"-60 dB: every zone in its second colour",
       {-60, -60, -60, -60},
       {{50, B::LevelMeterGreenDim},
        {190, B::LevelMeterYellowDim},
        {235, B::LevelMeterRedDim},
        {0, B::LevelMeterGreenDim}}},
      {"0 dB: first colours to the top",
       {0, -60, -60, -60},
       {{50, B::LevelMeterGreen}, {190, B::LevelMeterYellow}, {235, B::LevelMeterRed}, {239, B::LevelMeterRed}}},
      // lh(-6) = 216: first yellow below it, second above, red untouched.
      {"-6 dB: first yellow up to its height",
       {-6, -60, -60, -60},
       {{50, B::LevelMeterGreen},
        {190, B::LevelMeterYellow},
        {215, B::LevelMeterYellow},
        {217, B::LevelMeterYellowDim},
        {235, B::LevelMeterRedDim}}},
      // Ticks at lh(-10) = 200 and lh(-55) = 20, one pixel under each height.
      {"ticks", {0, -60, -60, -60}, {{199, B::Background}, {19, B::Background}, {201, B::LevelMeterYellow}}},
      // The hold at -6 dB (216) is a 3-pixel band in the first colour of its zone over dim pixels;
      // the RMS at -30 dB (120) a band of the background.
      {"markers",
       {-60, -30, -6, -60},
       {{215, B::LevelMeterYellow},
        {213, B::LevelMeterYellow},
        {212, B::LevelMeterYellowDim},
        {119, B::Background},
        {117, B::Background},
        {116, B::LevelMeterGreenDim}}},
      {"a hold in the red zone",
       {-60, -60, -1, -60},
       {{234, B::LevelMeterRed}, {232, B::LevelMeterRedDim}, {226, B::LevelMeterYellowDim}}},  // lh(-1) = 236
  };
  for (const Case& c : cases) {
    meter.level.channels[0] = c.channel;
    meter.level.channels[1] = {-60, -60, -60, -60};
    meter.paint();
    for (const Sample& s : c.samples) {
      expectBrush(1, s.height, s.brush, c.what);
    }
    expectBrush(2, 50, B::LevelMeterGreenDim, c.what);  // the second channel stays silent
  }
  // Between and beside the bars: the background.
  const Platform::Draw::Color gap = window.buffer->readPixel(300 + 10, 100);
  const Platform::Draw::Color background = meter.brushes.solid(B::Background).getColor();
  EXPECT_NEAR(gap.g, background.g, 1.5f / 255);
}

}  // namespace
