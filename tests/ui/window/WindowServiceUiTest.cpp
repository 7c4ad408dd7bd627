// The window service on a real X server: the main window, the loop with its hand-offs and wait
// handles, real pointer input reaching the mouse service, files dropped on the window, and the
// close request. The main window opens below and right of where other tests' windows open.
#include "ui/window/WindowService.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "foundation/Application.h"
#include "foundation/HandOffQueue.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "graphics/Direct2DService.h"
#include "platform/system/EventHandle.h"
#include "platform/system/Process.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "tests/ui/window/MouseTestSupport.h"
#include "ui/window/WindowMouseService.h"

namespace {

namespace Msg = Platform::Message;
namespace Input = Platform::SyntheticInput;
using MouseTest::Log;
using Window::WindowService;

// As edges the saved place runs from 700,760 to 1200,1060, the rectangle the first test expects of
// the window.
constexpr int32_t kX = 700, kY = 760, kW = 500, kH = 300;

// Builds the singletons the window needs around each test. They sit in optionals so that SetUp and
// TearDown decide when each one is made and destroyed, not the order of the members.
class WindowServiceUiTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here ends SetUp and skips the test body. TearDown still runs, and resetting
    // optionals that were never filled does nothing.
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    settings.emplace();
    System::IniFile& user = (*settings)->userSettings();
    // The place must be in the settings before the window service is built below, because the main
    // window opens with it. The first element names the pair type, so the bare braces after it can
    // convert to it.
    for (const auto& [key, value] : {std::pair{"x", kX}, {"y", kY}, {"w", kW}, {"h", kH}, {"zoom", 0}}) {
      user.getOrAddValue("Window", key).text = std::to_string(value);
    }
    events.emplace();
    direct2D.emplace();
    mouse.emplace();
    service.emplace();
    window = (*service)->mainWindow();
  }
  void TearDown() override {
    // The close test leaves a lambda here that refers to its own locals, and those are gone by
    // now. The hook is cleared before the services go down, so nothing in their shutdown can call
    // it.
    System::Application::hooks().confirmSaveChanges = nullptr;
    // Reverse order of construction: the window service goes while the mouse, drawing, event and
    // setting services it was built on still exist.
    service.reset();
    mouse.reset();
    direct2D.reset();
    events.reset();
    settings.reset();
  }

  // Runs the real loop until the condition holds (ten seconds at most), then ends it.
  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(**service, done); }

  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<WindowService>> service;
  // Borrowed from the window service, so the fixture never destroys it. After the close test it
  // names a window that is already gone.
  Platform::WindowHandle window = nullptr;
};

TEST_F(WindowServiceUiTest, TheMainWindowOpensTitledAtTheSavedPlaceAndPaintsTheEmptyArea) {
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Platform::getWindowText(window), L"Kinelo Cutlay2");
  EXPECT_EQ(Platform::getWindowRect(window), (Platform::Rect{kX, kY, kX + kW, kY + kH}));
  EXPECT_EQ((*mouse)->mainWindow, window);
  EXPECT_FALSE(Platform::isImeEnabled(window));
  EXPECT_NE(Platform::getWindowMenu(window), nullptr);
  const Platform::Rect client = Platform::getClientRect(window);
  ASSERT_GT(client.height(), 0);
  // The background inside a border, the footer band below it: the installed colours.
  Platform::Draw::Surface& buffer = Platform::windowSurface(window)->backBuffer();
  // Packs a pixel as 0xRRGGBB. Adding 0.5 before the cast rounds to the nearest step: a channel
  // stored as 32/255 gives 32.5, cut to 32, which is 0x20.
  const auto rgb = [&](int32_t x, int32_t y) {
    const Platform::Draw::Color c = buffer.readPixel(x, y);
    return (static_cast<int>(c.r * 255 + 0.5f) << 16) | (static_cast<int>(c.g * 255 + 0.5f) << 8) |
           static_cast<int>(c.b * 255 + 0.5f);
  };
  EXPECT_EQ(rgb(client.width() / 2, client.height() / 2), 0x202020);
  EXPECT_EQ(rgb(0, client.height() / 2), 0x3c3c3c);
  EXPECT_EQ(rgb(client.width() - 1, client.height() / 2), 0x3c3c3c);
  // Two rows up from the bottom lies in the footer band, and five columns in from the right keeps
  // clear of the border colour tested above at the last column.
  EXPECT_EQ(rgb(client.width() - 5, client.height() - 2), 0x181818);

  (*service)->setTitleText(L"a.knp2 - Kinelo Cutlay2");
  EXPECT_EQ(Platform::getWindowText(window), L"a.knp2 - Kinelo Cutlay2");
  (*service)->setTitleText(L"");
  EXPECT_EQ(Platform::getWindowText(window), L"Kinelo Cutlay2");
}

