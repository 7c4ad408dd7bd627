/*
 * Drives the event service by feeding it command numbers with integer payloads and by firing its
 * listener lists directly. Commands either call a list, run a registered handler, or take over a
 * heap object whose pointer is the payload. Work for the UI thread is queued and runs when the
 * receiver is drained, which is why several tests check the state both before and after draining.
 * Subscribers derive from a common base that removes their entries when they are destroyed.
 */
#include "foundation/EventService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Clipboard.h"
#include "foundation/Exception.h"
#include "foundation/Version.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace Render {
// The numeric values matter: the recorded calls print them, so commands 0 and 1 are expected to
// report 1, and commands 2 and 3 to report 2.
enum class RenderTaskType : int32_t { EditFrame = 1, SceneFrame = 2 };
}

namespace {

using Event::EventService;

// Gives a test its own hold on the service. The holder must be declared before the reference,
// because members are initialised in order and the reference is fetched from the instance it
// keeps.
class EventServiceTest : public testing::Test {
 protected:
  System::Singleton<EventService> holder;
  EventService& events = EventService::get();
  std::vector<std::string> calls;
};

// A subscriber, as components and services are.
struct Listener : Event::EventInstance {
  // The callbacks keep a reference to the caller's vector, which must outlive the listener, but
  // copy the name, since that parameter is gone once the constructor returns.
  Listener(std::vector<std::string>& calls, std::string name) {
    eventService->cursorFrameListeners.add(
        this, [&calls, name](int32_t f) { calls.push_back(name + ":" + std::to_string(f)); });
    eventService->projectListeners.add(this, [&calls, name] { calls.push_back(name + ":project"); });
  }
};

struct RenderListener : Event::EventInstance {
  explicit RenderListener(std::vector<std::string>& calls) {
    // Builds a callback that tags its calls with the name of the list, so that a command routed to
    // the wrong list shows up in the text. The pointer may be kept because it is given string
    // literals.
    auto record = [&calls](const char* list) {
      return [&calls, list](Render::RenderTaskType kind, int32_t frame) {
        calls.push_back(std::string(list) + "(" + std::to_string(static_cast<int>(kind)) + "," + std::to_string(frame) +
                        ")");
      };
    };
    eventService->videoRenderedListeners.add(this, record("video"));
    eventService->audioRenderedListeners.add(this, record("audio"));
    eventService->waveformListeners.add(this, [&calls] { calls.push_back("waveform"); });
  }
};

TEST_F(EventServiceTest, RenderCommandsCallTheirListsWithKindAndFrame) {
  RenderListener listener(calls);
  const struct {
    int32_t command;
    intptr_t payload;
    const char* call;
  } cases[] = {
      {0, 120, "video(1,120)"}, {1, 33, "audio(1,33)"}, {2, 9, "video(2,9)"}, {3, 7, "audio(2,7)"}, {4, 0, "waveform"},
  };
  for (const auto& c : cases) {
    calls.clear();
    // For commands 0 to 3 the payload is the frame number itself, not a pointer: command 0 with
    // 120 gives "video(1,120)".
    events.processEventCommandMessage(c.command, c.payload);
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << "command " << c.command;
  }
}

TEST_F(EventServiceTest, HandledCommandsReachTheirHandlers) {
  std::vector<std::pair<int32_t, intptr_t>> handled;
  for (int32_t command : {5, 6, 10, 12, 13, 14}) {
    events.setCommandHandler(static_cast<Event::EventCommandType>(command),
                             [&handled, command](intptr_t p) { handled.emplace_back(command, p); });
  }
  // Distinct payloads show that the number reaches the handler unchanged and that no two commands
  // share a handler.
  for (int32_t command : {5, 6, 10, 12, 13, 14}) events.processEventCommandMessage(command, command * 100);
  EXPECT_EQ(handled, (std::vector<std::pair<int32_t, intptr_t>>{
                         {5, 500}, {6, 600}, {10, 1000}, {12, 1200}, {13, 1300}, {14, 1400}}));
  // UpdateHistogram is command 14, so the null handler replaces the one set in the loop above and
  // the count stays at six.
  events.setCommandHandler(Event::EventCommandType::UpdateHistogram, nullptr);
  events.processEventCommandMessage(14, 0);  // no handler: nothing happens
  EXPECT_EQ(handled.size(), 6u);
}

TEST_F(EventServiceTest, CommandSevenRethrowsTheWorkersException) {
  // The exception travels as a heap object inside the integer payload, and the test does not
  // delete it after handing it over.
  auto* payload = new System::Error("worker failed");
  try {
    events.processEventCommandMessage(7, reinterpret_cast<intptr_t>(payload));
    FAIL();
  } catch (const std::runtime_error& e) {
    // The message survives the trip, and the error is thrown to the caller of the command, not
    // shown in a dialog.
    EXPECT_STREQ(e.what(), "worker failed");
  }
}

TEST_F(EventServiceTest, CommandEightShowsTheExceptionDialogAndGoesOn) {
  TestSupport::LogCapture log;
  TestSupport::MessageBoxRecorder boxes;
  events.processEventCommandMessage(8, reinterpret_cast<intptr_t>(new System::Error("shown only")));
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, "shown only");
  EXPECT_EQ(boxes.requests[0].caption, "Kinelo Cutlay2 [" KINELO_VERSION_TEXT "] : Application Exception");
  EXPECT_EQ(log.texts("ERROR", "Dialog::showException"),
            std::vector<std::string>{"show exception dialog.\nshown only"});
}

