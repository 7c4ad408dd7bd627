// The drop-down list on a real X server, driven by XTest and checked on the screen: hovering picks
// and paints an entry, clicks apply it, the wheel scrolls, Esc and a press outside close it.
#include "ui/window/ListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "tests/ui/window/MouseTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"

namespace {

namespace Input = Platform::SyntheticInput;
using Window::ListBox;

constexpr uint32_t kEscape = 0xff1b, kControl = 0xffe3;  // X key symbols

// The list is reached through static calls, so its state outlives a single call and is shared by
// all tests here. The fixture itself holds only where the list should appear and which commands
// ran.
class ListBoxUiTest : public PopupTest::PopupFixture {
 protected:
  // Fills the list with count entries whose commands note their index, and opens it below a
  // 20-pixel anchor at (100, 100) of the main window.
  void open(int32_t count, int32_t selected = -1) {
    ListBox::initialize();
    for (int32_t i = 0; i < count; ++i) {
      // The index is captured by value, so each command reports its own entry even though the loop
      // has moved on by the time it runs.
      const int32_t index = ListBox::addString(L"項目 " + std::to_wstring(i));
      ListBox::setCommand(index, [this, index] { ran.push_back(index); });
    }
    ListBox::setSelectedIndex(selected);
    ListBox::show(window, 100, 100, 200, 20, nullptr);
    ASSERT_TRUE(ListBox::isOpen());
    // The anchor's top at 100 plus its height of 20 gives the list's expected top edge, 120, in
    // client coordinates.
    list = Platform::clientToScreen(window, {100, 120});
    // The X server applies place and size some time after show() returns, so the tests read rows
    // and pixels only once both match.
    ASSERT_TRUE(runUntil([&] {
      const Platform::Rect r = Platform::getWindowRect(ListBox::window());
      return r.left == list.x && r.top == list.y && Platform::getClientRect(ListBox::window()).width() == 200;
    }));
    // The corner pixel belongs to the border. Seeing it proves that the list is painted, not
    // merely placed.
    ASSERT_TRUE(screenShows(list.x, list.y, PopupTest::kBorder)) << "the list is drawn";
  }
  // The screen point in the middle of a visible row, near its right end (clear of the text).
  Platform::Point row(int32_t visibleRow) const {
    // The frame takes 2 pixels on each side, and the scroll bar takes more once the rows together
    // exceed 256 pixels. With no bar, rowsRight is 198 and x is list.x + 194; for row 3 at a
    // height of 16, y is list.y + 2 + 48 + 8.
    const int32_t h = ListBox::itemHeight();
    const int32_t rowsRight = 200 - 2 - (ListBox::count() * h > 256 ? ListBox::kScrollBarWidth : 0);
    return {list.x + rowsRight - 4, list.y + 2 + visibleRow * h + h / 2};
  }
  // Only sends the input. The list reacts when the loop next runs, so callers follow this with
  // runUntil().
  void click(Platform::Point p) {
    Input::movePointer(p.x, p.y);
    Input::button(1, true);
    Input::button(1, false);
  }

