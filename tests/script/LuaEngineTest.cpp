/*
 * Runs one set of Lua behaviour tests on both engines, "lua" and "luaJIT". The fixture builds an
 * engine around a LuaLock; most tests take that lock, open a Lease for a ScriptOrigin and run
 * chunks through it, with runError and runText turning the outcome into text. The origin decides
 * what a script may reach and whether its state is kept for later runs. The time and memory limits
 * are set outside the engine object, so they outlast a test unless they are put back. Tests at the
 * end cover ScriptService, the error formatter and CallNesting without the fixture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "script/LuaEngine.h"
#include "script/ScriptService.h"
#include "tests/support/LeakCheckPause.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using Plugin::LuaBase;
using Plugin::ScriptOrigin;

// Passed with the runs made through a lease; the error report test finds its log entry under this
// name.
const std::wstring kScriptName = L"test.anm2";

// One engine to test. The name becomes the suffix of the test names and also selects the expected
// answer where the engines differ.
struct EngineCase {
  const char* name;
  std::unique_ptr<LuaBase> (*make)(Plugin::LuaLock&);
};

// Runs a chunk that should leave no results and returns the error text. An empty string means the
// run succeeded, so a test can check for success by comparing with "".
std::string runError(LuaBase::Lease& lease, const std::string& chunk) {
  try {
    lease.run(chunk, 0, "Test::run", kScriptName);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

// The first result of chunk as text (tostring of it).
std::string runText(LuaBase& engine, LuaBase::Lease& lease, const std::string& chunk) {
  // The chunk becomes a function body, so it may hold several statements but has to return a value
  // itself: tostring raises an error when it gets none. Errors are not caught here and end the
  // calling test.
  lease.run("return tostring((function() " + chunk + " end)())", 1, "Test::run", kScriptName);
  size_t length = 0;
  const char* text = engine.lua_tolstring(lease.state(), -1, &length);
  // The text is copied with its length, since Lua strings may contain zero bytes, and before the
  // stack is cleared, since the pointer is only good while the string is still held by Lua.
  std::string out = text ? std::string(text, length) : "<none>";
  engine.lua_settop(lease.state(), 0);
  return out;
}

class LuaEngineTest : public ::testing::TestWithParam<EngineCase> {
 protected:
  void SetUp() override { engine_ = GetParam().make(lock_); }
  // Puts the limits back even when a test stopped early at a failed assertion; otherwise a 200 ms
  // limit would carry over into the next test of the process.
  void TearDown() override {
    LuaBase::setTimeLimit(std::chrono::seconds(10));
    Plugin::setMemoryLimit(size_t{256} << 20);
  }

  // Declared before the engine, which is constructed with a reference to it, so that the engine is
  // destroyed first.
  Plugin::LuaLock lock_;
  std::unique_ptr<LuaBase> engine_;
};

TEST_P(LuaEngineTest, GlobalsSurvivePerDepthAndTheFifthNestingIsRefused) {
  std::lock_guard guard(lock_);
  {
    LuaBase::Lease first(*engine_, ScriptOrigin::TrustedFile);
    first.run("shared = 'depth0'", 0, "Test::run", kScriptName);
  }
  // The first lease has ended, so this one gets the depth 0 state again, together with the global
  // left in it.
  LuaBase::Lease depth0(*engine_, ScriptOrigin::TrustedFile);
  EXPECT_EQ(runText(*engine_, depth0, "return shared"), "depth0");
  {
    // Together with depth0 these make four open leases. Each nesting level has a state of its own,
    // which is why depth1 does not see the global set at depth 0.
    LuaBase::Lease depth1(*engine_, ScriptOrigin::TrustedFile);
    LuaBase::Lease depth2(*engine_, ScriptOrigin::TrustedFile);
    LuaBase::Lease depth3(*engine_, ScriptOrigin::TrustedFile);
    EXPECT_EQ(runText(*engine_, depth1, "return shared"), "nil");
    EXPECT_EQ(engine_->depth(ScriptOrigin::TrustedFile), 4);
    try {
      // The constructor itself throws, so no lease comes into being and the four open ones stay
      // usable.
      LuaBase::Lease depth4(*engine_, ScriptOrigin::TrustedFile);
      FAIL() << "a fifth nesting was handed a state";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find("lua recursive call limit exceeded."), std::string::npos);
    }
    // The outer runs go on.
    EXPECT_EQ(runText(*engine_, depth3, "return 1 + 1"), "2");
    // Project blocks have their own pool: neither full states nor their globals.
    LuaBase::Lease block(*engine_, ScriptOrigin::ProjectBlock);
    EXPECT_EQ(runText(*engine_, block, "return shared"), "nil");
  }
  // The inner leases ended with their block; depth0 is the one still counted.
  EXPECT_EQ(engine_->depth(ScriptOrigin::TrustedFile), 1);
}

TEST_P(LuaEngineTest, ProjectRunsGetAFreshStateEachTime) {
  std::lock_guard guard(lock_);
  {
    LuaBase::Lease run(*engine_, ScriptOrigin::ProjectRun);
    run.run("left = 1", 0, "Test::run", kScriptName);
  }
  LuaBase::Lease run(*engine_, ScriptOrigin::ProjectRun);
  EXPECT_EQ(runText(*engine_, run, "return left"), "nil");
  // The lease is still open here, yet the depth is 0: project runs are not counted among the
  // nested states.
  EXPECT_EQ(engine_->depth(ScriptOrigin::ProjectRun), 0);
}

TEST_P(LuaEngineTest, RestrictedStatesReachNoFilesProcessesOrNativeCode) {
  const std::filesystem::path folder = TestSupport::makeScratchFolder(std::string("restricted-") + GetParam().name);
  // The file that several of the cases try to create. It must still be absent at the end, whatever
  // the error messages said.
  const std::string marker = (folder / "marker").string();
  std::string dumped;
  std::lock_guard guard(lock_);
  {
    LuaBase::Lease trusted(*engine_, ScriptOrigin::TrustedFile);
    // The bytecode has to come from a trusted state because restricted ones have no string.dump.
    // Making it on the same engine gives the restricted loaders a chunk in that engine's own
    // format.
    trusted.run("return string.dump(function() return 1 end)", 1, "Test::run", kScriptName);
    size_t length = 0;
    const char* bytes = engine_->lua_tolstring(trusted.state(), -1, &length);
    dumped.assign(bytes, length);
    engine_->lua_settop(trusted.state(), 0);
  }
  std::string dumpedLiteral;
  // Writes each byte as a decimal escape, so 27 becomes \27. The unsigned type keeps bytes from
  // 128 up positive, and since a backslash or the closing quote follows each escape, short numbers
  // cannot absorb a following digit.
  for (unsigned char c : dumped) dumpedLiteral += "\\" + std::to_string(c);

  struct Case {
    std::string chunk;
    std::string named;
  };
  // Two kinds of refusal are expected. Some names exist but raise an error that names them, as
  // os.execute does; others, such as dofile, are absent, so Lua itself reports a call to a missing
  // value. Binary chunks are tried through loadstring, through load with a string and with a
  // reader function, and as the script itself.
  const Case cases[] = {
      {"os.execute('touch \"" + marker + "\"')", "'os.execute' is not available in project scripts"},
      {"os.exit(3)", "'os.exit'"},
      {"return os.getenv('HOME')", "'os.getenv'"},
      {"os.remove('" + marker + "')", "'os.remove'"},
      {"io.open('" + marker + "', 'w')", "'io.open' is not available in project scripts"},
      {"io.write('x')", "'io.write'"},
      {"require('kinelo_test_module')", "'require' is not available in project scripts"},
      {"module('m')", "'module'"},
      {"ffi.cdef('int system(const char*);')", "'ffi.cdef'"},
      {"package.loadlib('libc.so.6', 'system')", "'package.loadlib'"},
      {"debug.sethook()", "'debug.sethook'"},
      {"jit.on()", "'jit.on'"},
      {"obj.module('any')", "'obj.module'"},
      {"loadstring('" + dumpedLiteral + "')()", "'binary chunk' is not available in project scripts"},
      {"load('" + dumpedLiteral + "')()", "'binary chunk'"},
      {"local sent = false; load(function() if sent then return nil end sent = true; return '" + dumpedLiteral +
           "' end)()",
       "'binary chunk'"},
      {dumped, "'binary chunk'"},
      {"dofile('" + marker + "')", "attempt to call global 'dofile'"},
      {"loadfile('" + marker + "')", "attempt to call global 'loadfile'"},
      {"string.dump(print)", "attempt to call field 'dump'"},
      {"setmetatable(getmetatable(''), {})", "table expected"},
      {"newproxy(true)", "attempt to call global 'newproxy'"},
  };
  for (ScriptOrigin origin : {ScriptOrigin::ProjectRun, ScriptOrigin::ProjectBlock}) {
    for (const Case& c : cases) {
      LuaBase::Lease lease(*engine_, origin);
      const std::string error = runError(lease, c.chunk);
      // Looks for a fragment, because the full message also carries a position.
      EXPECT_NE(error.find(c.named), std::string::npos) << c.chunk << " gave: " << error;
    }
    LuaBase::Lease lease(*engine_, origin);
    // The metatable shared by all strings is hidden behind a boolean, so a script cannot get hold
    // of it and change what string methods do. Calls such as ('%d'):format must go on working all
    // the same.
    EXPECT_EQ(runText(*engine_, lease, "return type(getmetatable(''))"), "boolean");
    // The harmless part of the libraries stays: a time difference of 2 plus floor(1.5) = 1 gives
    // 3.
    EXPECT_EQ(runText(*engine_, lease, "return ('%d'):format(os.difftime(os.time(), os.time() - 2) + math.floor(1.5))"),
              "3");
    // Second 0 in UTC falls in 1970 and the table joins to "12", hence "number" followed by "1970"
    // and "12".
    EXPECT_EQ(runText(*engine_, lease, "return type(os.clock()) .. os.date('!%Y', 0) .. table.concat({1, 2})"),
              "number197012");
    EXPECT_EQ(runText(*engine_, lease, "return loadstring('return 5')()"), "5");
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_P(LuaEngineTest, EndlessLoopsStopAtTheTimeLimitAndTheNextScriptRuns) {
  LuaBase::setTimeLimit(std::chrono::milliseconds(200));
  std::lock_guard guard(lock_);
  // Besides the plain loop these try to outlast the limit by catching the error with pcall, by
  // looping in a coroutine or by looping in the error handler. The third would set a global after
  // swallowing the error, which the check for shared below would reveal.
  const char* loops[] = {
      "while true do end",
      "pcall(function() while true do end end) while true do end",
      "local ok = pcall(function() while true do end end) if not ok then shared = 'swallowed' end",
      "local co = coroutine.wrap(function() while true do end end) co()",
      "xpcall(function() while true do end end, function() while true do end end)",
      ("local ok, message = xpcall(function() error('first') end, function(m) return 'handled ' .. m end) "
       "assert(not ok and message:find('handled .*first')) while true do end"),
      "setmetatable({}, { __gc = function() while true do end end }) collectgarbage() while true do end",
  };
  for (ScriptOrigin origin : {ScriptOrigin::ProjectRun, ScriptOrigin::ProjectBlock}) {
    for (const char* loop : loops) {
      LuaBase::Lease lease(*engine_, origin);
      const auto start = std::chrono::steady_clock::now();
      const std::string error = runError(lease, loop);
      EXPECT_NE(error.find("script time limit exceeded"), std::string::npos) << loop << " gave: " << error;
      // Much wider than the 200 ms limit, so that a slow machine does not fail the test.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << loop;
      // Uses the same lease after the timeout: the state must still run scripts, with time of its
      // own.
      EXPECT_EQ(runText(*engine_, lease, "return shared"), "nil") << loop;
    }
  }
  LuaBase::Lease next(*engine_, ScriptOrigin::ProjectRun);
  // The sum of 1 to n is n * (n + 1) / 2, here 100000 * 100001 / 2 = 5000050000.
  EXPECT_EQ(runText(*engine_, next, "local n = 0 for i = 1, 100000 do n = n + i end return n"), "5000050000");
}

TEST_P(LuaEngineTest, TrustedScriptsRequireModulesBesideThemAndKeepTheCompiler) {
  const std::filesystem::path folder = TestSupport::makeScratchFolder(std::string("require-") + GetParam().name);
  // The temporary stream closes at the end of the statement, so the module is on disk before
  // require looks for it.
  std::ofstream(folder / "helper_module.lua") << "return { value = 42 }\n";
  std::lock_guard guard(lock_);
  LuaBase::Lease lease(*engine_, ScriptOrigin::TrustedFile);
  // One call sets both search paths: Lua modules are found in the folder, and package.cpath
  // becomes its "?.so" pattern.
  lease.setPackagePath(folder.wstring());
  EXPECT_EQ(runText(*engine_, lease, "return require('helper_module').value"), "42");
  EXPECT_EQ(runText(*engine_, lease, "return package.cpath"), (folder / "?.so").string());
  // The plain engine has no jit table, so the expression below gives nil there; on LuaJIT it must
  // give true, meaning the compiler is still switched on.
  const std::string jit = std::string(GetParam().name) == "luaJIT" ? "true" : "nil";
  EXPECT_EQ(runText(*engine_, lease, "return jit and jit.status()"), jit == "nil" ? "nil" : jit);
}

TEST_P(LuaEngineTest, PooledStatesRunChangedAndEvictedChunksAsWritten) {
  std::lock_guard guard(lock_);
  for (ScriptOrigin origin : {ScriptOrigin::TrustedFile, ScriptOrigin::ProjectBlock}) {
    LuaBase::Lease lease(*engine_, origin);
    EXPECT_EQ(runText(*engine_, lease, "return 1"), "1");
    EXPECT_EQ(runText(*engine_, lease, "return 2"), "2");
    // More distinct chunks than a state keeps, then the first ones again.
    for (int i = 0; i < 2 * static_cast<int>(LuaBase::kChunkCacheLimit) + 3; ++i) {
      // Each number is both the chunk and its expected result, so running the wrong cached chunk
      // shows up at once. With twice the limit plus three chunks, the early ones have been pushed
      // out by the time "return 1" runs again.
      EXPECT_EQ(runText(*engine_, lease, "return " + std::to_string(i)), std::to_string(i));
    }
    EXPECT_EQ(runText(*engine_, lease, "return 1"), "1");
    EXPECT_NE(runError(lease, "return +"), "");
    // The second attempt must fail like the first: a chunk that did not compile may not be
    // remembered as if it had.
    EXPECT_NE(runError(lease, "return +"), "");
  }
}

// A host function that faults inside the protected call (on purpose: the sanitizer may not stop it
// before the fault guard sees it).
__attribute__((no_sanitize("undefined"))) int faultingFunction(Plugin::Lua::State*) {
  // volatile keeps the compiler from dropping the read, so the null address is really accessed.
  volatile int* nothing = nullptr;
  return *nothing;
}

TEST_P(LuaEngineTest, AFaultAbandonsTheStateAndItsSlotIsMadeAnew) {
  std::lock_guard guard(lock_);
  {
    // The state that faulted is given up rather than closed, which a leak check would report. The
    // pause is declared before the lease and therefore still holds while the lease ends.
    const TestSupport::LeakCheckPause abandonedByTheFault;
    LuaBase::Lease lease(*engine_, ScriptOrigin::TrustedFile);
    lease.run("before = 1", 0, "Test::run", kScriptName);
    try {
      // The callback pushes one argument, the faulting function, which the chunk receives as "..."
      // and calls.
      lease.run("local crash = ... crash()", 0, "Test::run", kScriptName, 1,
                [](Plugin::Lua::State* state, Plugin::LuaModule& lua, void*) {
                  lua.lua_pushcclosure(state, faultingFunction, 0);
                });
      FAIL() << "the fault was not reported";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find("lua.pcall() structured exception"), std::string::npos) << error.what();
    }
  }
  LuaBase::Lease lease(*engine_, ScriptOrigin::TrustedFile);
  // The global was set at this depth before the fault, so nil shows that the slot holds a new
  // state and not the damaged one.
  EXPECT_EQ(runText(*engine_, lease, "return before"), "nil");
}

// A host function whose body throws the program's error.
Plugin::LuaModule* boundaryModule = nullptr;
// Lua calls this as a plain function pointer with no room for a capture, so the module comes from
// the global set by the test. luaBoundary turns the C++ exception of the body into a Lua error.
int throwingFunction(Plugin::Lua::State* state) {
  return Plugin::luaBoundary(state, *boundaryModule, []() -> int {
    // Gives the unwinding a local object to destroy; its text must still arrive in the message.
    const std::string owned = "held by the body";
    throw std::runtime_error("host failure: " + owned);
  });
}

TEST_P(LuaEngineTest, HostFunctionErrorsBecomeLuaErrors) {
  std::lock_guard guard(lock_);
  boundaryModule = engine_.get();
  LuaBase::Lease lease(*engine_, ScriptOrigin::TrustedFile);
  // pcall in the script catches the host error like any other. The outcome is kept in a global,
  // which the next run on the same lease reads.
  lease.run("local f = ... local ok, message = pcall(f) result = tostring(ok) .. ' ' .. message", 0, "Test::run",
            kScriptName, 1, [](Plugin::Lua::State* state, Plugin::LuaModule& lua, void*) {
              lua.lua_pushcclosure(state, throwingFunction, 0);
            });
  EXPECT_EQ(runText(*engine_, lease, "return result"), "false host failure: held by the body");
}

TEST_P(LuaEngineTest, ErrorsAreReportedWithTheLinesAroundThem) {
  TestSupport::LogCapture log;
  std::lock_guard guard(lock_);
  LuaBase::Lease lease(*engine_, ScriptOrigin::TrustedFile);
  const std::string error = runError(lease, "local t = {}\r\nlocal x = t[1]\nerror('boom')\r\nlocal y\nlocal z");
  EXPECT_NE(error.find(":3: boom"), std::string::npos) << error;
  const auto lines = log.texts("SCRIPT", "test.anm2");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "boom\r\n> local x = t[1]\r\n> error('boom')\r\n> local y");
}

TEST_P(LuaEngineTest, BareStateEvaluatesPlainExpressionsOnly) {
  struct Case {
    const char* chunk;
    double value;
    const char* error;
  };
  // A null error marks a chunk that must succeed. A string result counts as 0; math and os do not
  // exist on the bare state, so those chunks compile and then fail when run, while the unfinished
  // expression already fails to load.
  const Case cases[] = {
      {"return 1+2*3", 7, nullptr},
      {"return (2+3)/2", 2.5, nullptr},
      {"return 'x'", 0, nullptr},
      {"return math.pi", 0, "pcall failed"},
      {"return os.time()", 0, "pcall failed"},
      {"return 1+", 0, "loadstring failed"},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(engine_->executeScript(c.chunk), c.value) << c.chunk;
      // Reached only when nothing was thrown, so it catches an expected error that did not come.
      // The value check alone would miss it if the call returned 0.
      EXPECT_EQ(c.error, nullptr) << c.chunk;
    } catch (const std::exception& error) {
      ASSERT_NE(c.error, nullptr) << c.chunk << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
  }
  LuaBase::setTimeLimit(std::chrono::milliseconds(200));
  EXPECT_THROW(engine_->executeScript("while true do end return 1"), std::exception);
  // The engine must still evaluate after an expression was cut off by the time limit.
  EXPECT_EQ(engine_->executeScript("return 4"), 4);
}

TEST_P(LuaEngineTest, ALentLockLetsAnotherThreadsScriptIn) {
  std::atomic<bool> otherDone{false};
  double otherResult = 0;
  std::unique_lock<Plugin::LuaLock> held(lock_);
  std::thread other([&] {
    // The plain double is written before the atomic flag and read after the join, so it needs no
    // lock of its own.
    otherResult = engine_->executeScript("return 6*7");
    otherDone = true;
  });
  {
    // Gives up the held lock for this block, so that the other thread's script can run, and takes
    // it back at the end, as heldByThisThread checks below.
    Plugin::LuaLock::LendScope lend(lock_);
    // If lending did not work the loop would never see the flag; the deadline turns that into a
    // failed check, and the unlock before the join still lets the thread finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!otherDone && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }
  EXPECT_TRUE(otherDone);
  EXPECT_TRUE(lock_.heldByThisThread());
  held.unlock();
  other.join();
  EXPECT_EQ(otherResult, 42);
}

// What one call gives, as text: each result's type and value, "error" for a call that fails.
constexpr const char* kDescribe =
    "local function describe(ok, ...) "
    "  if not ok then return 'error' end "
    "  local out = {} "
    "  for i = 1, select('#', ...) do local v = select(i, ...) out[#out + 1] = type(v) .. ':' .. tostring(v) end "
    "  return table.concat(out, '|') "
    "end ";

// No expected results are written down: the same call runs on a restricted and on a trusted state,
// and the two answers must agree. This way each engine is compared with its own library, including
// its answers to malformed patterns.
TEST_P(LuaEngineTest, RestrictedPatternFunctionsAnswerAsTheEnginesOwn) {
  std::lock_guard guard(lock_);
  // Calls written as "f, arguments" for pcall; the gmatch cases collect every match.
  const char* const calls[] = {
      "string.find, 'hello world', 'o w'",
      "string.find, 'hello world', 'l+'",
      "string.find, 'hello world', 'l+', 5",
      "string.find, 'hello world', 'o', -3",
      "string.find, 'hello', '', 10",
      "string.find, 'hello', 'l', -100",
      "string.find, 'a.b', '.', 1, true",
      "string.find, 'key = value', '(%w+)%s*=%s*(%w+)'",
      "string.find, 'abc', '^b'",
      "string.find, 'abc', 'c$'",
      "string.find, 'a$c', '$c'",
      "string.find, 'THE (quick) fox', '%((%a+)%)'",
      "string.find, 'f(a(b)c)d', '%b()'",
      "string.find, 'THE quick', '%f[%a]%a+', 4",
      "string.find, 'abcabc', '(a)(b)c%1%2'",
      "string.find, 'hello', '()ll()'",
      "string.find, 'x = [[y]]', '[%[%]]+'",
      "string.find, 'a-b', '[a%-]+'",
      "string.find, 'Z09', '[^%d]'",
      "string.find, 'aaab', 'a-b'",
      "string.find, 'aaa', 'a?a?a?a'",
      "string.find, '\\0a\\0', '%z'",
      "string.find, 'abc', '[b-'",
      "string.find, 'abc', '%'",
      "string.find, 'abc', '(()'",
      "string.find, 'abc', 'a)'",
      "string.find, 'abc', '%1'",
      "string.find, 'abc', '%f'",
      "string.match, '  trim me  ', '^%s*(.-)%s*$'",
      "string.match, '2024-01-02', '(%d+)-(%d+)-(%d+)'",
      "string.match, 'hello', 'xyz'",
      "string.match, 'hello', '.', -1",
      "string.match, 'hello', '()'",
      "string.match, 'A1 b2', '%u%d'",
      "string.match, 'tab\\tend', '%c'",
      "string.match, 'x!y', '%p'",
      "string.match, 'cafe', '%x+'",
      "string.match, 'abc', '[%a-z]+'",
      "string.match, 'a]b', '[]]'",
      "string.gsub, 'hello world', 'o', '0'",
      "string.gsub, 'hello world', '(%w+)', '<%1>'",
      "string.gsub, 'hello world', '%w+', '%0 %0', 1",
      "string.gsub, 'abc', '', '-'",
      "string.gsub, 'abc', '^', '>'",
      "string.gsub, 'abc', '.', {a = 1, b = true}",
      "string.gsub, 'abc', '%w', function(c) if c == 'b' then return nil end return c:upper() end",
      "string.gsub, 'abc', '(a)(b)', function(a, b) return b .. a end",
      "string.gsub, 'abc', '()', '%1'",
      "string.gsub, 'a%b', '%%', '%%%%'",
      "string.gsub, 'abc', 'b', '%2'",
      "string.gsub, 'abc', 'b', function() return {} end",
      "string.gsub, 'abc', 'b'",
      "string.gsub, 12345, 3, 9",
      "string.rep, 'ab', 3",
      "string.rep, 'ab', 0",
      "string.rep, '', 5",
      "string.rep, 'x', -1",
      "string.rep, nil, 2",
  };
  LuaBase::Lease restricted(*engine_, ScriptOrigin::ProjectRun);
  LuaBase::Lease trusted(*engine_, ScriptOrigin::TrustedFile);
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    // pcall keeps a failing call from ending the run, and describe reduces it to "error", so the
    // wording of errors is not compared. Finding 'o w' in 'hello world' gives "number:5|number:7"
    // on both sides.
    const std::string chunk = std::string(kDescribe) + "return describe(pcall(" + call + "))";
    EXPECT_EQ(runText(*engine_, restricted, chunk), runText(*engine_, trusted, chunk));
  }
  const char* const iterations[] = {
      "for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do out[#out + 1] = k .. v end",
      "for w in ('one two  three'):gmatch('%a+') do out[#out + 1] = w end",
      "for p in ('abc'):gmatch('()') do out[#out + 1] = p end",
      "for w in ('^a^a'):gmatch('^a') do out[#out + 1] = w end",
      "for w in ('aXbXc'):gmatch('[^X]*') do out[#out + 1] = '<' .. w .. '>' end",
  };
  for (const char* loop : iterations) {
    SCOPED_TRACE(loop);
    // The matches are joined with commas, so their number and order count too; the first loop
    // gives "a1,b2".
    const std::string chunk = std::string("local out = {} ") + loop + " return table.concat(out, ',')";
    EXPECT_EQ(runText(*engine_, restricted, chunk), runText(*engine_, trusted, chunk));
  }
}

TEST_P(LuaEngineTest, LongLibraryCallsOfARestrictedRunEndAtTheDeadline) {
  std::lock_guard guard(lock_);
  // The budget a user's setting gives, small enough to be reached well within the deadline.
  Plugin::setMemoryLimit(size_t{32} << 20);
  struct Case {
    const char* code;
    const char* message;
  };
  // The time cases run under a short deadline; the memory cases under the full one, so that a busy
  // machine reaches the budget before the clock.
  const std::string timeLimit = "script time limit exceeded";
  // Each of them runs for minutes, or takes gigabytes, without the bounds.
  const Case cases[] = {
      {"local s = string.rep('a', 100000) s:find('.-b')", "script time limit exceeded"},
      {"local s = string.rep('a', 20000) for i = 1, 20 do s:find('.-b') end", "script time limit exceeded"},
      {"local s = string.rep('a', 100000) s:match('(.-)(.-)b')", "script time limit exceeded"},
      {"for w in string.rep('a', 100000):gmatch('.-b') do end", "script time limit exceeded"},
      {"local s = string.rep('a', 30000) s:gsub('.', function(c) return s:find('.-b') end)",
       "script time limit exceeded"},
      {"local s = string.rep('(', 100000) s:gsub('%b()', '')", "script time limit exceeded"},
      {"local s = string.rep('a', 2^31)", "script memory limit exceeded"},
      {"local s = string.rep('ab', 2^30, 'c')", "script memory limit exceeded"},
      {"local s = string.rep('a', 1e6) s:gsub('a', string.rep('b', 1000))", "script memory limit exceeded"},
      {"local t, s = {}, string.rep('x', 2^20) for i = 1, 2^11 do t[i] = s .. i end", "script memory limit exceeded"},
  };
  // In the time cases the work sits inside library calls: '.-b' on 100000 letters without a "b"
  // scans to the end from each start, about 5 * 10^9 steps. The memory cases ask for far more than
  // the budget, for example 2^11 strings of 2^20 bytes, 2 GiB against 32 MiB.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    LuaBase::setTimeLimit(c.message == timeLimit ? std::chrono::milliseconds(200) : std::chrono::milliseconds(10000));
    LuaBase::Lease lease(*engine_, ScriptOrigin::ProjectBlock);
    const auto start = std::chrono::steady_clock::now();
    const std::string error = runError(lease, c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Only a guard against a hang: the run's own end is what the message shows.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The same lease must work again after either limit, with pattern matching that stays within
    // bounds.
    EXPECT_EQ(runError(lease, "local s = string.rep('a', 1000) assert(s:find('a+$') == 1)"), "");
  }
  Plugin::setMemoryLimit(size_t{256} << 20);
}

TEST_P(LuaEngineTest, TrustedCodeReachedFromProjectCodeRunsUnderTheDeadline) {
  std::lock_guard guard(lock_);
  LuaBase::setTimeLimit(std::chrono::milliseconds(200));
  // Plain arithmetic in a loop, which LuaJIT can turn into machine code. The count arrives as the
  // chunk's argument, so the same text serves both the short and the endless run.
  static constexpr const char* kSum = "local n = ... local x = 0 for i = 1, n do x = x + i % 7 end return x";
  // Static so that the lambda below can reach the engine without a capture, which it needs to
  // convert to a Lua function pointer.
  static LuaBase* engine = nullptr;
  engine = engine_.get();
  // Takes the address of a double, which has to stay alive until the run has pushed it.
  static constexpr auto pushCount = [](Plugin::Lua::State* state, Plugin::LuaModule& lua, void* count) {
    lua.lua_pushnumber(state, *static_cast<double*>(count));
  };
  {
    // The trusted state compiles the loop first, as a script file's ordinary runs do.
    LuaBase::Lease trusted(*engine_, ScriptOrigin::TrustedFile);
    double count = 1e6;
    // A million rounds make the loop hot before project code gets to it, so the deadline must also
    // stop a loop that is already compiled.
    trusted.run(kSum, 1, "Test::run", kScriptName, 1, pushCount, &count);
    engine_->lua_settop(trusted.state(), 0);
  }
  // A host function of the project code's run runs the trusted loop with a count from it.
  auto reach = [](Plugin::Lua::State* state) {
    // A host function receives just the Lua state, so it asks for the module that is currently
    // running.
    Plugin::LuaModule& lua = *Plugin::runningLuaModule();
    double count = lua.lua_tonumber(state, 1);
    return Plugin::luaBoundary(state, lua, [&] {
      // Opens a trusted lease inside the project's run, on the same thread and under the lock the
      // test already holds. The lease ends with the body, also when the run throws.
      LuaBase::Lease trusted(*engine, ScriptOrigin::TrustedFile);
      trusted.run(kSum, 1, "Test::run", kScriptName, 1, pushCount, &count);
      return 0;
    });
  };
  LuaBase::Lease project(*engine_, ScriptOrigin::ProjectRun);
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  try {
    // Passes the host function through the untyped argument pointer; the callback casts it back
    // and pushes it as the chunk's "...". With a count of 1e12 the loop cannot finish within the
    // limit, and the error has to travel from the trusted run through the host function to this
    // call.
    project.run(
        "local reach = ... reach(1e12)", 0, "Test::run", kScriptName, 1,
        [](Plugin::Lua::State* state, Plugin::LuaModule& lua, void* function) {
          lua.lua_pushcclosure(state, reinterpret_cast<Plugin::Lua::CFunction>(function), 0);
        },
        reinterpret_cast<void*>(static_cast<Plugin::Lua::CFunction>(reach)));
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("script time limit exceeded"), std::string::npos) << error;
  // Only a guard against a hang: compiled, the loop would run for many minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The process's peak resident size in bytes since the last reset of the peak.
size_t peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The field reads like "VmHWM:  2048 kB". stoull skips the blanks and stops at the unit, and
    // the factor turns it into bytes: 2048 * 1024 = 2097152. A status without the field gives 0.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

TEST_P(LuaEngineTest, WhatARestrictedStateHeldPastItsBudgetIsFreed) {
  std::lock_guard guard(lock_);
  constexpr size_t kBudget = size_t{64} << 20;
  Plugin::setMemoryLimit(kBudget);
  {
    LuaBase::Lease lease(*engine_, ScriptOrigin::ProjectBlock);
    // Left in the state before the budget is exceeded, to tell later whether the state was merely
    // emptied or replaced.
    EXPECT_EQ(runError(lease, "kept = 'before'"), "");
    // The peak is reset to the present size first.
    std::ofstream("/proc/self/clear_refs") << "5";
    // Taken after the reset, so that memory used by earlier tests does not hide what this block
    // adds.
    const size_t before = peakResidentBytes();
    EXPECT_NE(runError(lease, "held = {} local s = string.rep('x', 2^20) for i = 1, 2^11 do held[i] = s .. i end")
                  .find("script memory limit exceeded"),
              std::string::npos);
    // The 2 GB the block asked for never became resident.
    EXPECT_LT(peakResidentBytes(), before + 2 * kBudget);
  }
  // The pooled state went with what it held; the next run at that depth has a new one.
  LuaBase::Lease next(*engine_, ScriptOrigin::ProjectBlock);
  // Both globals are gone, also the one set by a run that succeeded, so the old state was not
  // reused.
  EXPECT_EQ(runText(*engine_, next, "return tostring(held) .. tostring(kept)"), "nilnil");
  // Eight strings of about 1 MiB fit easily into 64 MiB, unless the new state were still charged
  // for what the old one held.
  EXPECT_EQ(runText(*engine_, next,
                    "local s = string.rep('x', 2^20) local t = {} for i = 1, 8 do t[i] = s .. i end "
                    "return #t"),
            "8");
  Plugin::setMemoryLimit(size_t{256} << 20);
}

// The engine names become test name suffixes, and the filters in LeakCheckTest.cpp spell out
// "Engines/LuaEngineTest" with "lua" and "luaJIT"; renaming any of them has to be done in both
// places.
INSTANTIATE_TEST_SUITE_P(Engines, LuaEngineTest,
                         ::testing::Values(EngineCase{"lua",
                                                      [](Plugin::LuaLock& lock) -> std::unique_ptr<LuaBase> {
                                                        return std::make_unique<Plugin::LuaScript>(lock);
                                                      }},
                                           EngineCase{"luaJIT",
                                                      [](Plugin::LuaLock& lock) -> std::unique_ptr<LuaBase> {
                                                        return std::make_unique<Plugin::LuaJitScript>(lock);
                                                      }}),
                         [](const ::testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });

TEST(ScriptService, FindsEnginesByExactKeyAndCalculates) {
  Plugin::ScriptService service;
  // A null key selects the default engine.
  EXPECT_EQ(service.findScriptPlugin(nullptr)->key(), "luaJIT");
  EXPECT_EQ(service.findScriptPlugin("lua")->displayName(), L"Lua5.1.4");
  EXPECT_THROW(service.findScriptPlugin("LUA"), std::exception);
  const std::string lua = "lua";
  // Compares addresses: the movement host must use the same engine object as the service, not a
  // second one of the same kind.
  EXPECT_EQ(&service.movementHost().findScriptPlugin(&lua),
            dynamic_cast<Plugin::LuaBase*>(service.findScriptPlugin("lua").get()));
  EXPECT_EQ(service.executeCalc(L"1+2*3"), 7);
  // Unlike executeCalc, this takes a whole chunk with its own return. The power binds tighter than
  // the remainder: 2^3 = 8, and 8 % 5 = 3.
  EXPECT_EQ(service.executeCalcChunk("return 2^3%5"), 3) << "a slider's chunk";
  EXPECT_TRUE(std::isinf(service.executeCalcChunk("return 1/0")));
  try {
    service.executeCalc(L"math.pi");
    FAIL() << "math.pi evaluated on the bare state";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("pcall failed"), std::string::npos);
  }
}

TEST(ScriptErrorReport, FormatsMessagesWithAndWithoutPositions) {
  // Uses \n, \r\n and \r as line ends; counted correctly, they make five lines.
  const std::string chunk = "a = {}\nb = a[1]\r\nc = 3\rd = 4\ne = 5";
  struct Case {
    const char* message;
    const wchar_t* report;
  };
  const Case cases[] = {
      {"[string \"a = {}...\"]:3: bad thing", L"bad thing\r\n> b = a[1]\r\n> c = 3\r\n> d = 4"},
      {"[string \"x[1] = [2]\"]:1: first", L"first\r\n> a = {}\r\n> b = a[1]\r\n> c = 3"},
      {"[string \"a\"]:5: last", L"last\r\n> d = 4\r\n> e = 5"},
      {"no position here", L"no position here"},
      {"[string \"a\"] missing colon", L"[string \"a\"] missing colon"},
      {"[string \"a\"]:x1: not a number", L"[string \"a\"]:x1: not a number"},
      {"[string \"a\"]:2:", L"[string \"a\"]:2:"},
  };
  for (const Case& c : cases) EXPECT_EQ(LuaBase::formatScriptError(c.message, chunk), c.report) << c.message;
}

}  // namespace

namespace {

TEST(CallNesting, TheNestingPastTheLimitIsRefusedOnItsThreadOnly) {
  std::vector<std::unique_ptr<Plugin::CallNesting>> nested;
  // Each live object counts as one level, so they are kept in a vector to hold the thread exactly
  // at the limit.
  for (int32_t i = 0; i < Plugin::CallNesting::kLimit; ++i) nested.push_back(std::make_unique<Plugin::CallNesting>());
  try {
    Plugin::CallNesting tooDeep;
    FAIL() << "nesting past the limit was allowed";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("C stack overflow"), std::string::npos);
  }
  bool otherThread = false;
  // The new thread starts at zero although this one is full. It is joined within the statement, so
  // reading the flag afterwards is no race.
  std::thread([&] {
    Plugin::CallNesting first;
    otherThread = true;
  }).join();
  EXPECT_TRUE(otherThread);
  nested.pop_back();
  // Removing one object must make room for exactly one more. If the refused construction above had
  // left its level counted, this would throw.
  EXPECT_NO_THROW(Plugin::CallNesting());
}

}  // namespace
