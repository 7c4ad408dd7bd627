#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "tests/app/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using AppTest::readAll;
using AppTest::waitForExit;

fs::path findLogFile(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().extension() == ".log") return e.path();
  }
  return {};
}

TEST(ExecutableTest, StartsLogsAndShutsDownInOrderOnSigterm) {
  const fs::path xdg = TestSupport::makeScratchFolder("executable");
  const fs::path data = xdg / "kinelo2";
  fs::create_directories(data);
  std::ofstream(data / "kinelo2.ini") << "[Logger]\r\nFileLogLevel=2\r\n";

  const pid_t pid = AppTest::startProgram(xdg);
  ASSERT_NE(pid, 0);

  // The log file appears with the first start-up line, after the signal handlers are in place.
  const fs::path logFolder = data / "Log";
  fs::path logFile;
  for (int i = 0; i < 600 && logFile.empty(); ++i) {
    logFile = findLogFile(logFolder);
    if (logFile.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(logFile.empty()) << "no log file in " << logFolder;
  // Mostly in the message loop by now; a signal that comes earlier ends the run as well, once
  // start-up is complete.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(pid, SIGTERM);
  const int status = waitForExit(pid);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::string log = readAll(logFile);
  const std::regex startLines(
      R"(\] \[INFO\] \[wWinMain\] Application Start: Kinelo Cutlay2 [0-9.]+ \(2003700\)\n)"
      R"(\[[^\]]*\] \[INFO\] \[wWinMain\] CPU: [^\n]*\n)"
      R"(\[[^\]]*\] \[INFO\] \[wWinMain\] Memory: [0-9]+MB\n)");
  EXPECT_TRUE(std::regex_search(log, startLines)) << log;

  // Written at the very end of shutdown, with the groups of the services built.
  const std::string ini = readAll(data / "kinelo2.ini");
  EXPECT_NE(ini.find("[Logger]\r\nFileLogLevel=2\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("MaxFileNum=5\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[Edit]\r\n"), std::string::npos) << ini;
}

}  // namespace
