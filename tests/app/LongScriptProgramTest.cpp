// The real program with a project whose text object runs a script that would run for minutes in
// one library call, ended by SIGTERM.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/ProgramDriver.h"

namespace fs = std::filesystem;
using namespace AppTest;

namespace {

class LongScriptProgramTest : public ProgramFixture {
 protected:
  std::string scratchName() const override { return "long-script"; }

  // A project file of one text object on frames 0-99 with the text.
  fs::path writeProject(const std::string& name, const std::string& text) const {
    const fs::path project = xdg_ / name;
    std::ofstream(project, std::ios::binary)
        << "[project]\r\nversion=2003700\r\nfile=" << project.string()
        << "\r\n[scene.0]\r\nscene=0\r\nvideo.width=320\r\nvideo.height=240\r\nvideo.rate=30\r\nvideo.scale=1\r\n"
           "[0]\r\nlayer=0\r\nframe=0,99\r\n[0.0]\r\neffect.name=テキスト\r\nテキスト="
        << text << "\r\n[0.1]\r\neffect.name=標準描画\r\n";
    return project;
  }
};

// The block's one pattern search would run for minutes; the run's deadline ends it about 10 s
// after it began. The signal comes as it begins, so the program ends by the signal, not by the
// deadline.
TEST_F(LongScriptProgramTest, SigtermDuringALongProjectScriptEndsTheProgramLongBeforeTheScriptsDeadline) {
  const fs::path project = writeProject(
      "search.knp2", "<?print('@info', 'search begins') local s = string.rep('a', 200000) s:find('.-b')?>A");
  ASSERT_NO_FATAL_FAILURE(start({project.string()}, "search.knp2"));
  ASSERT_TRUE(logged("search begins")) << log();

  const auto signalled = std::chrono::steady_clock::now();
  ::kill(pid_, SIGTERM);
  const int status = waitForExit(pid_);
  const auto took = std::chrono::steady_clock::now() - signalled;
  pid_ = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // Well before the deadline, about 9 s after the signal.
  EXPECT_LT(took, std::chrono::seconds(5)) << std::chrono::duration<double>(took).count() << " s";
  EXPECT_NE(log().find("script time limit exceeded"), std::string::npos) << log();
}

// The memory budget of project scripts is the "MemoryLimit" (MB) of the "Script" section: a block
// holding 96 MB runs under the default of 256 and is cut under 64; the exit writes the value.
TEST_F(LongScriptProgramTest, TheMemoryBudgetOfProjectScriptsIsAUserSetting) {
  struct Case {
    const char* settings;  // added to kinelo2.ini
    bool held;             // the block kept its string
    const char* written;   // in kinelo2.ini after the exit
  };
  const Case cases[] = {
      {"", true, "[Script]\r\nMemoryLimit=256\r\n"},
      {"[Script]\r\nMemoryLimit=64\r\n", false, "[Script]\r\nMemoryLimit=64\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    SetUp();
    std::ofstream(data_ / "kinelo2.ini", std::ios::app) << c.settings;
    const fs::path project =
        writeProject("hold.knp2", "<?local s = string.rep('a', 96 * 2^20) print('@info', 'held ' .. #s)?>A");
    ASSERT_NO_FATAL_FAILURE(start({project.string()}, "hold.knp2"));
    // The first run tells.
    ASSERT_TRUE(logged(c.held ? "held 100663296" : "script memory limit exceeded")) << log();
    if (!c.held) {
      EXPECT_EQ(log().find("held 100663296"), std::string::npos) << log();
    }
    ::kill(pid_, SIGTERM);
    const int status = waitForExit(pid_);
    pid_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string ini = readAll(data_ / "kinelo2.ini");
    EXPECT_NE(ini.find(c.written), std::string::npos) << ini;
  }
}

}  // namespace
