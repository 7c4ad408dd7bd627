// Opening the display when the X server is not ready for the first connection: a server that is
// busy refuses or resets connections now and then, and one started beside the program may not
// listen yet. The test starts a private server of its own for this process alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/window/DesktopMetrics.h"
#include "platform/window/MainLoop.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string rest = path;
  for (size_t start = 0; start <= rest.size();) {
    const size_t end = std::min(rest.find(':', start), rest.size());
    if (end > start && ::access((rest.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A display number no server uses: neither its lock file nor its socket exists.
int freeDisplay() {
  for (int i = 0; i < 200; ++i) {
    const int n = 700 + static_cast<int>((::getpid() + i) % 200);
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (!fs::exists(lock) && !fs::exists(socket)) return n;
  }
  return -1;
}

TEST(ToolkitDisplayUiTest, ADisplayWhoseServerListensOnlyAfterTheFirstAttemptIsOpened) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  const int number = freeDisplay();
  ASSERT_GE(number, 0);
  const std::string name = ":" + std::to_string(number);
  ASSERT_EQ(::setenv("DISPLAY", name.c_str(), 1), 0);

  // The server is started, not waited for: its socket appears some tens of milliseconds later,
  // after the first attempt to connect has failed.
  std::string screen = "64x64x24";
  const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  pid_t server = 0;
  ASSERT_EQ(::posix_spawnp(&server, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) << "the server listened at once";

  const bool opened = Platform::MainLoop::initializeToolkit(nullptr, nullptr);
  // The screen is the private server's, not the one the tests run under.
  const Platform::DesktopMetrics::Metrics metrics = Platform::DesktopMetrics::query();
  ::kill(server, SIGTERM);
  int status = 0;
  ::waitpid(server, &status, 0);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(metrics.display);
  EXPECT_EQ(metrics.screenWidth, 64);
  EXPECT_EQ(metrics.screenHeight, 64);
}

}  // namespace
