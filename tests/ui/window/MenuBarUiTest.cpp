// The main window's menu bar and popup menus on a real X server, driven by XTest: drop-downs
// opened by clicks, their conditions and lists, shortcut keys, and context menus with their
// nested loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "foundation/EventService.h"
#include "foundation/HandOffQueue.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "platform/system/EventHandle.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Menu.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "tests/ui/window/MouseTestSupport.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

namespace Input = Platform::SyntheticInput;
using Window::MenuItem;
using Window::WindowMenu;
using Window::WindowService;

// The main window's place and size, handed over through the settings in SetUp().
constexpr int32_t kX = 300, kY = 200, kW = 640, kH = 420;
// X key symbols of the left Control, the left Alt and Escape.
constexpr uint32_t kControl = 0xffe3, kAlt = 0xffe9, kEscape = 0xff1b;
// Must equal the colour the main window paints its empty client area with, as 0xRRGGBB; every
// pixel check below counts against it.
constexpr uint32_t kBackground = 0x202020;

Platform::Point centre(const Platform::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The share of the rectangle's screen pixels that show the client area's background colour.
double backgroundShare(const Platform::Rect& r) {
  std::vector<uint8_t> rgb;
  // A failed capture counts as pure background, so a check that a menu covers the area cannot pass
  // on it.
  if (!Input::captureScreen(r, rgb) || rgb.empty()) return 1.0;
  size_t same = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // The capture holds three bytes per pixel in the order red, green, blue. The bytes 20 20 20
    // (hex) become 0x202020.
    const uint32_t c = (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    if (c == kBackground) ++same;
  }
  return static_cast<double>(same) / static_cast<double>(rgb.size() / 3);
}

// Button 1 is the left one, 3 the right one.
void click(Platform::Point p, uint32_t button = 1) {
  Input::movePointer(p.x, p.y);
  Input::button(button, true);
  Input::button(button, false);
}

// Pressed in the given order and released in reverse, so a modifier encloses its key: Ctrl down, S
// down, S up, Ctrl up.
void chord(std::initializer_list<uint32_t> keys) {
  for (uint32_t k : keys) Input::key(k, true);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) Input::key(*it, false);
}

