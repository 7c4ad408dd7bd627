// The window layer on a real X server: messages, the back buffer on the screen, capture, keys,
// the menu bar, how a popup menu draws its key texts and marks, and paints. The windows open below
// where other tests' windows open.
#include "platform/window/Window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/window/KeyTranslation.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Menu.h"
#include "platform/window/SyntheticInput.h"
#include "tests/support/MenuRowInk.h"

namespace {

namespace Msg = Platform::Message;
using Platform::WindowHandle;

// One message as it reached the window procedure, with its parameters undecoded. A pointer in
// lParam may be stale by the time a test looks at the record, so only plain values are read back.
struct Received {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// These three are shared by the window procedure and the tests, and SetUp resets them. They have
// no lock: the procedure and the tests' checks run on the one UI thread.
std::vector<Received> g_received;
// When set, it takes the place of the default procedure, so a handler has to call defWindowProc
// itself for whatever it does not settle.
std::function<intptr_t(WindowHandle, uint32_t, uintptr_t, intptr_t)> g_handler;
bool g_recordMoves = false;

// Records first and handles afterwards, so a message sent while another is being handled stands
// behind it in g_received. Pointer moves are left out unless a test asks for them, as they come in
// numbers no test can foresee.
intptr_t recordingProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != Msg::MouseMove || g_recordMoves) g_received.push_back({message, wParam, lParam});
  // lParam carries the address of a structure for the procedure to fill in. The least track size
  // of 200 x 150 is what the fixed-size test goes below with its heights of 47 and 120.
  if (message == Msg::GetMinMaxInfo) reinterpret_cast<Platform::MinMaxInfo*>(lParam)->minTrackSize = {200, 150};
  if (g_handler) return g_handler(window, message, wParam, lParam);
  return Platform::defWindowProc(window, message, wParam, lParam);
}

// Filters the record down to the wanted kinds and keeps the order of arrival, so a test can
// compare whole sequences without naming the unrelated messages in between.
std::vector<uint32_t> messagesOf(std::initializer_list<uint32_t> wanted) {
  std::vector<uint32_t> out;
  for (const Received& r : g_received) {
    for (uint32_t w : wanted) {
      if (r.message == w) out.push_back(r.message);
    }
  }
  return out;
}

// Runs the loop until the condition holds (ten seconds at most).
bool pumpUntil(const std::function<bool()>& done) {
  // 2000 passes with a pause of 5 ms make the ten seconds. The loop runs before the condition is
  // asked, so even a condition that already holds costs one pass.
  for (int i = 0; i < 2000; ++i) {
    Platform::MainLoop::iterate(false);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Owns one window per test: open creates it, show waits until it is really on the screen, and
// TearDown destroys it if the test has not done so.
class WindowUiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    Platform::registerWindowClass("WindowUiTest", &recordingProc, nullptr, 0);
    g_received.clear();
    g_handler = nullptr;
    g_recordMoves = false;
  }
  void TearDown() override {
    // A test may have destroyed the window already, or its creation may have been refused.
    if (Platform::isWindow(window)) Platform::destroyWindow(window);
    Platform::MainLoop::cancelQuit();
  }
  // Stores the handle for show and TearDown, and also a null one when creation fails. The size is
  // that of the whole window, so a menu bar takes its height out of these 200 pixels.
  WindowHandle open(int32_t x = 100, int32_t y = 760, int32_t w = 300, int32_t h = 200) {
    window = Platform::createWindow("WindowUiTest", L"WindowUiTest", Platform::StyleOverlapped, x, y, w, h, nullptr);
    return window;
  }
  void show() {
    Platform::showWindow(window, Platform::ShowCommand::Show);
    // Mapping a window on an X server takes time, so the wait ends only when the client area has a
    // width and its first pixel can be read. A failure here leaves show alone, not the calling
    // test; a caller that must stop wraps the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(pumpUntil([this] {
      Platform::Point origin = Platform::clientToScreen(window, {0, 0});
      uint8_t rgb[3];
      return Platform::getClientRect(window).width() > 0 && Platform::readScreenPixel(origin.x, origin.y, rgb);
    }));
  }

  WindowHandle window = nullptr;
};

