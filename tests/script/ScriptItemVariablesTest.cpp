/*
 * Turns effect items into Lua variables and lets a Lua chunk assert their types and values, once
 * per engine. Each key and item pair goes through addScriptItemVariable into a ScriptVariables.
 * Expressions are evaluated next, under a lease of their own, and then the chunk runs with all
 * variables set. A wrong value therefore fails inside Lua, and the C++ side only compares the
 * returned text with 'ok'.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "effect/EffectContext.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "script/LuaEngine.h"
#include "script/ScriptItemVariables.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

using Plugin::LuaBase;
using Plugin::ScriptOrigin;

class ScriptItemVariablesTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { engine_ = ScriptTest::makeEngine(GetParam(), lock_); }

  // Runs checks (which end in a return of text) with the variables of the listed items.
  std::string run(const std::vector<std::pair<std::string, Effect::EffectItem*>>& items, const std::string& checks) {
    // Held until the result has been copied, so both leases and the direct stack calls run under
    // one lock.
    std::lock_guard guard(lock_);
    Plugin::ScriptVariables variables;
    for (const auto& [key, item] : items) Plugin::addScriptItemVariable(variables, key, *item, context_);
    if (variables.hasExpressions()) {
      // The inner scope hands this lease back before the next one is taken on the same engine.
      LuaBase::Lease evaluation(*engine_, ScriptOrigin::ProjectBlock);
      variables.evaluate(evaluation, L"items.anm2");
    }
    LuaBase::Lease lease(*engine_, ScriptOrigin::ProjectRun);
    variables.run(lease, checks, 1, "Test::run", L"items.anm2");
    size_t length = 0;
    // lua_tolstring gives null for a value that is neither string nor number, hence the "<not
    // text>" fallback.
    const char* text = engine_->lua_tolstring(lease.state(), -1, &length);
    std::string out = text ? std::string(text, length) : "<not text>";
    // Clears the stack only after the copy above, since Lua may free a string once it is off the
    // stack.
    engine_->lua_settop(lease.state(), 0);
    return out;
  }

  // Declared before the engine, which is made with it, so that it is destroyed after the engine.
  Plugin::LuaLock lock_;
  std::unique_ptr<LuaBase> engine_;
  Effect::EffectContext context_;
  Effect::EffectItemList list_;
};

TEST_P(ScriptItemVariablesTest, EachItemCodeArrivesAsItsLuaType) {
  Effect::EffectItemNumber number(list_, L"number", 12.5, -100, 100, 0.1);
  Effect::EffectItemCheck check(list_, L"check", true);
  Effect::EffectItemCheckInteger checkInteger(list_, L"checkInteger", true);
  Effect::EffectItemText text(list_, L"text", L"line \"one\"\r\nline two\\");
  Effect::EffectItemString string8(list_, L"string8", L"say \"hi\"");
  // Code 100 is evaluated as an expression. It reads the variable value, 12.5 from the number
  // item, and so gives 25; the empty expression below becomes nil instead of a syntax error.
  Effect::EffectItemString code100(list_, L"code100", L"value * 2", 100);
  Effect::EffectItemString empty100(list_, L"empty100", L"", 100);
  // The text would close a Lua long string and call a function if it were pasted into the source.
  // It has to arrive as plain text.
  Effect::EffectItemString string101(list_, L"string101", L"]] os.exit() --[[", 101);
  // Code 102 holds the inside of a table constructor, so list[2] is 2 and list.key is 'k'.
  Effect::EffectItemString table102(list_, L"table102", L"1, 2, key = 'k'", 102);
  Effect::EffectItemFile file(list_, L"file", L"C:\\dir\\\"name\".png", L"*.*");
  Effect::EffectItemFolder folder(list_, L"folder", L"/tmp/a b");
  Effect::EffectItemColor color(list_, L"color", 0x010203);
  Effect::EffectItemColor noColor(list_, L"noColor", 0x010203, 16);
  // The flag wins over the stored colour: the variable is nil although 0x010203 is set.
  noColor.none = true;
  auto choices = std::make_shared<Effect::EffectItemSelect::SharedList>();
  choices->add(3, L"three");
  // The script gets the chosen value 3, not its display name.
  Effect::EffectItemSelect select(list_, L"select", 3, choices);
  Effect::EffectItemCheckSection sections(list_, L"sections");
  sections.values = {false, true};
  // Picks the second entry of values, true; section 0 would give false.
  context_.position.section = 1;

  // A key with "@" becomes a plain variable, a bare key a field of obj. The item type matters as
  // well: checkInteger is 1 as a local but true as a field, and a text item under a bare key is
  // still read as plain fieldText.
  const std::string result =
      run({{"@local value", &number},
           {"@local flag", &check},
           {"@local asNumber", &checkInteger},
           {"@local text", &text},
           {"@local quoted", &string8},
           {"@local doubled", &code100},
           {"@local nothing", &empty100},
           {"@global101", &string101},
           {"@local list", &table102},
           {"@local file", &file},
           {"@local folder", &folder},
           {"@local color", &color},
           {"@local none", &noColor},
           {"@local choice", &select},
           {"@local section", &sections},
           {"track0", &number},
           {"fieldFlag", &check},
           {"fieldCheck", &checkInteger},
           {"fieldText", &text}},
          "assert(value == 12.5) assert(flag == true) assert(asNumber == 1) "
          "assert(text == 'line \"one\"\\r\\nline two\\\\') assert(quoted == 'say \"hi\"') "
          "assert(doubled == 25) assert(nothing == nil) assert(global101 == ']] os.exit() --[[') "
          "assert(list[2] == 2 and list.key == 'k') assert(file == 'C:\\\\dir\\\\\"name\".png') "
          "assert(folder == '/tmp/a b') assert(color == 65536 + 2 * 256 + 3) assert(none == nil) "
          "assert(choice == 3) assert(section == true) "
          "assert(obj.track0 == 12.5 and obj.fieldFlag == true and obj.fieldCheck == true) "
          "assert(fieldText == text) return 'ok'");
  EXPECT_EQ(result, "ok");
}

TEST_P(ScriptItemVariablesTest, UnknownCodesAreRefusedAndGroupItemsAddNothing) {
  Effect::EffectItemString unknown(list_, L"unknown", L"x", 99);
  Plugin::ScriptVariables variables;
  // The refusal comes while the variable is being added, before any Lua runs.
  EXPECT_THROW(Plugin::addScriptItemVariable(variables, "@local u", unknown, context_), std::exception);
  Effect::EffectItemString data(list_, L"data", L"x", 21);
  Plugin::addScriptItemVariable(variables, "@local d", data, context_);
  // Covers both calls: the refused item left nothing behind, and code 21 was accepted without
  // adding a variable.
  EXPECT_TRUE(variables.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptItemVariablesTest, ::testing::Values("lua", "luaJIT"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
