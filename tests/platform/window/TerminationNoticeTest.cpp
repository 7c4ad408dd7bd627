// SIGTERM and SIGINT sent to this process while its thread dispatches no loop at all, as the UI
// thread does while it waits for a frame.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/window/MainLoop.h"

namespace {

std::atomic<int> g_notices{0};

TEST(TerminationNoticeTest, EachSignalRunsTheNoticeWhileNoLoopIsDispatched) {
  Platform::MainLoop::setTerminationNotice([] { ++g_notices; });
  for (int signal : {SIGTERM, SIGINT, SIGTERM}) {
    const int before = g_notices.load();
    ASSERT_EQ(::kill(::getpid(), signal), 0);
    for (int i = 0; i < 600 && g_notices.load() == before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(g_notices.load(), before + 1) << "signal " << signal;
  }
}

}  // namespace