// A window the user cannot resize takes the size it is moved to, below its least track size and the
// toolkit's own least height too.
TEST_F(WindowUiTest, AWindowOfFixedSizeTakesTheSizeItIsMovedTo) {
  ASSERT_NE(open(), nullptr);
  ASSERT_TRUE(Platform::setWindowResizable(window, false));
  ASSERT_NO_FATAL_FAILURE(show());
  // 47 and 120 lie below the least height of 150 that recordingProc sets, and 300 lies above it,
  // so the window has to shrink, grow and shrink again.
  for (const int32_t height : {47, 300, 120}) {
    SCOPED_TRACE(height);
    ASSERT_TRUE(Platform::moveWindow(window, 120, 700, 410, height));
    // The new size comes back through the X server, so it is awaited instead of being read right
    // after the move.
    EXPECT_TRUE(pumpUntil([&] {
      const Platform::Rect r = Platform::getClientRect(window);
      return r.width() == 410 && r.height() == height;
    })) << Platform::getClientRect(window).width()
        << "x" << Platform::getClientRect(window).height();
  }
}

TEST_F(WindowUiTest, CreationReachesTheProcedureBeforeTheHandleComesBack) {
  int marker = 0;
  ASSERT_NE(open(), nullptr);
  // No loop has run since open, so both messages were sent from inside createWindow, once each and
  // in this order.
  EXPECT_EQ(messagesOf({Msg::Create, Msg::GetMinMaxInfo}), (std::vector<uint32_t>{Msg::Create, Msg::GetMinMaxInfo}));
  Platform::setUserData(window, &marker);
  EXPECT_EQ(Platform::getUserData(window), &marker);
  EXPECT_EQ(Platform::getWindowText(window), L"WindowUiTest");
  ASSERT_TRUE(Platform::destroyWindow(window));
  // Destroying is synchronous too: Destroy is already the last record when the call returns, and
  // the handle is invalid from then on.
  EXPECT_EQ(g_received.back().message, Msg::Destroy);
  EXPECT_FALSE(Platform::isWindow(window));
  EXPECT_EQ(Platform::sendMessage(window, Msg::User, 0, 0), 0) << "a handle that is gone";
  EXPECT_FALSE(Platform::destroyWindow(window));
  // A window whose creation is refused never comes back.
  g_handler = [](WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
    // Answering Create with -1 refuses the window: createWindow then gives null and sets errno to
    // ECANCELED. Everything else goes to the default procedure as before.
    return m == Msg::Create ? -1 : Platform::defWindowProc(w, m, wp, lp);
  };
  EXPECT_EQ(open(), nullptr);
  EXPECT_EQ(errno, ECANCELED);
}

TEST_F(WindowUiTest, TheBackBufferIsShownOnTheScreenWhenADrawingEnds) {
  open();
  show();
  Platform::Draw::WindowSurface* surface = Platform::windowSurface(window);
  ASSERT_NE(surface, nullptr);
  Platform::Draw::Canvas canvas(*surface);
  Platform::Draw::SolidColorBrush red({1, 0, 0, 1});
  canvas.beginDraw();
  // The address is taken while the drawing is open, to compare it after the resize below.
  Platform::Draw::Surface* drawnOn = &surface->backBuffer();
  canvas.fillRectangle({0, 0, 40, 30}, red);
  // A resize in the middle of a drawing keeps the buffer it began on.
  Platform::moveWindow(window, 100, 760, 340, 220);
  // The loop has to run for the new size to reach the window while the drawing is still open; that
  // is the moment at which the buffer could be exchanged.
  pumpUntil([this] { return Platform::getClientRect(window).width() == 340; });
  EXPECT_EQ(&surface->backBuffer(), drawnOn);
  ASSERT_EQ(canvas.endDraw(), Platform::Draw::kOk);
  // On the screen at once, before the loop runs again.
  const Platform::Point p = Platform::clientToScreen(window, {5, 5});
  uint8_t rgb[3] = {0, 0, 0};
  ASSERT_TRUE(Platform::readScreenPixel(p.x, p.y, rgb));
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 0);
  EXPECT_EQ(surface->backBuffer().width(), 340) << "the next drawing takes the new size";
  // Size carries the new client width in the low word of lParam.
  EXPECT_NE(std::find_if(g_received.begin(), g_received.end(),
                         [](const Received& r) { return r.message == Msg::Size && Platform::loWord(r.lParam) == 340; }),
            g_received.end());
}

