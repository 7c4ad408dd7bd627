#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/WindowTypes.h"

// The state of the run that several subsystems share: the abort and restart flags, the steps that
// the edit service takes on the way out, and the self-restart. UI thread only.
namespace System::Application {

// Set when an exception ended the message loop (and by the exception backup); never cleared.
bool abortFlag();
void setAbortFlag();
// Set by a successful restart request; never cleared.
bool restartFlag();
// Clears both flags for another run inside the same process (a test program runs many one after the
// other); the program itself never calls it.
void clearRunFlags();

// What the edit service fills in while it exists; empty ones are skipped.
struct Hooks {
  // Clears the automatic backup timer.
  std::function<void()> stopAutoBackup;
  // Writes the exception backup of the project and its copy "%AppData%/recover.knp2".
  std::function<void()> exceptionBackup;
  // On a termination signal: when the project is modified, saves it to "%AppData%/recover.knp2"
  // so that the next start offers to restore it. Asks nothing.
  std::function<void()> saveRecoveryFile;
  // Asked before the main window closes: offers to save a modified project; false keeps the
  // window (the user cancelled). Without it the window closes.
  std::function<bool()> confirmSaveChanges;
};
Hooks& hooks();

// Input to the windows, switched off while a file output runs. While it is off, the hook sees each
// message first and takes it by answering true; clicks, keys, menu commands and close requests
// that it does not take reach no window.
using InputHook =
    std::function<bool(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)>;
bool inputEnabled();
void setInputEnabled(bool enabled);
void setInputHook(InputHook hook);
const InputHook& inputHook();

// Restarts the program: starts its own executable with "-restart", to begin once this process has
// ended, then sets the restart flag and ends the message loop. When the executable cannot be found
// or the new process cannot be started, the error is shown, nothing else happens (the program
// goes on with its project) and the result is false.
bool restart();
// The same with a given executable (tests).
bool restartWith(const std::string& executable);

}  // namespace System::Application