TEST_F(EventServiceTest, CommandNineShowsTheNoticeAsPosted) {
  TestSupport::MessageBoxRecorder boxes;
  // The percent signs must come through untouched: the notice is plain text and must never be used
  // as a format string.
  events.processEventCommandMessage(9, reinterpret_cast<intptr_t>(new std::wstring(L"100% done %s %d")));
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, "100% done %s %d");
  EXPECT_EQ(boxes.requests[0].caption, "Kinelo Cutlay2");
}

// The image of command 11 carries its pixels (here a token it keeps alive); it is freed after the
// clipboard was set, or by releasePayload when the command never runs.
TEST_F(EventServiceTest, CommandElevenWithoutAClipboardReportsTheErrorAndFreesTheImage) {
  TestSupport::MessageBoxRecorder boxes;
  auto pixels = std::make_shared<int>(0);
  // The callback holds a copy of the shared pointer, so the count is 2 while the image lives.
  // Falling back to 1 proves that the image was deleted, even though setting the clipboard failed.
  auto* image = new System::Clipboard::Image{2, 2, 87, [pixels](uint8_t*, uint32_t) {}};
  events.processEventCommandMessage(11, reinterpret_cast<intptr_t>(image));
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("OpenClipboard"), std::string::npos) << boxes.requests[0].text;
  EXPECT_EQ(pixels.use_count(), 1);

  auto* unrun = new System::Clipboard::Image{2, 2, 87, [pixels](uint8_t*, uint32_t) {}};
  EXPECT_EQ(pixels.use_count(), 2);
  Event::EventService::releasePayload(Event::EventCommandType::SetClipboardImage, reinterpret_cast<intptr_t>(unrun));
  EXPECT_EQ(pixels.use_count(), 1);
}

TEST_F(EventServiceTest, UnknownCommandsWarnAndChangeNothing) {
  RenderListener listener(calls);
  TestSupport::LogCapture log;
  // The payload is not a valid pointer, so an unknown command must neither read nor free it. Four
  // commands give four warnings.
  for (int32_t command : {16, 17, 1000, -1}) events.processEventCommandMessage(command, 12345);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(log.texts("WARN", "Event::EventService::processEventCommandMessage"),
            std::vector<std::string>(4, "unknown EventCommandType."));
}

TEST_F(EventServiceTest, ATaskHandedToTheUiThreadRunsThereOnceAndOnlyWhileAWindowTakesCommands) {
  int runs = 0;
  // With no receiver there is nobody to run the task, so the call returns false and drops it.
  EXPECT_FALSE(EventService::runOnUiThread([&runs] { ++runs; }));
  {
    TestSupport::HandOffReceiver receiver;
    std::thread::id ranOn;
    std::thread worker([&] {
      EXPECT_TRUE(EventService::runOnUiThread([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
      }));
    });
    // Joining first ensures that the task is already queued; the count is still 0 because queuing
    // does not run it on the worker.
    worker.join();
    EXPECT_EQ(runs, 0);
    receiver.drain();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // A task still queued when the window goes is released unrun.
    EXPECT_TRUE(EventService::runOnUiThread([&runs] { ++runs; }));
  }
  EXPECT_EQ(runs, 1);
}

TEST_F(EventServiceTest, RemoveInstanceRemovesEveryEntryAndKeepsTheOrder) {
  {
    Listener a(calls, "a");
    auto b = std::make_unique<Listener>(calls, "b");
    Listener c(calls, "c");
    // Destroying the middle listener must take out its entries in both lists while a and c keep
    // their places.
    b.reset();
    events.cursorFrameListeners.fire(3);
    events.projectListeners.fire();
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3", "c:3", "a:project", "c:project"}));
  }
  EXPECT_TRUE(events.cursorFrameListeners.empty());
  EXPECT_TRUE(events.projectListeners.empty());
}

}  // namespace

