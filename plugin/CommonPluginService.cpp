/*
 * Loads the knx2 files at start-up and turns what each plug-in asks for into entries of the
 * service's lists. The constructor fills a table of HostFunctions and then scans; for each file
 * registerPlugin creates the CommonPlugin, marks it as the registering one and calls its
 * RegisterPlugin, whose calls come back through that table and ask registeringPlugin for their
 * owner. The end of the scan sets initialized_ and closes registration; later calls look entries
 * up and pass their callbacks to callEditSection. Entries point to their plug-in without owning
 * it, so the lists must be emptied before the plug-ins go.
 */
#include "plugin/CommonPluginService.h"

#include "foundation/Exception.h"
#include "foundation/GlobalTables.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/CommonEditFunctions.h"
#include "plugin/CommonFileDropHandle.h"
#include "plugin/FilterPlugin.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginGuard.h"
#include "plugin/PluginModule.h"
#include "plugin/PluginTableText.h"

namespace Plugin {

namespace {

constexpr const char* kRegisterPlace = "Plugin::CommonPluginService::registerPlugin";
constexpr System::HRESULT kProcedureNotFound = static_cast<System::HRESULT>(0x8007007Fu);
constexpr int32_t kGeneralPluginKind = 9;

using MenuList = std::vector<std::unique_ptr<CommonMenuHandle>>;

// Set first in the constructor and cleared last in the destructor, so plug-in code that runs
// during the scan or while its module is being unloaded still finds the service.
CommonPluginService* g_service = nullptr;

}  // namespace

CommonPluginService* CommonPluginService::instance() { return g_service; }

CommonPluginService& CommonPluginService::get() {
  if (!g_service) throw System::makeException("Plugin::CommonPluginService::get", "singleton instance not created.");
  return *g_service;
}

CommonPluginHooks& CommonPluginHooks::instance() {
  // Created on the first call and independent of the service, so the slots can be filled before
  // the service is constructed and its scan needs them.
  static CommonPluginHooks hooks;
  return hooks;
}

// The HOST_APP_TABLE functions. Each acts for the plug-in whose RegisterPlugin runs; after the scan
// each raises its error, which the guard around the plug-in's code reports when it returns.
struct HostFunctions {
  static CommonPluginService& service() { return CommonPluginService::get(); }

  // Replaces what the CommonPlugin constructor took from the file name or the plug-in's own table,
  // because that constructor has finished before RegisterPlugin runs.
  static void setPluginInformation(const KCHAR* information) {
    hostCall([&] {
      constexpr const char* place = "Plugin::CommonPluginService::setPluginInformation";
      CommonPlugin& plugin = service().registeringPlugin(place);
      plugin.information = copyPluginText(information, "information", place, plugin.path);
    });
  }

  // Looks up the registering plug-in before the table is passed on, so a call made after the scan
  // throws under the name in place and never reaches the other service.
  template <typename Register>
  static void forward(const char* place, Register&& registerTable) {
    hostCall([&] {
      CommonPlugin& plugin = service().registeringPlugin(place);
      registerTable(plugin);
    });
  }
  static void registerInputPlugin(INPUT_PLUGIN_TABLE* table) {
    // The plug-in argument goes unused here: the input service takes the table alone, and forward
    // is needed for its check that registration is still open.
    forward("Plugin::CommonPluginService::registerInputPlugin",
            [table](CommonPlugin&) { InputService::get().registerPlugin(table); });
  }
  static void registerOutputPlugin(OUTPUT_PLUGIN_TABLE* table) {
    forward("Plugin::CommonPluginService::registerOutputPlugin",
            [table](CommonPlugin&) { OutputService::get().registerPlugin(table); });
  }
  static void registerFilterPlugin(FILTER_PLUGIN_TABLE* table) {
    forward("Plugin::CommonPluginService::registerFilterPlugin",
            [table](CommonPlugin&) { FilterPluginService::get().registerPlugin(table); });
  }
  static void registerScriptModule(SCRIPT_MODULE_TABLE* table) {
    forward("Plugin::CommonPluginService::registerScriptModule", [table](CommonPlugin& plugin) {
      // The slot is read at each call. While it is empty, the script module is skipped without an
      // error and the rest of the plug-in's registration continues.
      if (const auto& slot = CommonPluginHooks::instance().registerScriptModule) slot(table, plugin.path);
    });
  }

