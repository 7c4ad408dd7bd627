#include "platform/gpu/ShaderCompiler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/gpu/ShaderReflect.h"
#include "platform/gpu/compiler/CompilerWire.h"
#include "platform/system/Process.h"

namespace Platform::Gpu {

namespace {

Result systemError(int error) { return static_cast<int32_t>(0x80070000u | static_cast<uint32_t>(error)); }

std::string compilerBesideExecutable(int& error) {
  const std::string executable = Process::executablePath(error);
  if (executable.empty()) return {};
  return executable.substr(0, executable.find_last_of('/') + 1) + kCompilerProgram;
}

// Starts the compiler on one end of a socket pair, as its standard input and output. posix_spawn's
// child runs no code of this process before the exec: a child forked from a program with threads
// that allocates before its exec can wait for ever on a lock another thread held at the fork.
int startCompiler(const std::string& path, char* const* argv, int socket, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  int error = posix_spawn_file_actions_init(&actions);
  if (error != 0) return error;
  error = posix_spawnattr_init(&attributes);
  if (error != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if ((error = posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO)) == 0 &&
      (error = posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO)) == 0 &&
      (error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1)) == 0 &&
      (error = posix_spawnattr_setsigmask(&attributes, &none)) == 0 &&
      (error = posix_spawnattr_setsigdefault(&attributes, &all)) == 0 &&
      (error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)) == 0) {
    error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// Sends input and then reads the answer to its end, both before the deadline; false on an error,
// or with timedOut set when the deadline passes first.
bool exchange(int fd, std::string_view input, std::string& answer, std::chrono::steady_clock::time_point deadline,
              bool& timedOut) {
  char buffer[65536];
  bool sending = true;
  for (;;) {
    if (sending && input.empty()) {
      shutdown(fd, SHUT_WR);  // the compiler reads its source to the end
      sending = false;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, static_cast<short>(sending ? POLLIN | POLLOUT : POLLIN), 0};
    const int n = left.count() > 0 ? poll(&ready, 1, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX))) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      timedOut = true;
      return false;
    }
    if (sending && (ready.revents & POLLOUT)) {
      const ssize_t sent = send(fd, input.data(), input.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) {
        // It stopped reading, maybe after answering without the rest: its answer still counts.
        sending = false;
        input = {};
      } else if (sent < 0 && errno != EINTR && errno != EAGAIN) {
        return false;
      }
      if (sent > 0) input.remove_prefix(static_cast<size_t>(sent));
    }
    if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
      if (got < 0 && errno != EINTR && errno != EAGAIN) return false;
      if (got == 0) return true;
      if (got > 0) answer.append(buffer, static_cast<size_t>(got));
    }
  }
}

// Waits for the compiler to end, killing it when the deadline passes first (one that has closed its
// output can still be stuck on its way out); true when it was killed so.
bool waitForCompiler(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
  bool killed = false;
  // (syscall: this C library's <sys/pidfd.h> declares pidfd_open without C linkage)
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (ended >= 0) {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{ended, POLLIN, 0};
      const int n =
          left.count() > 0 ? poll(&ready, 1, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX))) : 0;
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) killed = kill(pid, SIGKILL) == 0;
      break;
    }
    close(ended);
  } else if (std::chrono::steady_clock::now() >= deadline) {
    killed = kill(pid, SIGKILL) == 0;
  }
  status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return killed;
}

}  // namespace

CompileOutput compileHlsl(const std::string& sourceName, std::string_view source, const std::string& entryPoint,
                          const std::string& profile, std::chrono::milliseconds timeLimit,
                          const std::string& compiler) {
  const auto deadline = std::chrono::steady_clock::now() + timeLimit;
  CompileOutput out;
  int error = 0;
  const std::string path = compiler.empty() ? compilerBesideExecutable(error) : compiler;
  if (path.empty()) {
    out.result = systemError(error);
    return out;
  }
  std::string arguments[] = {path, profile, entryPoint, sourceName};
  char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data(), nullptr};
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    out.result = systemError(errno);
    return out;
  }
  pid_t pid = 0;
  error = startCompiler(path, argv, fds[1], pid);
  close(fds[1]);
  if (error != 0) {
    close(fds[0]);
    out.result = kCompileFailed;
    out.messages = "the shader compiler " + path + " could not be started: " + std::strerror(error);
    return out;
  }
  std::string answer;
  bool timedOut = false;
  exchange(fds[0], source, answer, deadline, timedOut);
  close(fds[0]);
  int status = 0;
  if (waitForCompiler(pid, timedOut ? std::chrono::steady_clock::now() : deadline, status)) timedOut = true;
  if (timedOut) {
    out.result = kCompileFailed;
    out.messages = "the shader compiler did not finish within " + std::to_string(timeLimit.count()) + " ms";
    return out;
  }
  CompilerAnswerHeader header{};
  if (answer.size() >= sizeof(header)) std::memcpy(&header, answer.data(), sizeof(header));
  if (WIFSIGNALED(status) || answer.size() < sizeof(header) ||
      answer.size() != sizeof(header) + header.messageBytes + header.spirvBytes || header.spirvBytes % 4 != 0) {
    out.result = kCompileFailed;
    out.messages = WIFSIGNALED(status) ? "the shader compiler stopped with signal " + std::to_string(WTERMSIG(status))
                                       : "the shader compiler gave no answer";
    return out;
  }
  out.result = header.result;
  out.messages.assign(answer.data() + sizeof(header), header.messageBytes);
  out.spirv.resize(header.spirvBytes / 4);
  if (!out.spirv.empty()) {
    std::memcpy(out.spirv.data(), answer.data() + sizeof(header) + header.messageBytes, out.spirv.size() * 4);
  }
  return out;
}

Result reflectShader(const void* code, size_t size, ShaderReflection& out) {
  if (!code || size % 4 != 0) return kInvalidArgument;
  ModuleInfo info;
  const Result result = reflectModule(static_cast<const uint32_t*>(code), size / 4, info);
  if (result == kOk) out = std::move(info.reflection);
  return result;
}

}  // namespace Platform::Gpu
