/*
 * Sets the memory limit, registers the two Lua engines and then serves lookups and small
 * calculations from them. Engines are owned by one map, and the default is a plain pointer into
 * it. An engine that fails to register is simply absent, so the failure shows up later as an
 * exception from the lookup or the calculation that needs it.
 */
#include "script/ScriptService.h"

#include <typeinfo>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "script/LuaBounds.h"

namespace Plugin {

ScriptService::ScriptService() : binding_(config_, *userSettingFile_) {
  // A budget of none or one past what the address space can hold keeps the default.
  if (memoryLimitMegabytes_ <= 0 || memoryLimitMegabytes_ > 1 << 20) memoryLimitMegabytes_ = 256;
  // Widened before the shift, since 2048 << 20 would already overflow an int32_t. The default of
  // 256 gives 268435456 bytes.
  setMemoryLimit(static_cast<size_t>(memoryLimitMegabytes_) << 20);
  registerPlugin<LuaScript>();
  registerPlugin<LuaJitScript>();
  auto found = engines_.find("luaJIT");
  if (found != engines_.end()) defaultEngine_ = found->second.get();
}

ScriptService::~ScriptService() = default;

template <typename Engine>
void ScriptService::registerPlugin() {
  // A failure is shown and swallowed, so one engine that cannot start does not keep the other from
  // being registered.
  try {
    auto engine = std::make_shared<Engine>(lock_);
    // Taken now because the log line below runs after engine has been moved from.
    const std::wstring displayName = engine->displayName();
    engines_.emplace(engine->key(), std::move(engine));
    System::Log::info("Plugin::ScriptService::registerPlugin", L"register script plugin [%ls]", displayName.c_str());
  } catch (const std::exception& error) {
    Dialog::showError(L"failed to register script plugin. [%ls]\n\n%ls", System::toWide(typeid(Engine).name()).c_str(),
                      System::toWide(error.what()).c_str());
  }
}

std::shared_ptr<ScriptPlugin> ScriptService::findScriptPlugin(const char* name) const {
  const std::string key = name ? name : "luaJIT";
  auto found = engines_.find(key);
  if (found == engines_.end()) {
    throw System::makeException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.", key.c_str());
  }
  return found->second;
}

Effect::ScriptMovementEngine& ScriptService::MovementHost::findScriptPlugin(const std::string* engineName) {
  const std::shared_ptr<ScriptPlugin> engine = service_.findScriptPlugin(engineName ? engineName->c_str() : nullptr);
  // The reference returned stays good after the local pointer is gone, because engines_ also owns
  // the engine.
  auto* lua = dynamic_cast<LuaBase*>(engine.get());
  if (!lua) throw System::makeException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.");
  return *lua;
}

double ScriptService::executeCalc(const std::wstring& text) const {
  return executeCalcChunk("return " + System::toNarrow(text));
}

double ScriptService::executeCalcChunk(const std::string& chunk) const {
  if (!defaultEngine_) throw System::makeException("Plugin::ScriptService::executeCalc", "no default script plugin.");
  return defaultEngine_->executeScript(chunk);
}

double ScriptService::evaluateCalcChunk(const std::string& chunk) const {
  // Starts as the message for a missing engine; evaluate has to reset it to null, or the value is
  // discarded and the message thrown.
  const char* failure = "no default script plugin.";
  const double value = defaultEngine_ ? defaultEngine_->evaluate(chunk, failure) : 0;
  if (failure) throw System::Error(failure);
  return value;
}

}  // namespace Plugin
