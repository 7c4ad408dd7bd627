// The buttons in a back buffer, driven through the mouse service on a stand-in desktop: the state
// brushes, the press that acts before the release, toggles, the clear mark and the repeat timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Timer.h"
#include "platform/window/MainLoop.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/window/Icons.h"

namespace {

using namespace ControlTest;
using Control::ButtonControl;

// The tests share the fixture's list, mouse and back buffer. Pointer calls and pixel checks use
// the coordinates of the whole buffer, so a check inside a control adds the control's own position
// to the offset.
class ButtonControlTest : public ControlTest::ControlFixture {};

TEST_F(ButtonControlTest, TheFaceTakesTheBrushOfEachState) {
  Control::TextButtonControl button(list, 20, 20, 60, 30, 0);
  button.onClick = [](ButtonControl&) {};
  // The cases form one sequence: each starts from the pointer and button state the one before
  // left, so they can't be reordered. The pointer cases don't call paint themselves, which also
  // checks that the control repaints on the event.
  const struct {
    const char* state;
    std::function<void()> enter;
    uint32_t face;
  } cases[] = {
      {"at rest", [&] { button.paint(); }, kButtonBody},
      {"hovered", [&] { move(30, 30); }, kButtonHover},
      {"pressed", [&] { down(30, 30); }, kButtonPress},
      {"released, still under the pointer", [&] { up(30, 30); }, kButtonHover},
      {"left", [&] { move(200, 200); }, kButtonBody},
      {"disabled",
       [&] {
         // Setting the field directly is no pointer event, so this case paints by hand.
         button.enabled = false;
         button.paint();
       },
       kButtonDisable},
  };
  for (const auto& c : cases) {
    c.enter();
    // Both points lie in the button, which covers 20..80 by 20..50: (28, 44) is on the face near
    // the lower left corner, and (20, 35) is on the left frame line.
    expectPixel(20 + 8, 20 + 24, c.face, c.state);
    expectPixel(20 + 0, 20 + 15, kBorder, (std::string(c.state) + ": the frame").c_str());
  }
}

TEST_F(ButtonControlTest, TheClickRunsAtThePressBeforeTheRelease) {
  Control::IconButtonControl button(list, 10, 10, 20, 20);
  std::vector<std::string> log;
  button.onClick = [&](ButtonControl& b) {
    log.push_back(std::string("click, pressed ") + (b.pressed ? "yes" : "no"));
  };
  down(15, 15);
  // This is checked before the button goes up, which is what proves that the press alone ran the
  // handler.
  ASSERT_EQ(log, std::vector<std::string>{"click, pressed yes"});
  EXPECT_EQ(mouse->pressTarget, &button);
  EXPECT_TRUE(mouse->dragStarted) << "the press never waits for the drag threshold";
  up(15, 15);
  EXPECT_EQ(log.size(), 1u) << "the release clicks nothing more";
  EXPECT_FALSE(button.pressed);

  button.enabled = false;
  down(15, 15);
  up(15, 15);
  EXPECT_EQ(log.size(), 1u) << "a disabled button takes no press";
}

TEST_F(ButtonControlTest, IconButtonBackgroundAndIconBrushes) {
  Control::IconButtonControl button(list, 0, 0, 40, 40);
  button.icon = &Media::Icons::Square;  // covers 10..30
  const struct {
    const char* name;
    bool framed;
    // An empty slot means that no brush of its own is set, so the expected colours show which
    // state or text colour steps in.
    Control::BrushSlot background, icon;
    bool hover;
    uint32_t face;  // 0: nothing painted there
    uint32_t ink;
  } cases[] = {
      {"plain: the icon takes the state brush", false, {}, {}, false, 0, kButtonBody},
      {"plain with a background", false, Window::StyleBrushList::Grouping, {}, false, kGrouping, kButtonBody},
      {"framed: state face, text icon", true, Window::StyleBrushList::Grouping, {}, false, kButtonBody, kText},
      {"both brushes at rest", false, Window::StyleBrushList::Grouping, Window::StyleBrushList::TitleHeader, false,
       kGrouping, kTitleHeader},
      {"both brushes hovered", false, Window::StyleBrushList::Grouping, Window::StyleBrushList::TitleHeader, true,
       kButtonHover, kTitleHeader},
      {"icon brush alone", false, {}, Window::StyleBrushList::TitleHeader, false, kButtonBody, kTitleHeader},
  };
  for (const auto& c : cases) {
    {
      // Each case starts from a transparent buffer. Without that, a background left by an earlier
      // case would still be there where a plain button paints nothing. The inner braces end this
      // drawing scope before the button paints.
      Media::RenderTarget::DrawScope scope(target, 0, 0, 320, 240, true);
      target.getTarget()->clear({0, 0, 0, 0});
    }
    button.framed = c.framed;
    button.backgroundBrush = c.background;
    button.iconBrush = c.icon;
    // The hover flag is set directly and no pointer moves, so only the brush choice is tested.
    button.hovered = c.hover;
    button.paint();
    if (c.face) {
      expectPixel(5, 5, c.face, c.name);
    } else {
      // An alpha below one 8-bit step counts as unpainted.
      EXPECT_LT(at(5, 5).a, 1.0f / 255) << c.name;
    }
    // The icon covers 10..30 both ways, so (20, 20) falls on its ink while (5, 5) above shows only
    // the background.
    expectPixel(20, 20, c.ink, c.name);
  }
}

TEST_F(ButtonControlTest, ACheckButtonTogglesAndKeepsItsFrame) {
  Control::CheckButtonControl check(list, 10, 10, 40, 40);
  int changes = 0;
  // The handler expects the checked state, so it suits only the first toggle; it is removed before
  // the click that unchecks.
  check.setOnChange([&](Control::CheckButtonControl& c) {
    ++changes;
    EXPECT_TRUE(c.checked) << "the change handler sees the new state";
  });
  down(45, 45);
  up(45, 45);
  EXPECT_TRUE(check.checked);
  EXPECT_EQ(changes, 1);
  // The pointer has to leave first, because a hovered face would not show the brush used at rest.
  move(200, 200);
  check.paint();
  // Checked and framed at rest: the button body, not the normal brush.
  expectPixel(10 + 36, 10 + 36, kButtonBody, "checked face");
  expectPixel(10 + 0, 10 + 20, kBorder, "frame");
  check.onChange = nullptr;
  down(45, 45);
  up(45, 45);
  EXPECT_FALSE(check.checked);
  move(200, 200);
  check.paint();
  expectPixel(10 + 36, 10 + 36, kGrouping, "unchecked face: the normal brush");
  expectPixel(10 + 0, 10 + 20, kBorder, "the frame stays when unchecked");
  // The button is still unchecked here, so the provider's brush has to win over the normal brush
  // just seen.
  check.brushProvider = [] { return Control::BrushSlot(Window::StyleBrushList::TitleHeader); };
  check.paint();
  expectPixel(10 + 36, 10 + 36, kTitleHeader, "the provider's brush at rest");
}

TEST_F(ButtonControlTest, TheClearMarkShowsOnlyWithAClearHandlerAndClearsOnIt) {
  Control::TextClearButtonControl label(list, 100);
  label.anchorW = 100;
  label.anchorH = 20;
  // The anchors take effect only through the layout, so it must run before any pointer position is
  // meaningful.
  Window::WindowControl::layoutChildren(list);  // (100, 0) to (200, 20)
  move(120, 10);
  EXPECT_FALSE(label.clearArmed) << "no clear mark without onClear";
  // Moving away between the steps makes each return to (120, 10) a fresh entry, under the handlers
  // and the permission set by then.
  move(300, 200);

  int clears = 0;
  bool allowed = false;
  label.onClear = [&](int32_t, int32_t) { ++clears; };
  label.canClear = [&] { return allowed; };
  move(120, 10);
  EXPECT_FALSE(label.clearArmed) << "the owner cannot clear";
  move(300, 200);
  allowed = true;
  move(120, 10);
  EXPECT_TRUE(label.clearArmed);
  EXPECT_FALSE(label.clearHover);
  // x = 120 is 20 within the label, well left of the mark, so this press must leave the count
  // alone.
  down(120, 10);
  up(120, 10);
  EXPECT_EQ(clears, 0) << "a press beside the mark";
  // The label starts at 100, so 195 is 95 within it, past the limit of 82 (width 100 less height
  // 20 plus 2).
  move(195, 10);  // the mark spans x >= w - h + 2 = 82
  EXPECT_TRUE(label.clearHover);
  expectPixel(100 + 85, 3, kButtonHover, "the hovered mark");
  down(195, 10);
  // The count is read before the release: the mark, too, acts at the press.
  EXPECT_EQ(clears, 1);
  EXPECT_FALSE(label.clearArmed);
  up(195, 10);
}

TEST_F(ButtonControlTest, TheWheelButtonAsksItsOwner) {
  Control::TextButtonWheelControl button(list, 0, 0, 50, 20, 0);
  std::vector<int32_t> deltas;
  wheel(10, 10, 120);
  EXPECT_TRUE(deltas.empty()) << "nothing without a handler";
  button.wheelHandler = [&](Control::TextButtonWheelControl&, int32_t delta) { deltas.push_back(delta); };
  bool accept = false;
  // The handler is already in place here, so an empty list can only come from the refusal.
  button.acceptWheel = [&](Control::TextButtonWheelControl&) { return accept; };
  wheel(10, 10, -120);
  EXPECT_TRUE(deltas.empty()) << "refused by acceptWheel";
  accept = true;
  wheel(10, 10, -120);
  EXPECT_EQ(deltas, std::vector<int32_t>{-120});
}

// Runs the main loop's timers for the given time.
void runTimers(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    Platform::MainLoop::iterate(false);
    // The short sleep keeps the wait from spinning a core between two looks at the timers.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(ButtonControlTest, AHeldRepeatButtonClicksAtThePressAfterTheDelayAndPerInterval) {
  // The times are fixed here because the limits below are worked out from them.
  settings->keyRepeatDelay = 250;
  settings->keyRepeatInterval = 50;
  Control::RepeatClickButtonControl button(list, &Media::Icons::Play);
  button.anchorW = 20;
  button.anchorH = 20;
  Window::WindowControl::layoutChildren(list);
  std::vector<std::string> log;
  std::vector<std::chrono::steady_clock::time_point> clicks;
  button.onPress = [&](Control::RepeatClickButtonControl&) { log.push_back("press"); };
  button.onClick = [&](ButtonControl&) {
    log.push_back("click");
    clicks.push_back(std::chrono::steady_clock::now());
  };
  button.onRelease = [&](Control::RepeatClickButtonControl&) { log.push_back("release"); };
  const auto start = std::chrono::steady_clock::now();
  down(5, 5);
  ASSERT_EQ(log, (std::vector<std::string>{"press", "click"}));
  // 200 ms stays below the delay of 250, so only the click of the press itself may have run.
  runTimers(std::chrono::milliseconds(200));
  EXPECT_EQ(clicks.size(), 1u) << "nothing before the delay";
  // This brings the hold to about 600 ms. Clicks at 0, 250, 300 and so on up to 600 make nine, one
  // below the upper limit checked further down.
  runTimers(std::chrono::milliseconds(400));
  up(5, 5);
  // It has to be an assertion that ends the test, since the next check reads the second entry.
  ASSERT_GE(clicks.size(), 3u);
  EXPECT_GE(clicks[1] - start, std::chrono::milliseconds(240)) << "the first repeat after the delay";
  // About seven repeats fit the remaining time; a loaded machine may lose a few.
  EXPECT_LE(clicks.size(), 10u);
  EXPECT_EQ(log.back(), "release");
  const size_t clicked = clicks.size();
  // 150 ms spans three intervals, so a timer still running would show up as more clicks.
  runTimers(std::chrono::milliseconds(150));
  EXPECT_EQ(clicks.size(), clicked) << "released: the repeat stopped";
  EXPECT_EQ(std::count(log.begin(), log.end(), "release"), 1);
}

TEST_F(ButtonControlTest, ARepeatButtonDestroyedWhileHeldStopsItsTimer) {
  // The count is compared with this starting value, not with zero, so timers that already exist
  // don't matter.
  const size_t timers = System::Timer::registrySize();
  // The counter lives outside the block because it is read after the button is gone.
  int clicks = 0;
  {
    Control::RepeatClickButtonControl button(list, nullptr);
    button.anchorW = 20;
    button.anchorH = 20;
    Window::WindowControl::layoutChildren(list);
    button.onClick = [&](ButtonControl&) { ++clicks; };
    down(5, 5);
    EXPECT_TRUE(button.repeatTimer.isSet());
    EXPECT_EQ(System::Timer::registrySize(), timers + 1);
  }
  EXPECT_EQ(System::Timer::registrySize(), timers);
  // The mouse service must have dropped the button as well, since the release at the end comes
  // after its destruction.
  EXPECT_EQ(mouse->pressTarget, nullptr);
  // Waiting 100 ms past the delay covers the moment the first repeat would have come. The one
  // click expected is that of the press.
  runTimers(std::chrono::milliseconds(settings->keyRepeatDelay + 100));
  EXPECT_EQ(clicks, 1);
  up(5, 5);
}

TEST_F(ButtonControlTest, TheIconSquareOfATextButtonTakesItsOwnPress) {
  Control::TextIconButtonControl button(list, 10, 10, 120, 24);
  Platform::Draw::Bitmap picture(8, 8);
  std::vector<std::string> log;
  button.onClick = [&](ButtonControl&) { log.push_back("click"); };
  button.onIconClick = [&](Control::TextIconButtonControl&, int32_t x, int32_t y) {
    log.push_back("icon " + MouseTest::point(x, y));
  };
  // The same point is pressed again once there is a picture; only then does it belong to the
  // square.
  down(120, 20);
  up(120, 20);
  EXPECT_EQ(log, std::vector<std::string>{"click"}) << "without a picture there is no square";
  EXPECT_FALSE(button.iconArea.visible);
  button.iconBitmap = &picture;
  // The square is laid out again here, after the picture is set, and the checks below rely on
  // that.
  button.resize();
  EXPECT_TRUE(button.iconArea.visible);
  EXPECT_EQ(button.iconArea.rect.left, 10 + 120 - 24);
  EXPECT_EQ(button.iconArea.rect.width, 24);
  down(120, 20);
  up(120, 20);
  // The square's corner is at (106, 10), so the press at (120, 20) arrives as (14, 10).
  EXPECT_EQ(log.back(), "icon 14,10") << "the square's own coordinates";
  down(50, 20);
  up(50, 20);
  EXPECT_EQ(log.back(), "click");
  move(300, 200);
  button.paint();
  // x = 107 is one pixel inside the square's left edge at 106.
  expectPixel(10 + 97, 10 + 5, kButtonBody, "the square at rest: the face shows through");
  button.iconActive = true;
  button.paint();
  expectPixel(10 + 97, 10 + 5, kButtonPress, "an active square");
  // The active state is taken back first, so that the colour below can come only from hovering.
  button.iconActive = false;
  move(125, 30);
  expectPixel(10 + 97, 10 + 5, kButtonHover, "a hovered square");
}

}  // namespace
