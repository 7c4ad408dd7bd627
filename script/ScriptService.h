#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/Config.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "script/LuaEngine.h"
#include "script/LuaLock.h"

namespace Plugin {

// The registry of script engines ("lua", "luaJIT") and the lock every use of Lua runs under.
// Built and destroyed on the UI thread; the engines are used from any thread under the lock.
class ScriptService {
 public:
  using LuaLock = Plugin::LuaLock;

  ScriptService();
  ~ScriptService();
  ScriptService(const ScriptService&) = delete;
  ScriptService& operator=(const ScriptService&) = delete;

  static ScriptService* instance() { return System::Singleton<ScriptService>::instance(); }
  static ScriptService& get() { return System::Singleton<ScriptService>::get(); }

  // The engine under name (exact); null means "luaJIT". Throws "not found script plugin.".
  std::shared_ptr<ScriptPlugin> findScriptPlugin(const char* name) const;
  // Evaluates a typed expression ("1+2*3") on the default engine's bare state, which has no
  // libraries and runs with the compiler off; throws when it does not evaluate.
  double executeCalc(const std::wstring& text) const;
  // The same for a whole UTF-8 chunk ("return 2*3").
  double executeCalcChunk(const std::string& chunk) const;
  // The same, but what it throws is not logged: the sliders evaluate every half-typed text.
  double evaluateCalcChunk(const std::string& chunk) const;

  LuaLock& luaLock() { return lock_; }
  // The engines as the script movements reach them.
  Effect::ScriptMovementHost& movementHost() { return movementHost_; }

 private:
  template <typename Engine>
  void registerPlugin();

  class MovementHost final : public Effect::ScriptMovementHost {
   public:
    explicit MovementHost(ScriptService& service) : service_(service) {}
    Effect::ScriptMovementEngine& findScriptPlugin(const std::string* engineName) override;

   private:
    ScriptService& service_;
  };

  // "MemoryLimit" of the "Script" section: the memory budget of each restricted state, in MB.
  System::Singleton<Setting::UserSettingFile> userSettingFile_;
  int32_t memoryLimitMegabytes_ = 256;
  System::Config config_{"Script"};
  System::Config::Int memoryLimit_{config_, "MemoryLimit", &memoryLimitMegabytes_, 256};
  System::Config::Binding binding_;
  LuaLock lock_;
  MovementHost movementHost_{*this};
  std::unordered_map<std::string, std::shared_ptr<ScriptPlugin>> engines_;
  ScriptPlugin* defaultEngine_ = nullptr;
};

}  // namespace Plugin
