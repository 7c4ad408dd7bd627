#include "app/Application.h"

#include "foundation/Application.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/SettingService.h"
#include "platform/window/FileChooser.h"
#include "platform/window/MainLoop.h"
#include "platform/window/MessageBox.h"
#include "script/LuaBounds.h"
#include "ui/window/WindowService.h"

namespace App {

namespace {

// A step on the way out must not keep the next one from running.
void runHook(const std::function<void()>& hook) {
  if (!hook) return;
  try {
    hook();
  } catch (const std::exception& e) {
    System::Log::error("wWinMain", "%s", e.what());
  }
}

}  // namespace

Application::Application()
    : startupSteps(makeStartupSteps()),
      shutdownSteps(makeShutdownSteps()),
      messageLoop([] { Window::WindowService::get().processMessage(); }) {}

int Application::wWinMain() {
  try {
    // Leaving this block, normally or by an exception, releases every holder in reverse order.
    HolderStack holders;
    for (const StartupStep& step : startupSteps) {
      if (step.run) step.run(holders);
    }
    try {
      messageLoop();
    } catch (const std::exception& e) {
      endLoopWithException(e);
    }
    for (const ShutdownStep& step : shutdownSteps) {
      if (step.run) step.run();
    }
    holders.releaseAll();
  } catch (const std::exception& e) {
    Dialog::showException(e);
  }
  // A restart's new process was started by the restart request and begins once this one has ended.
  // Settings that could not be written are lost: the exit code says so.
  return Setting::UserSettingFile::saveFailed() ? 1 : 0;
}

void Application::endLoopWithException(const std::exception& e) {
  System::Application::setAbortFlag();
  System::Application::Hooks& hooks = System::Application::hooks();
  runHook(hooks.stopAutoBackup);
  // The backup comes before the dialog: the dialog waits for the user, and the backup is what
  // keeps the work if the program goes down meanwhile.
  runHook(hooks.exceptionBackup);
  Dialog::showException(e, Dialog::ExceptionForm::MessageLoopEnd);
}

void installTerminationHandler() {
  // A script run in progress ends at its next check instead of at its deadline, also while the UI
  // thread waits for the frame it renders.
  Platform::MainLoop::setTerminationNotice(Plugin::RunDeadline::expireAll);
  Platform::MainLoop::setTerminationHandler([] {
    Dialog::setUnattended(true);
    runHook(System::Application::hooks().saveRecoveryFile);
    Platform::MessageBox::closeAll();
    Platform::FileChooser::closeAll();
    Platform::MainLoop::quit();
  });
}

}  // namespace App