// Builds the services around a real main window and gives its bar a few items whose callbacks only
// count. The tests send input, let the loop run, then compare the counters, the menu's state and
// the screen.
class MenuBarUiTest : public testing::Test {
 protected:
  // The services are created in order of need, and the window's geometry is written to the
  // settings before the window service exists. TearDown() takes them down in exactly the reverse
  // order.
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    settings.emplace();
    System::IniFile& user = (*settings)->userSettings();
    for (const auto& [key, value] : {std::pair{"x", kX}, {"y", kY}, {"w", kW}, {"h", kH}, {"zoom", 0}}) {
      user.getOrAddValue("Window", key).text = std::to_string(value);
    }
    events.emplace();
    direct2D.emplace();
    shortcuts.emplace();
    (*shortcuts)->filePath = (TestSupport::makeScratchFolder("menubar") / "keyboard.ini").wstring();
    (*shortcuts)->load();
    // The mouse service's key hook is connected to the shortcut manager before the window service
    // starts, so that shortcut keys find their items from the first message on.
    mouse.emplace();
    (*mouse)->hooks.dispatchKey = [](uint32_t key) { return Window::ShortcutManager::get().dispatchKey(key); };
    service.emplace();
    window = (*service)->mainWindow();
    buildBar();
    // Synthetic keys go to the window that has the focus, so the main window is brought to the
    // front before any test sends some.
    Platform::setForegroundWindow(window);
    // Waits until the bar is laid out and keeps the first title's rectangle, which openFile()
    // clicks.
    ASSERT_TRUE(runUntil([&] { return Platform::getMenuItemRectByPosition((*service)->menuBar(), 0, fileTitle); }));
  }
  void TearDown() override {
    service.reset();
    mouse.reset();
    shortcuts.reset();
    direct2D.reset();
    events.reset();
    settings.reset();
  }

  void buildBar() {
    WindowService& bar = **service;
    WindowMenu& file = bar.topMenu(0);
    // The low byte is the key, 0x53 for S, and the bits above it are the modifiers: this value is
    // shown as Ctrl+S, and 0x1059 further down as Alt+Y.
    save = file.insertItem(L"保存", [this] { ++saves; }).setShortcut(0x4053);
    // This condition and the two after it share one counter, so applying all of them once adds
    // exactly 3.
    gray = file.insertItem(L"灰色", {}).setEnableCondition([this] {
      ++conditionCalls;
      return false;
    });
    check = file.insertItem(L"印", {}).setCheckCondition([this] {
      ++conditionCalls;
      return true;
    });
    // Another top menu's condition: every condition of the bar runs on every opening.
    far = bar.topMenu(3).insertItem(L"遠く", {}).setEnableCondition([this] {
      ++conditionCalls;
      return false;
    });
    WindowMenu recent = file.insertSubMenu(L"最近");
    // The menu's handle and the list's first id are kept so that tests can read the entry's text
    // directly.
    recentMenu = recent.menu();
    recentFirst = recent
                      .insertItemList(2,
                                      [this] {
                                        // Each call returns a different text, "call 1", "call 2"
                                        // and so on, so the text in the menu tells which call
                                        // filled it.
                                        ++listCalls;
                                        return std::vector<std::wstring>{L"call " + std::to_wstring(listCalls)};
                                      },
                                      {})
                      .firstId();
    yank = bar.topMenu(1).insertItem(L"引く", [this] { ++yanks; }).setShortcut(0x1059);
  }

  // Runs the real loop until the condition holds (ten seconds at most), then ends it. The condition
  // is also asked from inside nested loops (a popup menu's).
  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(**service, done); }
  // Lets the loop run for a while.
  void settle(int milliseconds) {
    // Running for a fixed time gives an unwanted second run or a late repaint the chance to happen
    // before a test checks that it did not.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    runUntil([&] { return std::chrono::steady_clock::now() >= end; });
  }
  // An item has a rectangle only while its menu is displayed, so the result doubles as the test
  // for an open menu. The rectangle is in screen coordinates, ready for click().
  bool shown(const MenuItem& item, Platform::Rect& rect) {
    return Platform::getMenuItemRect((*service)->menuBar(), static_cast<uint32_t>(item.id), rect);
  }
  // A set of flags; 0 means neither grayed nor checked.
  int32_t state(const MenuItem& item) {
    return Platform::getMenuItemState((*service)->menuBar(), static_cast<uint32_t>(item.id));
  }
  std::wstring text(Platform::MenuHandle menu, int32_t id) {
    std::wstring t;
    Platform::getMenuItemText(menu, static_cast<uint32_t>(id), t);
    return t;
  }
  // Opens the File drop-down with a click on its title; false when it does not show.
  bool openFile() {
    // Waiting for the save item also refreshes saveRect, which tests click and measure afterwards.
    click(centre(fileTitle));
    return runUntil([&] { return shown(save, saveRect); });
  }
  void closeMenus() {
    chord({kEscape});
    runUntil([&] { return !shown(save, saveRect); });
  }

  // Held as optionals so that SetUp() and TearDown() decide when each service is created and
  // destroyed, instead of leaving it to the fixture's own lifetime.
  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Window::ShortcutManager>> shortcuts;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<WindowService>> service;
  Platform::WindowHandle window = nullptr;
  Platform::Rect fileTitle, saveRect;
  MenuItem save, gray, check, far, yank;
  Platform::MenuHandle recentMenu = nullptr;
  int32_t recentFirst = 0;
  int saves = 0, yanks = 0, conditionCalls = 0, listCalls = 0;
};

