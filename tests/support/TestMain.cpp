// Every test process gets its own data folder, so tests that write settings, logs or backups never
// meet each other or the user's real one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#endif

#include "tests/support/LeakCheck.h"
#include "tests/support/TestSupport.h"

namespace {
std::filesystem::path g_root;
}

// fontconfig, pango and the toolkit keep process-wide caches (fonts, patterns, types, the
// display's resources) for the life of the process and never free them at exit; the leak checker
// of address-sanitizer builds is told to ignore them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n";
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's tracer crashes at exit in a process that has run LuaJIT code (it cannot walk
// the threads among the JIT engine's mappings), so a process that ever opened the JIT engine's
// library skips the leak check: the rule follows from what a test runs, and no test can be left
// out of it. The same behaviours on the "lua" engine open only its own library and keep the check.
namespace {
std::atomic<bool> g_openedLuaJit{false};
}

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (file && std::strstr(file, "libluajit")) g_openedLuaJit = true;
  return next(file, mode);
}

extern "C" int __lsan_is_turned_off() { return g_openedLuaJit ? 1 : 0; }
#endif

namespace TestSupport {
const std::filesystem::path& scratchRoot() { return g_root; }

bool leakCheckSkipped() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_is_turned_off() != 0;
#else
  return false;
#endif
}

std::filesystem::path makeScratchFolder(const std::string& name) {
  std::filesystem::path p = g_root / "scratch" / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}
}  // namespace TestSupport

int main(int argc, char** argv) {
  std::string templ = (std::filesystem::temp_directory_path() / "kinelo2-test-XXXXXX").string();
  if (char* made = mkdtemp(templ.data())) g_root = made;
  setenv("XDG_DATA_HOME", (g_root / "xdg").c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
  if (g_openedLuaJit) std::fprintf(stderr, "LuaJIT ran in this process: its leak check is off\n");
#endif
  std::error_code ec;
  if (!std::getenv("KINELO_KEEP_TEST_DATA")) std::filesystem::remove_all(g_root, ec);
  return result;
}