// A worker posts 0 to 299 and then -1. The handler runs inside processMessage and collects the
// numbers until the negative payload makes it quit, so the loop ends by itself only if the last
// hand-off arrives too.
TEST_F(WindowServiceUiTest, HandOffsFromAWorkerArriveInOrderOnTheUiThread) {
  constexpr int kCount = 300;
  std::vector<intptr_t> seen;
  uint64_t thread = 0;
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, [&](intptr_t payload) {
    thread = Platform::Process::currentThreadId();
    if (payload < 0) {
      Platform::MainLoop::quit();
    } else {
      seen.push_back(payload);
    }
  });
  // The worker may post before the loop below has started. Those hand-offs have to wait in the
  // queue, or the count checked at the end falls short.
  std::thread worker([] {
    for (int i = 0; i < kCount; ++i) Event::HandOffQueue::instance().post(Event::EventCommandType::UpdateHistogram, i);
    Event::HandOffQueue::instance().post(Event::EventCommandType::UpdateHistogram, -1);
  });
  (*service)->processMessage();
  // The loop can end while the worker is still returning from its last post. A thread must be
  // joined before its object is destroyed, or the program terminates.
  worker.join();
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, nullptr);
  // A fatal check, because the loop below indexes seen up to 299.
  ASSERT_EQ(seen.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(thread, Platform::Process::currentThreadId());
}

// The hand-off registers the handles, the worker then signals the first one, its callback signals
// the second, and the second ends the loop. The chain leaves at least one more wait after the
// first callback, in which a handle that was still registered would run again and show up in
// calls.
TEST_F(WindowServiceUiTest, AWaitHandleCallbackRunsOnTheUiThreadAndMayUnregisterItself) {
  Platform::EventHandle signalled;
  Platform::EventHandle later;
  std::vector<std::string> calls;
  uint64_t thread = 0;
  // Registered from a message handler: the loop starts waiting from the next pass.
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, [&](intptr_t) {
    (*service)->registerWaitHandle(signalled.handle(), [&] {
      thread = Platform::Process::currentThreadId();
      calls.push_back("signalled");
      // Left signalled: unregistering is what keeps it from running again.
      (*service)->unregisterWaitHandle(signalled.handle());
      later.set();
    });
    (*service)->registerWaitHandle(signalled.handle(), [&] { calls.push_back("second callback"); });
    (*service)->registerWaitHandle(later.handle(), [&] {
      calls.push_back("later");
      (*service)->unregisterWaitHandle(later.handle());
      Platform::MainLoop::quit();
    });
  });
  std::thread worker([&] {
    Event::HandOffQueue::instance().post(Event::EventCommandType::UpdateHistogram, 0);
    // The pause gives the loop time to handle the hand-off and settle into its wait, so that the
    // signal normally has to wake it. The result does not depend on it, since the handle stays
    // signalled.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    signalled.set();
  });
  (*service)->processMessage();
  worker.join();
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, nullptr);
  // The second registration of the same handle had no effect: its callback never ran, and the
  // first one stayed in place.
  EXPECT_EQ(calls, (std::vector<std::string>{"signalled", "later"}));
  EXPECT_EQ(thread, Platform::Process::currentThreadId());
  EXPECT_EQ((*service)->waitHandleCount(), 0u);
  // A handle that is not open fails the wait.
  (*service)->registerWaitHandle(987654, [] {});
  // Registering the bad handle is accepted. The error appears once the loop waits on it, and it
  // leaves processMessage as an exception.
  EXPECT_THROW((*service)->processMessage(), std::runtime_error);
  (*service)->unregisterWaitHandle(987654);
}

TEST_F(WindowServiceUiTest, AHandleAndAMessageReadyTogetherAreServedInTurn) {
  std::vector<std::string> order;
  Platform::EventHandle ready;
  // Both sources have to be ready before the loop starts, so that its first pass finds them
  // together. The event stays signalled until its callback unregisters it.
  ready.set();
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, [&](intptr_t) {
    order.push_back("hand-off");
    // Quitting belongs to the hand-off because it is expected second. Were it served first, order
    // would begin with "hand-off" and the comparison below would fail.
    Platform::MainLoop::quit();
  });
  ASSERT_TRUE(Event::HandOffQueue::instance().post(Event::EventCommandType::UpdateHistogram, 0));
  (*service)->registerWaitHandle(ready.handle(), [&] {
    order.push_back("handle");
    (*service)->unregisterWaitHandle(ready.handle());
  });
  (*service)->processMessage();
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"handle", "hand-off"})) << "the handle first, the message next pass";
}

