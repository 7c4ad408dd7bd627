// The hint window on a real X server: its timeouts (through a stepped timer), its text limit and
// placement, and what the screen shows of it until the pointer moves.
#include "ui/window/ToolTips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "tests/ui/window/MouseTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/window/WindowControl.h"

namespace {

namespace Input = Platform::SyntheticInput;
using PopupTest::StandInTimer;
using Window::ToolTips;

class ToolTipsUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    ToolTips::setTimer(std::make_unique<StandInTimer>(timer));
  }
  void TearDown() override {
    ToolTips::setTimer(nullptr);
    PopupFixture::TearDown();
  }
  // ToolTips::show takes screen coordinates, while the tests think in client coordinates of the
  // main window.
  Platform::Point inside(int32_t x, int32_t y) const { return Platform::clientToScreen(window, {x, y}); }
  // The hint's rectangle once the toolkit has placed it at its new top-left corner and its size
  // has stayed the same for a few passes of the loop.
  Platform::Rect settledAt(Platform::Point corner) {
    Platform::Rect r, last;
    int steady = 0;
    EXPECT_TRUE(runUntil([&] {
      r = Platform::getWindowRect(ToolTips::window());
      const Platform::Rect client = Platform::getClientRect(ToolTips::window());
      // A toplevel is resized in steps, so the corner alone is not enough. The client size must
      // match the outer size, and a width of 1 does not count as a finished hint.
      const bool placed = r.left == corner.x && r.top == corner.y && client.width() == r.width() &&
                          client.height() == r.height() && r.width() > 1;
      // Any change or misplacement starts the count again. With widths 1, 80, 96, 96, 96, 96, 96
      // at the right corner, steady goes 0, 0, 0, 1, 2, 3, 4, and only the last pass ends the
      // wait.
      steady = placed && r == last ? steady + 1 : 0;
      last = r;
      return steady >= 4;
    })) << "placed at "
        << r.left << "," << r.top;
    return r;
  }

  StandInTimer::State timer;
};

