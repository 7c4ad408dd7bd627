#include <gtest/gtest.h>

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

}  // namespace