  // Shared by the ten menu functions below. The member pointer selects the list, and one of
  // callback and callbackParam is set while the other is null, which tells the two forms apart
  // later.
  static void addMenu(MenuList CommonPluginService::*list, const char* place, const wchar_t* format, const KCHAR* name,
                      void (*callback)(EDIT_SECTION*), void (*callbackParam)(void*), void* param) {
    hostCall([&] {
      CommonPluginService& s = service();
      CommonPlugin& plugin = s.registeringPlugin(place);
      auto handle = std::make_unique<CommonMenuHandle>();
      handle->plugin = &plugin;
      // The text is copied into the handle, so the menu does not depend on the plug-in keeping its
      // string.
      handle->name = copyPluginText(name, "name", place, plugin.path);
      handle->callback = callback;
      handle->callbackParam = callbackParam;
      handle->param = param;
      // Logged before the push, because the move leaves handle null and its name could no longer
      // be read.
      System::Log::info(place, format, handle->name.c_str());
      (s.*list).push_back(std::move(handle));
    });
  }

// Each use makes a plain and a parameter function. With Import, importMenus_ and "import" it
// defines registerImportMenu and registerImportMenuParam, and the adjacent literals join into the
// wide format "register import menu [%ls]". The text must therefore be a literal, not a variable.
#define KINELO_MENU_FUNCTIONS(Kind, member, text)                                                    \
  static void register##Kind##Menu(const KCHAR* name, void (*callback)(EDIT_SECTION*)) {             \
    addMenu(&CommonPluginService::member, "Plugin::CommonPluginService::register" #Kind "Menu",      \
            L"register " text " menu [%ls]", name, callback, nullptr, nullptr);                      \
  }                                                                                                  \
  static void register##Kind##MenuParam(const KCHAR* name, void* param, void (*callback)(void*)) {   \
    addMenu(&CommonPluginService::member, "Plugin::CommonPluginService::register" #Kind "MenuParam", \
            L"register " text " menu param [%ls]", name, nullptr, callback, param);                  \
  }
  KINELO_MENU_FUNCTIONS(Import, importMenus_, "import")
  KINELO_MENU_FUNCTIONS(Export, exportMenus_, "export")
  KINELO_MENU_FUNCTIONS(Layer, layerMenus_, "layer")
  KINELO_MENU_FUNCTIONS(Object, objectMenus_, "object")
  KINELO_MENU_FUNCTIONS(Edit, editMenus_, "edit")
