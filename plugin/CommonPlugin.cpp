/*
 * Loads one plug-in module and settles its texts in two steps: defaults from the file name first,
 * then whatever the plug-in's optional table supplies.
 */
#include "plugin/CommonPlugin.h"

#include "foundation/FileName.h"
#include "plugin/PluginGuard.h"
#include "plugin/PluginModule.h"
#include "plugin/PluginTableText.h"

namespace Plugin {

namespace {
constexpr const char* kConstructPlace = "Plugin::CommonPlugin::CommonPlugin";
constexpr const char* kDestructPlace = "Plugin::CommonPlugin::~CommonPlugin";

std::wstring fileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
}  // namespace

CommonPlugin::CommonPlugin(const std::wstring& filePath) : path(filePath) {
  // Only this copy is expanded; path keeps the text as given, and the module is loaded from that.
  std::wstring expanded = filePath;
  System::FileName::expandVariable(expanded);
  module_ = std::make_unique<PluginModule>(filePath, kConstructPlace, kDestructPlace, true);
  // For a file Blur.knx2 the key and name start as "Blur" and the information as "Blur.knx2"; they
  // stand when the plug-in has no table or leaves a field null.
  key = System::FileName::getNameWithoutExtension(expanded);
  name = key;
  information = fileNameOf(expanded);
  if (void* proc = module_->findProcAddress("GetCommonPluginTable")) {
    const auto get = reinterpret_cast<COMMON_PLUGIN_TABLE* (*)()>(proc);
    const COMMON_PLUGIN_TABLE* table =
        callPluginGuarded([get] { return get(); }, "(COMMON_PLUGIN_TABLE*(*)())proc", kConstructPlace, filePath);
    if (table) {
      COMMON_PLUGIN_TABLE copy{};
      // The table lies in the plug-in's memory, so even reading it runs under the guard. The
      // copied struct still holds the plug-in's pointers, hence copyPluginText for each text.
      callPluginGuarded([&copy, table] { copy = *table; }, "COMMON_PLUGIN_TABLE", kConstructPlace, filePath);
      if (copy.name) name = copyPluginText(copy.name, "COMMON_PLUGIN_TABLE.name", kConstructPlace, filePath);
      if (copy.information) {
        information = copyPluginText(copy.information, "COMMON_PLUGIN_TABLE.information", kConstructPlace, filePath);
      }
    }
  }
}

// The module's destructor uninitialises and closes the plug-in, logging a failure; the event
// instance then drops the plug-in's listeners.
CommonPlugin::~CommonPlugin() = default;

void* CommonPlugin::moduleHandle() const { return module_ ? module_->handle() : nullptr; }

}  // namespace Plugin
