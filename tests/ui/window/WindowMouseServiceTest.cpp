// The mouse service's dispatch of window messages, with a stand-in desktop.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/SettingService.h"
#include "platform/window/Window.h"
#include "tests/ui/window/MouseTestSupport.h"
#include "ui/window/DropTarget.h"
#include "ui/window/WindowMouseService.h"

namespace {

namespace Msg = Platform::Message;
using MouseTest::Log;
using MouseTest::Probe;
using Window::WindowMouseService;

// Plain numbers serve as handles, with no real window behind them. Two different values are enough
// to test that objects are kept apart by window.
const auto kWindow = reinterpret_cast<Platform::WindowHandle>(uintptr_t{0x1000});
const auto kOtherWindow = reinterpret_cast<Platform::WindowHandle>(uintptr_t{0x2000});

class WindowMouseServiceTest : public testing::Test {
 protected:
  WindowMouseServiceTest() {
    // The cases below are chosen around these limits: 100 ms is inside the double-click time and
    // 600 ms is past it, while a 2 pixel move stays within the drag rectangle and 5 pixels leave
    // it.
    settings->doubleClickTime = 500;
    settings->dragWidth = 4;
    settings->dragHeight = 4;
    auto fake = std::make_unique<MouseTest::FakeMouseSystem>(*service);
    // The raw pointer is taken before the move because the service owns the fake afterwards. It
    // must not be used once the destructor has passed null to setSystem.
    desktop = fake.get();
    service->setSystem(std::move(fake));
  }
  ~WindowMouseServiceTest() override { service->setSystem(nullptr); }

  // The rectangle is given as left, top, width, height. Each probe has its own allocation, so
  // references returned earlier stay valid when the vector grows.
  Probe& add(const char* name, Window::MouseRect rect, int32_t priority = 0, Platform::WindowHandle window = kWindow) {
    probes.push_back(std::make_unique<Probe>(name, log, rect, priority, window));
    return *probes.back();
  }
  bool send(uint32_t message, int32_t x, int32_t y, uintptr_t wParam = 0) {
    return service->dispatchMessage(kWindow, message, wParam, Platform::makeLParam(x, y));
  }
  bool wheel(int32_t clientX, int32_t clientY, int32_t delta) {
    // A wheel message carries its turn as a signed 16-bit value in the high word: -120 becomes
    // 0xFF88 and then 0xFF880000. Its point is in screen coordinates, unlike the other mouse
    // messages, hence the added origin.
    const uintptr_t wParam = static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16;
    return send(Msg::MouseWheel, clientX + desktop->origin.x, clientY + desktop->origin.y, wParam);
  }
  bool key(uint32_t message, uint32_t virtualKey, intptr_t lParam = 1) {
    return service->dispatchMessage(kWindow, message, virtualKey, lParam);
  }
  void click(int32_t x, int32_t y) {
    send(Msg::LButtonDown, x, y, Platform::MouseKey::Left);
    send(Msg::LButtonUp, x, y);
  }

