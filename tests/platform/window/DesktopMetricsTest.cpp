/*
 * Checks that the metrics report unknown values without a display, and that the DPI is read out of
 * X resource text.
 */
#include "platform/window/DesktopMetrics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

TEST(DesktopMetricsTest, WithoutADisplayEveryValueIsUnknown) {
  // Both variables go, because GTK can reach a display through either one.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const Platform::DesktopMetrics::Metrics m = Platform::DesktopMetrics::query();
  EXPECT_FALSE(m.display);
  EXPECT_EQ(m.doubleClickTime, -1);
  EXPECT_EQ(m.dragThreshold, -1);
  EXPECT_EQ(m.caretBlinkTime, -1);
  EXPECT_EQ(m.keyRepeatDelay, -1);
  EXPECT_EQ(m.keyRepeatInterval, -1);
  EXPECT_EQ(m.screenWidth, -1);
  EXPECT_EQ(m.dpi, 0.0);
}

TEST(DesktopMetricsTest, DpiFromTheResourceDatabase) {
  const std::pair<const char*, double> cases[] = {
      {"Xft.dpi:\t144\n", 144.0}, {"Xcursor.size: 24\nXft.dpi: 120.5\nXft.antialias: 1\n", 120.5},
      {"Xft.dpi: abc\n", 0.0},    {"Xft.dpi: -3\n", 0.0},
      {"Xft.hinting: 1\n", 0.0},  {"", 0.0},
  };
  // Text that is no number, a negative number and a missing entry all give 0.0, the value for
  // unknown.
  for (const auto& [text, dpi] : cases) EXPECT_DOUBLE_EQ(Platform::DesktopMetrics::dpiFromResources(text), dpi) << text;
  EXPECT_EQ(Platform::DesktopMetrics::dpiFromResources(nullptr), 0.0);
}

}  // namespace
