#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "foundation/Config.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "plugin/InputPlugin.h"
#include "plugin/sdk/kinelo2_plugin.h"

namespace Plugin {

// "class Plugin::AviFileReader": a class name as a registration failure shows it.
std::string className(const std::type_info& type);

enum class MediaKind : int32_t { Video = 1, Audio = 2 };

// 64-bit FNV-1a over the UTF-16 bytes of a text: the hash of the extension maps and the open-file
// cache.
struct Fnv1aHash {
  size_t operator()(const std::wstring& text) const;
};

// The one place that opens media files for reading: the readers (built-in and registered), which
// reader takes which extension, the file-dialog filters, and a bounded cache of open files.
//
// Threads: registration, updateExtTypeList and the settings of the readers run on the UI thread.
// The extension maps and filters are one immutable table that updateExtTypeList replaces whole, so a
// worker's openFile keeps walking the table it took while a rebuild publishes the next one.
// getFileHandle, getAnyFileHandle, clearFileHandleCache, trimFileHandleCache and setFileHandleMax
// run on any thread; cacheMutex_ guards the cache and is held while a file opens (so opens are
// serialised). It is taken before a reader's own locks.
class InputService {
 public:
  using ReaderList = std::vector<std::shared_ptr<InputPlugin>>;
  using ExtMap = std::unordered_map<std::wstring, ReaderList, Fnv1aHash>;

  // The result of one rebuild; never changed once published.
  struct ExtTypeTable {
    ExtMap video;
    ExtMap audio;
    ExtMap image;
    ExtMap fileDrop;
    std::wstring videoFilter;
    std::wstring audioFilter;
    std::wstring imageFilter;
  };

  // A cache key: the file name with its track prefix; the caches complete the index.
  struct TrackKey {
    std::wstring name;
    int32_t index = 0;
  };

  struct PluginInfo {
    std::wstring name;
    std::wstring information;
    std::wstring kindLabel;
    std::wstring extra;
    int32_t kind = 0;
  };

  // Registers the built-in readers, then the trusted "*.kni2" files of the plug-in folder and its
  // sub-folders (when the module service exists).
  InputService();
  ~InputService();
  InputService(const InputService&) = delete;
  InputService& operator=(const InputService&) = delete;

  static InputService* instance() { return System::Singleton<InputService>::instance(); }
  // Throws when the service does not exist.
  static InputService& get() { return System::Singleton<InputService>::get(); }

  // Takes a built reader into the list with the next priority number and loads its settings.
  std::shared_ptr<InputPlugin> registerPlugin(std::shared_ptr<InputPlugin> reader);
  // An input plug-in file (the folder scan's form).
  std::shared_ptr<InputPlugin> registerPlugin(const std::wstring& path);
  // A table a general plug-in hands over; no module is loaded for it.
  std::shared_ptr<InputPlugin> registerPlugin(const INPUT_PLUGIN_TABLE* table);
  // A file-drop handler of a general plug-in.
  std::shared_ptr<InputPlugin> registerPlugin(const std::wstring& name, const std::wstring& fileFilter);

  void updateExtTypeList();
  std::shared_ptr<const ExtTypeTable> extTypeTable() const;
  // The handler of the service, if any, that takes dropped files of the extension (lower case, no dot).
  static std::shared_ptr<InputPlugin> fileDropHandler(const std::wstring& extension);

  // Raises when the file does not open as that kind.
  std::shared_ptr<InputFile> openFile(const std::wstring& name, MediaKind kind);
  // The cached or newly opened file; none on any failure (which has been logged).
  std::shared_ptr<InputFile> getFileHandle(const std::wstring& name, MediaKind kind) noexcept;
  std::shared_ptr<InputFile> getAnyFileHandle(const std::wstring& name) noexcept;
  void clearFileHandleCache();
  void trimFileHandleCache();
  // The cache settings dialog: a new maximum (FileHandleMax), applied at once.
  void setFileHandleMax(int32_t count);
  int32_t fileHandleMax() const { return fileHandleMax_; }

  static TrackKey MakeMultiTrackFileName(const std::wstring& path, uint32_t track);

  std::vector<PluginInfo> getPluginInfoList() const;
  // UI thread.
  const ReaderList& readers() const { return readers_; }

 private:
  struct CacheEntry {
    int32_t weight;
    std::shared_ptr<InputFile> file;
    std::wstring key;
  };

  void trimLocked();
  void registerBuiltinReaders();
  template <typename Make>
  std::shared_ptr<InputPlugin> registerShown(Make make);

  System::Singleton<Setting::UserSettingFile> userSettingFile_;
  int32_t fileHandleMax_ = 20;
  System::Config config_{"Input"};
  System::Config::Int fileHandleMaxParameter_{config_, "FileHandleMax", &fileHandleMax_, 20};
  System::Config::Binding binding_;

  int32_t registrationCount_ = 0;
  ReaderList readers_;

  mutable std::mutex tableMutex_;
  std::shared_ptr<const ExtTypeTable> table_;

  std::mutex cacheMutex_;
  std::list<CacheEntry> cache_;
  std::unordered_map<std::wstring, std::list<CacheEntry>::iterator, Fnv1aHash> cacheMap_;
  int64_t cacheMax_ = 20;
  int64_t cacheWeight_ = 0;
};

}  // namespace Plugin
