#pragma once

#include <string>
#include <vector>

namespace Platform::Process {

struct AfterExitLaunch {
  bool started = false;
  int error = 0;                // errno of the failed call
  const char* failedCall = "";  // "access", "pipe2" or "fork"
  int releaseFd = -1;           // the pipe end whose close releases the child
  int childPid = 0;
};

// Starts the program at path with args once this process has ended. A child process is made now;
// it waits until the pipe end that only this process holds is closed (at this process's exit; tests
// close releaseFd) and then runs the program with no other descriptor of this process open.
// Fails when the program is not executable or the child cannot be made.
AfterExitLaunch startAfterExit(const std::string& path, const std::vector<std::string>& args);

}  // namespace Platform::Process
