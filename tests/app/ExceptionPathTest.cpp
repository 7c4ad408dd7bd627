#include <gtest/gtest.h>

#include "graphics/Direct2DService.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/Application.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "platform/window/MainLoop.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "plugin/ModuleService.h"
#include "tests/app/FakeServices.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"
#include "ui/window/WindowService.h"

namespace fs = std::filesystem;

namespace {

// The edit service's part in the exception path: the backup timer, the exception backup, and the
// application begin and end listeners.
struct FakeEditService : App::HolderStack::Held, Event::EventInstance {
  FakeEditService(std::vector<std::string>& log, fs::path backup) {
    auto& hooks = System::Application::hooks();
    hooks.stopAutoBackup = [&log] { log.push_back("stop backup timer"); };
    hooks.exceptionBackup = [&log, backup] {
      std::ofstream(backup) << "project";
      log.push_back("exception backup");
    };
    // Once the windows are up, a background task fails.
    eventService->applicationBeginListeners.add(
        this, [this] { eventService->worker().pushTask(0, [] { throw System::Error("task failed"); }); });
    eventService->applicationEndListeners.add(
        this, [&log] { log.push_back(System::Application::abortFlag() ? "end (aborted)" : "end"); });
  }
  ~FakeEditService() override { System::Application::hooks() = {}; }
};

// An aborted run leaves the main window and its class to the end of the process, as the program
// does. The tests after it in the same process need the class free and the run flags clear.
struct AbortedRunCleanup {
  Platform::WindowHandle window = nullptr;
  // Called while the run is on (the main window exists when the failure is shown).
  void remember() {
    if (Window::WindowService* service = Window::WindowService::instance()) window = service->mainWindow();
  }
  ~AbortedRunCleanup() {
    if (window && Platform::isWindow(window)) {
      EXPECT_EQ(Platform::getUserData(window), nullptr) << "the left window reaches the service that is gone";
      const bool quitBefore = Platform::MainLoop::quitRequested();
      Platform::destroyWindow(window);
      if (!quitBefore) Platform::MainLoop::cancelQuit();
    }
    EXPECT_TRUE(Platform::unregisterWindowClass(Window::WindowService::kClassName));
    System::Application::clearRunFlags();
  }
};

TEST(ExceptionPathTest, AWorkerFailureEndsTheRunWithTheBackupBeforeTheDialog) {
  ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
  const fs::path backup = TestSupport::makeScratchFolder("exception-path") / "ExceptionBackup.knp2";
  std::vector<std::string> log;
  AbortedRunCleanup cleanup;
  TestSupport::MessageBoxRecorder boxes;
  boxes.onShow = [&](const Dialog::MessageBoxRequest& r) {
    cleanup.remember();
    log.push_back(fs::exists(backup) ? "dialog after backup" : "dialog before backup");
    EXPECT_EQ(r.caption, Dialog::exceptionCaption());
  };
  App::Application app;
  // The edit service's step holds the stand-in that records the order; the windows, which need the
  // real one, are stand-ins too.
  for (App::StartupStep& s : app.startupSteps) {
    if (s.step == 31) s.run = {};
  }
  AppTest::blankWindowSteps(app);
  std::vector<std::string> services;
  AppTest::fillEmptySteps(app, services, [&](int32_t step, App::HolderStack& holders) {
    if (step == 31) holders.hold(std::make_unique<FakeEditService>(log, backup));
  });

  EXPECT_EQ(app.wWinMain(), 0);
  EXPECT_TRUE(System::Application::abortFlag());
  EXPECT_EQ(
      log, (std::vector<std::string>{"stop backup timer", "exception backup", "dialog after backup", "end (aborted)"}));
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, "task failed\n\nプロジェクトをバックアップしてアプリケーションを終了します");
  EXPECT_NE(boxes.requests[0].owner, nullptr);  // the main window still exists
  // The worker's ERROR line reached the log file (the log service holds the sink while it exists).
  std::wstring logFolder = L"%Log%";
  System::FileName::expandVariable(logFolder);
  std::string logText;
  for (const auto& e : fs::directory_iterator(fs::path(logFolder))) {
    std::ifstream in(e.path());
    logText.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(logText.find("[ERROR] [Worker::WorkerThread::processTask] [EventTaskWorker] exception.\ntask failed"),
            std::string::npos)
      << logText;
  // Shutdown ran in full.
  EXPECT_EQ(services.back(), "-31 SLTDXGEMWIC");
  EXPECT_EQ(AppTest::aliveServices(), "");
}

// A background task fails once the windows are up.
struct FailingTask : App::HolderStack::Held, Event::EventInstance {
  FailingTask() {
    eventService->applicationBeginListeners.add(
        this, [this] { eventService->worker().pushTask(0, [] { throw System::Error("task failed"); }); });
  }
};

TEST(ExceptionPathTest, TheEditServiceBacksTheProjectUpForTheNextStart) {
  ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
  AbortedRunCleanup cleanup;
  TestSupport::MessageBoxRecorder boxes;
  boxes.onShow = [&](const Dialog::MessageBoxRequest&) { cleanup.remember(); };
  App::Application app;
  std::vector<std::string> services;
  AppTest::fillEmptySteps(app, services);
  AppTest::addTestStep(app, [](App::HolderStack& holders) { holders.hold(std::make_unique<FailingTask>()); });
  std::wstring appData = L"%AppData%";
  System::FileName::expandVariable(appData);
  const fs::path data(appData);
  // Resumed next time, were it not for the failure.
  std::ofstream(data / "kinelo2.ini") << "[Edit]\r\nEditResume=1\r\n";
  // The next start in this process neither resumes nor offers the recovery.
  struct RemoveAtEnd {
    const fs::path& data;
    ~RemoveAtEnd() {
      std::error_code ignored;
      for (const char* name : {"kinelo2.ini", "recover.knp2", "Backup"}) fs::remove_all(data / name, ignored);
    }
  } removeAtEnd{data};

  EXPECT_EQ(app.wWinMain(), 0);
  EXPECT_TRUE(System::Application::abortFlag());
  EXPECT_TRUE(fs::exists(data / "recover.knp2"));
  EXPECT_FALSE(fs::exists(data / "resume.knp2"));
  std::vector<fs::path> backups;
  for (const auto& e : fs::directory_iterator(data / "Backup")) backups.push_back(e.path());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].filename().string().rfind("ExceptionBackup_", 0), 0u);
  EXPECT_EQ(AppTest::aliveServices(), "");
}

