#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/HolderStack.h"

namespace App {

// One step of start-up: the service acquired there (its holder goes on the stack) or the action
// taken. A step without run belongs to a subsystem that this build does not have yet; it keeps its
// place in the order.
struct StartupStep {
  int32_t step;
  const char* name;
  std::function<void(HolderStack& holders)> run;
};

// One step of shutdown before the holders are released.
struct ShutdownStep {
  int32_t step;
  const char* name;
  std::function<void()> run;
};

// The start-up order: every service and window of the program, in acquisition order.
std::vector<StartupStep> makeStartupSteps();
// What shutdown does before it releases the holders, in order.
std::vector<ShutdownStep> makeShutdownSteps();

}  // namespace App
