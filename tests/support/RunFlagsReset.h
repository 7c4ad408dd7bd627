#pragma once

#include "foundation/Application.h"

namespace TestSupport {
// Clears the abort and restart flags when the test ends, however it ends, so that the tests after
// it in the same process start a run of their own.
struct RunFlagsReset {
  RunFlagsReset() = default;
  RunFlagsReset(const RunFlagsReset&) = delete;
  RunFlagsReset& operator=(const RunFlagsReset&) = delete;
  ~RunFlagsReset() { System::Application::clearRunFlags(); }
};
}  // namespace TestSupport
