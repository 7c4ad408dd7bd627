// Every test process gets its own data folder, so tests that write settings, logs or backups never
// meet each other or the user's real one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

namespace TestSupport {
const std::filesystem::path& scratchRoot() { return g_root; }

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
  std::error_code ec;
  if (!std::getenv("KINELO_KEEP_TEST_DATA")) std::filesystem::remove_all(g_root, ec);
  return result;
}
