/*
 * Hands typed values and Lua expressions to scripts through ScriptVariables and checks what the
 * script sees, on both Lua engines. Expressions are first evaluated on a restricted project state;
 * the results are then set as locals, globals or fields of obj on the state that runs the text.
 * The tests cover exact transfer, evaluation order, refused code, limits on copied tables, and
 * state left behind by an earlier block. The fixture holds the engine's lock for the whole test,
 * and each lease ends before the next begins.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "script/LuaEngine.h"
#include "script/ScriptVariables.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using Plugin::LuaBase;
using Plugin::LuaValue;
using Plugin::ScriptOrigin;
using Plugin::ScriptVariables;
using Target = Plugin::ScriptVariables::Target;

// Also the place under which script log lines are looked up below.
const std::wstring kScriptName = L"variables.anm2";

class ScriptVariablesTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The engine is made on the lock first and the lock is then taken, so the test bodies lease
  // states without locking themselves.
  void SetUp() override {
    engine_ = ScriptTest::makeEngine(GetParam(), lock_);
    guard_ = std::unique_lock<Plugin::LuaLock>(lock_);
  }

  // Evaluates the variables on a restricted block state, runs text with them on a state of origin
  // and returns what text returned, through tostring.
  std::string runWith(ScriptVariables& variables, const std::string& text,
                      ScriptOrigin origin = ScriptOrigin::TrustedFile) {
    // The evaluation always uses the restricted origin, whatever origin the text runs with. The
    // block ends this lease before the next one is taken.
    if (variables.hasExpressions()) {
      LuaBase::Lease evaluation(*engine_, ScriptOrigin::ProjectBlock);
      variables.evaluate(evaluation, kScriptName);
    }
    LuaBase::Lease lease(*engine_, origin);
    variables.run(lease, text, 1, "Test::run", kScriptName);
    // The length is asked for so that a string with a zero byte comes back whole. A result that is
    // neither string nor number gives null and becomes "<not text>".
    size_t length = 0;
    const char* result = engine_->lua_tolstring(lease.state(), -1, &length);
    std::string out = result ? std::string(result, length) : "<not text>";
    // The result is popped only after it was copied, since Lua owns the bytes it points to.
    engine_->lua_settop(lease.state(), 0);
    return out;
  }

  // Gives the message of the error from evaluating or running, or an empty string when both
  // succeed. The text runs with the default trusted origin.
  std::string failureOf(ScriptVariables& variables, const std::string& text) {
    try {
      runWith(variables, text);
    } catch (const std::exception& error) {
      return error.what();
    }
    return {};
  }

  // Destroyed in reverse: the guard releases the lock, the engine goes next, and the lock it
  // refers to goes last.
  Plugin::LuaLock lock_;
  std::unique_ptr<LuaBase> engine_;
  std::unique_lock<Plugin::LuaLock> guard_;
};

TEST_P(ScriptVariablesTest, ValuesArriveByteExactWithTheirLuaTypes) {
  // Pasted into source text, this would close a quoted or long-bracket string and run what
  // follows. As a value it has to arrive unchanged.
  const std::string breakout = "\"]] os.exit() --[[";
  const std::string path = "C:\\dir \"quoted\"\r\nnext/line\\";
  ScriptVariables variables;
  variables.add(Target::Local, "text", LuaValue::fromString(breakout));
  variables.add(Target::Local, "path", LuaValue::fromString(path));
  variables.add(Target::Local, "tiny", LuaValue::fromNumber(1e-9));
  variables.add(Target::Local, "notanumber", LuaValue::fromNumber(std::numeric_limits<double>::quiet_NaN()));
  variables.add(Target::Local, "flag", LuaValue::fromBoolean(false));
  variables.add(Target::Local, "none", LuaValue::nil());
  // The explicit length keeps the zero byte; without it the string would end after "a".
  variables.add(Target::Global, "shared", LuaValue::fromString(std::string("a\0b", 3)));
  variables.add(Target::ObjField, "check", LuaValue::fromBoolean(true));
  variables.addObjectNumber("w", 1920);
  // The checks run in Lua itself, so types are compared as well as values; NaN is recognised by
  // being unequal to itself. The returned line number must be 1: setting the variables may not
  // shift the script's own lines.
  const std::string checks =
      "assert(text == '\\\"]] os.exit() --[[') "
      "assert(path == 'C:\\\\dir \"quoted\"\\r\\nnext/line\\\\') "
      "assert(tiny == 1e-9 and type(tiny) == 'number') "
      "assert(notanumber ~= notanumber) "
      "assert(flag == false and none == nil) "
      "assert(shared == 'a\\0b' and #shared == 3) "
      "assert(obj.check == true and obj.w == 1920) "
      "return 'line ' .. debug.getinfo(1, 'l').currentline";
  EXPECT_EQ(runWith(variables, checks), "line 1");
}

TEST_P(ScriptVariablesTest, ExpressionsSeeEarlierVariablesAndTheObject) {
  ScriptVariables variables;
  variables.addObjectNumber("w", 640);
  variables.add(Target::Local, "a", LuaValue::fromNumber(21));
  // Each expression can use what was added before it: b is 21*2 = 42, half is 640/2 = 320, and the
  // list takes b as 42. The last argument makes the text the inside of a table, so an empty text
  // still gives a table.
  variables.addExpression(Target::Local, "b", "a*2", false);
  variables.addExpression(Target::Global, "half", "obj.w/2", false);
  variables.addExpression(Target::Local, "list", "1, 'two', {x = b}, nested = {true}", true);
  variables.addExpression(Target::Local, "empty", "", true);
  EXPECT_EQ(runWith(variables,
                    "return b .. ' ' .. half .. ' ' .. list[2] .. list[3].x .. tostring(list.nested[1]) .. "
                    "type(empty)"),
            "42 320 two42truetable");
}

TEST_P(ScriptVariablesTest, ProjectExpressionsAreRestrictedAndCannotBreakOut) {
  struct Case {
    const char* text;
    bool table;
    const char* named;
  };
  const Case cases[] = {
      {"os.execute('true')", false, "'os.execute'"},
      {"io.open('x')", false, "'io.open'"},
      {"require('anything')", false, "'require'"},
      {"package.loadlib('libc.so.6', 'system')", false, "'package.loadlib'"},
      {"ffi.cdef('int x;')", false, "'ffi.cdef'"},
      {"1}os.exit(){", true, "expected near 'os'"},
      {"1 end os.exit() do", false, ""},
  };
  for (const Case& c : cases) {
    ScriptVariables variables;
    // With the table flag set the text stands between braces, which the case starting with "1}"
    // tries to close early.
    variables.addExpression(Target::Local, "value", c.text, c.table);
    const std::string error = failureOf(variables, "return 'ran'");
    EXPECT_FALSE(error.empty()) << c.text;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST_P(ScriptVariablesTest, OnlyPlainValuesAreCopiedOver) {
  TestSupport::LogCapture log;
  ScriptVariables variables;
  // The function and the coroutine become nil but keep their positions, so 'kept' is still found
  // at index 4. The two dropped values together give one log line.
  variables.addExpression(Target::Local, "mixed", "1, print, coroutine.create(function() end), 'kept'", true);
  EXPECT_EQ(runWith(variables, "return tostring(mixed[1]) .. tostring(mixed[2]) .. tostring(mixed[3]) .. mixed[4]"),
            "1nilnilkept");
  EXPECT_EQ(log.texts("SCRIPT", "variables.anm2").size(), 1u);

  struct Case {
    const char* text;
    const char* error;
  };
  const Case limits[] = {
      {"(function() local t = {} for i = 1, 100001 do t[i] = i end return t end)()", "too many values"},
      {"(function() local t = {} local c = t for i = 1, 70 do c[1] = {} c = c[1] end return t end)()",
       "nested too deep"},
  };
  for (const Case& c : limits) {
    ScriptVariables limited;
    limited.addExpression(Target::Local, "big", c.text, false);
    const std::string error = failureOf(limited, "return 'ran'");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // Just under the limit: 99999 entries pass where 100001 were refused above.
  ScriptVariables fits;
  fits.addExpression(Target::Local, "big", "(function() local t = {} for i = 1, 99999 do t[i] = i end return t end)()",
                     false);
  EXPECT_EQ(runWith(fits, "return #big"), "99999");
}

TEST_P(ScriptVariablesTest, ANameThatIsNoLuaNameIsRefused) {
  // A space, a reserved word, a leading digit and code posing as a name, each of which would break
  // or alter the source if used as an identifier.
  for (const char* name : {"a b", "end", "1x", "a=1 os.exit()--"}) {
    ScriptVariables variables;
    variables.add(Target::Local, name, LuaValue::fromNumber(1));
    EXPECT_NE(failureOf(variables, "return 1").find("invalid variable name"), std::string::npos) << name;
  }
}

TEST_P(ScriptVariablesTest, ANonTableObjIsReplaced) {
  {
    // The lease ends with this block, but the value stays on the project block state. The run
    // below asks for the same origin so that it meets the number 5 where a table is needed.
    LuaBase::Lease lease(*engine_, ScriptOrigin::ProjectBlock);
    lease.run("obj = 5", 0, "Test::run", kScriptName);
  }
  ScriptVariables variables;
  variables.addObjectNumber("w", 8);
  EXPECT_EQ(runWith(variables, "return obj.w", ScriptOrigin::ProjectBlock), "8");
}

TEST_P(ScriptVariablesTest, MetamethodsLeftByAnEarlierBlockFailTheRunInsteadOfTheProgram) {
  // Short, because one handler below loops forever and is ended by this limit alone. It is static
  // and so applies beyond this test, hence the ten seconds set again at the end.
  Plugin::LuaBase::setTimeLimit(std::chrono::milliseconds(200));
  {
    LuaBase::Lease lease(*engine_, ScriptOrigin::ProjectBlock);
    // __newindex is called only for a key that is absent. The name "value" is new in both obj and
    // _G, so setting the variable enters the handler before the text runs.
    lease.run(
        "setmetatable(obj, { __newindex = function() error('obj is sealed') end }) "
        "setmetatable(_G, { __newindex = function() while true do end end })",
        0, "Test::run", kScriptName);
  }
  struct Case {
    Target target;
    const char* error;
  };
  for (const Case& c : {Case{Target::ObjField, "obj is sealed"}, Case{Target::Global, "script time limit exceeded"}}) {
    ScriptVariables variables;
    variables.add(c.target, "value", LuaValue::fromNumber(1));
    try {
      // Called directly instead of through failureOf, which would run on the trusted origin and
      // not meet the metatables left on the project block state.
      runWith(variables, "return 'ran'", ScriptOrigin::ProjectBlock);
      ADD_FAILURE() << "the run went on";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
  }
  Plugin::LuaBase::setTimeLimit(std::chrono::seconds(10));
}

// Runs every test once per engine, with the engine's key as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, ScriptVariablesTest, ::testing::Values("lua", "luaJIT"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