TEST_F(WindowServiceUiTest, RealPointerInputReachesTheMouseServiceWithTheCapture) {
  ASSERT_TRUE(Input::available());
  Log log;
  MouseTest::Probe probe("P", log, {20, 20, 100, 80}, 1, window);
  probe.endPressOnUp = false;
  // Synthetic input takes screen coordinates, while the probe's rectangle is in the window's
  // client area, so each point is offset by the client origin.
  const Platform::Point origin = Platform::clientToScreen(window, {0, 0});
  Platform::setForegroundWindow(window);
  Input::movePointer(origin.x + 30, origin.y + 30);
  Input::button(1, true);
  // Leaves the probe's rectangle with the button still held. From here on the events reach the
  // probe through the capture, not through its position.
  Input::movePointer(origin.x + 300, origin.y + 200);
  Input::button(1, false);
  EXPECT_TRUE(runUntil([&] { return !log.empty() && log.back() == "P cancelled"; })) << testing::PrintToString(log);
  ASSERT_GE(log.size(), 4u);
  // The probe reports positions from its own corner at 20,20. The press at 30,30 becomes 10,10,
  // and the release at 300,200 becomes 280,180.
  EXPECT_NE(std::find(log.begin(), log.end(), "P down 10,10"), log.end()) << testing::PrintToString(log);
  EXPECT_NE(std::find(log.begin(), log.end(), "P up 280,180"), log.end()) << "the release far outside still reaches it";
  EXPECT_EQ(log.back(), "P cancelled") << "the capture ends after the release";
  EXPECT_EQ(Platform::getCapture(), nullptr);
  EXPECT_EQ((*mouse)->pressTarget, nullptr);
}

TEST_F(WindowServiceUiTest, FilesDroppedOnTheWindowReachTheObjectUnderThePointer) {
  ASSERT_TRUE(Input::available());
  Log log;
  std::vector<std::wstring> dropped;
  // Keeps a copy of the file list and then hands the drop on to the probe, which still writes its
  // log line.
  struct Target : MouseTest::Probe {
    using Probe::Probe;
    bool onDrop(int32_t x, int32_t y, Window::DropRequest& r) override {
      files = r.files;
      return Probe::onDrop(x, y, r);
    }
    std::vector<std::wstring> files;
  } target("T", log, {0, 0, 400, 200}, 1, window);
  target.wantsDrop = true;
  // c's name is Latin-1, no UTF-8: it comes as its bytes.
  const uintptr_t source = Input::openDragSource(
      "drag source", {"file:///tmp/a%20clip.mp4", "file:///tmp/b.wav", "file:///tmp/c%E9.png"}, {700, 600, 760, 660});
  ASSERT_NE(source, 0u);
  // The source's window has to be on the screen before the pointer presses there, or the press
  // would land on whatever lies beneath.
  runUntil([] { return Input::findWindow("drag source", 0, nullptr) != 0; });
  const Platform::Point into = Platform::clientToScreen(window, {100, 60});
  // Press in the source, move past the drag threshold, then over the window and let go.
  Input::movePointer(730, 630);
  Input::button(1, true);
  // Multiplying before dividing keeps the path even and its end exact. With into.x at 830, step 1
  // gives 735 and step 20 gives 830.
  for (int step = 1; step <= 20; ++step) {
    Input::movePointer(730 + (into.x - 730) * step / 20, 630 + (into.y - 630) * step / 20);
    // The condition holds at once, so this just lets the loop run briefly. Window and source
    // exchange messages during the drag, and the window can answer them only while its loop runs.
    runUntil([] { return true; });
  }
  runUntil([&] { return !log.empty(); });
  // The first log entry shows that the drag has reached the target, but the source must also have
  // heard the acceptance. A release before that would give it nothing to drop on.
  runUntil([&] { return Input::dragSourceAccepted(source); });
  Input::button(1, false);
  const bool done = runUntil([&] { return !log.empty() && log.back() == "T drag leave" && !target.files.empty(); });
  // Closed before the fatal check, so that a failed test does not leave the source's window on the
  // screen for the next one.
  Input::closeDragSource(source);
  ASSERT_TRUE(done) << testing::PrintToString(log);
  // The byte E9 cannot be decoded as UTF-8 here, so it is kept as the lone surrogate 0xDC00 + 0xE9
  // = 0xDCE9. toNarrow turns that back into the same byte, so the name still finds its file.
  const std::wstring latin1 = std::wstring(L"/tmp/c") + static_cast<wchar_t>(0xDCE9) + L".png";
  EXPECT_EQ(target.files, (std::vector<std::wstring>{L"/tmp/a clip.mp4", L"/tmp/b.wav", latin1}));
  EXPECT_EQ(System::toNarrow(latin1), "/tmp/c\xE9.png");
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // entry begins with "T over ".
  EXPECT_EQ(log.front().rfind("T over ", 0), 0u) << testing::PrintToString(log);
  // The target starts at the client origin, so the drop point keeps its client coordinates 100,60.
  // The 3 matches the number of files dragged.
  EXPECT_NE(std::find(log.begin(), log.end(), "T drop 100,60 3"), log.end()) << testing::PrintToString(log);
}

