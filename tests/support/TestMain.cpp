// Every test process gets its own data folder, so tests that write settings, logs or backups never
// meet each other or the user's real one.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/LeakCheck.h"
#include "tests/support/TestSupport.h"

namespace {
std::filesystem::path g_root;
std::optional<std::string> g_scriptEngine;
std::atomic<bool> g_openedLuaJit{false};
}  // namespace

// fontconfig, pango and the toolkit keep process-wide caches (fonts, patterns, types, the
// display's resources) for the life of the process and never free them at exit; the leak checker
// of address-sanitizer builds is told to ignore them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n";
}

// The leak checker's tracer crashes at exit in a process that has run LuaJIT code (it cannot walk
// the threads among the JIT engine's mappings), so a process that ever opened the JIT engine's
// library skips the leak check: the rule follows from what a test runs, and no test can be left
// out of it. The same behaviours on the "lua" engine open only its own library and keep the check.
// Every build notes the opening, so that a run on "lua" that still reached LuaJIT fails anywhere.
extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (file && std::strstr(file, "libluajit")) g_openedLuaJit = true;
  return next(file, mode);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off() { return g_openedLuaJit ? 1 : 0; }
#endif

namespace TestSupport {
const std::filesystem::path& scratchRoot() { return g_root; }

const std::string* scriptEngine() { return g_scriptEngine ? &*g_scriptEngine : nullptr; }

bool openedLuaJit() { return g_openedLuaJit; }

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
  constexpr std::string_view kEngineOption = "--script-engine=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with(kEngineOption)) g_scriptEngine = std::string(argument.substr(kEngineOption.size()));
  }
  int result = RUN_ALL_TESTS();
  // A run on "lua" stands for the leak check of behaviours whose LuaJIT run has none; one that
  // reached LuaJIT all the same (a default engine the test left in place) checks nothing of that.
  if (g_openedLuaJit && g_scriptEngine && *g_scriptEngine != "luaJIT") {
    std::fprintf(stderr, "the run on the \"%s\" engine opened LuaJIT, which has no leak check\n",
                 g_scriptEngine->c_str());
    result = 1;
  }
#if defined(__SANITIZE_ADDRESS__)
  if (g_openedLuaJit) std::fprintf(stderr, "LuaJIT ran in this process: its leak check is off\n");
#endif
  std::error_code ec;
  if (!std::getenv("KINELO_KEEP_TEST_DATA")) std::filesystem::remove_all(g_root, ec);
  return result;
}
