#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path findLogFile(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().extension() == ".log") return e.path();
  }
  return {};
}

// Waits for the child to end; kills it when it does not end on its own (the test then fails).
int waitForExit(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 600; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  ADD_FAILURE() << "kinelo2 did not end";
  return status;
}

TEST(ExecutableTest, StartsLogsAndShutsDownInOrderOnSigterm) {
  const fs::path xdg = TestSupport::makeScratchFolder("executable");
  const fs::path data = xdg / "kinelo2";
  fs::create_directories(data);
  std::ofstream(data / "kinelo2.ini") << "[Logger]\r\nFileLogLevel=2\r\n";

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.emplace_back(*e);
  }
  env.push_back("XDG_DATA_HOME=" + xdg.string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = KINELO_BIN_DIR "/kinelo2";
  char* argv[] = {exe.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);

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