TEST_F(MenuBarUiTest, AClickOpensTheDropDownWithEveryConditionOfTheBarApplied) {
  ASSERT_TRUE(Input::available());
  // Conditions are applied when a menu opens, so before the first opening even the items that end
  // up grayed have no flag.
  EXPECT_EQ(state(gray), 0);
  EXPECT_EQ(state(far), 0);
  ASSERT_TRUE(openFile());
  // One opening asks each of the three conditions once, including the one in the menu that stays
  // closed.
  EXPECT_EQ(conditionCalls, 3);
  EXPECT_EQ(state(gray), static_cast<int32_t>(Platform::MenuGrayed));
  EXPECT_EQ(state(check), static_cast<int32_t>(Platform::MenuChecked));
  EXPECT_EQ(state(far), static_cast<int32_t>(Platform::MenuGrayed)) << "a condition of another top menu";

  // The drop-down covers the client area where the items are.
  Platform::Rect grayRect;
  ASSERT_TRUE(shown(gray, grayRect));
  const Platform::Rect client = {Platform::clientToScreen(window, {0, 0}).x, Platform::clientToScreen(window, {0, 0}).y,
                                 0, 0};
  EXPECT_GT(grayRect.top, client.top) << "below the bar";
  // Gives the toolkit time to paint the drop-down before its pixels are read.
  settle(100);
  EXPECT_LT(backgroundShare(saveRect), 0.05);
  EXPECT_LT(backgroundShare(grayRect), 0.05);
  // A strip 40 pixels wide that starts 40 pixels to the right of the item. It shows that the
  // colour used for comparison is really on the screen, so the low shares above mean something.
  const Platform::Rect besides{saveRect.right + 40, saveRect.top, saveRect.right + 80, saveRect.bottom};
  EXPECT_GT(backgroundShare(besides), 0.9) << "the client background beside the drop-down";

  click(centre(saveRect));
  EXPECT_TRUE(runUntil([&] { return saves > 0; }));
  // Waits on after the first run, so that a command run twice by one click would be counted.
  settle(100);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(shown(save, saveRect)) << "the drop-down closed";
}

TEST_F(MenuBarUiTest, ANumberedListShowsTheTextsOfEachOpening) {
  ASSERT_TRUE(Input::available());
  ASSERT_TRUE(openFile());
  // The number of calls per opening is left open; what matters is that the text shown comes from
  // the latest one.
  const int first = listCalls;
  EXPECT_GE(first, 1);
  // The list puts a number with an access key before each text: after a single call the entry
  // reads "&1 call 1".
  EXPECT_EQ(text(recentMenu, recentFirst), L"&1 call " + std::to_wstring(first));
  closeMenus();
  ASSERT_TRUE(openFile());
  EXPECT_GT(listCalls, first);
  EXPECT_EQ(text(recentMenu, recentFirst), L"&1 call " + std::to_wstring(listCalls));
  // A refill replaces the old entry; if it appended, the second opening would leave two.
  EXPECT_EQ(Platform::getMenuItemCount(recentMenu), 1);

  // Opening the list's own menu refills it while it shows.
  const int beforeSub = listCalls;
  Platform::Rect recentTitle, entry;
  // Position 3, because the save, grayed and checked items take 0 to 2.
  ASSERT_TRUE(Platform::getMenuItemRectByPosition((*service)->topMenu(0).menu(), 3, recentTitle));
  click(centre(recentTitle));
  ASSERT_TRUE(
      runUntil([&] { return Platform::getMenuItemRect(recentMenu, static_cast<uint32_t>(recentFirst), entry); }));
  settle(100);
  EXPECT_GT(listCalls, beforeSub);
  EXPECT_EQ(text(recentMenu, recentFirst), L"&1 call " + std::to_wstring(listCalls));
  EXPECT_LT(backgroundShare(entry), 0.05) << "the entry shows";
  closeMenus();
}

