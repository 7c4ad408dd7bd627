#pragma once

namespace Platform {

// Something a loop can wait for: a file descriptor that polls readable while it is signalled
// (an event, a timer).
using WaitHandle = int;
constexpr WaitHandle kInvalidWaitHandle = -1;

}  // namespace Platform
