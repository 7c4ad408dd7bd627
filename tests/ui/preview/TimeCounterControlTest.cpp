// The time counter: the text of its time source, its width from the font, and the text centred.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "graphics/ResourceText.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/preview/TimeCounterControl.h"

namespace {

using Component::TimeCounterControl;

class TimeCounterControlTest : public ControlTest::ControlFixture {
 protected:
  TimeCounterControlTest() : counter(list, 10) { Window::WindowControl::layoutChildren(list); }

  TimeCounterControl counter;
};

TEST_F(TimeCounterControlTest, ShowsTheSourcesTimeOrZero) {
  counter.paint();
  EXPECT_EQ(counter.text(), L"00:00:00.00") << "no source";
  struct Case {
    double seconds;
    const wchar_t* text;
  };
  for (const Case& c : {Case{1.5, L"00:00:01.50"}, Case{-2.25, L"-00:00:02.25"}, Case{3725.5, L"01:02:05.50"},
                        Case{0, L"00:00:00.00"}}) {
    counter.setTimeSource([&c] { return c.seconds; });
    counter.paint();
    EXPECT_EQ(counter.text(), c.text) << c.seconds;
  }
}

TEST_F(TimeCounterControlTest, IsAsWideAsTheLongestTimeAndDrawsItCentred) {
  const int32_t width =
      Resource::TextLayout::getSize(*counter.fontEntry(TimeCounterControl::kPreviewTimeFont).get(), L"00:00:00.00");
  EXPECT_EQ(counter.controlRect.width, width + 2);
  EXPECT_EQ(counter.controlRect.left, 10);
  EXPECT_EQ(counter.controlRect.height, 240);

  counter.setTimeSource([] { return 1.5; });
  counter.paint();
  // The text's pixels: inside the counter, about as far from its left edge as from its right.
  std::optional<int32_t> left, right, top, bottom;
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      if (at(x, y).r < 0.5f) continue;  // the background is dark, the text light
      left = std::min(left.value_or(x), x);
      right = std::max(right.value_or(x), x);
      top = std::min(top.value_or(y), y);
      bottom = std::max(bottom.value_or(y), y);
    }
  }
  ASSERT_TRUE(left && right && top && bottom) << "no text drawn";
  EXPECT_GE(*left, 10);
  EXPECT_LT(*right, 10 + counter.controlRect.width);
  EXPECT_NEAR((*left - 10) - (10 + counter.controlRect.width - 1 - *right), 0, 3);
  EXPECT_NEAR((*top + *bottom) / 2.0, 120, 6) << "the middle of the height";
  ControlTest::Color outside = at(5, 120);
  EXPECT_LT(outside.r, 0.5f) << "nothing left of the counter";
}

}  // namespace
