#pragma once

#include <exception>
#include <functional>
#include <vector>

#include "app/ServiceTable.h"

namespace App {

// The run of the program on the UI thread: start-up in the table's order, the message loop, and
// shutdown in the exact reverse order, with the handling of exceptions that escape the message
// loop or start-up and shutdown.
class Application {
 public:
  // The steps of this build; tests replace steps and the message loop.
  Application();

  std::vector<StartupStep> startupSteps;
  std::vector<ShutdownStep> shutdownSteps;
  // Runs until the quit message (the window service's loop by default).
  std::function<void()> messageLoop;

  // Returns 0 in every case, also after a failure.
  int wWinMain();

 private:
  void endLoopWithException(const std::exception& e);
};

// SIGINT and SIGTERM end the program in order without asking anything: the recovery file is written
// when the project is modified, open boxes are closed, and the message loop ends; shutdown then runs
// as after a normal close.
void installTerminationHandler();

}  // namespace App
