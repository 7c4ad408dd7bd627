/*
 * Checks that under an X server the metrics hold usable values, and that asking twice gives the
 * same answers.
 */
#include "platform/window/DesktopMetrics.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DesktopMetricsUiTest, ADisplayGivesEveryInputSetting) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under an X server";
  const Platform::DesktopMetrics::Metrics m = Platform::DesktopMetrics::query();
  ASSERT_TRUE(m.display);
  EXPECT_GT(m.doubleClickTime, 0);
  // A threshold of 0 is accepted; -1, the value for unknown, is not. The DPI may stay 0.0 even
  // with a display.
  EXPECT_GE(m.dragThreshold, 0);
  EXPECT_GT(m.caretBlinkTime, 0);
  EXPECT_GT(m.keyRepeatDelay, 0);
  EXPECT_GT(m.keyRepeatInterval, 0);
  EXPECT_GT(m.screenWidth, 0);
  EXPECT_GT(m.screenHeight, 0);
  EXPECT_GE(m.dpi, 0.0);
  // A second query finds GTK ready and gives the same answers.
  const Platform::DesktopMetrics::Metrics again = Platform::DesktopMetrics::query();
  EXPECT_EQ(again.screenWidth, m.screenWidth);
  EXPECT_EQ(again.doubleClickTime, m.doubleClickTime);
}

}  // namespace
