#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Singleton.h"
#include "plugin/InputService.h"
#include "plugin/sdk/kinelo2_plugin.h"
#include "script/LuaApi.h"

namespace Plugin {

class PluginModule;

// A table of native functions scripts reach with obj.module: a "*.mod2" shared object of the
// Script folder, or a table a general plug-in registered while it initialised.
class ScriptModule {
 public:
  // Opens the module through the plug-in protocol and reads its GetScriptModuleTable export.
  explicit ScriptModule(const std::wstring& path);
  // A general plug-in's table; path is that plug-in's file.
  ScriptModule(const SCRIPT_MODULE_TABLE* table, const std::wstring& path);
  ~ScriptModule();
  ScriptModule(const ScriptModule&) = delete;
  ScriptModule& operator=(const ScriptModule&) = delete;

  const std::wstring& name() const { return name_; }
  const std::wstring& information() const { return information_; }
  const std::vector<SCRIPT_MODULE_FUNCTION>& functions() const { return functions_; }

 private:
  void initializeScriptModule(const SCRIPT_MODULE_TABLE* table, const std::wstring& path);

  std::wstring name_;
  std::wstring information_;
  std::vector<SCRIPT_MODULE_FUNCTION> functions_;
  std::unique_ptr<PluginModule> library_;
};

// The script modules by name. The scan runs at construction on the UI thread; module functions
// run inside script runs under the Lua lock.
class ScriptModuleService {
 public:
  // Registers the trusted "*.mod2" files of "%Script%" and of its direct sub-folders; without the
  // module service (which holds the trust list) the scan is skipped with an INFO line.
  ScriptModuleService();
  ~ScriptModuleService();
  ScriptModuleService(const ScriptModuleService&) = delete;
  ScriptModuleService& operator=(const ScriptModuleService&) = delete;

  static ScriptModuleService* instance() { return System::Singleton<ScriptModuleService>::instance(); }
  static ScriptModuleService& get() { return System::Singleton<ScriptModuleService>::get(); }

  // Failures are shown in an error box; the module is then not registered.
  void registerPlugin(const std::wstring& path);
  void registerPlugin(const SCRIPT_MODULE_TABLE* table, const std::wstring& path);
  const ScriptModule* findModule(const std::wstring& name) const;
  // The modules with an information text, kind code 5.
  std::vector<InputService::PluginInfo> getScriptModuleList() const;

  // obj.module(name): a table of the module's functions.
  static int luaModule(Lua::State* state);
  // The host functions module functions are called with.
  static SCRIPT_MODULE_ARGS& moduleArgs();

 private:
  void insert(std::unique_ptr<ScriptModule> module);

  std::unordered_map<std::wstring, std::shared_ptr<ScriptModule>> modules_;
  std::vector<std::wstring> order_;  // registration order, for the list
};

}  // namespace Plugin
