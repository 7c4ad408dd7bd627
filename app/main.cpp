#include <cstdio>

#include "app/Application.h"
#include "platform/window/MainLoop.h"

int main(int argc, char** argv) {
  if (!Platform::MainLoop::initializeToolkit(&argc, &argv)) {
    std::fprintf(stderr, "kinelo2: cannot open the display.\n");
    return 1;
  }
  // Before anything else, so that a termination signal during start-up already ends the run in order.
  App::installTerminationHandler();
  App::Application application;
  return application.wWinMain();
}