// A drawing inside one clip puts exactly that rectangle of the back buffer on the screen: the
// buffer is blue everywhere, but outside the rectangle the screen keeps the red shown before.
TEST_F(WindowUiTest, AClippedDrawingPresentsOnlyItsRectangle) {
  open();
  show();
  Platform::Draw::WindowSurface* surface = Platform::windowSurface(window);
  ASSERT_NE(surface, nullptr);
  Platform::Draw::Canvas canvas(*surface);
  // Takes client coordinates and reads what the X server shows there, not what the back buffer
  // holds; the test depends on the two being different.
  const auto screenAt = [this](int32_t x, int32_t y) {
    const Platform::Point p = Platform::clientToScreen(window, {x, y});
    uint8_t rgb[3] = {0, 0, 0};
    EXPECT_TRUE(Platform::readScreenPixel(p.x, p.y, rgb));
    return std::vector<int>{rgb[0], rgb[1], rgb[2]};
  };
  const std::vector<int> red{255, 0, 0}, green{0, 255, 0};
  Platform::Draw::SolidColorBrush greenBrush({0, 1, 0, 1});
  canvas.beginDraw();
  canvas.clear({1, 0, 0, 1});
  ASSERT_EQ(canvas.endDraw(), Platform::Draw::kOk);
  // The red has to be on the screen before the buffer is changed, since it is what the pixels
  // outside the clip are compared with later.
  ASSERT_TRUE(pumpUntil([&] { return screenAt(150, 100) == red; }));

  // Blue into the buffer, shown nowhere.
  Platform::Draw::Surface& buffer = surface->backBuffer();
  uint8_t* pixels = buffer.data();
  for (int32_t y = 0; y < buffer.height(); ++y) {
    // Rows are stride bytes apart, which may be more than width * 4, so each row's start is
    // computed from the stride.
    uint8_t* row = pixels + static_cast<size_t>(y) * buffer.stride();
    for (int32_t x = 0; x < buffer.width(); ++x) {
      // The bytes of a pixel lie in the order blue, green, red, alpha: 255, 0, 0, 255 is opaque
      // blue here, though it would read as red in RGB order.
      const uint8_t bgra[4] = {255, 0, 0, 255};
      std::copy(bgra, bgra + 4, row + x * 4);
    }
  }
  // Bytes written through data() bypass the drawing calls, so the surface has to be told that they
  // changed.
  buffer.markDirty();

  canvas.beginDraw();
  // The four numbers are left, top, right and bottom, with the last two outside: columns 40 to 99
  // and rows 30 to 69 are drawn. Aliased keeps the edges free of blended pixels, so each checked
  // pixel is purely one colour.
  canvas.pushAxisAlignedClip({40, 30, 100, 70}, Platform::Draw::AntialiasMode::Aliased);
  canvas.fillRectangle({0, 0, 300, 200}, greenBrush);
  canvas.popAxisAlignedClip();
  ASSERT_EQ(canvas.endDraw(), Platform::Draw::kOk);
  // The four corner pixels of the clip and one in its middle.
  for (const auto& [x, y] : {std::pair{40, 30}, {99, 30}, {40, 69}, {99, 69}, {70, 50}}) {
    EXPECT_EQ(screenAt(x, y), green) << x << "," << y << " inside";
  }
  // One pixel beyond each edge, then two points far away. Blue at one of them would mean that more
  // of the buffer was shown than the drawing touched.
  for (const auto& [x, y] : {std::pair{39, 30}, {100, 30}, {40, 29}, {40, 70}, {150, 100}, {5, 5}}) {
    EXPECT_EQ(screenAt(x, y), red) << x << "," << y << " outside";
  }
}