namespace Component {
// A window component that can be destroyed and rebuilt in its place.
struct RebuiltComponent : Event::EventInstance {
  // The generation is copied into the callback, so a call from the old instance could be told from
  // one by its successor.
  RebuiltComponent() {
    const int generation = ++built;
    eventService->cursorFrameListeners.add(
        this, [generation](int32_t) { order.push_back("component" + std::to_string(generation)); });
  }
  static inline int built = 0;
  static inline std::vector<std::string> order;
};
}  // namespace Component

namespace {

TEST_F(EventServiceTest, ARecreatedComponentListensAgainAfterTheOthers) {
  using Component::RebuiltComponent;
  // These statics outlive the test, so they are reset for the numbering to start at component1 on
  // a repeated run.
  RebuiltComponent::built = 0;
  RebuiltComponent::order.clear();
  struct Other : Event::EventInstance {
    explicit Other(const char* name) {
      eventService->cursorFrameListeners.add(this, [name](int32_t) { RebuiltComponent::order.push_back(name); });
    }
  };
  Other first("first");
  System::Singleton<RebuiltComponent> component;
  Other last("last");
  // The old instance's entry goes with it and the new one subscribes at the end, which moves the
  // component from between the two others to last.
  System::Singleton<RebuiltComponent>::recreateInstance();
  events.cursorFrameListeners.fire(0);
  EXPECT_EQ(RebuiltComponent::order, (std::vector<std::string>{"first", "last", "component2"}));
  EXPECT_EQ(System::Singleton<RebuiltComponent>::useCount(), 1);
}

TEST_F(EventServiceTest, AThrowingListenerIsReportedAndTheOthersStillRun) {
  TestSupport::HandOffReceiver receiver;
  TestSupport::MessageBoxRecorder boxes;
  struct Owner : Event::EventInstance {
  } owner;
  events.modifiedListeners.add(&owner, [](bool) { throw System::Error("listener failed"); });
  // An empty function throws std::bad_function_call when called, which accounts for the second
  // message box.
  events.modifiedListeners.add(&owner, {});
  bool reached = false;
  events.modifiedListeners.add(&owner, [&](bool m) { reached = m; });
  // The failures are caught one by one and posted to the queue, so the third listener still runs
  // before any report is shown.
  events.modifiedListeners.fire(true);
  EXPECT_TRUE(reached);
  EXPECT_TRUE(boxes.requests.empty());  // reported later, from the queue
  receiver.drain();
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(boxes.requests[0].text, "listener failed");
  EXPECT_EQ(boxes.requests[1].text, std::bad_function_call().what());
}

TEST_F(EventServiceTest, FireOrThrowStopsAtTheFirstFailure) {
  struct Owner : Event::EventInstance {
  } owner;
  int after = 0;
  events.applicationBeginListeners.add(&owner, [] { throw System::Error("begin failed"); });
  events.applicationBeginListeners.add(&owner, [&] { ++after; });
  // Here the first exception reaches the caller and the remaining listeners are skipped, so the
  // counter stays at 0.
  EXPECT_THROW(events.applicationBeginListeners.fireOrThrow(), std::runtime_error);
  EXPECT_EQ(after, 0);
}

TEST_F(EventServiceTest, OnlyTheNewestBackgroundRequestWaits) {
  std::vector<int> computed;
  int refreshed = 0;
  events.setCommandHandler(Event::EventCommandType::UpdateHistogram, [&](intptr_t) { ++refreshed; });
  TestSupport::HandOffReceiver receiver;
  Sync::Event entered, open;
  // Occupies the worker so that both requests below are posted while it is busy. Without waiting
  // for entered, the first request might start before the second could replace it.
  events.worker().pushTask(0, [&] {
    entered.set();
    open.wait();
  });
  entered.wait();
  events.postTask(Event::EventCommandType::UpdateHistogram, [&] { computed.push_back(1); });
  events.postTask(Event::EventCommandType::UpdateHistogram, [&] { computed.push_back(2); });
  open.set();
  // The computation must finish on the worker before the queue is drained, since the handler that
  // counts the refresh runs from that queue.
  events.worker().waitTasks();
  receiver.drain();
  EXPECT_EQ(computed, std::vector<int>{2});
  EXPECT_EQ(refreshed, 1);
}

}  // namespace