#undef KINELO_MENU_FUNCTIONS

  static void registerConfigMenu(const KCHAR* name, void (*callback)(void* window, void* module)) {
    hostCall([&] {
      constexpr const char* place = "Plugin::CommonPluginService::registerConfigMenu";
      CommonPluginService& s = service();
      CommonPlugin& plugin = s.registeringPlugin(place);
      auto handle = std::make_unique<CommonConfigHandle>();
      handle->plugin = &plugin;
      handle->name = copyPluginText(name, "name", place, plugin.path);
      handle->callback = callback;
      System::Log::info(place, L"register config menu [%ls]", handle->name.c_str());
      // A plug-in that registers several config entries keeps them all in configMenus_, while this
      // pointer moves to the newest. The entry is a heap object of its own, so the pointer
      // survives growth of the vector and ends when configMenus_ is cleared.
      plugin.configHandle = handle.get();
      s.configMenus_.push_back(std::move(handle));
    });
  }

  static void registerClearCacheHandler(void (*callback)(EDIT_SECTION*)) {
    hostCall([&] {
      constexpr const char* place = "Plugin::CommonPluginService::registerClearCacheHandler";
      CommonPluginService& s = service();
      CommonPlugin& plugin = s.registeringPlugin(place);
      auto handle = std::make_unique<CommonMenuHandle>();
      handle->plugin = &plugin;
      // A clear-cache handler has no text of its own, so the plug-in's key takes the place of the
      // menu name.
      handle->name = plugin.key;
      handle->callback = callback;
      System::Log::info(place, L"register cache clear handler [%ls]", plugin.key.c_str());
      s.clearCacheHandlers_.push_back(std::move(handle));
    });
  }

  static void registerChangeSceneHandler(void (*callback)(EDIT_SECTION*)) {
    hostCall([&] {
      constexpr const char* place = "Plugin::CommonPluginService::registerChangeSceneHandler";
      CommonPlugin& plugin = service().registeringPlugin(place);
      // The listener is filed under the plug-in, which is how it is removed when the plug-in is
      // destroyed; without that the callback would point into an unloaded module. The scene number
      // is dropped, since the plug-in's callback takes only the edit section.
      Event::EventService::get().sceneListeners.add(
          &plugin, [callback](int32_t) { CommonPluginService::get().callEditSection(callback); });
      System::Log::info(place, L"register change scene handler [%ls]", plugin.key.c_str());
    });
  }

  // Load and save differ only in the listener list and the texts, so one function serves both and
  // load selects between them.
  static void addProjectHandler(bool load, void (*callback)(PROJECT_FILE*)) {
    hostCall([&] {
      const char* place = load ? "Plugin::CommonPluginService::registerProjectLoadHandler"
                               : "Plugin::CommonPluginService::registerProjectSaveHandler";
      CommonPlugin& plugin = service().registeringPlugin(place);
      Event::EventService& events = Event::EventService::get();
      Event::ListenerList<>& list = load ? events.projectLoadListeners : events.projectSaveListeners;
      CommonPlugin* owner = &plugin;
      list.add(&plugin, [owner, callback, load] {
        CommonPluginService& s = CommonPluginService::get();
        // The one PROJECT_FILE is shared by all plug-ins and does not say who is calling. The
        // owner must be set before every callback, or the plug-in would address the data of
        // whichever one ran before it.
        s.edit.dataOwner = System::toNarrow(owner->key);
        PROJECT_FILE* file = &s.projectFile;
        callPluginGuarded([callback, file] { callback(file); }, load ? "funcProjectLoad" : "funcProjectSave",
                          load ? "Plugin::CommonPlugin::registerProjectLoadHandler"
                               : "Plugin::CommonPlugin::registerProjectSaveHandler",
                          owner->key);
      });
      System::Log::info(place, load ? L"register project load handler [%ls]" : L"register project save handler [%ls]",
                        plugin.key.c_str());
    });
  }
  static void registerProjectLoadHandler(void (*callback)(PROJECT_FILE*)) { addProjectHandler(true, callback); }
  static void registerProjectSaveHandler(void (*callback)(PROJECT_FILE*)) { addProjectHandler(false, callback); }

  static void registerWindowClient(const KCHAR* name, void* window) {
    hostCall([&] {
      constexpr const char* place = "Plugin::CommonPluginService::registerWindowClient";
      CommonPluginService& s = service();
      CommonPlugin& plugin = s.registeringPlugin(place);
      const std::wstring text = copyPluginText(name, "name", place, plugin.path);
      // A client named "Tool" gets the settings section "Window.Tool". Renaming a window in the
      // plug-in thus moves it to another section.
      const std::string section = "Window." + System::toNarrow(text);
      const auto& make = CommonPluginHooks::instance().createWindowClient;
      // Without a window layer the plain parameter object is stored instead, so the client is
      // still listed and can be found by name.
      s.windowClients_.push_back(make ? make(&plugin, text, section, window)
                                      : std::make_unique<CommonWindowClientParams>(&plugin, text, section, window));
      System::Log::info(place, L"register window client [%ls]", text.c_str());
    });
  }

  static EDIT_ACCESS_TABLE* createEditHandle() {
    return hostCall<EDIT_ACCESS_TABLE*>(nullptr, [] {
      constexpr const char* place = "Plugin::CommonPluginService::createEditHandle";
      CommonPluginService& s = service();
      // Tested ahead of registeringPlugin, which would also throw after the scan but with its
      // message about registering rather than creating.
      if (s.initialized_) throw System::makeException(place, "not create except initialize");
      CommonPlugin& plugin = s.registeringPlugin(place);
      auto handle = std::make_unique<EDIT_ACCESS_TABLE>(makeEditAccessTable());
      // The owner is recorded in the table itself; ownerOfEditHandle reads it back to tell which
      // plug-in a handle belongs to.
      handle->plugin = &plugin;
      System::Log::info(place, L"create edit handle [%ls]", plugin.key.c_str());
      s.editHandles_.push_back(std::move(handle));
      // The plug-in receives a plain pointer while the service keeps ownership. Each table has its
      // own allocation, so later handles do not move it, and it stays valid until the destructor
      // clears editHandles_.
      return s.editHandles_.back().get();
    });
  }

  static void addFileDrop(const char* place, const wchar_t* format, const KCHAR* name, const KCHAR* filter,
                          void* callback, void* callbackParam, void* param) {
    hostCall([&] {
      CommonPlugin& plugin = service().registeringPlugin(place);
      const std::wstring text = copyPluginText(name, "name", place, plugin.path);
      const std::wstring filterText = copyPluginFilter(filter, "file_filter", place, plugin.path);
      // Registering by name and filter yields a general input plug-in pointer. The cast gives null
      // for any other type, and the callbacks are stored only when it really is a file-drop
      // handle.
      const auto reader =
          std::dynamic_pointer_cast<CommonFileDropHandle>(InputService::get().registerPlugin(text, filterText));
      if (reader) {
        reader->callback = callback;
        reader->callbackParam = callbackParam;
        reader->param = param;
      }
      System::Log::info(place, format, text.c_str());
    });
  }
  static void registerFileDropHandler(const KCHAR* name, const KCHAR* filter,
                                      void (*callback)(EDIT_SECTION*, const KCHAR*)) {
    // The function pointer is stored as void*, so the code that runs it must cast it back to
    // exactly this signature. The plain form fills callback and the parameter form callbackParam,
    // leaving the other null.
    addFileDrop("Plugin::CommonPluginService::registerFileDropHandler", L"register file drop handler [%ls]", name,
                filter, reinterpret_cast<void*>(callback), nullptr, nullptr);
  }
  static void registerFileDropParamHandler(const KCHAR* name, const KCHAR* filter, void* param,
                                           void (*callback)(void*, const KCHAR*)) {
    addFileDrop("Plugin::CommonPluginService::registerFileDropParamHandler", L"register file drop param handler [%ls]",
                name, filter, nullptr, reinterpret_cast<void*>(callback), param);
  }

  static HOST_APP_TABLE table() {
    // Value initialisation makes every entry null first, so a field added to the struct but not
    // assigned below reaches plug-ins as null rather than as garbage.
    HOST_APP_TABLE t{};
    t.setPluginInformation = setPluginInformation;
    t.registerInputPlugin = registerInputPlugin;
    t.registerOutputPlugin = registerOutputPlugin;
    t.registerFilterPlugin = registerFilterPlugin;
    t.registerScriptModule = registerScriptModule;
    t.registerImportMenu = registerImportMenu;
    t.registerExportMenu = registerExportMenu;
    t.registerWindowClient = registerWindowClient;
    t.createEditHandle = createEditHandle;
    t.registerProjectLoadHandler = registerProjectLoadHandler;
    t.registerProjectSaveHandler = registerProjectSaveHandler;
    t.registerLayerMenu = registerLayerMenu;
    t.registerObjectMenu = registerObjectMenu;
    t.registerConfigMenu = registerConfigMenu;
    t.registerEditMenu = registerEditMenu;
    t.registerClearCacheHandler = registerClearCacheHandler;
    t.registerChangeSceneHandler = registerChangeSceneHandler;
    t.registerImportMenuParam = registerImportMenuParam;
    t.registerExportMenuParam = registerExportMenuParam;
    t.registerLayerMenuParam = registerLayerMenuParam;
    t.registerObjectMenuParam = registerObjectMenuParam;
    t.registerEditMenuParam = registerEditMenuParam;
    t.registerFileDropHandler = registerFileDropHandler;
    t.registerFileDropParamHandler = registerFileDropParamHandler;
    return t;
  }
};