TEST_F(WindowUiTest, MessagesPostedFromOtherThreadsArriveInTheirOrder) {
  open();
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      // wParam names the sending thread and lParam counts its messages, so the order can be
      // checked for each sender.
      for (int i = 0; i < kEach; ++i) Platform::postMessage(window, Msg::User + 7, t, i);
    });
  }
  // All 200 messages are posted before the loop runs again, so they have to wait in the queue
  // without loss.
  for (std::thread& t : threads) t.join();
  ASSERT_TRUE(pumpUntil([] { return messagesOf({Msg::User + 7}).size() == kThreads * kEach; }));
  // next[t] is the number expected next from thread t. Messages of different threads may mix
  // freely; only the order within one thread is fixed.
  std::vector<intptr_t> next(kThreads, 0);
  for (const Received& r : g_received) {
    if (r.message != Msg::User + 7) continue;
    EXPECT_EQ(r.lParam, next[r.wParam]++) << "thread " << r.wParam;
  }
}

TEST_F(WindowUiTest, ThePressedWindowKeepsThePointerAndLosingItSendsCaptureChanged) {
  ASSERT_TRUE(Platform::SyntheticInput::available());
  open();
  show();
  g_recordMoves = true;
  // Capture is taken on the press and given back on the release, as a control that follows a drag
  // does. The default procedure still sees each message.
  g_handler = [](WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
    if (m == Msg::LButtonDown) Platform::setCapture(w);
    if (m == Msg::LButtonUp) Platform::releaseCapture();
    return Platform::defWindowProc(w, m, wp, lp);
  };
  const Platform::Point origin = Platform::clientToScreen(window, {0, 0});
  namespace Input = Platform::SyntheticInput;
  Input::movePointer(origin.x + 50, origin.y + 40);
  Input::button(1, true);
  Input::movePointer(origin.x + 500, origin.y + 150);  // far outside the window
  Input::button(1, false);
  ASSERT_TRUE(pumpUntil([] { return !messagesOf({Msg::CaptureChanged}).empty(); }));
  std::vector<Received> seen;
  for (const Received& r : g_received) {
    // Moves count only after the press, so the one that brings the pointer to (50, 40) stays out
    // and the press is the first entry.
    if (r.message == Msg::LButtonDown || r.message == Msg::LButtonUp || r.message == Msg::CaptureChanged ||
        (r.message == Msg::MouseMove && !seen.empty())) {
      seen.push_back(r);
    }
  }
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front().message, Msg::LButtonDown);
  EXPECT_EQ(Platform::pointX(seen.front().lParam), 50);
  EXPECT_EQ(Platform::pointY(seen.front().lParam), 40);
  // The button bits in wParam give the state after the event: Left is set in the press and cleared
  // in the release.
  EXPECT_EQ(seen.front().wParam & Platform::MouseKey::Left, Platform::MouseKey::Left);
  const auto up = std::find_if(seen.begin(), seen.end(), [](const Received& r) { return r.message == Msg::LButtonUp; });
  ASSERT_NE(up, seen.end());
  // The window is only 300 wide; without capture a release at x = 500 would go to whatever lies
  // there.
  EXPECT_EQ(Platform::pointX(up->lParam), 500) << "outside, still in this window's coordinates";
  EXPECT_EQ(up->wParam & Platform::MouseKey::Left, 0u);
  EXPECT_EQ(seen.back().message, Msg::CaptureChanged) << "after the release";
  EXPECT_EQ(Platform::getCapture(), nullptr);
  // A wheel notch up: 120 in the high word, the point on the screen.
  Input::movePointer(origin.x + 60, origin.y + 70);
  // X reports a wheel as buttons, and button 4 is one notch up.
  Input::button(4, true);
  Input::button(4, false);
  ASSERT_TRUE(pumpUntil([] { return !messagesOf({Msg::MouseWheel}).empty(); }));
  const auto wheel = std::find_if(g_received.begin(), g_received.end(),
                                  [](const Received& r) { return r.message == Msg::MouseWheel; });
  EXPECT_EQ(Platform::wheelDelta(wheel->wParam), 120);
  EXPECT_EQ(Platform::pointX(wheel->lParam), origin.x + 60);
  EXPECT_EQ(Platform::pointY(wheel->lParam), origin.y + 70);
}

