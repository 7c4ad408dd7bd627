/*
 * Takes over filter plug-in tables and turns each into an entry from which the effect registry can
 * make effects. A file path and a handed-over table take the same route: registerPlugin passes the
 * construction to registerShown, the constructor calls initializeFilterPlugin, and the list grows
 * only when no exception came out. After that, the lists given to the information dialog and the
 * registry are built from the copied name, label, information and kind.
 */
#include "plugin/FilterPlugin.h"

#include <cstring>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginGuard.h"
#include "plugin/PluginModule.h"
#include "plugin/PluginTableText.h"

namespace Plugin {

namespace {

constexpr const char* kConstructPlace = "Plugin::FilterPlugin::FilterPlugin";
constexpr const char* kDestructPlace = "Plugin::FilterPlugin::~FilterPlugin";
constexpr const char* kInitializePlace = "Plugin::FilterPlugin::initializeFilterPlugin";

}  // namespace

FilterPlugin::FilterPlugin(const std::wstring& path)
    : module_(std::make_unique<PluginModule>(path, kConstructPlace, kDestructPlace)) {
  // module_ is already built here, so its destructor still runs when the table is refused,
  // although ~FilterPlugin does not run for a constructor that throws.
  initializeFilterPlugin(static_cast<FILTER_PLUGIN_TABLE*>(
      module_->callTableExport("GetFilterPluginTable", "(FILTER_PLUGIN_TABLE* (*)())proc")));
}

FilterPlugin::FilterPlugin(const FILTER_PLUGIN_TABLE* table) { initializeFilterPlugin(table); }

// The module's destructor uninitialises and unloads the plug-in, logging a failure.
FilterPlugin::~FilterPlugin() = default;

void* FilterPlugin::moduleHandle() const { return module_ ? module_->handle() : nullptr; }

void FilterPlugin::initializeFilterPlugin(const FILTER_PLUGIN_TABLE* source) {
  if (!source) throw System::makeException(kInitializePlace, "invalid plugin table.", "FILTER_PLUGIN_TABLE is null");
  // The name is not known before the copy; until then the error names no plug-in.
  const std::wstring unnamed;
  // source is the plug-in's address, so the read goes through the guard; everything below works on
  // the copy.
  callPluginGuarded([this, source] { std::memcpy(&table, source, sizeof(FILTER_PLUGIN_TABLE)); }, "memcpy",
                    kInitializePlace, unnamed);
  name = copyPluginText(table.name, "FILTER_PLUGIN_TABLE.name", kInitializePlace, unnamed);
  information = copyPluginText(table.information, "FILTER_PLUGIN_TABLE.information", kInitializePlace, name);
  // Kept apart from the text: a null label gets the default in getRegistryEffects, while a label
  // that is present but empty stays as it is.
  hasLabel = table.label != nullptr;
  label = copyOptionalPluginText(table.label, kInitializePlace, name);
  kind = (table.flag & FILTER_PLUGIN_FLAG_INPUT) ? Effect::EffectKind::Input : Effect::EffectKind::Filter;
  const int32_t medium = table.flag & (FILTER_PLUGIN_FLAG_VIDEO | FILTER_PLUGIN_FLAG_AUDIO);
  if (medium == 0) throw System::makeException(kInitializePlace, "invalid filter plugin flag");
  // The cast relies on the EffectMedia values being the same bits as the two flags, with
  // VideoAudio equal to both combined.
  media = static_cast<Effect::EffectMedia>(medium);
}

FilterPluginService::FilterPluginService() {
  // Without the module service the list starts empty, and handed-over tables can still be
  // registered.
  if (ModuleService* modules = ModuleService::instance()) {
    modules->scanPluginFolder(L"%Plugin%", L"knf2", [this](const std::wstring& path) { registerPlugin(path); });
  }
}

FilterPluginService::~FilterPluginService() = default;

template <typename Make>
std::shared_ptr<FilterPlugin> FilterPluginService::registerShown(Make make) {
  try {
    std::shared_ptr<FilterPlugin> plugin = make();
    System::Log::info("Plugin::FilterPluginService::registerPlugin", L"register filter plugin [%ls]",
                      plugin->name.c_str());
    // Reached only when make did not throw, so a refused plug-in leaves no entry behind.
    plugins_.push_back(plugin);
    return plugin;
  } catch (const std::exception& e) {
    Dialog::showError("Failed to register filter plugin.\n\n%s", e.what());
    return nullptr;
  }
}

std::shared_ptr<FilterPlugin> FilterPluginService::registerPlugin(const std::wstring& path) {
  return registerShown([&path] { return std::make_shared<FilterPlugin>(path); });
}

std::shared_ptr<FilterPlugin> FilterPluginService::registerPlugin(const FILTER_PLUGIN_TABLE* table) {
  return registerShown([table] { return std::make_shared<FilterPlugin>(table); });
}

std::vector<FilterPluginService::PluginInfo> FilterPluginService::getPluginInfoList() const {
  std::wstring kindLabel = L"フィルタプラグイン";
  if (Translate::TranslateService::isActive()) {
    kindLabel =
        Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Dialog, kindLabel.c_str());
  }
  std::vector<PluginInfo> list;
  for (const auto& plugin : plugins_) {
    // A plug-in without an information text is missing from this list only; getRegistryEffects
    // still offers its effect.
    if (plugin->information.empty()) continue;
    list.push_back({plugin->name, plugin->information, kindLabel, {}, 8});
  }
  return list;
}

std::vector<Effect::EffectService::PluginEffect> FilterPluginService::getRegistryEffects() const {
  std::vector<Effect::EffectService::PluginEffect> effects;
  for (const auto& plugin : plugins_) {
    std::wstring label = plugin->label;
    if (!plugin->hasLabel) label = plugin->kind == Effect::EffectKind::Input ? L"カスタムオブジェクト" : L"加工";
    // The factory holds its own shared pointer, so the plug-in and its module stay alive as long
    // as the registry keeps the entry.
    effects.push_back({plugin->name, [plugin] { return std::make_shared<FilterPluginEffect>(plugin); },
                       &typeid(FilterPluginEffect), std::move(label)});
  }
  return effects;
}

}  // namespace Plugin
