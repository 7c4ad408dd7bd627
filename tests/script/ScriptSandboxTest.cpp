#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "effect/EffectItemText.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/LuaEngine.h"
#include "tests/script/ScriptEffectTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

using namespace ScriptEffectTest;

// What a project-carried script (a script control or a text block) is to the family: an effect
// whose resource stays of project origin, on the default engine.
class ProjectScript final : public Effect::ScriptFilter {
 public:
  ProjectScript() : ScriptFilter(L"project script") {}
  void createResource() override {
    ScriptFilter::createResource();
    resource()->info.plugin = ScriptTest::pluginUnderTest();
  }
};

class ScriptSandboxTest : public ScriptRunFixture {
 protected:
  ScriptSandboxTest() { Plugin::LuaBase::setTimeLimit(std::chrono::milliseconds(300)); }
  ~ScriptSandboxTest() override { Plugin::LuaBase::setTimeLimit(std::chrono::seconds(10)); }

  // The message of the run's error; empty when it ran.
  std::string errorOf(const Effect::ScriptEffect& effect, const std::string& text) {
    try {
      effect.runEffectScript(context, nullptr, text);
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(ScriptSandboxTest, ProjectCarriedCodeReachesNoFilesProcessesOrNativeCode) {
  const fs::path marker = install / "marker";
  const std::string touch = "touch " + marker.string();
  auto prototype = makeScript(
      "--value@a:A,0\n--value@b:B,{}\n--value@c:C,\"\"\n"
      "assert(c == '\"]] os.exit() --[[') obj.ox = 1\n");
  auto filter = instanceOf(*prototype);
  // The values as a project file stores them: code that the file, not the script, carries.
  System::IniFile ini;
  const std::string section = "[Effect.0]\nA=os.execute(\"" + touch + "\")\nB=io.open(\"" + marker.string() +
                              "\", \"w\")\nC=\"]] os.exit() --[[\n";
  ini.loadMemory(section.c_str());
  filter->loadIniSectionParameter(ini.getSection("Effect.0"));
  EXPECT_NE(errorOf(*filter, prototype->resource()->info.text).find("execute"), std::string::npos);
  filter->items[0]->to<Effect::EffectItemString>().text = L"1";
  EXPECT_NE(errorOf(*filter, prototype->resource()->info.text).find("open"), std::string::npos);
  filter->items[1]->to<Effect::EffectItemString>().text = L"1,2";
  // The string comes in as a value, never as source text.
  EXPECT_EQ(errorOf(*filter, prototype->resource()->info.text), "");
  EXPECT_EQ(context.view.x, 1.0f);

  ProjectScript control;
  control.createResource();
  ProjectScript text;
  text.createResource();
  struct Case {
    const Effect::ScriptEffect* effect;
    std::string code;
    const char* named;
  };
  const Case cases[] = {
      {&control, "os.execute('" + touch + "')", "execute"},
      {&control, "io.open('" + marker.string() + "', 'w')", "io"},
      {&text, "require('os')", "require"},
      {&text, "local ffi = require('ffi') ffi.C.system('" + touch + "')", "require"},
      {&text, "package.loadlib('libc.so.6', 'system')", "package"},
      {&control, "while true do end", "time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = errorOf(*c.effect, c.code);
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
  // The other effects go on running.
  EXPECT_EQ(errorOf(control, "obj.ox = 5"), "");
  EXPECT_EQ(context.view.x, 5.0f);
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