TEST_F(MenuBarUiTest, AFrozenGroupedListOpensItsGroupsAndRunsTheirEntries) {
  ASSERT_TRUE(Input::available());
  // Goes into the menu that already holds the item named far, so the submenu's title is at
  // position 1.
  WindowMenu tools = (*service)->topMenu(3).insertSubMenu(L"道具");
  std::vector<int32_t> chosen;
  int toolCalls = 0;
  WindowMenu::ItemList& list = tools.insertItemList(
      3,
      [&] {
        ++toolCalls;
        // The part before the backslash names a group: a and b go into a submenu x, while y stands
        // by itself.
        return std::vector<std::wstring>{L"x\\a", L"x\\b", L"y"};
      },
      [&](int32_t k) { chosen.push_back(k); });
  // Set before the list is registered, because the list is built a single time here and would not
  // pick up a later change.
  list.grouped = true;
  list.registerShortcuts((*service)->topMenu(3));
  // Ids follow the order of the texts: first is a, first + 1 is b.
  const int32_t first = list.firstId();

  // Each step opens the next menu on the way with a click on its title and waits until it shows.
  Platform::Rect title, entry;
  // The variable title is reused at every level, from the bar through the top menu and the submenu
  // to the group, so it ends up holding the group's title.
  ASSERT_TRUE(Platform::getMenuItemRectByPosition((*service)->menuBar(), 3, title));
  click(centre(title));
  ASSERT_TRUE(runUntil([&] { return Platform::getMenuItemRectByPosition((*service)->topMenu(3).menu(), 1, title); }));
  click(centre(title));
  ASSERT_TRUE(runUntil([&] { return Platform::getMenuItemRectByPosition(tools.menu(), 0, title); }));
  std::wstring group;
  Platform::getMenuItemTextByPosition(tools.menu(), 0, group);
  EXPECT_EQ(group, L"x");
  click(centre(title));
  ASSERT_TRUE(runUntil([&] {
    return Platform::getMenuItemRect(tools.menu(), static_cast<uint32_t>(first + 1), entry);
  })) << "the group's entries show";
  settle(100);
  EXPECT_EQ(toolCalls, 1) << "built once, never refilled";
  // Allows the group's menu to overlap its parent by up to 4 pixels.
  EXPECT_GE(entry.left, title.right - 4) << "beside the group's title";
  EXPECT_LT(backgroundShare(entry), 0.05);
  click(centre(entry));
  EXPECT_TRUE(runUntil([&] { return !chosen.empty(); }));
  // The command receives the index in the list of texts, 1 for "x\\b".
  EXPECT_EQ(chosen, std::vector<int32_t>{1});
}

TEST_F(MenuBarUiTest, CtrlSRunsTheItemBoundToItWhichShowsItsKey) {
  ASSERT_TRUE(Input::available());
  // The text after the tab is the shortcut's name, derived from the value given to setShortcut().
  EXPECT_EQ(text((*service)->menuBar(), save.id), L"保存\tCtrl+S");
  EXPECT_EQ(text((*service)->menuBar(), yank.id), L"引く\tAlt+Y");
  Platform::setForegroundWindow(window);
  settle(50);
  // For letters the X key symbol equals the character code, so 's' can be passed as it is.
  chord({kControl, 's'});
  EXPECT_TRUE(runUntil([&] { return saves > 0; }));
  settle(100);
  EXPECT_EQ(saves, 1);
}

TEST_F(MenuBarUiTest, AnAltShortcutLeavesTheBarInactive) {
  ASSERT_TRUE(Input::available());
  // Alt+Y would otherwise open the Edit menu through its access key.
  Platform::setMenuItemTextByPosition((*service)->menuBar(), 1, L"編集(&Y)");
  Platform::setForegroundWindow(window);
  settle(50);
  chord({kAlt, 'y'});
  EXPECT_TRUE(runUntil([&] { return yanks > 0; }));
  // Long enough for the Edit menu to appear if the key had reached the bar as well.
  settle(200);
  EXPECT_EQ(yanks, 1);
  Platform::Rect rect;
  EXPECT_FALSE(shown(yank, rect)) << "the Edit menu did not open";
  EXPECT_EQ(conditionCalls, 0) << "no menu of the bar opened";
}

TEST_F(MenuBarUiTest, IdsPastSixteenBitsRunTheirOwnCommand) {
  // Many rebuilds later the ids have grown past 0xFFFF; the low half of this one is the save item's.
  Window::PopupMenu& root = (*service)->topMenu(0).root();
  while (root.commands.size() < 0x10000) root.addCommand({});
  int lateRuns = 0;
  const MenuItem late = (*service)->topMenu(0).insertItem(L"後", [&] { ++lateRuns; });
  // Ids grow with the number of commands. With a first id of 40000, 0x10000 commands later the id
  // is 105536, and its low 16 bits are 40000 again.
  ASSERT_EQ(late.id & 0xFFFF, save.id);
  ASSERT_TRUE(Platform::activateMenuItem((*service)->menuBar(), static_cast<uint32_t>(late.id)));
  EXPECT_TRUE(runUntil([&] { return lateRuns > 0; }));
  settle(50);
  EXPECT_EQ(lateRuns, 1);
  // Had the id been cut to 16 bits on its way, the save command would have run instead.
  EXPECT_EQ(saves, 0);
}