CommonPluginService::CommonPluginService() {
  // Must come before the scan: the host functions reach the service through get(), which would
  // throw for every registration if this were still null.
  g_service = this;
  hostTable_ = HostFunctions::table();
  editSection = makeEditSection(&editStateInfo);
  projectFile = makeProjectFile();
  installEditCommands();
  CommonFileDropHandle::setDropHandler(
      [](CommonFileDropHandle& handle, const std::wstring& path, int32_t layer, int32_t frame) {
        // The handler captures nothing and asks for the service at each drop, so a drop without a
        // service does nothing instead of using a dangling pointer.
        if (CommonPluginService* service = instance()) service->callEditSection(handle, path, layer, frame);
      });
  // Without a module service there is no scan and the plug-in list stays empty; the service itself
  // is still complete.
  if (ModuleService* modules = ModuleService::instance()) {
    modules->scanPluginFolder(L"%Plugin%", L"knx2", [this](const std::wstring& path) { registerPlugin(path); });
  }
  // Closes registration for good. Anything that lets plug-ins register has to run above this line.
  initialized_ = true;
}

CommonPluginService::~CommonPluginService() {
  // Stops new drops from reaching the service before its lists and plug-ins are taken apart.
  CommonFileDropHandle::setDropHandler(nullptr);
  removeEditCommands();
  // The windows go first: the toolkit must not reach a plug-in's widgets once it is unloaded.
  windowClients_.clear();
  editHandles_.clear();
  exportMenus_.clear();
  importMenus_.clear();
  layerMenus_.clear();
  objectMenus_.clear();
  editMenus_.clear();
  configMenus_.clear();
  clearCacheHandlers_.clear();
  // An explicit loop fixes the order: each plug-in is released in load order, after the entries
  // that hold its address and callbacks are gone. The emptied pointers stay in the vector until
  // the members are destroyed.
  for (auto& plugin : plugins_) plugin.reset();
  g_service = nullptr;
}