TEST(ExceptionPathTest, AStartUpFailureReleasesWhatWasBuiltAndShowsThePlainDialog) {
  ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
  std::vector<std::string> services;
  TestSupport::MessageBoxRecorder boxes;
  std::string aliveAtDialog = "?";
  boxes.onShow = [&](const Dialog::MessageBoxRequest&) { aliveAtDialog = AppTest::aliveServices(); };
  App::Application app;
  AppTest::fillEmptySteps(app, services);
  for (App::StartupStep& s : app.startupSteps) {
    if (s.step == 12) s.run = [](App::HolderStack&) { throw System::Error("Direct3D failed"); };
  }
  bool looped = false;
  app.messageLoop = [&] { looped = true; };

  EXPECT_EQ(app.wWinMain(), 0);
  EXPECT_FALSE(looped);
  EXPECT_EQ(aliveAtDialog, "");
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, "Direct3D failed");
  EXPECT_EQ(boxes.requests[0].owner, nullptr);
  EXPECT_EQ(boxes.requests[0].flags & Platform::MessageBox::TaskModal, Platform::MessageBox::TaskModal);
  // Nothing after the failed step is built; everything before it is released in reverse.
  EXPECT_TRUE(services.empty());                          // no stand-in comes before the failed step
  EXPECT_EQ(Plugin::ModuleService::instance(), nullptr);  // step 9, built and released
  EXPECT_EQ(System::Singleton<Media::Direct2DService>::instance(), nullptr);  // step 11, built and released
}

}  // namespace