TEST_F(WindowUiTest, KeysBecomeKeyAndCharacterMessages) {
  open();
  show();
  using namespace Platform::KeyTranslation;
  // One row is one key press: what is sent, and the messages it must become. For 'x' with Alt
  // these are SysKeyDown with 'X', then SysChar with 'x'. F10 comes as a system key even without
  // Alt.
  const struct {
    uint32_t keysym;
    uint32_t modifiers;
    bool ime;
    uint32_t down;  // the key message
    uint32_t key;
    uint32_t charMessage;  // 0: no character
    uint32_t character;
  } cases[] = {
      {'a', 0, false, Msg::KeyDown, 'A', Msg::Char, 'a'},
      {'a', 0, true, Msg::KeyDown, 'A', Msg::Char, 'a'},
      {'a', ModControl, false, Msg::KeyDown, 'A', Msg::Char, 1},
      {0xff08, ModControl, false, Msg::KeyDown, Platform::VirtualKey::Back, Msg::Char, 127},
      {'7', 0, false, Msg::KeyDown, '7', Msg::Char, '7'},
      {0xffc2, 0, false, Msg::KeyDown, 0x74, 0, 0},  // F5
      {'x', ModAlt, false, Msg::SysKeyDown, 'X', Msg::SysChar, 'x'},
      {0xffc7, 0, false, Msg::SysKeyDown, Platform::VirtualKey::F10, 0, 0},
  };
  for (const auto& c : cases) {
    Platform::setImeEnabled(window, c.ime);
    // Cleared for each row, so that the positions in keys below count from this press.
    g_received.clear();
    // The messages are looked at without running the loop in between: they must have arrived by
    // the time sendKey returns.
    ASSERT_TRUE(Platform::SyntheticInput::sendKey(window, c.keysym, true, c.modifiers));
    ASSERT_TRUE(Platform::SyntheticInput::sendKey(window, c.keysym, false, c.modifiers));
    std::vector<Received> keys;
    for (const Received& r : g_received) {
      // Relies on the key and character messages having neighbouring numbers, from KeyDown up to
      // SysDeadChar.
      if (r.message >= Msg::KeyDown && r.message <= Msg::SysDeadChar) keys.push_back(r);
    }
    ASSERT_GE(keys.size(), 2u) << std::hex << c.keysym;
    EXPECT_EQ(keys[0].message, c.down) << std::hex << c.keysym;
    EXPECT_EQ(keys[0].wParam, c.key) << std::hex << c.keysym;
    // Bit 30 of lParam is the previous state: set when the key was already down.
    EXPECT_EQ(keys[0].lParam & (1 << 30), 0) << "a first press";
    if (c.charMessage) {
      // Press, character and release make three messages; a key without a character makes two.
      ASSERT_EQ(keys.size(), 3u) << std::hex << c.keysym;
      EXPECT_EQ(keys[1].message, c.charMessage);
      EXPECT_EQ(keys[1].wParam, c.character) << std::hex << c.keysym;
    } else {
      EXPECT_EQ(keys.size(), 2u) << std::hex << c.keysym;
    }
    // Either kind of release is accepted, as keys with Alt and F10 use the system messages.
    EXPECT_TRUE(keys.back().message == Msg::KeyUp || keys.back().message == Msg::SysKeyUp);
    EXPECT_FALSE(Platform::getKeyState(c.key)) << "released";
  }
  // A key held down repeats with the previous-state bit.
  Platform::setImeEnabled(window, false);
  g_received.clear();
  Platform::SyntheticInput::sendKey(window, 'q', true, 0);
  EXPECT_TRUE(Platform::getKeyState('Q'));
  Platform::SyntheticInput::sendKey(window, 'q', true, 0);
  Platform::SyntheticInput::sendKey(window, 'q', false, 0);
  std::vector<intptr_t> downs;
  for (const Received& r : g_received) {
    if (r.message == Msg::KeyDown) downs.push_back(r.lParam & (1 << 30));
  }
  // The first press has the bit clear; the second, sent without a release between them, has it
  // set.
  EXPECT_EQ(downs, (std::vector<intptr_t>{0, 1 << 30}));
}