TEST_F(WindowServiceUiTest, AnErrorInAnEventHandlerEndsTheLoopWithIt) {
  Log log;
  struct Failing : MouseTest::Probe {
    using Probe::Probe;
    bool onKeyDown(uint32_t) override { throw std::runtime_error("key handler failed"); }
  } field("F", log, {0, 0, 50, 50}, 1, window);
  (*mouse)->setFocusTarget(&field, false);
  // The toolkit's callback keeps the error and asks the loop to end; the loop raises it.
  ASSERT_TRUE(Input::sendKey(window, 'k', true, 0));
  Input::sendKey(window, 'k', false, 0);
  // Caught by hand rather than with EXPECT_THROW, so that the message can be compared and the
  // error is shown to be the handler's own.
  try {
    (*service)->processMessage();
    FAIL() << "the loop ended without the error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "key handler failed");
  }
  // The quit that came with the error has to be used up when the loop ends. Left standing, it
  // would stop the next processMessage before it did its work.
  EXPECT_FALSE(Platform::MainLoop::quitRequested()) << "the next loop runs";
  (*mouse)->releaseFocus(nullptr);
}

TEST_F(WindowServiceUiTest, ClosingAsksFirstAndEndsTheLoop) {
  int asked = 0;
  bool answer = false;
  // Refers to asked and answer in place, so the test counts the questions and later changes the
  // reply from refusal to consent without setting the hook again.
  System::Application::hooks().confirmSaveChanges = [&] {
    ++asked;
    return answer;
  };
  // Sending returns after the window has handled the message, so the count can be checked without
  // running the loop.
  Platform::sendMessage(window, Msg::Close, 0, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Platform::isWindow(window)) << "cancelled: the window stays";
  EXPECT_FALSE(Platform::MainLoop::quitRequested());
  // While a file output blocks input, a close request reaches nobody unless the hook takes it.
  System::Application::setInputEnabled(false);
  std::vector<uint32_t> hooked;
  System::Application::setInputHook([&](Platform::WindowHandle, uint32_t m, uintptr_t, intptr_t) {
    hooked.push_back(m);
    // False means the hook has not taken the message. It records what it sees and leaves the rest
    // to the normal path.
    return false;
  });
  Platform::sendMessage(window, Msg::Close, 0, 0);
  // Hand-offs go on meanwhile.
  bool handedOff = false;
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, [&](intptr_t) {
    handedOff = true;
    Platform::MainLoop::quit();
  });
  Event::HandOffQueue::instance().post(Event::EventCommandType::UpdateHistogram, 0);
  (*service)->processMessage();
  (*events)->setCommandHandler(Event::EventCommandType::UpdateHistogram, nullptr);
  System::Application::setInputEnabled(true);
  System::Application::setInputHook(nullptr);
  EXPECT_TRUE(handedOff);
  // Close is the request sent directly, and User is the message that brings the hand-off. The hook
  // sees both, but with input disabled only the hand-off goes through: asked stays at 1.
  EXPECT_EQ(hooked, (std::vector<uint32_t>{Msg::Close, Msg::User}));
  EXPECT_EQ(asked, 1);
  // Asked to close by the desktop, and agreed: the window goes and the loop ends.
  answer = true;
  // The process id keeps the search from finding a window of the same title that belongs to
  // another process.
  const uint64_t id = Input::findWindow("Kinelo Cutlay2", getpid(), nullptr);
  ASSERT_NE(id, 0u);
  // This request comes from outside, so it is handled only once the loop below runs. That loop
  // returns because the agreed close ends it, with no quit from the test.
  Input::requestClose(id);
  (*service)->processMessage();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(Platform::isWindow(window));
}

}  // namespace
