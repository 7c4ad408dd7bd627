/*
 * Exercises the two layers of a restart: the application call that raises the restart flag and
 * ends the main loop, and the launch helper that holds a child back until a descriptor is closed.
 * The flag and the quit request are process-wide and are not cleared here, so the refused restart
 * has to be tested before the successful one.
 */
#include "foundation/Application.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/system/Launch.h"
#include "platform/window/MainLoop.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(ApplicationTest, ARestartThatCannotStartKeepsTheProgramRunning) {
  TestSupport::MessageBoxRecorder boxes;
  EXPECT_FALSE(System::Application::restartWith("/nonexistent/kinelo2"));
  EXPECT_FALSE(System::Application::restartFlag());
  EXPECT_FALSE(Platform::MainLoop::quitRequested());
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("access() failed."), std::string::npos) << boxes.requests[0].text;
  EXPECT_NE(boxes.requests[0].text.find("System::Application::restart"), std::string::npos);
}

TEST(ApplicationTest, ARestartSetsTheFlagAndEndsTheLoop) {
  TestSupport::MessageBoxRecorder boxes;
  // The child runs /bin/true once this test process has ended.
  EXPECT_TRUE(System::Application::restartWith("/bin/true"));
  EXPECT_TRUE(System::Application::restartFlag());
  EXPECT_TRUE(Platform::MainLoop::quitRequested());
  EXPECT_TRUE(boxes.requests.empty());
}

TEST(StartAfterExitTest, TheProgramRunsOnlyOnceReleased) {
  const fs::path folder = TestSupport::makeScratchFolder("after-exit");
  const fs::path script = folder / "record.sh";
  const fs::path out = folder / "out.txt";
  {
    std::ofstream s(script);
    // Writes its arguments beside itself, so the result does not depend on the working directory.
    s << "#!/bin/sh\n"
         "echo \"$@\" > \"$(dirname \"$0\")/out.txt\"\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  const auto launch = Platform::Process::startAfterExit(script.string(), {"-restart"});
  ASSERT_TRUE(launch.started) << launch.failedCall << " " << launch.error;
  // Gives a child that failed to wait enough time to write the file and be noticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(out));  // still waiting for this process to end
  ::close(launch.releaseFd);
  // Waiting for the child also guarantees that the script has finished before its output is read.
  int status = 0;
  ASSERT_EQ(::waitpid(launch.childPid, &status, 0), launch.childPid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "-restart");
}

TEST(StartAfterExitTest, AProgramThatCannotRunIsReported) {
  const auto launch = Platform::Process::startAfterExit("/nonexistent/program", {});
  EXPECT_FALSE(launch.started);
  // A refused launch names the failing call and carries its errno.
  EXPECT_STREQ(launch.failedCall, "access");
  EXPECT_EQ(launch.error, ENOENT);
}

}  // namespace
