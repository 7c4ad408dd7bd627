// The output's completion notice: shown, replaced and withdrawn on a stepped timer.
#include "ui/window/TrayNotification.h"

#include <gtest/gtest.h>

#include <optional>

#include "foundation/EventService.h"
#include "tests/ui/window/PopupTestSupport.h"

namespace {

using PopupTest::StandInTimer;

class TrayNotificationTest : public testing::Test {
 protected:
  void SetUp() override {
    events.emplace();
    // The state outlives the timer object handed over here, so the tests can still read what was
    // armed.
    Window::setTrayTimer(std::make_unique<StandInTimer>(timer));
  }
  void TearDown() override {
    // The notice reacts to the event service's end listeners, so it is released while that service
    // still exists.
    Window::releaseTrayNotification();
    events.reset();
  }

  // Optional, so that its lifetime runs from SetUp to a chosen point in TearDown rather than to
  // the fixture's destructor.
  std::optional<System::Singleton<Event::EventService>> events;
  StandInTimer::State timer;
};

TEST_F(TrayNotificationTest, TwoNoticesInARowShowOneThatGoesFiveSecondsAfterTheSecond) {
  Window::showTrayNotification();
  EXPECT_TRUE(Window::isTrayNotificationShown());
  EXPECT_EQ(timer.armedMs, 5000u);
  timer.armedMs = 1;  // marks the first arming: the second notice must arm again
  Window::showTrayNotification();
  EXPECT_TRUE(Window::isTrayNotificationShown());
  EXPECT_EQ(timer.armedMs, 5000u);
  // One elapsed timer is enough to take the notice away although it was requested twice: the
  // second request replaced the first and was not queued.
  StandInTimer::fire(timer);
  EXPECT_FALSE(Window::isTrayNotificationShown());
  EXPECT_EQ(timer.armedMs, 0u);
}

TEST_F(TrayNotificationTest, TheApplicationsEndWithdrawsTheNotice) {
  Window::showTrayNotification();
  (*events)->applicationEndListeners.fireOrThrow();
  EXPECT_FALSE(Window::isTrayNotificationShown());
  EXPECT_EQ(timer.armedMs, 0u) << "the timer stops with it";
  // The end of the application withdraws the notice but leaves nothing latched, so the next
  // request works as the first did.
  Window::showTrayNotification();
  EXPECT_TRUE(Window::isTrayNotificationShown()) << "a later notice shows again";
}

}  // namespace