CommonPlugin& CommonPluginService::registeringPlugin(const char* place) const {
  // Both tests are needed: registering_ is null until the first plug-in has loaded, and it keeps
  // pointing to the last one after the scan, when only initialized_ refuses the call.
  if (initialized_ || !registering_) throw System::makeException(place, "not register except initialize");
  return *registering_;
}

void CommonPluginService::registerPlugin(const std::wstring& path) {
  // A standard exception from loading, from the symbol lookup or from the guarded call ends here
  // as a dialog, so the scan can go on with the next file.
  try {
    auto plugin = std::make_shared<CommonPlugin>(path);
    System::Log::info(kRegisterPlace, L"register common plugin [%ls]", path.c_str());
    // Stored before RegisterPlugin runs, because menus, handles and listeners keep the plug-in's
    // bare address. If that call fails halfway, what it has already registered still points to a
    // living object.
    plugins_.push_back(plugin);
    registeringPath_ = path;
    registering_ = plugin.get();
    std::string reason;
    void* proc = Platform::DynamicLibrary::symbol(plugin->moduleHandle(), "RegisterPlugin", reason);
    if (!proc) throw System::makeFailedCallException("GetProcAddress", kRegisterPlace, kProcedureNotFound, reason);
    const auto registerFunction = reinterpret_cast<RegisterPluginFunction>(proc);
    // The plug-in gets the address of the member, not of a local copy, so a table pointer it keeps
    // remains valid as long as the service does.
    HOST_APP_TABLE* table = &hostTable_;
    callPluginGuarded([registerFunction, table] { registerFunction(table); }, "(void(*)(HOST_APP_TABLE*))proc",
                      kRegisterPlace, path);
  } catch (const std::exception& e) {
    Dialog::showError("Failed to register common plugin.\n\n%s", e.what());
  }
}

