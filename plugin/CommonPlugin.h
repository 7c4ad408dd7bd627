#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/EventService.h"
#include "plugin/sdk/kinelo2_plugin.h"

namespace Plugin {

class CommonPlugin;
class PluginModule;

// One menu entry or handler a general plug-in registered: the plain form gets an edit section, the
// parameter form (callbackParam set) only the plug-in's parameter.
struct CommonMenuHandle {
  CommonPlugin* plugin = nullptr;
  std::wstring name;  // the menu text; the plug-in's key for a clear-cache handler
  void (*callback)(EDIT_SECTION* edit) = nullptr;
  void (*callbackParam)(void* param) = nullptr;
  void* param = nullptr;
};

// A "プラグイン設定" entry: called with the main window's widget and the plug-in's module handle.
struct CommonConfigHandle {
  CommonPlugin* plugin = nullptr;
  std::wstring name;
  void (*callback)(void* window, void* module) = nullptr;
};

// One loaded general plug-in ("*.knx2"). Its event listeners (scene change, project load and save)
// are registered under it and go with it.
// Threads: UI thread only.
class CommonPlugin : public Event::EventInstance {
 public:
  // Loads the file (resident: the toolkit may still reach its widgets' code while the program ends),
  // runs the initialisation protocol and reads the optional GetCommonPluginTable.
  explicit CommonPlugin(const std::wstring& path);
  // Uninitialises and closes the module; a failure is logged.
  ~CommonPlugin();
  CommonPlugin(const CommonPlugin&) = delete;
  CommonPlugin& operator=(const CommonPlugin&) = delete;

  void* moduleHandle() const;
  PluginModule& module() { return *module_; }

  std::wstring path;
  std::wstring key;  // the file name without folder and extension; keys the project data
  std::wstring name;
  std::wstring information;
  CommonConfigHandle* configHandle = nullptr;  // the last registered config entry

 private:
  std::unique_ptr<PluginModule> module_;
};

}  // namespace Plugin
