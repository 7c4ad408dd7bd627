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

// A private server, stopped and waited for however the test ends: one left running would hold
// the test's output open, and the run would wait for it until its time limit.
struct PrivateServer {
  pid_t pid = 0;
  PrivateServer() = default;
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;
  ~PrivateServer() { stop(); }
  void stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = 0;
  }
};

TEST(ToolkitDisplayUiTest, ADisplayWhoseServerListensOnlyAfterTheFirstAttemptIsOpened) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  // The server is started, not waited for, and begins a moment after it is spawned: its socket
  // appears after the first attempt to connect has failed. When this process was kept from
  // running past that moment (a busy machine) and finds the socket already there, the server is
  // stopped and another one started.
  PrivateServer server;
  int number = -1;
  for (int attempt = 0; attempt < 5 && server.pid == 0; ++attempt) {
    number = freeDisplay();
    ASSERT_GE(number, 0);
    const std::string command = "sleep 0.2; exec Xvfb :" + std::to_string(number) + " -screen 0 64x64x24 -nolisten tcp";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    ASSERT_EQ(::posix_spawnp(&server.pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) server.stop();
  }
  ASSERT_NE(server.pid, 0) << "each server listened before the first attempt";
  ASSERT_EQ(::setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1), 0);

  const bool opened = Platform::MainLoop::initializeToolkit(nullptr, nullptr);
  // The screen is the private server's, not the one the tests run under.
  const Platform::DesktopMetrics::Metrics metrics = Platform::DesktopMetrics::query();
  server.stop();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(metrics.display);
  EXPECT_EQ(metrics.screenWidth, 64);
  EXPECT_EQ(metrics.screenHeight, 64);
}

}  // namespace
