/*
 * Keeps the run's flags, hooks and input hook in file-level state behind small accessors. A
 * restart goes in a fixed order: find the executable, start the new process, and only then set the
 * flag and quit the loop, so a failure at either early step leaves this run going.
 */
#include "foundation/Application.h"

#include <cerrno>

#include "foundation/Exception.h"
#include "foundation/MessageBox.h"
#include "platform/system/Launch.h"
#include "platform/system/Process.h"
#include "platform/window/MainLoop.h"

namespace System::Application {

namespace {

bool g_abort = false;
bool g_restart = false;
bool g_inputEnabled = true;

// The setter and the getter share this one object, so a reference from inputHook() shows a hook
// set later.
InputHook& storedInputHook() {
  static InputHook hook;
  return hook;
}

}  // namespace

bool abortFlag() { return g_abort; }
void setAbortFlag() { g_abort = true; }
bool restartFlag() { return g_restart; }
void clearRunFlags() {
  g_abort = false;
  g_restart = false;
}

Hooks& hooks() {
  static Hooks h;
  return h;
}

bool inputEnabled() { return g_inputEnabled; }
void setInputEnabled(bool enabled) { g_inputEnabled = enabled; }
void setInputHook(InputHook hook) { storedInputHook() = std::move(hook); }
const InputHook& inputHook() { return storedInputHook(); }

bool restart() {
  int error = 0;
  const std::string path = Platform::Process::executablePath(error);
  if (path.empty()) {
    // The code goes through errno because makeLastErrorException is given only the call's name and
    // the place.
    errno = error;
    Dialog::showException(makeLastErrorException("readlink", "System::Application::restart"));
    return false;
  }
  return restartWith(path);
}

bool restartWith(const std::string& executable) {
  const auto launch = Platform::Process::startAfterExit(executable, {"-restart"});
  if (!launch.started) {
    errno = launch.error;
    Dialog::showException(makeLastErrorException(launch.failedCall, "System::Application::restart"));
    return false;
  }
  g_restart = true;
  Platform::MainLoop::quit();
  return true;
}

}  // namespace System::Application
