#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/Singleton.h"
#include "plugin/CommonPlugin.h"
#include "plugin/InputService.h"
#include "plugin/ObjectHandleTable.h"
#include "plugin/sdk/kinelo2_plugin.h"

namespace Edit {
class UpdateSection;
}

namespace Plugin {

class CommonFileDropHandle;

// A plug-in window inside the program's layout. The window layer builds it (ui/), the service owns
// it; destroying it takes the plug-in's widget out of the layout and releases the program's
// reference to it, without destroying it.
class CommonWindowClientParams {
 public:
  CommonWindowClientParams(CommonPlugin* plugin, std::wstring name, std::string section, void* window)
      : plugin(plugin), name(std::move(name)), section(std::move(section)), window(window) {}
  virtual ~CommonWindowClientParams() = default;
  CommonWindowClientParams(const CommonWindowClientParams&) = delete;
  CommonWindowClientParams& operator=(const CommonWindowClientParams&) = delete;

  CommonPlugin* plugin;
  std::wstring name;
  std::string section;  // "Window." + the name: the client's section of the user settings
  void* window;         // the plug-in's GtkWidget*
};

// What the edit functions ask of the timeline window: its geometry, the mouse over it, its scroll
// position and the frame range selection.
class TimelineAccess {
 public:
  struct Geometry {
    int32_t areaLeft = 0;  // the object area, in the window's client coordinates
    int32_t areaTop = 0;
    int32_t areaRight = 0;
    int32_t areaBottom = 0;
    int32_t layerHeight = 1;
    int32_t layerCount = 0;     // the layers the timeline scrolls over
    int32_t visibleLayers = 0;  // the layers it shows
    int32_t frameScrollRange = 0;
  };
  virtual ~TimelineAccess() = default;
  virtual Geometry geometry() const = 0;
  // The last mouse position over the timeline, client coordinates; false when there is none.
  virtual bool lastMousePosition(int32_t& x, int32_t& y) const = 0;
  virtual void screenToClient(int32_t& x, int32_t& y) const = 0;
  virtual void setScrollPosition(int32_t layer, int32_t frame) = 0;
  // Stores the range (start <= end, or both -1 for none) and repaints when it changed.
  virtual void setFrameRangeSelection(int32_t start, int32_t end) = 0;
};

// What the general plug-ins reach above the plug-in host. The application fills the slots while
// the services behind them exist; an empty slot means the part is not there.
struct CommonPluginHooks {
  static CommonPluginHooks& instance();

  std::function<void(const SCRIPT_MODULE_TABLE* table, const std::wstring& path)> registerScriptModule;
  std::function<std::vector<InputService::PluginInfo>()> scriptModuleList;
  // The registered scripts for enum_module_info.
  std::function<std::vector<InputService::PluginInfo>()> scriptFileList;
  std::function<void*()> mainWindow;  // the main window's GtkWidget*
  std::function<std::unique_ptr<CommonWindowClientParams>(CommonPlugin* plugin, const std::wstring& name,
                                                          const std::string& section, void* window)>
      createWindowClient;
  TimelineAccess* timeline = nullptr;
};

// The general plug-ins ("*.knx2"): loads the trusted files at start-up and hands each one the host
// table while its RegisterPlugin runs, the only time it can register anything; keeps what they
// registered (menu entries, handlers, edit handles, windows) and runs their edit callbacks.
// Threads: UI thread, except the edit handle's functions, which any thread may call (a call from
// another thread is sent to the UI thread, commands 5 and 6). The registries change only during
// the start-up scan (the window clients also when one is rebuilt).
class CommonPluginService {
 public:
  // A parameter-form edit call (command 6 and call_edit_section_param).
  struct ParamCall {
    void* param;
    void (*callback)(void* param, EDIT_SECTION* edit);
  };

  // Fills the host tables and scans "%Plugin%" and its sub-folders.
  CommonPluginService();
  // Window clients first, then handles and menus, then the plug-ins in load order.
  ~CommonPluginService();
  CommonPluginService(const CommonPluginService&) = delete;
  CommonPluginService& operator=(const CommonPluginService&) = delete;

  // Set from the constructor's start: the plug-ins call back while the scan runs.
  static CommonPluginService* instance();
  // Throws when the service does not exist.
  static CommonPluginService& get();

  // Loads and registers one file; a failure is shown ("Failed to register common plugin.\n\n%s").
  void registerPlugin(const std::wstring& path);
  std::vector<InputService::PluginInfo> getPluginInfoList() const;

