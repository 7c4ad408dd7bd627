/*
 * Answers questions about the running process and thread from /proc, system calls and the
 * environment. The functions are independent of each other, except that the home folder lookup
 * starts from the environment lookup. Nothing is cached apart from the thread id.
 */
#include "platform/system/Process.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace Platform::Process {

std::vector<std::string> commandLineArguments(int& error) {
  error = 0;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) {
    error = errno != 0 ? errno : ENOENT;
    return {};
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each argument ends with a NUL.
  std::vector<std::string> arguments;
  size_t begin = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\0') continue;
    // Empty arguments are kept: "app", NUL, NUL gives "app" and "".
    arguments.emplace_back(text, begin, i - begin);
    begin = i + 1;
  }
  if (begin < text.size()) arguments.emplace_back(text, begin);
  // An empty list therefore never comes with an error of 0.
  if (arguments.empty()) error = EINVAL;
  return arguments;
}

std::string executablePath(int& error) {
  error = 0;
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) {
    error = errno ? errno : ENOENT;
    return {};
  }
  // readlink cuts a long path silently and adds no NUL, so a completely filled buffer may hold
  // only part of the path.
  if (static_cast<size_t>(n) >= buffer.size()) {
    error = ENAMETOOLONG;
    return {};
  }
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

uint64_t currentThreadId() {
  // Each thread asks the kernel once and then reuses its own copy.
  thread_local const uint64_t id = static_cast<uint64_t>(::syscall(SYS_gettid));
  return id;
}

uint64_t currentProcessId() { return static_cast<uint64_t>(::getpid()); }

int setCurrentThreadPriority(int priority) {
  // Each step of the desktop scale is five nice levels; time critical and idle are the ends.
  int nice;
  if (priority >= 15) {
    nice = -20;
  } else if (priority <= -15) {
    nice = 19;
  } else {
    // The sign flips because a lower nice value means more processor time: 2 gives -10, -1 gives
    // 5, and 5 would give -25 but is held at -20.
    nice = std::clamp(-priority * 5, -20, 19);
  }
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  // Linux applies PRIO_PROCESS with a thread id to that thread alone. Lowering the nice value
  // usually needs a privilege, so raising the priority can fail.
  return ::setpriority(PRIO_PROCESS, tid, nice) == 0 ? 0 : errno;
}

LocalTime localTime() {
  timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm t;
  ::localtime_r(&ts.tv_sec, &t);
  // tm counts years from 1900 and months from 0; the nanoseconds are cut, not rounded, to
  // milliseconds.
  return {
      t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ts.tv_nsec / 1000000)};
}

void writeDebugOutput(const char* text) { std::fputs(text, stderr); }

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// HOME wins when it is set and not empty, then the user database, then a folder that normally
// exists.
std::string homeDirectory() {
  std::string home = environment("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
  return "/tmp";
}

}  // namespace Platform::Process