  System::Singleton<Setting::SettingService> settings;
  System::Singleton<WindowMouseService> service;
  MouseTest::FakeMouseSystem* desktop;
  Log log;
  // Declared after the service and the log, so the probes are destroyed before both of them. A
  // probe that goes away is also removed from the service's targets, which needs the service to be
  // alive.
  std::vector<std::unique_ptr<Probe>> probes;
};

TEST_F(WindowMouseServiceTest, TheHitTestPrefersPriorityThenTheNearerCentre) {
  add("A", {0, 0, 100, 100});
  add("B", {50, 50, 100, 100});
  add("Top", {200, 0, 100, 100}, 5);
  add("Under", {200, 0, 300, 300});
  add("Off", {0, 200, 50, 50}, 9).enabled = false;
  add("Low", {0, 200, 50, 50});
  add("Hidden", {0, 300, 50, 50}, 9).visible = false;
  add("Shown", {0, 300, 50, 50});
  add("Elsewhere", {0, 400, 50, 50}, 0, kOtherWindow);
  const struct {
    int32_t x, y;
    const char* expected;  // null: nobody
  } cases[] = {
      {60, 60, "A"},                            // A's centre (50, 50) is nearer than B's (100, 100)
      {90, 90, "B"},       {290, 90, "Top"},    // the higher priority wins though its centre is as far
      {450, 250, "Under"}, {10, 210, nullptr},  // a disabled object hides what lies under it
      {10, 310, "Shown"},                       // a hidden one does not
      {10, 410, nullptr},                       // an object of another window
      {100, 500, nullptr},
  };
  for (const auto& c : cases) {
    log.clear();
    // Leaving the hovered object makes the cases independent of each other. This can add a line to
    // the log just cleared, which is why the loop below looks at move lines and ignores the rest.
    service->leaveHover();
    send(Msg::MouseMove, c.x, c.y);
    std::string who;
    for (const std::string& line : log) {
      // A line reads like "A move 60,60", so the text up to the first space is the probe's name.
      // With no move line the name stays empty, which stands for a null expectation.
      if (line.find(" move ") != std::string::npos) who = line.substr(0, line.find(' '));
    }
    EXPECT_EQ(who, c.expected ? c.expected : "") << MouseTest::point(c.x, c.y);
  }
}

TEST_F(WindowMouseServiceTest, ThePressedObjectGetsEveryMoveAndTheReleaseThenLosesTheCapture) {
  Probe& a = add("A", {0, 0, 50, 50});
  add("B", {100, 0, 50, 50});
  // With this off the probe does not end the press itself when the button comes up, so the service
  // has to do it. That is the "A cancelled" after the release.
  a.endPressOnUp = false;
  send(Msg::MouseMove, 10, 10);
  send(Msg::LButtonDown, 10, 10, Platform::MouseKey::Left);
  EXPECT_EQ(desktop->capture, kWindow);
  EXPECT_EQ(desktop->focus, kWindow) << "a press focuses the window";
  // The point lies inside B, but the press belongs to A. A gets the move in its own coordinates,
  // and B is not even entered.
  send(Msg::MouseMove, 120, 20, Platform::MouseKey::Left);
  send(Msg::LButtonUp, 120, 20);
  EXPECT_EQ(log, (Log{"A enter", "A move 10,10", "A down 10,10", "A move 120,20", "A up 120,20", "A cancelled"}));
  EXPECT_EQ(desktop->capture, nullptr);
  EXPECT_EQ(service->pressTarget, nullptr);
  EXPECT_FALSE(a.pressed);
}

TEST_F(WindowMouseServiceTest, ASecondPressOnTheSamePixelSoonAfterIsADoubleClick) {
  add("A", {0, 0, 100, 100});
  const struct {
    uint64_t after;
    int32_t x;
    bool doubleClick;
  } cases[] = {{100, 10, true}, {100, 11, false}, {600, 10, false}};
  for (const auto& c : cases) {
    // Ten seconds separate the cases, so the first click of a case cannot pair with the last click
    // of the one before.
    desktop->now += 10000;
    click(10, 10);
    EXPECT_FALSE(service->doubleClick);
    desktop->now += c.after;
    click(c.x, 10);
    EXPECT_EQ(service->doubleClick, c.doubleClick) << c.after << " ms, x " << c.x;
  }
  // A third press within the time of the first counts again.
  desktop->now += 10000;
  click(10, 10);
  // The presses come at 0, 200 and 400 ms. The third is still inside the 500 ms that began with
  // the first, so the double click before it does not reset the flag for it.
  desktop->now += 200;
  click(10, 10);
  desktop->now += 200;
  click(10, 10);
  EXPECT_TRUE(service->doubleClick);
}

TEST_F(WindowMouseServiceTest, ADragStartsBeyondTheDragRectangleOrAfterTheDoubleClickTime) {
  Probe& a = add("A", {0, 0, 200, 200});
  // Calling beginDrag while the button goes down only prepares the drag. Whether it starts is
  // decided by the later moves.
  a.onDown = [this] { service->beginDrag(0, 0, &WindowMouseService::CursorSizeAll); };
  const struct {
    int32_t dx;
    uint64_t after;
    bool drags;
  } cases[] = {{2, 100, false}, {2, 600, true}, {5, 100, true}, {0, 600, false}};
  for (const auto& c : cases) {
    send(Msg::MouseMove, 50, 50);
    send(Msg::LButtonDown, 50, 50, Platform::MouseKey::Left);
    desktop->now += c.after;
    log.clear();
    send(Msg::MouseMove, 50 + c.dx, 50, Platform::MouseKey::Left);
    const bool dragged = !log.empty() && log.back().rfind("A drag", 0) == 0;
    EXPECT_EQ(dragged, c.drags) << c.dx << " px after " << c.after << " ms";
    send(Msg::LButtonUp, 50 + c.dx, 50);
    EXPECT_FALSE(service->dragging) << "the release ends the drag";
    // The pause keeps the next press, on the same pixel, from counting as a double click.
    desktop->now += 10000;
  }
}

TEST_F(WindowMouseServiceTest, AnEndlessDragCountsHorizontalMotionAndPutsThePointerBack) {
  Probe& a = add("A", {20, 10, 200, 200});
  a.onDown = [this] { service->beginDrag(5, 0, &WindowMouseService::CursorHidden); };
  // This has to be set before the press, since it is the place the pointer is later put back to.
  // It also shows the fake's origin: screen (150, 80) less client (50, 30) is (100, 50).
  desktop->cursor = {150, 80};  // the screen point of client (50, 30)
  send(Msg::MouseMove, 50, 30);
  send(Msg::LButtonDown, 50, 30, Platform::MouseKey::Left);
  EXPECT_EQ(desktop->cursors.back(), nullptr) << "no pointer is shown meanwhile";
  // The first move beyond the threshold starts the drag where the pointer is.
  desktop->cursor = {160, 80};
  log.clear();
  send(Msg::MouseMove, 60, 30, Platform::MouseKey::Left);
  ASSERT_EQ(log, (Log{"A drag 35,20"}));  // (60, 30) - (20 + 5, 10)
  // Ten pixels further right: the pointer goes back, and the move it makes reports ten more.
  desktop->cursor = {170, 80};
  log.clear();
  // This move reports nothing to A; it only stores the distance and sends the pointer back. The
  // move to (50, 30) that follows stands for the one the warp causes, and it delivers 35 + 10 =
  // 45.
  EXPECT_TRUE(send(Msg::MouseMove, 70, 30, Platform::MouseKey::Left));
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(desktop->warps.size(), 1u);
  EXPECT_EQ(desktop->warps[0], (Platform::Point{150, 80}));
  send(Msg::MouseMove, 50, 30, Platform::MouseKey::Left);
  EXPECT_EQ(log, (Log{"A drag 45,20"}));
  // Down: nothing is counted.
  desktop->cursor = {150, 95};
  log.clear();
  // The pointer is 15 pixels too low, so it is put back a second time. The horizontal distance is
  // zero, and the position reported stays at 45,20.
  send(Msg::MouseMove, 50, 45, Platform::MouseKey::Left);
  send(Msg::MouseMove, 50, 30, Platform::MouseKey::Left);
  EXPECT_EQ(log, (Log{"A drag 45,20"}));
  EXPECT_EQ(desktop->warps.size(), 2u);
  EXPECT_EQ(desktop->cursors.back(), nullptr) << "the pointer is hidden meanwhile";
}

TEST_F(WindowMouseServiceTest, ARunOfWheelTurnsStaysWithTheObjectThatTookTheFirst) {
  Probe& list = add("List", {0, 0, 300, 300});
  Probe& slider = add("Slider", {100, 100, 50, 50}, 1);
  list.wantsWheel = slider.wantsWheel = true;
  wheel(10, 10, 120);
  desktop->now += 100;
  wheel(110, 110, -120);
  // The Slider lies over the List with a higher priority, yet the turn after 100 ms still went to
  // the List. A gap of 600 ms ends the run, and the next turn goes by the pointer again, in the
  // Slider's coordinates.
  desktop->now += 600;
  wheel(110, 110, 240);
  EXPECT_EQ(log, (Log{"List wheel 10,10 120", "List wheel 110,110 -120", "Slider wheel 10,10 240"}));
  EXPECT_TRUE(wheel(400, 400, 120)) << "handled with nobody under the pointer";
}

TEST_F(WindowMouseServiceTest, AWheelOrPressAnywhereElseTakesTheKeyboardFocus) {
  Probe& field = add("Field", {0, 0, 50, 50});
  add("B", {100, 0, 50, 50});
  // The second argument asks for the input method, which is switched on for the object's window
  // and off again when the focus is lost.
  service->setFocusTarget(&field, true);
  EXPECT_TRUE(field.focused);
  EXPECT_EQ(desktop->ime.back(), (std::pair<Platform::WindowHandle, bool>{kWindow, true}));
  // Nothing lies under this point. The turn takes the focus away all the same, and it does not go
  // to the field.
  wheel(300, 300, 120);
  EXPECT_EQ(log, (Log{"Field focus lost"}));
  EXPECT_EQ(desktop->ime.back(), (std::pair<Platform::WindowHandle, bool>{kWindow, false}));
  service->setFocusTarget(&field, false);
  log.clear();
  send(Msg::LButtonDown, 110, 10, Platform::MouseKey::Left);
  // The press is first reported as a move to its point, then the focus goes, then B is pressed.
  EXPECT_EQ(log, (Log{"B enter", "B move 10,10", "Field focus lost to B", "B down 10,10"}));
  EXPECT_FALSE(field.focused);
}

TEST_F(WindowMouseServiceTest, KeysGoToTheFocusTargetAndQueuedRepeatsCollapse) {
  Probe& field = add("Field", {0, 0, 50, 50});
  std::vector<uint32_t> shortcuts;
  // The hook's answer becomes the result of dispatchMessage: S is reported as handled and X is
  // not.
  service->hooks.dispatchKey = [&](uint32_t k) {
    shortcuts.push_back(k);
    return k == 'S';
  };
  EXPECT_TRUE(key(Msg::KeyDown, 'S'));
  EXPECT_FALSE(key(Msg::KeyDown, 'X'));
  EXPECT_EQ(shortcuts, (std::vector<uint32_t>{'S', 'X'})) << "without a focus target keys are shortcuts";
  service->setFocusTarget(&field, false);
  EXPECT_TRUE(key(Msg::KeyDown, 'A'));
  EXPECT_TRUE(key(Msg::Char, 'a'));
  // The fake now says that another key-down for A is waiting. The current one is dropped: the
  // field does not see it, and it does not fall through to the shortcuts either, whose count stays
  // at two.
  desktop->queued.insert('A');
  EXPECT_FALSE(key(Msg::KeyDown, 'A')) << "a repeat with another one waiting";
  EXPECT_EQ(log, (Log{"Field key 65", "Field char 97"}));
  EXPECT_EQ(shortcuts.size(), 2u);
}

TEST_F(WindowMouseServiceTest, AnAltShortcutKeepsItsKeyUpFromTheMenuBar) {
  service->hooks.dispatchKey = [](uint32_t k) { return k == 'Q'; };
  // Bit 29 of a key message's lParam says that Alt is held, and bit 30, used further down, that
  // the key was already down.
  constexpr intptr_t kAlt = intptr_t{1} << 29;
  const struct {
    uint32_t key;
    bool handled;
  } cases[] = {{'Q', true}, {'W', false}};
  for (const auto& c : cases) {
    EXPECT_EQ(key(Msg::SysKeyDown, c.key, kAlt), c.handled) << c.key;
    EXPECT_EQ(key(Msg::SysChar, c.key, kAlt), c.handled);
    // Releasing Alt would normally activate the menu bar. It is reported as handled just when the
    // shortcut before it was, so an unused Alt+W leaves the menu reachable.
    EXPECT_EQ(key(Msg::SysKeyUp, Platform::VirtualKey::Menu), c.handled);
  }
  EXPECT_FALSE(key(Msg::SysKeyDown, 'W', kAlt | (intptr_t{1} << 30))) << "a repeat answers what the first did";
  // The last answer for the Alt release was false, after W. The wheel turn changes it to true
  // although no object is under the pointer.
  wheel(0, 0, 120);
  EXPECT_TRUE(key(Msg::SysKeyUp, Platform::VirtualKey::Menu)) << "releasing Alt after Alt+wheel";
}

TEST_F(WindowMouseServiceTest, AHandlerThatRunsANestedLoopSeesNoNestedMouseCalls) {
  Probe& a = add("A", {0, 0, 50, 50});
  add("B", {100, 0, 50, 50});
  // The handler stands in for a modal loop: it dispatches a move over B while the press on A is
  // still being handled. That move must not reach B.
  a.onDown = [this] { service->dispatchMessage(kWindow, Msg::MouseMove, 0, Platform::makeLParam(110, 10)); };
  send(Msg::LButtonDown, 10, 10, Platform::MouseKey::Left);
  for (const std::string& line : log) EXPECT_EQ(line.rfind("B ", 0), std::string::npos) << line;
  EXPECT_FALSE(WindowMouseService::mouseDispatchBusy) << "cleared when the dispatch ended";
  log.clear();
  // The release has to come first, because A would receive the move as the pressed object. B's
  // line then shows that messages are delivered again after the nested call.
  send(Msg::LButtonUp, 10, 10);
  send(Msg::MouseMove, 120, 10);
  EXPECT_EQ(log.back(), "B move 20,10");
}

TEST_F(WindowMouseServiceTest, ADeletedObjectIsNeverCalledAgain) {
  Probe& a = add("A", {0, 0, 50, 50});
  service->setFocusTarget(&a, false);
  send(Msg::MouseMove, 10, 10);
  send(Msg::LButtonDown, 10, 10, Platform::MouseKey::Left);
  // The probe now fills all four roles at once: focus, press, hover and key hold. Clearing the
  // vector destroys it, and each of these pointers must be null afterwards.
  service->keyHoldTarget = &a;
  probes.clear();
  EXPECT_EQ(service->focusTarget, nullptr);
  EXPECT_EQ(service->pressTarget, nullptr);
  EXPECT_EQ(service->hoverTarget, nullptr);
  EXPECT_EQ(service->keyHoldTarget, nullptr);
  log.clear();
  // These messages would have gone to the pressed object and the focus target. The log was cleared
  // first, so lines written during the destruction do not count.
  send(Msg::MouseMove, 12, 12, Platform::MouseKey::Left);
  send(Msg::LButtonUp, 12, 12);
  key(Msg::KeyDown, 'A');
  EXPECT_TRUE(log.empty());
}

TEST_F(WindowMouseServiceTest, AColourPickTakesTheScreenPixelOutsideThePicker) {
  Probe& picker = add("P", {0, 0, 50, 50});
  const struct {
    int32_t x, y;
    const char* expected;
  } cases[] = {{100, 100, "P picked 10,20,30"}, {10, 10, "P pick cancelled"}};
  for (const auto& c : cases) {
    picker.beginColorPick();
    EXPECT_EQ(service->requestedCursor, &WindowMouseService::CursorColorPick);
    log.clear();
    // While a pick is running, moves are not passed on to the objects. The log therefore holds a
    // single line per case, with no enter, move or down, even when the press is on the picker
    // itself.
    send(Msg::MouseMove, c.x, c.y);
    EXPECT_FALSE(send(Msg::LButtonDown, c.x, c.y, Platform::MouseKey::Left)) << "the press only picks";
    EXPECT_EQ(log, (Log{c.expected}));
    EXPECT_EQ(service->colorPickTarget, nullptr);
  }
  picker.beginColorPick();
  log.clear();
  key(Msg::KeyDown, Platform::VirtualKey::Escape);
  EXPECT_EQ(log, (Log{"P pick cancelled"}));
  picker.beginColorPick();
  // The pick remembers the last move. The Activate message carries no point, and its zero wParam
  // means that the window is being deactivated, so the pixel at (200, 200) is taken.
  send(Msg::MouseMove, 200, 200);
  log.clear();
  service->dispatchMessage(kWindow, Msg::Activate, 0, 0);
  EXPECT_EQ(log, (Log{"P picked 10,20,30"})) << "leaving the program picks where the pointer is";
}

TEST_F(WindowMouseServiceTest, ARightPressThatTookTheFocusKeepsItsReleaseFromTheContextMenu) {
  Probe& field = add("Field", {0, 0, 50, 50});
  Probe& list = add("List", {100, 0, 50, 50});
  list.wantsRightButton = true;
  service->setFocusTarget(&field, false);
  send(Msg::RButtonDown, 110, 10, Platform::MouseKey::Right);
  // True keeps the release from default handling, which would go on to ask for a context menu. The
  // List still gets its "rup" both times; only the answer differs.
  EXPECT_TRUE(send(Msg::RButtonUp, 110, 10));
  send(Msg::RButtonDown, 110, 10, Platform::MouseKey::Right);
  EXPECT_FALSE(send(Msg::RButtonUp, 110, 10)) << "no focus taken this time";
  EXPECT_EQ(log, (Log{"List enter", "List move 10,10", "Field focus lost to List", "List rdown 10,10", "List rup 10,10",
                      "List rdown 10,10", "List rup 10,10"}));
}

TEST_F(WindowMouseServiceTest, DraggedFilesGoToTheObjectUnderThePointer) {
  Probe& left = add("L", {0, 0, 100, 100});
  Probe& right = add("R", {100, 0, 100, 100});
  left.wantsDrop = right.wantsDrop = true;
  left.acceptDrop = true;
  right.acceptDrop = false;
  Window::DropRequest request;
  // The point is sent in screen coordinates, and the request travels by address, so the service
  // can write its answer into it. Resetting accepted before each call keeps an earlier yes from
  // passing for a new one.
  auto over = [&](uint32_t message, int32_t clientX) {
    request.point = {clientX + desktop->origin.x, 10 + desktop->origin.y};
    request.accepted = false;
    return service->dispatchMessage(kWindow, message, 0, reinterpret_cast<intptr_t>(&request));
  };
  EXPECT_TRUE(over(Window::DropTarget::DragOver, 10));
  EXPECT_TRUE(log.empty()) << "no files: nobody is asked";
  request.files = {L"/a.mp4", L"/b.wav", L"/c.png"};
  over(Window::DropTarget::DragOver, 10);
  EXPECT_TRUE(request.accepted);
  EXPECT_EQ(desktop->foreground, kWindow) << "the window comes to the front";
  over(Window::DropTarget::DragOver, 150);
  EXPECT_FALSE(request.accepted);
  // Coming back from R, the drop makes R leave before L receives the files. The 3 in the log lines
  // is the number of files.
  over(Window::DropTarget::Drop, 20);
  EXPECT_TRUE(request.accepted);
  service->dispatchMessage(kWindow, Window::DropTarget::DragLeave, 0, 0);
  EXPECT_EQ(
      log, (Log{"L over 10,10 3", "L drag leave", "R over 50,10 3", "R drag leave", "L drop 20,10 3", "L drag leave"}));
}

TEST_F(WindowMouseServiceTest, AKeyHoldEndsOnceWhenItsKeyIsReleased) {
  Probe& list = add("List", {0, 0, 50, 50});
  service->keyHoldTarget = &list;
  service->keyHoldKey = Platform::VirtualKey::Control;
  key(Msg::KeyUp, 'A');
  EXPECT_TRUE(log.empty());
  // The first release ends the hold and clears its target, so the second finds nothing to end. For
  // the same reason the target is set anew before each of the holds below.
  key(Msg::KeyUp, Platform::VirtualKey::Control);
  key(Msg::KeyUp, Platform::VirtualKey::Control);
  EXPECT_EQ(log, (Log{"List hold end"}));
  // A hold while the focus stays ends with the focus; another ends when its key is found up.
  service->setFocusTarget(&list, false);
  service->keyHoldTarget = &list;
  service->keyHoldKey = WindowMouseService::kHoldWhileFocused;
  // Losing the focus ends this hold without any key being released. The log has the loss of focus
  // first and the end of the hold after it.
  service->releaseFocus(nullptr);
  service->keyHoldTarget = &list;
  service->keyHoldKey = Platform::VirtualKey::Shift;
  // With Shift reported as down, the first check leaves the hold alone. The second finds the key
  // up and ends it, which covers a release that arrived without a KeyUp message.
  desktop->keysDown.insert(Platform::VirtualKey::Shift);
  service->checkKeyHold();
  desktop->keysDown.clear();
  service->checkKeyHold();
  EXPECT_EQ(log, (Log{"List hold end", "List focus lost", "List hold end", "List hold end"}));
}

TEST_F(WindowMouseServiceTest, TheCursorIsSetOnlyWhenTheRequestedOneChanges) {
  Probe& link = add("Link", {0, 0, 50, 50});
  link.moveCursor = &WindowMouseService::CursorHand;
  send(Msg::MouseMove, 10, 10);
  send(Msg::MouseMove, 11, 10);
  ASSERT_FALSE(desktop->cursors.empty());
  EXPECT_EQ(desktop->cursors.back(), reinterpret_cast<Platform::CursorHandle>(uintptr_t{32649}));
  // The count is taken once the link's cursor is in place. A further move inside the link asks for
  // the same cursor and must not add another call.
  const size_t sets = desktop->cursors.size();
  send(Msg::MouseMove, 12, 10);
  EXPECT_EQ(desktop->cursors.size(), sets);
  send(Msg::MouseMove, 100, 100);
  EXPECT_EQ(desktop->cursors.back(), reinterpret_cast<Platform::CursorHandle>(uintptr_t{32512})) << "the default again";
  // A drawn cursor is 32 by 32 pixels of four bytes, 4096 in all. A number with no drawing gives
  // an empty result instead of failing.
  EXPECT_EQ(WindowMouseService::drawProgramCursor(129).size(), 32u * 32u * 4u);
  EXPECT_TRUE(WindowMouseService::drawProgramCursor(1).empty());
}

TEST_F(WindowMouseServiceTest, HoverAndLeaveFollowThePointer) {
  add("A", {0, 0, 50, 50});
  add("B", {50, 0, 50, 50});
  send(Msg::MouseMove, 10, 10);
  service->dispatchMessage(kWindow, Msg::MouseHover, 0, Platform::makeLParam(10, 10));
  // Crossing from A to B is one message but three calls, in a fixed order: A is left before B is
  // entered, and the move comes last.
  send(Msg::MouseMove, 60, 10);
  service->dispatchMessage(kWindow, Msg::MouseLeave, 0, 0);
  EXPECT_EQ(log, (Log{"A enter", "A move 10,10", "A hover", "A leave", "B enter", "B move 10,10", "B leave"}));
  // The desktop sends hover and leave messages only on request, so the service has to ask for both
  // when the pointer first arrives.
  EXPECT_EQ(desktop->tracked.front(), Platform::TrackHover | Platform::TrackLeave);
}

}  // namespace
