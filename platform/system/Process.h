#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Process and thread facts from the operating system.
namespace Platform::Process {

// Full path of the running executable (/proc/self/exe); empty with errno set in error when unknown.
std::string executablePath(int& error);

// The process's arguments as it was started, its own name first (/proc/self/cmdline); empty with
// errno set in error when they cannot be read.
std::vector<std::string> commandLineArguments(int& error);

// The calling thread's kernel id (never 0).
uint64_t currentThreadId();

// The process's id.
uint64_t currentProcessId();

// Sets the calling thread's scheduling priority from a desktop-style priority number
// (-2 lowest .. 2 highest, 15 time critical, -15 idle). Returns 0 or the errno of the failure.
[[nodiscard]] int setCurrentThreadPriority(int priority);

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};
LocalTime localTime();

// The debug output channel: standard error.
void writeDebugOutput(const char* text);

// Looks up an environment variable; empty when it is not set.
std::string environment(const char* name);

// The user's home folder.
std::string homeDirectory();

}  // namespace Platform::Process