// An object of the client area that opens a context menu of three items where it is clicked.
struct MenuProbe : MouseTest::Probe {
  MenuProbe(std::string name, MouseTest::Log& log, Window::MouseRect rect, int32_t priority, Platform::WindowHandle w)
      : Probe(std::move(name), log, rect, priority, w) {
    // Asks the mouse service for the context menu event handled below.
    wantsContextMenu = true;
  }
  void onContextMenu(int32_t x, int32_t y) override {
    Probe::onContextMenu(x, y);
    // A local object: show() runs the menu's own loop and returns when it is over, so the menu
    // lives exactly as long as it is needed.
    Window::PopupMenu menu;
    for (int i = 1; i <= 3; ++i) {
      items.push_back(menu.insertItem((L"項目" + std::to_wstring(i)).c_str(), [this, i] {
        // Notes whether popupMenuOpen is still set while the command runs; the tests expect that
        // it is.
        log.push_back("command " + std::to_string(i) + (Window::popupMenuOpen ? " open" : " closed"));
        Platform::Rect r;
        // A command must run after the menu has left the screen. If the first item still had a
        // rectangle, the extra line would break the comparison of the logs.
        if (Platform::getMenuItemRect(this->menu, static_cast<uint32_t>(items[0].id), r)) log.push_back("still shown");
      }));
    }
    // Set before show(), because the test's steps run inside the menu's loop and find the menu
    // through this member.
    this->menu = menu.menu();
    menu.show([this] { log.push_back(std::string("after tracking") + (Window::popupMenuOpen ? " open" : "")); });
    // Cleared before the local menu is destroyed, so that a later step does not ask a dead handle.
    this->menu = nullptr;
  }
  std::vector<MenuItem> items;
  Platform::MenuHandle menu = nullptr;
};

class PopupMenuUiTest : public MenuBarUiTest {
 protected:
  // Right-clicks the probe, then has step run from inside the menu's loop (with the menu's items
  // shown) until it answers true; then waits for the log to end with last.
  bool openAndRun(MenuProbe& probe, const std::function<bool()>& step, const std::string& last) {
    const Platform::Point origin = Platform::clientToScreen(window, {0, 0});
    // The point (200, 120) of the client area, which is why the logs begin with "P menu 200,120".
    clickPoint = {origin.x + 200, origin.y + 120};
    click(clickPoint, 3);
    // Once step has answered true it is not called again, so its click or key is sent a single
    // time.
    bool stepped = false;
    return runUntil([&] {
      // Ids in a popup menu count from 40000, so 40002 is the third item; its rectangle is stored
      // for step to use.
      if (!stepped && probe.menu && Platform::getMenuItemRect(probe.menu, 40002, third)) stepped = step();
      // Compares only the newest line, so last has to be the final thing the probe logs.
      return stepped && !probe.log.empty() && probe.log.back() == last;
    });
  }

  // The log without the pointer's moves and button messages.
  MouseTest::Log menuEvents() const {
    MouseTest::Log out;
    for (const std::string& line : log) {
      // rfind with position 0 tests for a prefix. "P menu 200,120" and "command 3 open" stay;
      // other lines that start with "P " are dropped.
      if (line.rfind("P menu", 0) == 0 || line == "P hold end" || line.rfind("P ", 0) != 0) out.push_back(line);
    }
    return out;
  }

  MouseTest::Log log;
  Platform::Point clickPoint;
  Platform::Rect third;
};

