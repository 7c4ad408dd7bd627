#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Singleton.h"
#include "plugin/sdk/kinelo2_plugin.h"

namespace Plugin {

// The LOG_HANDLE handed to one plug-in; the public table comes first, the host's part follows.
struct LogHandleRecord {
  LOG_HANDLE table;
  std::wstring place;  // "Plugin::" + the plug-in's file name
};

// The CONFIG_HANDLE handed to one plug-in. Each text a function returns is a UTF-16 copy kept here
// until that function's next call on this handle, so one handle serves one thread at a time.
struct ConfigHandleRecord {
  CONFIG_HANDLE table;
  std::wstring section;  // the plug-in's file name: the language section of translate
  std::u16string translated;
  std::u16string languageText;
  std::u16string fontName;
  FONT_INFO font{};
};

// The LOG_HANDLE records of every plug-in that exported InitializeLogger. Records are never freed
// while the registry lives (start-up step 19 to the end of shutdown), so a plug-in may keep its
// pointer for its whole life. create runs on the UI thread; the log functions run on any thread.
class LogHandleRegistry {
 public:
  static LogHandleRegistry* instance() { return System::Singleton<LogHandleRegistry>::instance(); }
  // Throws when the service does not exist.
  static LogHandleRegistry& get() { return System::Singleton<LogHandleRegistry>::get(); }
  // A record for the plug-in at path (its place uses the file name alone).
  LOG_HANDLE* create(const std::wstring& pluginPath);

 private:
  std::mutex mutex_;
  std::deque<std::unique_ptr<LogHandleRecord>> records_;
};

// The CONFIG_HANDLE records, kept like the LOG_HANDLE ones (start-up step 20). The functions read the
// style settings without adding missing keys, so they are safe from any thread.
class ConfigHandleRegistry {
 public:
  ConfigHandleRegistry();
  static ConfigHandleRegistry* instance() { return System::Singleton<ConfigHandleRegistry>::instance(); }
  // Throws when the service does not exist.
  static ConfigHandleRegistry& get() { return System::Singleton<ConfigHandleRegistry>::get(); }
  CONFIG_HANDLE* create(const std::wstring& pluginPath);

 private:
  std::u16string appDataPath_;  // "%AppData%" expanded, with its trailing separator
  std::mutex mutex_;
  std::deque<std::unique_ptr<ConfigHandleRecord>> records_;
};

// The part of a path after its last separator ('/' or '\').
std::wstring pluginFileName(const std::wstring& path);

}  // namespace Plugin