  Platform::Point list;
  std::vector<int32_t> ran;
};

TEST_F(ListBoxUiTest, HoverPaintsTheEntryAndAClickAppliesItAndCloses) {
  ASSERT_TRUE(Input::available());
  ASSERT_NO_FATAL_FAILURE(open(10));
  EXPECT_EQ(ListBox::listHeight(kH, 10, ListBox::itemHeight()), Platform::getWindowRect(ListBox::window()).height());
  // Row 3 is also entry 3, because a freshly opened list of ten starts at its first entry.
  const Platform::Point third = row(3);
  Input::movePointer(third.x, third.y);
  EXPECT_TRUE(runUntil([] { return ListBox::currentIndex() == 3; }));
  EXPECT_TRUE(screenShows(third.x, third.y, PopupTest::kTextSelect));
  // Read once without waiting, as the line before has already waited for the hover to be painted.
  EXPECT_EQ(screenPixel(row(2).x, row(2).y), PopupTest::kBackground);
  EXPECT_TRUE(ran.empty()) << "hovering applies nothing";

  click(third);
  EXPECT_TRUE(runUntil([] { return !ListBox::isOpen(); }));
  EXPECT_EQ(ran, std::vector<int32_t>{3});
  EXPECT_EQ(ListBox::count(), 0) << "closing empties the list";
  // A capture left behind would keep directing the mouse to a list that is gone.
  EXPECT_EQ(Platform::getCapture(), nullptr);
  EXPECT_TRUE(runUntil([&] { return Platform::getFocus() == window; }))
      << "the keys go back to the window that opened it";
  EXPECT_TRUE(screenShows(third.x, third.y, PopupTest::kBackground)) << "the main window shows again";
}

TEST_F(ListBoxUiTest, CtrlClickAppliesAndKeepsItOpenUntilEscape) {
  ASSERT_TRUE(Input::available());
  ASSERT_NO_FATAL_FAILURE(open(10, 5));
  EXPECT_EQ(ListBox::currentIndex(), 5) << "it opens at the selected entry";
  // Ctrl is held around the press and the release, then let go before the checks so that it does
  // not stay down for the following input.
  Input::key(kControl, true);
  click(row(1));
  Input::key(kControl, false);
  // Waits for the command first: only after it has run does an open list show that the click did
  // not close it.
  EXPECT_TRUE(runUntil([&] { return !ran.empty(); }));
  EXPECT_EQ(ran, std::vector<int32_t>{1});
  EXPECT_TRUE(ListBox::isOpen());

  Input::key(kEscape, true);
  Input::key(kEscape, false);
  EXPECT_TRUE(runUntil([] { return !ListBox::isOpen(); }));
  EXPECT_EQ(ran, std::vector<int32_t>{1}) << "Esc applies nothing";
}

TEST_F(ListBoxUiTest, ReturnChoosesTheEntryTheArrowsPicked) {
  ASSERT_TRUE(Input::available());
  // X key symbols again. Starting from entry 3, two presses of Down lead to entry 5.
  constexpr uint32_t kDown = 0xff54, kReturn = 0xff0d;
  ASSERT_NO_FATAL_FAILURE(open(10, 3));
  for (int i = 0; i < 2; ++i) {
    Input::key(kDown, true);
    Input::key(kDown, false);
  }
  EXPECT_TRUE(runUntil([] { return ListBox::currentIndex() == 5; }));
  EXPECT_TRUE(ran.empty()) << "the arrows only pick";
  Input::key(kReturn, true);
  Input::key(kReturn, false);
  EXPECT_TRUE(runUntil([] { return !ListBox::isOpen(); }));
  EXPECT_EQ(ran, std::vector<int32_t>{5});
}

TEST_F(ListBoxUiTest, TheListIsAsWideAsItsWidestEntryWithinTheScreen) {
  ASSERT_TRUE(Input::available());
  const Platform::Rect screen = Platform::getWorkArea(Platform::clientToScreen(window, {100, 100}));
  // A name of 46 characters is well over 300 pixels in any of the shipped fonts' sizes.
  const struct {
    std::wstring entry;
    // The bounds for the window's width. A short entry keeps the 200 pixels asked for, a long one
    // widens the list but stays below the screen's width, and 2000 letters are cut to exactly that
    // width.
    int32_t least, most;
  } cases[] = {
      {L"短い", 200, 200},
      {L"とても長いフォントの名前 Noto Sans CJK JP Bold Italic", 300, screen.width() - 1},
      {std::wstring(2000, L'W'), screen.width(), screen.width()},
  };
  for (const auto& c : cases) {
    ListBox::initialize();
    ListBox::addString(L"a");
    ListBox::addString(c.entry);
    ListBox::show(window, 100, 100, 200, 20, nullptr);
    ASSERT_TRUE(ListBox::isOpen());
    // Declared outside the condition so that the failure message can print the last width seen.
    Platform::Rect r;
    EXPECT_TRUE(runUntil([&] {
      r = Platform::getWindowRect(ListBox::window());
      return r.width() >= c.least && r.width() <= c.most;
    })) << c.least
        << ".." << c.most << ": " << r.width();
    // The anchor lies 100 pixels into the main window, so a list as wide as the screen fits only
    // when it is moved to the screen's left edge.
    EXPECT_GE(r.left, screen.left);
    EXPECT_LE(r.right, screen.right);
    // The next case fills the same static list, so this one has to be gone first.
    ListBox::close();
  }
}

TEST_F(ListBoxUiTest, TheWheelScrollsTwoRowsAndTheScrollBarPages) {
  ASSERT_TRUE(Input::available());
  ASSERT_NO_FATAL_FAILURE(open(40));
  const Platform::Point middle = row(4);
  // In X the wheel is a pair of pointer buttons, 4 for up and 5 for down, so the pointer is placed
  // over the list first.
  Input::movePointer(middle.x, middle.y);
  const auto wheel = [](uint32_t button) {
    Input::button(button, true);
    Input::button(button, false);
  };
  wheel(5);
  EXPECT_TRUE(runUntil([] { return ListBox::topIndex() == 2; }));
  wheel(5);
  EXPECT_TRUE(runUntil([] { return ListBox::topIndex() == 4; }));
  // Three steps up from row 4 would give 2, 0 and -2; the last one must stop at 0.
  wheel(4);
  wheel(4);
  wheel(4);
  EXPECT_TRUE(runUntil([] { return ListBox::topIndex() == 0; }));

  // The scroll bar: its thumb at the top of the track; a press on the track below it pages down.
  const Platform::Rect r = Platform::getWindowRect(ListBox::window());
  // Inside the right border of 2 pixels, then half the bar's width further left: the middle of the
  // bar.
  const int32_t bar = r.right - 2 - ListBox::kScrollBarWidth / 2;
  EXPECT_TRUE(screenShows(bar, r.top + 4, PopupTest::kBorder));
  EXPECT_EQ(screenPixel(bar, r.bottom - 6), PopupTest::kBackground);
  click({bar, r.bottom - 6});
  // A page is the number of whole rows that fit. A window 260 high with a frame of 4 and rows of
  // 16 gives 16, so the press moves the top from 0 to 16.
  const int32_t rows = (r.height() - ListBox::kFrame) / ListBox::itemHeight();
  EXPECT_TRUE(runUntil([&] { return ListBox::topIndex() == rows; })) << ListBox::topIndex();
  EXPECT_TRUE(ListBox::isOpen());
  EXPECT_TRUE(ran.empty()) << "scrolling applies nothing";
}

TEST_F(ListBoxUiTest, APressOutsideClosesItAndReachesNothingElse) {
  ASSERT_TRUE(Input::available());
  MouseTest::Log log;
  // The probe covers the whole client area of the main window and logs what reaches it, so a press
  // that got past the list would leave a line with "down".
  MouseTest::Probe probe("main", log, {0, 0, kW, kH}, 5, window);
  ASSERT_NO_FATAL_FAILURE(open(10));
  // Well to the right of the list, which spans x from 100 to 300.
  click(Platform::clientToScreen(window, {500, 400}));
  EXPECT_TRUE(runUntil([] { return !ListBox::isOpen(); }));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.find("down") != std::string::npos; }),
      0)
      << testing::PrintToString(log);
}

// Needs no synthetic input: moveSelection() runs the commands before it returns, so the record is
// checked without a loop.
TEST_F(ListBoxUiTest, MovingTheSelectionAppliesEachEntryWithinTheList) {
  ASSERT_NO_FATAL_FAILURE(open(5));
  // From -1 the steps give 0, then 3, then 6 held to the last index 4, then -6 held to 0. Each
  // call runs the command of the entry it lands on.
  ListBox::moveSelection(1);  // no entry yet: the first
  ListBox::moveSelection(3);
  ListBox::moveSelection(3);  // past the end: the last
  ListBox::moveSelection(-10);
  EXPECT_EQ(ran, (std::vector<int32_t>{0, 3, 4, 0}));
  ListBox::close();
  // Closing empties the list but keeps the selected index; initialize() is what sets it back to
  // -1.
  EXPECT_EQ(ListBox::selectedIndex(), 0);
  ListBox::initialize();
  EXPECT_EQ(ListBox::selectedIndex(), -1);
  EXPECT_EQ(ListBox::count(), 0);
}

}  // namespace
