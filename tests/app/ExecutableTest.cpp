#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "project/Project.h"
#include "project/Scene.h"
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

// How the test knows that start-up has come far enough for the signal to end the run in order.
enum class Started {
  // The log file appears with the first start-up line, after the signal handlers are in place.
  ByLogFile,
  // The main window is shown at the end of start-up; for runs that log nothing to a file.
  ByMainWindow,
};

// Starts the program with its own data folder and the arguments, waits until it has started, ends it
// with SIGTERM and gives its log file (empty when it wrote none); the program must end by itself
// with the exit code.
fs::path runUntilTerminated(const fs::path& xdg, const std::vector<std::string>& arguments, int exitCode = 0,
                            const fs::path& standardError = {}, Started started = Started::ByLogFile,
                            const std::string& awaitedLogText = {}, const std::string& title = "Kinelo Cutlay2") {
  // The main window is looked for on the display.
  if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr)) {
    ADD_FAILURE() << "no display";
    return {};
  }
  const pid_t pid = AppTest::startProgram(xdg, arguments, standardError);
  if (pid == 0) {
    ADD_FAILURE() << "cannot start kinelo2";
    return {};
  }

  const fs::path logFolder = xdg / "kinelo2" / "Log";
  fs::path logFile;
  bool shown = false;
  for (int i = 0; i < 600 && logFile.empty() && !shown; ++i) {
    if (started == Started::ByLogFile) {
      logFile = findLogFile(logFolder);
    } else {
      shown = Platform::SyntheticInput::findWindow(title, pid, nullptr) != 0;
    }
    if (logFile.empty() && !shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (started == Started::ByLogFile) {
    EXPECT_FALSE(logFile.empty()) << "no log file in " << logFolder;
  } else {
    EXPECT_TRUE(shown) << "no main window";
  }
  // Start-up ends with the main window shown (its title the project's file name once one is
  // open): the signal then comes to the message loop. (One that comes earlier ends the run as
  // well, once start-up is complete.)
  bool inLoop = shown;
  for (int i = 0; i < 600 && !inLoop; ++i) {
    inLoop = Platform::SyntheticInput::findWindow(title, pid, nullptr) != 0;
    if (!inLoop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(inLoop) << "no main window titled " << title;
  if (!awaitedLogText.empty() && !logFile.empty()) {
    bool seen = false;
    for (int i = 0; i < 300 && !seen; ++i) {
      seen = readAll(logFile).find(awaitedLogText) != std::string::npos;
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(seen) << "no \"" << awaitedLogText << "\" in the log";
  }
  ::kill(pid, SIGTERM);
  const int status = waitForExit(pid);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), exitCode);
  return logFile;
}

TEST(ExecutableTest, StartsLogsAndShutsDownInOrderOnSigterm) {
  const fs::path xdg = TestSupport::makeScratchFolder("executable");
  const fs::path data = xdg / "kinelo2";
  fs::create_directories(data);
  std::ofstream(data / "kinelo2.ini") << "[Logger]\r\nFileLogLevel=2\r\n";
  const fs::path logFile = runUntilTerminated(xdg, {});
  ASSERT_FALSE(logFile.empty());

  const std::string log = readAll(logFile);
  const std::regex startLines(R"(\] \[INFO\] \[wWinMain\] Application Start: Kinelo Cutlay2 [0-9.]+ \(2003700\)\n)"
                              R"(\[[^\]]*\] \[INFO\] \[wWinMain\] CPU: [^\n]*\n)"
                              R"(\[[^\]]*\] \[INFO\] \[wWinMain\] Memory: [0-9]+MB\n)");
  EXPECT_TRUE(std::regex_search(log, startLines)) << log;
  // A first start with the installed files finds everything it needs.
  EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;

  // Written at the very end of shutdown, with the groups of the services built.
  const std::string ini = readAll(data / "kinelo2.ini");
  EXPECT_NE(ini.find("[Logger]\r\nFileLogLevel=2\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("MaxFileNum=5\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[Edit]\r\n"), std::string::npos) << ini;
}

TEST(ExecutableTest, SettingsThatCannotBeWrittenAtExitAreReportedInTheExitCode) {
  const fs::path xdg = TestSupport::makeScratchFolder("unsaved-settings");
  const fs::path data = xdg / "kinelo2";
  fs::create_directories(data / "kinelo2.ini");  // a folder where the file should be
  const fs::path errors = xdg / "stderr.txt";
  // Without a readable settings file nothing is logged to a file.
  ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
  runUntilTerminated(xdg, {}, 1, errors, Started::ByMainWindow);
  const std::string text = readAll(errors);
  EXPECT_TRUE(std::regex_search(
      text, std::regex(R"(\] \[ERROR\] \[Setting::UserSettingFile\] the settings were not saved: [^\n]*kinelo2\.ini)")))
      << text;
  EXPECT_TRUE(fs::is_directory(data / "kinelo2.ini"));
}

// A project file of an empty root scene that names itself.
void writeEmptyProject(const fs::path& path) {
  Edit::Project project;
  project.findOrCreateScene(0);
  project.path = path.wstring();
  Edit::Project::writeProjectFile(project, path.wstring());
}

TEST(ExecutableTest, OpensTheProjectOnItsCommandLine) {
  const fs::path xdg = TestSupport::makeScratchFolder("executable-project");
  const fs::path data = xdg / "kinelo2";
  fs::create_directories(data);
  std::ofstream(data / "kinelo2.ini") << "[Logger]\r\nFileLogLevel=2\r\n";
  const fs::path project = xdg / "film.knp2";
  writeEmptyProject(project);
  const std::string log =
      readAll(runUntilTerminated(xdg, {project.string()}, 0, {}, Started::ByLogFile, {}, "film.knp2"));
  EXPECT_NE(log.find("[Edit::EditService::loadProject] load project file : " + project.string()), std::string::npos)
      << log;
  // The recent list is written when the program ends.
  EXPECT_NE(readAll(data / "history.ini").find("1=" + project.string()), std::string::npos);
}

// A project whose root shows scene 1, scene 1 shows scene 2 and scene 2 shows scene 1.
void writeSceneCycleProject(const fs::path& path) {
  auto scene = [](int32_t n, int32_t id) {
    return "[scene." + std::to_string(n) + "]\r\nscene=" + std::to_string(id) +
           "\r\nvideo.width=64\r\nvideo.height=36\r\nvideo.rate=30\r\nvideo.scale=1\r\n";
  };
  auto shows = [](int32_t k, int32_t sceneId, int32_t shown) {
    const std::string n = std::to_string(k);
    return "[" + n + "]\r\nlayer=0\r\n" + (sceneId != 0 ? "scene=" + std::to_string(sceneId) + "\r\n" : "") +
           "frame=0,99\r\n[" + n + ".0]\r\neffect.name=シーン\r\nシーン=" + std::to_string(shown) + "\r\n[" + n +
           ".1]\r\neffect.name=標準描画\r\n";
  };
  std::ofstream(path, std::ios::binary) << "[project]\r\nversion=2003700\r\nfile=" << path.string() << "\r\n"
                                        << scene(0, 0) << shows(0, 0, 1) << scene(1, 1) << shows(1, 1, 2) << scene(2, 2)
                                        << shows(2, 2, 1);
}

TEST(ExecutableTest, AProjectWithASceneCycleIsShownAndTheProgramEndsOnSigterm) {
  const fs::path xdg = TestSupport::makeScratchFolder("executable-scene-cycle");
  const fs::path data = xdg / "kinelo2";
  fs::create_directories(data);
  std::ofstream(data / "kinelo2.ini") << "[Logger]\r\nFileLogLevel=2\r\n";
  const fs::path project = xdg / "cycle.knp2";
  writeSceneCycleProject(project);
  const std::string warning = "[WARN] [Render::RenderWorkerBase::RenderSection::RenderSection] recursive scene.";
  const std::string log =
      readAll(runUntilTerminated(xdg, {project.string()}, 0, {}, Started::ByLogFile, warning, "cycle.knp2"));
  EXPECT_NE(log.find("load project file : " + project.string()), std::string::npos) << log;
  EXPECT_NE(log.find(warning), std::string::npos) << log;
}

TEST(ExecutableTest, ARestartOpensTheRestartFileInsteadOfTheProject) {
  const fs::path xdg = TestSupport::makeScratchFolder("executable-restart");
  const fs::path data = xdg / "kinelo2";
  fs::create_directories(data);
  std::ofstream(data / "kinelo2.ini") << "[Logger]\r\nFileLogLevel=2\r\n";
  writeEmptyProject(data / "restart.knp2");
  const fs::path project = xdg / "film.knp2";
  writeEmptyProject(project);
  // The restored work counts as modified: its title is marked.
  const std::string log =
      readAll(runUntilTerminated(xdg, {"-restart", project.string()}, 0, {}, Started::ByLogFile, {}, "restart.knp2*"));
  EXPECT_NE(log.find("load project file : " + (data / "restart.knp2").string()), std::string::npos) << log;
  EXPECT_EQ(log.find("load project file : " + project.string()), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(data / "restart.knp2"));
}

TEST(ExecutableTest, TheTrustListIsLoadedAtStartAndSavedWithoutTheFilesThatAreGone) {
  const fs::path xdg = TestSupport::makeScratchFolder("executable-trust");
  const fs::path data = xdg / "kinelo2";
  fs::create_directories(data);
  std::ofstream(data / "kinelo2.ini") << "[Logger]\r\nFileLogLevel=2\r\n";
  // No plug-in of that name is present, so the saved list no longer holds it.
  std::ofstream(data / "module.ini") << "[gone.knf2]\r\ntrust=1\r\nhash=00\r\n";
  ASSERT_FALSE(runUntilTerminated(xdg, {}).empty());
  EXPECT_EQ(readAll(data / "module.ini"), "");
}

}  // namespace