TEST_F(PopupMenuUiTest, TheThirdItemRunsAfterTheMenuClosedWithHandOffsServedMeanwhile) {
  ASSERT_TRUE(Input::available());
  MenuProbe probe("P", log, {0, 0, 600, 300}, 1, window);
  // The handler set below refers to these locals, so it is removed again before they go out of
  // scope.
  bool handOffWhileOpen = false, posted = false;
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram,
                               [&](intptr_t) { handOffWhileOpen = Window::popupMenuOpen; });
  Platform::Rect first;
  double share = 1.0;
  ASSERT_TRUE(openAndRun(
      probe,
      [&] {
        // The first pass only posts and returns, which lets the menu's loop serve the hand-off.
        // Later passes wait until the handler has run with the menu open.
        if (!posted) {
          Event::HandOffQueue::instance().post(Event::EventCommandType::UpdateHistogram, 0);
          posted = true;
          return false;
        }
        if (!handOffWhileOpen) return false;
        // Read while the menu is up, because the item has no rectangle afterwards.
        Platform::getMenuItemRect(probe.menu, 40000, first);
        // Mapped comes before drawn: the screen shows the menu a few passes later.
        share = backgroundShare(third);
        if (share > 0.05) return false;
        // A held key ends after the menu: its release went to the menu.
        (*mouse)->keyHoldTarget = &probe;
        (*mouse)->keyHoldKey = Platform::VirtualKey::F10;
        click(centre(third));
        return true;
      },
      "P hold end"))
      << testing::PrintToString(log);
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, nullptr);

  EXPECT_EQ(Window::popupMenuPoint, clickPoint);
  // The first item lies a little inside the menu's frame, so its corner may differ from the
  // clicked point by up to 12 pixels.
  EXPECT_LE(std::abs(first.left - clickPoint.x), 12) << first.left;
  EXPECT_LE(std::abs(first.top - clickPoint.y), 12) << first.top;
  EXPECT_LT(share, 0.05) << "the popup shows over the client area";
  settle(200);
  // The variable third still holds the old place of the item, where the client area must be
  // visible again.
  EXPECT_GT(backgroundShare(third), 0.9) << "and is gone";
  EXPECT_TRUE(handOffWhileOpen);
  // The order is the point of the test: tracking ends, then the chosen command runs with the flag
  // still set, and the held key ends last.
  EXPECT_EQ(menuEvents(), (MouseTest::Log{"P menu 200,120", "after tracking", "command 3 open", "P hold end"}));
  EXPECT_FALSE(Window::popupMenuOpen);
}

TEST_F(PopupMenuUiTest, ARightClickOnAnItemChoosesIt) {
  ASSERT_TRUE(Input::available());
  MenuProbe probe("P", log, {0, 0, 600, 300}, 1, window);
  ASSERT_TRUE(openAndRun(
      probe,
      [&] {
        if (backgroundShare(third) > 0.05) return false;  // mapped, not drawn yet
        click(centre(third), 3);
        return true;
      },
      "command 3 open"))
      << testing::PrintToString(log);
  settle(200);
  // A second "P menu" line would mean that the right click had also reached the probe below the
  // menu.
  EXPECT_EQ(menuEvents(), (MouseTest::Log{"P menu 200,120", "after tracking", "command 3 open"}))
      << "the click went to the menu alone";
}

TEST_F(PopupMenuUiTest, EscapeOrAClickOutsideRunsOnlyAfterTracking) {
  ASSERT_TRUE(Input::available());
  MenuProbe probe("P", log, {0, 0, 600, 300}, 1, window);
  std::chrono::steady_clock::time_point shownAt;
  // Each answers true once it has cancelled the shown menu.
  const std::function<bool(int pass)> cancels[] = {
      [](int) {
        chord({kEscape});
        return true;
      },
      // The toolkit takes a click as the menu's own for half a second after it opened.
      [&](int pass) {
        // The clock starts on the first pass with the menu shown. The passes after it answer false
        // for 600 ms, just longer than that half second.
        if (pass == 0) shownAt = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - shownAt < std::chrono::milliseconds(600)) return false;
        // To the right of and below the last item, so outside the menu.
        click({third.right + 100, third.bottom + 60});
        return true;
      },
  };
  for (const auto& cancel : cancels) {
    // Both cases end with the same line, so an old log would satisfy the wait before the second
    // menu has even opened.
    log.clear();
    // Starts at 0 for each opening, which makes the second case take its time afresh.
    int pass = 0;
    ASSERT_TRUE(openAndRun(
        probe, [&] { return cancel(pass++); }, "after tracking"))
        << (&cancel - cancels) << testing::PrintToString(log);
    settle(100);
    // No command line may appear, as a cancelled menu runs nothing. The pointer difference prints
    // the index of the failing case.
    EXPECT_EQ(menuEvents(), (MouseTest::Log{"P menu 200,120", "after tracking"})) << (&cancel - cancels);
  }
}

}  // namespace
