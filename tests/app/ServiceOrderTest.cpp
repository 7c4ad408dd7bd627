#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "platform/window/MainLoop.h"
#include "tests/app/FakeServices.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMouseService.h"

namespace {

// Listens to application begin and end after the edit service, as the services after it do.
struct BeginEndListener : App::HolderStack::Held, Event::EventInstance {
  explicit BeginEndListener(std::vector<std::string>& log) {
    eventService->applicationBeginListeners.add(this, [&log] { log.push_back("begin"); });
    eventService->applicationEndListeners.add(this, [&log] { log.push_back("end"); });
  }
};

// What the log must read: every empty step acquired in table order with the real services built
// before it alive, the run, shutdown, then every fake released in reverse with the same services
// still alive.
std::vector<std::string> expectedLog(const App::Application& app) {
  const std::map<int32_t, char> real = {{4, 'S'},  {6, 'L'},  {8, 'T'},  {11, 'D'}, {13, 'X'}, {14, 'G'},
                                        {15, 'E'}, {17, 'M'}, {18, 'W'}, {21, 'I'}, {28, 'C'}};
  std::vector<std::string> up;
  std::vector<std::string> down;
  std::string alive;
  for (const App::StartupStep& s : app.startupSteps) {
    if (s.run) {
      if (auto it = real.find(s.step); it != real.end()) alive += it->second;
      if (s.step == 52) up.push_back("begin");
      continue;
    }
    if (AppTest::isActionStep(s.name)) {
      up.push_back("do " + std::to_string(s.step));
      continue;
    }
    up.push_back("+" + std::to_string(s.step) + " " + alive);
    down.insert(down.begin(), "-" + std::to_string(s.step) + " " + alive);
  }
  up.push_back("loop");
  // Shutdown: the empty steps are fakes; step 2 fires the end listeners.
  for (const App::ShutdownStep& s : app.shutdownSteps) {
    if (!s.run) {
      up.push_back("shutdown " + std::to_string(s.step));
    } else if (s.step == 2) {
      up.push_back("end");
    }
  }
  up.insert(up.end(), down.begin(), down.end());
  return up;
}

TEST(ServiceOrderTest, ServicesComeUpInTableOrderAndGoInReverse) {
  ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
  App::Application app;
  const std::vector<std::string> expected = expectedLog(app);
  std::vector<std::string> log;
  AppTest::fillEmptySteps(app, log);
  AppTest::addTestStep(app,
                       [&log](App::HolderStack& holders) { holders.hold(std::make_unique<BeginEndListener>(log)); });
  bool keysHooked = false;
  app.messageLoop = [&log, &keysHooked] {
    // The mouse service hands unhandled keys to the shortcut manager and reads the edit setting.
    const Window::WindowMouseService::Hooks& hooks = Window::WindowMouseService::get().hooks;
    keysHooked = Window::ShortcutManager::instance() && hooks.dispatchKey && !hooks.dispatchKey(0x7B) &&
                 hooks.altLeftClickToRightClick && !hooks.altLeftClickToRightClick();
    log.push_back("loop");
    Platform::MainLoop::quit();  // the quit message is already there when the loop starts
    Window::WindowService::get().processMessage();
  };
  EXPECT_EQ(app.wWinMain(), 0);
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(keysHooked);
  EXPECT_EQ(AppTest::aliveServices(), "");

  // The settings file was written last, with the groups of the services built.
  std::wstring path = L"%AppData%/kinelo2.ini";
  System::FileName::expandVariable(path);
  System::IniFile written;
  written.loadFile(path);
  EXPECT_EQ(written.getSection("Logger").findValue("FileLogLevel").text, "4");
  EXPECT_EQ(written.getSection("Edit").findValue("ProjectWidth").text, "1920");
  EXPECT_EQ(written.getSection("Render.video").findValue("CameraGrid").text, "1");
}

TEST(ServiceOrderTest, TheTableKeepsTheNumberedOrder) {
  const App::Application app;
  ASSERT_FALSE(app.startupSteps.empty());
  EXPECT_EQ(app.startupSteps.front().step, 4);
  EXPECT_EQ(app.startupSteps.back().step, 52);
  for (size_t i = 1; i < app.startupSteps.size(); ++i) {
    EXPECT_EQ(app.startupSteps[i].step, app.startupSteps[i - 1].step + 1) << app.startupSteps[i].name;
  }
  for (size_t i = 0; i < app.shutdownSteps.size(); ++i)
    EXPECT_EQ(app.shutdownSteps[i].step, static_cast<int32_t>(i + 1));
}

}  // namespace
