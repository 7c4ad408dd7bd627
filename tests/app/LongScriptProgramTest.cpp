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
};

// The block's one pattern search would run for minutes; the run's deadline ends it about 10 s
// after it began. The signal comes as it begins, so the program ends by the signal, not by the
// deadline.
TEST_F(LongScriptProgramTest, SigtermDuringALongProjectScriptEndsTheProgramLongBeforeTheScriptsDeadline) {
  const fs::path project = xdg_ / "search.knp2";
  std::ofstream(project, std::ios::binary)
      << "[project]\r\nversion=2003700\r\nfile=" << project.string()
      << "\r\n[scene.0]\r\nscene=0\r\nvideo.width=320\r\nvideo.height=240\r\nvideo.rate=30\r\nvideo.scale=1\r\n"
         "[0]\r\nlayer=0\r\nframe=0,99\r\n[0.0]\r\neffect.name=テキスト\r\n"
         "テキスト=<?print('@info', 'search begins') local s = string.rep('a', 200000) s:find('.-b')?>A\r\n"
         "[0.1]\r\neffect.name=標準描画\r\n";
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

}  // namespace