TEST_F(WindowUiTest, AKeyWhoseCharactersAreDiscardedTypesNothing) {
  open();
  show();
  using namespace Platform::KeyTranslation;
  // The handler of a key's KeyDown (and SysKeyDown) drops what it would still type.
  g_handler = [](WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // wParam is the virtual key, so 'D' matches the key symbol 'd'. The call has to come from the
    // key message's handler, before the character of that key is delivered.
    if ((message == Msg::KeyDown || message == Msg::SysKeyDown) && wParam == 'D') Platform::discardPendingChars();
    return Platform::defWindowProc(window, message, wParam, lParam);
  };
  // With and without the input method, and with and without Alt, since characters may take
  // different ways to the window in these cases.
  for (const bool ime : {false, true}) {
    Platform::setImeEnabled(window, ime);
    for (const uint32_t modifiers : {0u, static_cast<uint32_t>(ModAlt)}) {
      g_received.clear();
      // 'e' follows 'd' to show that discarding ends with its own key and does not swallow the
      // next one's character.
      for (const uint32_t keysym : {uint32_t{'d'}, uint32_t{'e'}}) {
        ASSERT_TRUE(Platform::SyntheticInput::sendKey(window, keysym, true, modifiers));
        ASSERT_TRUE(Platform::SyntheticInput::sendKey(window, keysym, false, modifiers));
      }
      std::vector<uintptr_t> chars;
      for (const Received& r : g_received) {
        if (r.message == Msg::Char || r.message == Msg::SysChar) chars.push_back(r.wParam);
      }
      EXPECT_EQ(chars, std::vector<uintptr_t>{'e'}) << "ime " << ime << " modifiers " << modifiers;
    }
  }
}

TEST_F(WindowUiTest, TheMenuBarSendsItsCommandsAfterTheDropDownOpens) {
  open();
  Platform::MenuHandle bar = Platform::createMenuBar();
  Platform::MenuHandle file = Platform::createPopupMenu();
  // The text before the tab is the label, with & before its access key; the text after the tab is
  // shown as the key text.
  ASSERT_TRUE(Platform::appendMenuItem(file, 100, L"&Open\tCtrl+O", 0));
  ASSERT_TRUE(Platform::appendMenuItem(file, 0, L"", Platform::MenuSeparator));
  ASSERT_TRUE(Platform::appendMenuItem(file, 101, L"&Save", Platform::MenuGrayed));
  ASSERT_TRUE(Platform::appendSubMenu(bar, file, L"&File", 0));
  ASSERT_TRUE(Platform::setWindowMenu(window, bar));
  show();
  EXPECT_EQ(Platform::getMenuItemCount(bar), 1);
  EXPECT_EQ(Platform::getSubMenu(bar, 0), file);
  EXPECT_LT(Platform::getClientRect(window).height(), 200) << "the bar sits above the client area";
  // The command lies in the drop-down, not in the bar itself: the search for its number goes down
  // into sub-menus.
  ASSERT_TRUE(Platform::activateMenuItem(bar, 100));
  EXPECT_FALSE(Platform::activateMenuItem(bar, 101)) << "grayed";
  ASSERT_TRUE(pumpUntil([] { return !messagesOf({Msg::Command}).empty(); }));
  // InitMenuPopup has to come first, as it is a program's chance to update the items before one of
  // them is chosen.
  EXPECT_EQ(messagesOf({Msg::InitMenuPopup, Msg::Command}).front(), Msg::InitMenuPopup);
  const auto command =
      std::find_if(g_received.begin(), g_received.end(), [](const Received& r) { return r.message == Msg::Command; });
  EXPECT_EQ(command->wParam, 100u);
  EXPECT_EQ(command->lParam, 0);
  // Marks and texts change in place.
  Platform::checkMenuItem(bar, 100, true);
  Platform::enableMenuItem(bar, 101, true);
  // The whole state is compared: a checked item that is enabled has just the check bit, and 101
  // falls back to 0 once its gray bit is cleared.
  EXPECT_EQ(Platform::getMenuItemState(bar, 100), static_cast<int32_t>(Platform::MenuChecked));
  EXPECT_EQ(Platform::getMenuItemState(bar, 101), 0);
  EXPECT_TRUE(Platform::setMenuItemText(bar, 101, L"Save &As"));
  // -1 marks a number no item has; 0 could not, as it is the state of a plain item.
  EXPECT_EQ(Platform::getMenuItemState(bar, 999), -1);
}