  // ---- edit callbacks (UI thread) ----
  // Each runs the callback in a new update scope, one undo step; errors of the plug-in propagate.
  void callEditSection(void (*callback)(EDIT_SECTION* edit));
  // A menu entry: a fault or error of the plug-in is shown, what the callback had changed is put
  // back without an undo step, and the program goes on.
  void callEditSection(const CommonMenuHandle& handle);
  void callEditSection(CommonFileDropHandle& handle, const std::wstring& path, int32_t layer, int32_t frame);
  void callEditSection(const ParamCall& call);
  // Runs a plug-in's edit callback inside a scope the caller opened (a filter plug-in's button).
  void callEditSectionIn(Edit::UpdateSection& scope, void (*callback)(EDIT_SECTION* edit), const char* callText);

  // "キャッシュを破棄": the program's caches, then the clear-cache handlers, in one update scope.
  void clearCache();

  // The File and Edit menus' entries by index: "not found import menu." and the like outside.
  void importMenuCallback(int32_t index);
  void exportMenuCallback(int32_t index);
  void editMenuCallback(int32_t index);

  // Rebuilds the named window client ("not found window client" when none has the name).
  CommonWindowClientParams& recreateWindowClient(const std::wstring& name);

  // ---- registries (in registration order) ----
  const std::vector<std::shared_ptr<CommonPlugin>>& plugins() const { return plugins_; }
  const std::vector<std::unique_ptr<CommonMenuHandle>>& importMenus() const { return importMenus_; }
  const std::vector<std::unique_ptr<CommonMenuHandle>>& exportMenus() const { return exportMenus_; }
  const std::vector<std::unique_ptr<CommonMenuHandle>>& layerMenus() const { return layerMenus_; }
  const std::vector<std::unique_ptr<CommonMenuHandle>>& objectMenus() const { return objectMenus_; }
  const std::vector<std::unique_ptr<CommonMenuHandle>>& editMenus() const { return editMenus_; }
  const std::vector<std::unique_ptr<CommonConfigHandle>>& configMenus() const { return configMenus_; }
  const std::vector<std::unique_ptr<CommonWindowClientParams>>& windowClients() const { return windowClients_; }
  bool isInitialized() const { return initialized_; }
  // The plug-in an edit handle of this service belongs to; null for any other pointer.
  CommonPlugin* ownerOfEditHandle(const EDIT_ACCESS_TABLE* handle) const;

  // ---- what the edit section's functions share (UI thread, valid while a callback runs) ----
  struct EditState {
    Edit::UpdateSection* scope = nullptr;
    std::unordered_set<const void*> undone;  // what already has its undo record in this callback
    std::wstring moduleName = L"unknown";
    int32_t dropLayer = -1;
    int32_t dropFrame = -1;
    std::string utf8Result;     // get_object_alias, get_object_item_value
    std::u16string textResult;  // the UTF-16 getters
    std::string dataOwner;      // whose project data PROJECT_FILE addresses (UTF-8 key)
    std::string paramResult;    // getParamString
    std::u16string projectPath;
    ObjectHandleTable handles;
  };
  EditState edit;
  EDIT_SECTION editSection{};
  EDIT_STATE_INFO editStateInfo{};
  PROJECT_FILE projectFile{};

  // The module holding the address, as the guard names it ("unknown" for none).
  static std::wstring moduleNameOf(const void* address);

 private:
  friend struct HostFunctions;
  friend struct EditHandleFunctions;

  void fillEditSection(Edit::UpdateSection& scope);
  // With rollBack, an error leaving call first puts back what the scope's records saw before.
  template <typename Call>
  void runInScope(const void* address, Call&& call, bool rollBack = false);
  // The plug-in whose RegisterPlugin runs; raises "not register except initialize" afterwards.
  CommonPlugin& registeringPlugin(const char* place) const;
  void runMenu(const std::vector<std::unique_ptr<CommonMenuHandle>>& menus, int32_t index, const char* message,
               const char* place);

  HOST_APP_TABLE hostTable_{};
  std::vector<std::shared_ptr<CommonPlugin>> plugins_;
  std::vector<std::unique_ptr<CommonMenuHandle>> importMenus_;
  std::vector<std::unique_ptr<CommonMenuHandle>> exportMenus_;
  std::vector<std::unique_ptr<CommonMenuHandle>> layerMenus_;
  std::vector<std::unique_ptr<CommonMenuHandle>> objectMenus_;
  std::vector<std::unique_ptr<CommonMenuHandle>> editMenus_;
  std::vector<std::unique_ptr<CommonConfigHandle>> configMenus_;
  std::vector<std::unique_ptr<CommonMenuHandle>> clearCacheHandlers_;
  std::vector<std::unique_ptr<EDIT_ACCESS_TABLE>> editHandles_;
  std::vector<std::unique_ptr<CommonWindowClientParams>> windowClients_;
  bool initialized_ = false;
  std::wstring registeringPath_;
  CommonPlugin* registering_ = nullptr;
};

}  // namespace Plugin
