#include "platform/system/Launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace Platform::Process {

namespace {

// Between fork and exec only async-signal-safe calls are allowed.
[[noreturn]] void waitThenRun(int waitFd, const char* path, char* const* argv) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &dfl, nullptr);
  ::sigaction(SIGTERM, &dfl, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Only the read end stays open while waiting, so the end of the parent is the end of the pipe.
  if (waitFd > 3) ::close_range(3, static_cast<unsigned>(waitFd) - 1, 0);
  ::close_range(static_cast<unsigned>(waitFd) + 1, UINT_MAX, 0);
  char c;
  for (;;) {
    const ssize_t n = ::read(waitFd, &c, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  ::close(waitFd);
  ::execv(path, argv);
  ::_exit(127);
}

}  // namespace

AfterExitLaunch startAfterExit(const std::string& path, const std::vector<std::string>& args) {
  AfterExitLaunch result;
  auto fail = [&result](const char* call, int error) {
    result.failedCall = call;
    result.error = error;
    return result;
  };
  if (path.empty()) return fail("access", ENOENT);
  if (::access(path.c_str(), X_OK) != 0) return fail("access", errno);
  std::vector<std::string> argvText;
  argvText.push_back(path);
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  // Close-on-exec, so that no other program this process starts holds the child back.
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail("pipe2", errno);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return fail("fork", error);
  }
  if (pid == 0) waitThenRun(fds[0], argv[0], argv.data());
  ::close(fds[0]);
  // The write end stays open until this process ends.
  result.started = true;
  result.releaseFd = fds[1];
  result.childPid = static_cast<int>(pid);
  return result;
}

}  // namespace Platform::Process
