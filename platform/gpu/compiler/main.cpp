// The shader compiler program: kinelo2-shader-compiler <profile> <entry point> <source name>, the
// source on standard input, the answer (CompilerWire.h) on standard output. The program runs it
// for every run-time compile, so that a crash or a hang of the compiler ends only this process.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/gpu/ShaderCompiler.h"
#include "platform/gpu/compiler/CompilerWire.h"

namespace {

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool readAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <profile> <entry point> <source name> < source\n", argv[0]);
    return 2;
  }
  // A fault ends the process, without a core file and past the sanitizers' own handlers, so
  // that the caller sees the signal.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) signal(s, SIG_DFL);
  std::string source;
  if (!readAll(STDIN_FILENO, source)) return 1;
  using namespace Platform::Gpu;
  const CompileOutput out = compileHlslInProcess(argv[3], source, argv[2], argv[1]);
  const CompilerAnswerHeader header{out.result, static_cast<uint32_t>(out.messages.size()),
                                    static_cast<uint32_t>(out.spirv.size() * 4)};
  const bool ok = writeAll(STDOUT_FILENO, &header, sizeof(header)) &&
                  writeAll(STDOUT_FILENO, out.messages.data(), out.messages.size()) &&
                  writeAll(STDOUT_FILENO, out.spirv.data(), out.spirv.size() * 4);
  return ok ? 0 : 1;
}