std::vector<InputService::PluginInfo> CommonPluginService::getPluginInfoList() const {
  std::wstring label = Global::ModuleKindLabels[kGeneralPluginKind];
  // The label is the same for every entry, so it is translated once before the loop; without an
  // active translation the built-in text is used.
  if (Translate::TranslateService::isActive()) {
    label = Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Dialog, label.c_str());
  }
  std::vector<InputService::PluginInfo> list;
  for (const auto& plugin : plugins_) {
    // Information starts as the file name, so a plug-in normally drops out of the list only after
    // its own text has replaced that with an empty one.
    if (plugin->information.empty()) continue;
    list.push_back({plugin->name, plugin->information, label, {}, kGeneralPluginKind});
  }
  return list;
}

void CommonPluginService::runMenu(const MenuList& menus, int32_t index, const char* message, const char* place) {
  // With three entries, indexes 0 to 2 run and both -1 and 3 throw the caller's message. The
  // reference passed on is to the entry in the list, which does not change after the scan.
  if (index < 0 || static_cast<size_t>(index) >= menus.size()) throw System::makeException(place, message);
  callEditSection(*menus[static_cast<size_t>(index)]);
}

void CommonPluginService::importMenuCallback(int32_t index) {
  runMenu(importMenus_, index, "not found import menu.", "Plugin::CommonPluginService::importMenuCallback");
}
void CommonPluginService::exportMenuCallback(int32_t index) {
  runMenu(exportMenus_, index, "not found export menu.", "Plugin::CommonPluginService::exportMenuCallback");
}
void CommonPluginService::editMenuCallback(int32_t index) {
  runMenu(editMenus_, index, "not found edit menu.", "Plugin::CommonPluginService::editMenuCallback");
}

CommonWindowClientParams& CommonPluginService::recreateWindowClient(const std::wstring& name) {
  // Names are not checked for duplicates at registration; the first client with the name is the
  // one rebuilt.
  const auto found = std::find_if(windowClients_.begin(), windowClients_.end(),
                                  [&name](const auto& client) { return client->name == name; });
  if (found == windowClients_.end()) {
    throw System::makeException("Plugin::CommonPluginService::recreateWindowClient", "not found window client");
  }
  CommonPlugin* plugin = (*found)->plugin;
  // These copies must be taken before the erase, which destroys the client. The name argument may
  // itself refer to that client's name, so it is not used afterwards either.
  const std::wstring clientName = (*found)->name;
  const std::string section = (*found)->section;
  void* window = (*found)->window;
  // The old client goes first, so that its widget has left the layout before the new client is
  // built around the same widget.
  windowClients_.erase(found);
  const auto& make = CommonPluginHooks::instance().createWindowClient;
  // The new client goes to the end: rebuilding A in A, B, C leaves B, C, A. Indexes and references
  // to the old client taken earlier no longer hold.
  windowClients_.push_back(make ? make(plugin, clientName, section, window)
                                : std::make_unique<CommonWindowClientParams>(plugin, clientName, section, window));
  return *windowClients_.back();
}

CommonPlugin* CommonPluginService::ownerOfEditHandle(const EDIT_ACCESS_TABLE* handle) const {
  for (const auto& own : editHandles_) {
    // The given pointer is only compared, never read through, so a stale or foreign handle simply
    // finds no match and gives null.
    if (own.get() == handle) return static_cast<CommonPlugin*>(own->plugin);
  }
  return nullptr;
}

std::wstring CommonPluginService::moduleNameOf(const void* address) {
  const std::string name = Platform::DynamicLibrary::moduleFileName(address);
  // An address that belongs to no module yields an empty file name, which becomes the same
  // "unknown" that EditState starts with.
  return name.empty() ? L"unknown" : System::toWide(name);
}

}  // namespace Plugin
