#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "foundation/EventService.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/TranslateService.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/XAudio2Service.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "plugin/InputService.h"
#include "render/CacheService.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace AppTest {

// Which of the services this build has exist right now: S(etting), L(ogger), T(ranslate),
// D (2D drawing), X (audio output), G (graphics resource registry), E(vent), M(ouse), W(indow), C(ache).
inline std::string aliveServices() {
  std::string s;
  if (Setting::SettingService::instance()) s += 'S';
  if (System::Singleton<System::Log::Logger>::instance()) s += 'L';
  if (Translate::TranslateService::instance()) s += 'T';
  if (System::Singleton<Media::Direct2DService>::instance()) s += 'D';
  if (Media::XAudio2Service::instance()) s += 'X';
  if (Media::GraphicsResourceRegistry::instance()) s += 'G';
  if (Event::EventService::instance()) s += 'E';
  if (Window::WindowMouseService::instance()) s += 'M';
  if (Window::WindowService::instance()) s += 'W';
  if (Plugin::InputService::instance()) s += 'I';
  if (Cache::CacheService::instance()) s += 'C';
  return s;
}

// Stands in for a service this build does not have yet and records when it comes and goes, and
// which real services exist at those moments.
struct FakeService : App::HolderStack::Held {
  FakeService(int32_t step, std::vector<std::string>& log) : step(step), log(log) {
    log.push_back("+" + std::to_string(step) + " " + aliveServices());
  }
  ~FakeService() override { log.push_back("-" + std::to_string(step) + " " + aliveServices()); }
  int32_t step;
  std::vector<std::string>& log;
};

// A step that only acts (a method call) rather than acquires.
inline bool isActionStep(const std::string& name) {
  const size_t colon = name.rfind("::");
  return colon != std::string::npos && std::islower(static_cast<unsigned char>(name[colon + 2]));
}

// Fills every empty step of the table with a fake; extra runs after the fake of its step is held.
inline void fillEmptySteps(App::Application& app, std::vector<std::string>& log,
                           std::function<void(int32_t step, App::HolderStack& holders)> extra = {}) {
  for (App::StartupStep& s : app.startupSteps) {
    if (s.run) continue;
    const bool action = isActionStep(s.name);
    s.run = [step = s.step, action, &log, extra](App::HolderStack& holders) {
      if (action) {
        log.push_back("do " + std::to_string(step));
      } else {
        holders.hold(std::make_unique<FakeService>(step, log));
      }
      if (extra) extra(step, holders);
    };
  }
  for (App::ShutdownStep& s : app.shutdownSteps) {
    if (!s.run) s.run = [step = s.step, &log] { log.push_back("shutdown " + std::to_string(step)); };
  }
}

// Adds a step of the test's own just before "application begin": the services and windows are up
// and the begin listeners have not run. It keeps the tests' hooks apart from which steps of the
// table are still empty.
inline void addTestStep(App::Application& app, std::function<void(App::HolderStack& holders)> run) {
  auto begin = std::find_if(app.startupSteps.begin(), app.startupSteps.end(),
                            [](const App::StartupStep& s) { return std::strcmp(s.name, "application begin") == 0; });
  app.startupSteps.insert(begin, App::StartupStep{-1, "test step", std::move(run)});
}

// Makes every window component a fake (for runs whose edit service is a stand-in).
inline void blankWindowSteps(App::Application& app) {
  for (App::StartupStep& s : app.startupSteps) {
    if (std::strncmp(s.name, "Component::", 11) == 0) s.run = {};
  }
}

// Starts the program with the real services, the settings panel and the scene and object lists
// (which would narrow the previews docked beside them) and the steps not built yet left out, runs
// the script as its message loop once start-up is through, and shuts it down. The program's exit
// code.
inline int runWithoutSettingsPanel(const std::function<void()>& script) {
  if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr) || !Platform::SyntheticInput::available()) {
    ADD_FAILURE() << "no display with XTest";
    return -1;
  }
  App::Application app;
  for (App::StartupStep& s : app.startupSteps) {
    if (s.step == 35 || s.step == 42 || s.step == 43) s.run = {};
  }
  std::vector<std::string> log;
  fillEmptySteps(app, log);
  app.messageLoop = [&script] {
    script();
    Platform::MainLoop::quit();
    Window::WindowService::get().processMessage();
  };
  return app.wWinMain();
}

}  // namespace AppTest