using TestSupport::captureInk;
using TestSupport::differences;
using TestSupport::RowInk;

TEST_F(WindowUiTest, APopupMenuShowsKeyTextsInARightAlignedColumnAndRadioBullets) {
  namespace Input = Platform::SyntheticInput;
  ASSERT_TRUE(Input::available());
  open();
  show();
  Platform::MenuHandle menu = Platform::createPopupMenu();
  Platform::MenuHandle sub = Platform::createPopupMenu();
  ASSERT_TRUE(Platform::appendMenuItem(menu, 1, L"Open\tCtrl+O", 0));
  ASSERT_TRUE(Platform::appendMenuItem(menu, 2, L"A much longer label than that\tF2", 0));
  ASSERT_TRUE(Platform::appendMenuItem(menu, 3, L"Radio", Platform::MenuChecked | Platform::MenuRadio));
  ASSERT_TRUE(Platform::appendMenuItem(menu, 4, L"Check", Platform::MenuChecked));
  ASSERT_TRUE(Platform::appendMenuItem(sub, 5, L"Inner", 0));
  ASSERT_TRUE(Platform::appendSubMenu(menu, sub, L"Sub", 0));
  // The item with the sub-menu was given no command number, so it is reached by its position,
  // counted from 0: Open, the long label, Radio, Check, then Sub at 4.
  ASSERT_TRUE(Platform::setMenuItemRadioByPosition(menu, 4));
  ASSERT_TRUE(Platform::checkMenuItemByPosition(menu, 4, true));
  // Unchecked again: no empty box or circle is left.
  ASSERT_TRUE(Platform::appendMenuItem(menu, 6, L"Was checked", Platform::MenuChecked));
  ASSERT_TRUE(Platform::appendMenuItem(menu, 7, L"Was radio", Platform::MenuChecked | Platform::MenuRadio));
  ASSERT_TRUE(Platform::checkMenuItem(menu, 6, false));
  ASSERT_TRUE(Platform::checkMenuItem(menu, 7, false));
  // Clearing the check leaves the radio bit, so the item would show a bullet again when checked.
  EXPECT_EQ(Platform::getMenuItemState(menu, 7), static_cast<int32_t>(Platform::MenuRadio));
  // The pointer stays away, so that no row is highlighted.
  const Platform::Point origin = Platform::clientToScreen(window, {0, 0});
  Input::movePointer(origin.x + 280, origin.y + 190);

  std::vector<RowInk> rows(7);
  bool captured = false;
  int passes = 0;
  // The call returns only when the menu closes, so the test does its work in the function passed
  // along, which is called again and again while the menu is open.
  const uint32_t chosen = Platform::trackPopupMenu(menu, {origin.x + 10, origin.y + 10}, [&] {
    Platform::MainLoop::iterate(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // After 2000 passes the capture is given up and Escape is sent all the same, so a menu that
    // never shows fails the test at ASSERT_TRUE(captured) instead of holding it forever.
    if (!captured && ++passes < 2000) {
      Platform::Rect r;
      for (int32_t i = 0; i < 7; ++i) {
        // Mapped comes before drawn: the rows must show their light ground and some ink.
        if (!Platform::getMenuItemRectByPosition(menu, i, r) || !captureInk(r, rows[static_cast<size_t>(i)])) return;
      }
      captured = true;
    }
    // Escape closes the menu without a choice, hence the 0 below. It is sent only after the rows
    // are captured or given up; until then the return above keeps the menu open.
    Input::key(0xff1b, true);
    Input::key(0xff1b, false);
  });
  EXPECT_EQ(chosen, 0u);
  Platform::destroyMenu(menu);
  ASSERT_TRUE(captured);

  // Both key texts end where the rows end, whatever the labels before them.
  const int32_t end = rows[0].rightmost();
  // Two pixels of play, because the last letters, O and 2, need not end at the same distance from
  // their edge.
  EXPECT_LE(std::abs(rows[1].rightmost() - end), 2) << rows[1].rightmost() << " " << end;
  EXPECT_GT(end, rows[0].width - 40) << "right-aligned";
  EXPECT_GT(end, rows[1].width / 2);

  // The labels start in one column; the marks sit before it.
  const int32_t labels = rows[0].leftmost(0, rows[0].width);
  ASSERT_GT(labels, 8);
  EXPECT_LE(std::abs(rows[1].leftmost(0, rows[1].width) - labels), 2);
  // A mark is looked for up to two pixels before the labels, which keeps the label's own ink out
  // of it.
  const std::vector<std::string> radio = rows[2].mark(labels - 2), check = rows[3].mark(labels - 2),
                                 subRadio = rows[4].mark(labels - 2);
  ASSERT_FALSE(radio.empty());
  ASSERT_FALSE(check.empty());
  ASSERT_FALSE(subRadio.empty()) << "the item with a sub-menu shows its mark";
  // The two limits leave a gap: drawings of the same bullet may differ in up to 3 places, while a
  // bullet and a check mark must differ in more than 5.
  EXPECT_GT(differences(radio, check), 5u) << "a bullet, not a check mark";
  EXPECT_LE(differences(radio, subRadio), 3u) << "the same bullet on the item with a sub-menu";
  EXPECT_TRUE(rows[5].mark(labels - 2).empty()) << "an unchecked item shows no mark";
  EXPECT_TRUE(rows[6].mark(labels - 2).empty()) << "an unchecked radio item shows no mark";
}

TEST_F(WindowUiTest, APaintComesOnceTheLoopIsIdleAndUpdateSendsItAtOnce) {
  open();
  show();
  // The paint of the first showing must be over before the record is cleared, or it would be
  // counted below.
  ASSERT_TRUE(pumpUntil([] { return !messagesOf({Msg::Paint}).empty(); })) << "the first showing paints";
  g_received.clear();
  Platform::updateWindow(window);
  EXPECT_TRUE(messagesOf({Msg::Paint}).empty()) << "nothing to paint";
  Platform::invalidateWindow(window);
  Platform::updateWindow(window);
  // No loop has run since the window was invalidated, so this single paint came from updateWindow
  // itself.
  EXPECT_EQ(messagesOf({Msg::Paint}).size(), 1u);
  // Asked to close by the desktop: the default procedure destroys the window.
  const uint64_t id = Platform::SyntheticInput::findWindow("WindowUiTest", getpid(), nullptr);
  ASSERT_NE(id, 0u);
  Platform::SyntheticInput::requestClose(id);
  // The request travels through the X server, so the loop has to run before the window can go.
  ASSERT_TRUE(pumpUntil([this] { return !Platform::isWindow(window); }));
  EXPECT_EQ(messagesOf({Msg::Close, Msg::Destroy}), (std::vector<uint32_t>{Msg::Close, Msg::Destroy}));
}

}  // namespace
