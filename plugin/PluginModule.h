#pragma once

#include <string>

namespace Plugin {

// One plug-in or script-module shared object, opened for its kind: the loader every kind uses.
// Construction logs "LoadLibrary: <path>", opens the file (the very file the folder scan checked,
// when the scan is registering that path) and runs the initialisation protocol of the module
// service; destruction calls UninitializePlugin and closes it. UI thread only.
class PluginModule {
 public:
  // place: the kind's constructor ("Plugin::FilterPlugin::FilterPlugin"); unloadPlace: its
  // destructor, named when closing fails. Throws "LoadLibrary" or the protocol's errors.
  // A resident module stays mapped after it is closed (general plug-ins hand code and widgets to the
  // toolkit, which may still reach them while the program ends).
  PluginModule(const std::wstring& path, const char* place, const char* unloadPlace, bool resident = false);
  // Never throws: a failure to close is logged as the "FreeLibrary" error.
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  // The export's address; throws "GetProcAddress" when the module lacks it.
  void* getProcAddress(const char* name) const;
  // The export's address, or null.
  void* findProcAddress(const char* name) const;
  // Calls the kind's table export (a function without arguments returning the table) under the
  // guard, with the call text and the constructor's place and the path as plug-in text. Throws
  // "GetProcAddress" when the export is missing.
  void* callTableExport(const char* name, const char* callText) const;

  void* handle() const { return handle_; }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  const char* place_;
  const char* unloadPlace_;
  void* handle_ = nullptr;
};

}  // namespace Plugin
