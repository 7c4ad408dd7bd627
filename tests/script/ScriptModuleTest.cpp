/*
 * Copies a prebuilt script module into the script folder, starts the module service and calls the
 * module from Lua through obj.module. The tests that use the module put the files in place before
 * startModules(), which brings up the plugin service and then the module service. run() turns both
 * results and errors into text, so one table of cases can cover successes and failures on the two
 * engines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/FileName.h"
#include "script/LuaEngine.h"
#include "script/ScriptModuleService.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/LeakCheckPause.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

namespace fs = std::filesystem;
using Plugin::LuaBase;
using Plugin::ScriptOrigin;

fs::path testModule() { return fs::path(KINELO_TEST_LUA_DIR) / "test_module.mod2"; }

class ScriptModuleTest : public PluginTest::ModuleServiceTest {
 protected:
  void SetUp() override {
    PluginTest::ModuleServiceTest::SetUp();
    std::wstring folder = L"%Script%";
    // Expands the variable in place, so the tests copy modules to the folder that %Script% stands
    // for.
    System::FileName::expandVariable(folder);
    scriptFolder = fs::path(folder);
    fs::create_directories(scriptFolder / "sub");
  }
  void TearDown() override {
    // The module service was started after the plugin service, so it goes first.
    modules_.reset();
    PluginTest::ModuleServiceTest::TearDown();
  }

  // Call it once per test: a second call would construct another Singleton while the first is
  // still alive.
  Plugin::ScriptModuleService& startModules() {
    startService();
    modules_ = std::make_unique<System::Singleton<Plugin::ScriptModuleService>>();
    return **modules_;
  }

  // What chunk returns through tostring, or the error it raised; on a trusted state of engine.
  std::string run(LuaBase& engine, const std::string& chunk) {
    LuaBase::Lease lease(engine, ScriptOrigin::TrustedFile);
    try {
      // The wrapper function lets a chunk use its own return statement; "return 1 + 1" comes back
      // as "2". Only the first returned value reaches the text.
      lease.run("return tostring((function() " + chunk + " end)())", 1, "Test::run", L"module.anm2");
    } catch (const std::exception& error) {
      return std::string("error: ") + error.what();
    }
    size_t length = 0;
    const char* text = engine.lua_tolstring(lease.state(), -1, &length);
    // Needs no null check, because tostring has already made the value a string.
    std::string out(text, length);
    engine.lua_settop(lease.state(), 0);
    return out;
  }

  fs::path scriptFolder;

 private:
  std::unique_ptr<System::Singleton<Plugin::ScriptModuleService>> modules_;
};

TEST_F(ScriptModuleTest, TheTopFolderModuleRegistersAndTheSameNameInASubFolderIsADuplicate) {
  fs::copy_file(testModule(), scriptFolder / "test_module.mod2");
  fs::copy_file(testModule(), scriptFolder / "sub" / "test_module.mod2");
  // Must exist before the start, since the duplicate is reported while the modules are being
  // registered.
  TestSupport::MessageBoxRecorder boxes;
  Plugin::ScriptModuleService& modules = startModules();
  const Plugin::ScriptModule* module = modules.findModule(L"test_module");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->information(), L"test module");
  EXPECT_EQ(module->functions().size(), 7u);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("Duplicate effects with the same key exist."), std::string::npos);
  const auto list = modules.getScriptModuleList();
  // The duplicate was left out, not added as a second entry.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].kind, 5);
}

TEST_F(ScriptModuleTest, ModuleFunctionsOnBothEngines) {
  fs::copy_file(testModule(), scriptFolder / "test_module.mod2");
  startModules();
  Plugin::LuaLock lock;
  std::lock_guard guard(lock);
  Plugin::LuaScript lua(lock);
  Plugin::LuaJitScript jit(lock);
  struct Case {
    const char* chunk;
    const char* result;
  };
  // Each result only has to occur somewhere in the text, so error cases need not spell out the
  // whole message. In sum the string '3' counts as a number: 1 + 2.5 + 3 = 6.5. In tables the
  // pieces are w doubled to 8, then "n", "y", the joined list "n/y/flag", true and 7.
  const Case cases[] = {
      {"local m = obj.module('test_module') local s, n = m.sum(1, 2.5, '3') return s .. ' ' .. n", "6.5 3"},
      {"return obj.module('test_module').fail()", "module failed"},
      {"return table.concat(obj.module('test_module').probe(7), ',')", "0,0,0,0,0,0,0,0"},
      {"local e = obj.module('test_module').empty() return type(e) .. #e .. tostring(next(e))", "table0nil"},
      {"local a, b, c, d, e = obj.module('test_module').tables({ w = 4, name = 'n', flag = true }, { 'x', 'y', 7 }) "
       "return a.w .. b.name .. b.second .. table.concat(c, '/') .. tostring(d) .. e",
       "8nyn/y/flagtrue7"},
      {"return obj.module('test_module').flood()", "stack overflow"},
      {"return obj.module('no_such_module')", "module not found"},
      {"return obj.module()", "bad argument #1"},
      // A metamethod that fails inside a table getter fails the call once the module returns.
      {"local m = obj.module('test_module') "
       "return m.tables(setmetatable({}, { __index = function() error('meta failure') end }), {})",
       "meta failure"},
  };
  // The casts give the braced list one element type; without them the two engine classes could not
  // be deduced together.
  for (LuaBase* engine : {static_cast<LuaBase*>(&lua), static_cast<LuaBase*>(&jit)}) {
    for (const Case& c : cases) {
      // All cases share one engine, so a failing call must also leave it usable for the next. The
      // second run happens only when the check fails, to show the actual text.
      EXPECT_NE(run(*engine, c.chunk).find(c.result), std::string::npos)
          << engine->key() << ": " << c.chunk << " gave " << run(*engine, c.chunk);
    }
  }
}

TEST_F(ScriptModuleTest, ACrashInsideAModuleIsReportedAndTheEngineGoesOn) {
  fs::copy_file(testModule(), scriptFolder / "test_module.mod2");
  startModules();
  // Declared before the engines, so the pause lasts until they are gone.
  const TestSupport::LeakCheckPause abandonedByTheCrash;
  Plugin::LuaLock lock;
  std::lock_guard guard(lock);
  Plugin::LuaScript lua(lock);
  Plugin::LuaJitScript jit(lock);
  for (LuaBase* engine : {static_cast<LuaBase*>(&lua), static_cast<LuaBase*>(&jit)}) {
    // The crash surfaces as the protected call's structured exception.
    EXPECT_NE(run(*engine, "obj.module('test_module').crash()").find("lua.pcall() structured exception"),
              std::string::npos);
    // Runs on the same engine as the crash, which shows that its state survived.
    EXPECT_EQ(run(*engine, "return 1 + 1"), "2");
  }
}

TEST_F(ScriptModuleTest, AGeneralPluginsTableIsNamedAfterThePlugin) {
  // The null pair ends the list. Both objects are static because the service keeps running until
  // TearDown, after this function's locals are gone.
  static SCRIPT_MODULE_FUNCTION functions[] = {{nullptr, nullptr}};
  static SCRIPT_MODULE_TABLE table = {u"", functions};
  Plugin::ScriptModuleService& modules = startModules();
  // The name comes from the file name without its extension, and no such file is created here.
  modules.registerPlugin(&table, (scriptFolder / "general.knx2").wstring());
  ASSERT_NE(modules.findModule(L"general"), nullptr);
  // It can be found by name but does not appear in the list of script modules.
  EXPECT_TRUE(modules.getScriptModuleList().empty());
}

}  // namespace
