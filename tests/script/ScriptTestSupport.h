#pragma once

#include <memory>
#include <string>
#include <utility>

#include "script/LuaEngine.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/support/LeakCheck.h"

namespace ScriptTest {

// The engine of key ("lua" or "luaJIT") on lock.
inline std::unique_ptr<Plugin::LuaBase> makeEngine(const std::string& key, Plugin::LuaLock& lock) {
  if (key == "lua") return std::make_unique<Plugin::LuaScript>(lock);
  return std::make_unique<Plugin::LuaJitScript>(lock);
}

// The scripts of a test that names no engine run on the default engine, or on the one the test
// program was started with: the "/lua" runs of such tests keep the leak check that a process
// which ran LuaJIT skips.
inline const std::string* engineUnderTest() { return TestSupport::scriptEngine(); }

// The engine under test from the script service.
inline std::shared_ptr<Plugin::ScriptPlugin> pluginUnderTest() {
  const std::string* engine = engineUnderTest();
  return Plugin::ScriptService::get().findScriptPlugin(engine ? engine->c_str() : nullptr);
}

// ScriptFileParser::setScript on the engine under test. The older variables come with a file
// registered on "lua" by its place; a run on another engine changes only the engine.
inline void setScript(Effect::ScriptEffect& effect, Effect::ScriptEntry entry, const std::wstring& folder,
                      std::wstring* label = nullptr) {
  Effect::ScriptFileParser::setScript(effect, std::move(entry), folder, label, engineUnderTest());
  effect.resource()->info.previousGeneration = false;
}

// A built-in script effect (the text object, the camera, the edit object), whose resource takes
// the default engine, made to run on the engine under test.
inline void useEngineUnderTest(Effect::ScriptEffect& effect) {
  const std::string* engine = engineUnderTest();
  if (!engine) return;
  effect.resource()->info.plugin = pluginUnderTest();
  effect.resource()->info.engine = *engine;
}

}  // namespace ScriptTest
