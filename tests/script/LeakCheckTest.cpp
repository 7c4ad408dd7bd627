#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "script/LuaEngine.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/LeakCheck.h"

namespace {

struct LeakCheckCase {
  const char* engine;
  bool skipped;
  friend void PrintTo(const LeakCheckCase& c, std::ostream* out) { *out << c.engine; }
};

class LeakCheckTest : public ::testing::TestWithParam<LeakCheckCase> {};

// A process that ran the JIT engine's code skips the leak check at exit; one that ran only the
// "lua" engine keeps it, so the behaviours tested on both engines stay leak-checked on one.
TEST_P(LeakCheckTest, FollowsTheEngineThatRan) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only an address-sanitizer build has a leak check";
#endif
  EXPECT_FALSE(TestSupport::leakCheckSkipped());
  {
    Plugin::LuaLock lock;
    std::unique_ptr<Plugin::LuaBase> engine = ScriptTest::makeEngine(GetParam().engine, lock);
    EXPECT_EQ(engine->executeScript("local t = {} for i = 1, 100 do t[i] = i * i end return t[7]"), 49);
  }
  EXPECT_EQ(TestSupport::leakCheckSkipped(), GetParam().skipped);
}

INSTANTIATE_TEST_SUITE_P(Engines, LeakCheckTest,
                         ::testing::Values(LeakCheckCase{"lua", false}, LeakCheckCase{"luaJIT", true}),
                         [](const ::testing::TestParamInfo<LeakCheckCase>& info) {
                           return std::string(info.param.engine);
                         });

// A run on "lua" stands for the leak check of tests whose scripts would run on LuaJIT; one that
// reached LuaJIT all the same fails, whatever its tests said. This program's own tests run in a
// child, as ctest runs them.
TEST(LuaRunTest, FailsWhenItReachesLuaJit) {
  struct Case {
    const char* test;
    const char* option;
    bool passes;
  };
  const Case cases[] = {
      {"Engines/LuaEngineTest.ProjectRunsGetAFreshStateEachTime/luaJIT", "--script-engine=lua", false},
      {"Engines/LuaEngineTest.ProjectRunsGetAFreshStateEachTime/luaJIT", "", true},
      {"Engines/LuaEngineTest.ProjectRunsGetAFreshStateEachTime/lua", "--script-engine=lua", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.test) + " " + c.option);
    const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " --gtest_filter=" + c.test +
                                " " + c.option + " 2>&1";
    FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, child)) output.append(buffer, n);
    const int status = ::pclose(child);
    ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, c.passes) << output;
    EXPECT_EQ(output.find("opened LuaJIT, which has no leak check") != std::string::npos, !c.passes) << output;
  }
}

}  // namespace