TEST_F(ToolTipsUiTest, TimeoutsDecideWhatHidesTheHint) {
  enum class Then { Fire, Move };
  struct Case {
    const char* name;
    std::vector<int32_t> timeouts;  // given in turn by shows of the same hint
    uint32_t armedMs;               // what the timer holds afterwards (0: nothing)
    // Fire elapses the timer; Move calls the hook that pointer movement uses.
    Then then;
    bool shownAfter;
  };
  const Case cases[] = {
      {"a positive timeout hides it when it elapses", {700}, 700, Then::Fire, false},
      {"a positive timeout survives movement", {700}, 700, Then::Move, true},
      {"a negative timeout hides it at the first movement", {-1}, 0, Then::Move, false},
      {"a negative timeout arms nothing", {-1}, 0, Then::Fire, true},
      {"a timeout of 0 survives movement", {0}, 0, Then::Move, true},
      {"a timeout of 0 stops an armed timer", {700, 0}, 0, Then::Fire, true},
      {"a later positive timeout re-arms with its own time", {700, 200}, 200, Then::Fire, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text and place stay the same within a row, so only the timeout differs and the last show
    // decides. For {700, 0} the first show arms 700 ms and the second must leave the timer with
    // nothing.
    for (int32_t timeout : c.timeouts) ToolTips::show(inside(20, 20), L"ヒント", timeout);
    ASSERT_TRUE(ToolTips::isShown());
    EXPECT_EQ(timer.armedMs, c.armedMs);
    EXPECT_EQ(ToolTips::storedTimeout(), c.timeouts.back());
    // In the rows where nothing is armed, firing must change nothing. Movement comes straight
    // through the mouse service's hook, so no real pointer is needed here.
    if (c.then == Then::Fire) {
      StandInTimer::fire(timer);
    } else {
      (*mouse)->hooks.hideTooltipWithNegativeTimeout();
    }
    EXPECT_EQ(ToolTips::isShown(), c.shownAfter);
    // For rows whose hint has already gone this is a second hide, which must give the same result.
    // It also lets each row start from a hidden hint with no timeout.
    ToolTips::hide();
    EXPECT_EQ(ToolTips::storedTimeout(), 0);
    EXPECT_EQ(timer.armedMs, 0u) << "hiding stops the timer";
  }
}

TEST_F(ToolTipsUiTest, TheTextIsCutAndTheSameTextOnlyMovesTheHint) {
  std::wstring longText(1500, L'x');
  // The alphabet repeats every 26 letters, so text cut from the wrong end or starting at the wrong
  // place would differ too, not just text of the wrong length.
  for (size_t i = 0; i < longText.size(); ++i) longText[i] = static_cast<wchar_t>(L'a' + i % 26);
  ToolTips::show(inside(10, 10), longText, 0);
  // Of the 1500 characters the first 1023 stay.
  EXPECT_EQ(ToolTips::text(), longText.substr(0, 1023));

  ToolTips::show(inside(10, 10), L"一行目\n二行目", 0);
  // Read after the two-line text was set, so the next show of the same text must leave the counter
  // exactly here.
  const uint64_t updates = ToolTips::textUpdates();
  const Platform::Rect first = settledAt(inside(10, 10));
  ToolTips::show(inside(50, 70), L"一行目\n二行目", 0);
  EXPECT_EQ(ToolTips::textUpdates(), updates) << "the same text is not set again";
  const Platform::Rect moved = settledAt(inside(50, 70));
  EXPECT_EQ(moved.width(), first.width());
  EXPECT_EQ(moved.height(), first.height());

  ToolTips::show(inside(50, 70), L"一行目", 0);
  EXPECT_EQ(ToolTips::textUpdates(), updates + 1);
  // The toolkit shrinks the window in a later pass of the loop, so the height is polled against
  // the one measured with two lines.
  EXPECT_TRUE(runUntil([&] { return Platform::getClientRect(ToolTips::window()).height() < moved.height(); }))
      << "one line is lower than two";
}

TEST_F(ToolTipsUiTest, OnlyTheRightScreenEdgePushesTheHintBack) {
  const Platform::Rect screen = Platform::getVirtualScreen();
  // Shown well away from the edge first: the hint's natural width is needed to work out where the
  // edge will push it.
  ToolTips::show({200, 300}, L"右端のヒント", 0);
  const int32_t width = settledAt({200, 300}).width();
  // A hint of 10 pixels or less would fit at screen.right - 10 and nothing would be pushed.
  ASSERT_GT(width, 10);
  ToolTips::show({screen.right - 10, 300}, L"右端のヒント", 0);
  // With a screen 1920 wide and a hint of 90, the request at 1910 ends at 1830, so the right edge
  // lies exactly on 1920.
  EXPECT_EQ(settledAt({screen.right - width, 300}).right, screen.right);

  ToolTips::show({200, screen.bottom - 5}, L"右端のヒント", 0);
  settledAt({200, screen.bottom - 5});  // the bottom edge moves nothing

  const Platform::Rect host = Platform::getWindowRect(window);
  // The two texts are joined by one space. The hint goes to the window's left edge, one pixel
  // below its bottom, and gets a timeout of 3000 ms.
  ToolTips::showBelowWindow(window, L"設定", L"1280x720");
  EXPECT_EQ(ToolTips::text(), L"設定 1280x720");
  settledAt({host.left, host.bottom + 1});
  EXPECT_EQ(timer.armedMs, 3000u);
}

class Plain final : public Window::WindowControl {
 public:
  using WindowControl::WindowControl;
  void paint() override {}
};

TEST_F(ToolTipsUiTest, AHintShowsOnScreenAtItsPointAndGoesAtTheFirstRealMove) {
  ASSERT_TRUE(Input::available());
  Window::MouseRect area{0, 0, kW, kH};
  Window::WindowControlList list(window, **service, 0, &area, &area);
  // The hint must appear beside this control: its left 100 plus its width 80 plus a gap of 2 gives
  // x = 182, at the control's own top of 120.
  Plain control(list, 100, 120, 80, 24);
  Window::WindowControl::layoutChildren(list);

  // The pointer is parked away from the control and the hint, so that the later move onto the hint
  // is a real one.
  const Platform::Point rest = inside(400, 400);
  Input::movePointer(rest.x, rest.y);
  ASSERT_TRUE(runUntil([] { return true; }));
  control.showToolTip(L"ボタンのヒント");
  const Platform::Rect tip = settledAt(inside(100 + 80 + 2, 120));
  // Painting arrives through the loop, so the first pixel is waited for; the two pixels after it
  // can then be read at once.
  EXPECT_TRUE(screenShows(tip.left, tip.top, PopupTest::kBorder));
  // The rectangle's right and bottom are exclusive, so the last pixel of the frame is one less in
  // both directions.
  EXPECT_EQ(screenPixel(tip.right - 1, tip.bottom - 1), PopupTest::kBorder);
  EXPECT_EQ(screenPixel(tip.left + 2, tip.bottom - 2), PopupTest::kBackground);
  EXPECT_TRUE(ToolTips::isShown());

  // Shown again to go at the next move; the pointer over the hint reaches the main window below.
  ToolTips::show({tip.left, tip.top}, L"ボタンのヒント", -1);
  // Taken just outside the hint as a sample of what the main window paints there; the spot the
  // hint covered must show this value once it is gone.
  const uint32_t under = screenPixel(tip.left - 1, tip.top);
  MouseTest::Log log;
  // The probe covers the main window's whole area and logs what reaches it, so its log tells
  // whether the hint let the move through.
  MouseTest::Probe below("below", log, {0, 0, kW, kH}, 5, window);
  Input::movePointer(tip.left + 3, tip.top + 3);
  const Platform::Point client = Platform::screenToClient(window, {tip.left + 3, tip.top + 3});
  // The expected entry holds client coordinates of the main window, so a move reported relative to
  // the hint's own window would not match.
  const std::string reached = "below move " + MouseTest::point(client.x, client.y);
  EXPECT_TRUE(runUntil([&] { return std::find(log.begin(), log.end(), reached) != log.end(); }))
      << "the move over the hint reaches the main window: " << testing::PrintToString(log);
  EXPECT_FALSE(ToolTips::isShown());
  EXPECT_TRUE(screenShows(tip.left, tip.top, under)) << "the main window shows again where the hint was";
}

}  // namespace
