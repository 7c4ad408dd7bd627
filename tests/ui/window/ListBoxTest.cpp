// The drop-down list's size and placement, without a display.
#include "ui/window/ListBox.h"

#include <gtest/gtest.h>

namespace {

using Window::ListBox;

TEST(ListBoxTest, TheHeightFollowsTheEntriesUpToAQuarterOfTheMainWindowAndAtLeast256Pixels) {
  struct Case {
    int32_t mainHeight, count, itemHeight, height;
  };
  const Case cases[] = {
      {800, 100, 16, 260},   // max(200, 256) + 4: scrolls
      {800, 3, 16, 52},      // the entries alone
      {1600, 100, 16, 404},  // a quarter of a tall window
      {1600, 20, 16, 324},   // fits below the quarter
      {800, 16, 16, 260},    // exactly the minimum
      {800, 0, 16, 4},       // an empty list is its frame
      {0, 100, 16, 260},     // no main window: the minimum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListBox::listHeight(c.mainHeight, c.count, c.itemHeight), c.height)
        << c.mainHeight << " " << c.count << " x " << c.itemHeight;
  }
}

TEST(ListBoxTest, AListThatWouldPassTheScreenBottomOpensAboveItsAnchor) {
  struct Case {
    int32_t screenY, anchorHeight, height, screenBottom, top;
  };
  const Case cases[] = {
      {100, 20, 260, 1080, 120},  // below the anchor
      {800, 20, 260, 1080, 820},  // ending exactly at the bottom still fits
      {801, 20, 260, 1080, 541},  // one pixel past it: above the point
      {1000, 20, 52, 1080, 1020}, {1050, 20, 52, 1080, 998},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListBox::listTop(c.screenY, c.anchorHeight, c.height, c.screenBottom), c.top)
        << c.screenY << " + " << c.anchorHeight << " + " << c.height << " against " << c.screenBottom;
  }
}

}  // namespace
