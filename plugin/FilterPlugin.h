#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "effect/EffectKind.h"
#include "effect/EffectService.h"
#include "foundation/Singleton.h"
#include "plugin/InputService.h"
#include "plugin/sdk/kinelo2_plugin.h"

namespace Plugin {

class ModuleService;
class PluginModule;

// One filter plug-in: its FILTER_PLUGIN_TABLE (from a "*.knf2" file, or handed over by a general
// plug-in, then without a module) with the texts copied, the kind and media of the effect it
// becomes. It outlives every effect made from it.
// Threads: built and destroyed on the UI thread. callMutex is held by every processing call of the
// plug-in's effects, from writing the item records to the plug-in's return, so that calls of the
// two media never overwrite each other's records; the scratch copies behind the records belong to
// its holder.
class FilterPlugin {
 public:
  // Loads the plug-in file, initialises it and takes its table.
  explicit FilterPlugin(const std::wstring& path);
  // A table handed over by a general plug-in.
  explicit FilterPlugin(const FILTER_PLUGIN_TABLE* table);
  // Unloads the plug-in file (a failure is logged).
  ~FilterPlugin();
  FilterPlugin(const FilterPlugin&) = delete;
  FilterPlugin& operator=(const FilterPlugin&) = delete;

  // Copies the table and its texts under the guard; refuses a null table or text and a flag
  // without a medium ("invalid filter plugin flag").
  void initializeFilterPlugin(const FILTER_PLUGIN_TABLE* table);

  // The plug-in's dlopen handle; null for a handed-over table.
  void* moduleHandle() const;

  std::wstring name;
  std::wstring information;
  std::wstring label;  // the table's menu label; empty when it gave none
  bool hasLabel = false;
  Effect::EffectKind kind = Effect::EffectKind::Filter;  // Input for a custom object
  Effect::EffectMedia media = Effect::EffectMedia::Video;
  FILTER_PLUGIN_TABLE table{};

  std::mutex callMutex;
  // Set once a processing call of the plug-in failed and the failure was shown.
  std::atomic<bool> faultShown{false};
  // What the item records point to during a call: the current texts in UTF-16 and the data bytes.
  std::vector<std::u16string> texts;
  std::vector<std::vector<uint8_t>> bytes;

 private:
  std::unique_ptr<PluginModule> module_;
};

// The filter plug-ins: the trusted "*.knf2" files of the plug-in folder and its sub-folders, then
// the tables general plug-ins hand over while they initialise. The effect registry makes one effect
// of each (Effect::EffectService::registerFilterPlugin).
// Threads: UI thread only; the list does not change after start-up.
class FilterPluginService {
 public:
  // The entries of the plug-in information list, as the other plug-in services give them.
  using PluginInfo = InputService::PluginInfo;

  // Scans the plug-in folder when the module service exists.
  FilterPluginService();
  ~FilterPluginService();
  FilterPluginService(const FilterPluginService&) = delete;
  FilterPluginService& operator=(const FilterPluginService&) = delete;

  static FilterPluginService* instance() { return System::Singleton<FilterPluginService>::instance(); }
  // Throws when the service does not exist.
  static FilterPluginService& get() { return System::Singleton<FilterPluginService>::get(); }

  // Each form shows a failure ("Failed to register filter plugin.\n\n%s") and then returns none.
  std::shared_ptr<FilterPlugin> registerPlugin(const std::wstring& path);
  std::shared_ptr<FilterPlugin> registerPlugin(const FILTER_PLUGIN_TABLE* table);

  std::vector<PluginInfo> getPluginInfoList() const;
  // What the effect registry registers: one Plugin::FilterPluginEffect per plug-in, labelled with
  // the table's label, else "カスタムオブジェクト" for a custom object and "加工" for a filter.
  std::vector<Effect::EffectService::PluginEffect> getRegistryEffects() const;
  const std::vector<std::shared_ptr<FilterPlugin>>& plugins() const { return plugins_; }

 private:
  template <typename Make>
  std::shared_ptr<FilterPlugin> registerShown(Make make);

  std::vector<std::shared_ptr<FilterPlugin>> plugins_;
};

}  // namespace Plugin
