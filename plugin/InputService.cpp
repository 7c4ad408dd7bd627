/*
 * Keeps the list of media readers, decides which of them may open a file, and caches the files
 * they open. Construction registers the readers, but the extension table stays empty until
 * updateExtTypeList runs, and until then openFile rejects every extension. A request enters at
 * getFileHandle, which looks in the cache and otherwise calls openFile; that offers the file to
 * the extension's readers in priority order. The table and the cache have separate mutexes, and
 * cacheMutex_ is taken before tableMutex_ when a file is opened.
 */
#include "plugin/InputService.h"

#include <cxxabi.h>
#include <algorithm>
#include <typeinfo>

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "plugin/AviFileReader.h"
#include "plugin/CommonFileDropHandle.h"
#include "plugin/ExternalInputPlugin.h"
#include "plugin/ImageFileReader.h"
#include "plugin/ModuleService.h"
#include "plugin/WaveFileReader.h"
#include "plugin/WindowsImageReader.h"

namespace Plugin {

namespace {

constexpr const char* kOpenPlace = "Plugin::InputService::openFile";
constexpr const char* kUpdatePlace = "Plugin::InputService::updateExtTypeList";

// "VideoFile (*.mp4;*.avi)\0*.mp4;*.avi\0\0".
std::wstring makeFilterText(const wchar_t* label, const InputService::ExtMap& map) {
  std::wstring patterns;
  for (const auto& [extension, readers] : map) {
    patterns += patterns.empty() ? L"*." : L";*.";
    patterns += extension;
  }
  std::wstring text = std::wstring(label) + L" (" + patterns + L")";
  text.push_back(L'\0');
  text += patterns;
  text.push_back(L'\0');
  text.push_back(L'\0');
  return text;
}

}  // namespace

// Each UTF-16 unit goes in low byte first. A code point above 0xFFFF is split into its surrogate
// pair, so the hash does not depend on the width of wchar_t: 0x1F600 is hashed as 0xD83D, 0xDE00.
size_t Fnv1aHash::operator()(const std::wstring& text) const {
  uint64_t hash = 0xCBF29CE484222325ull;
  auto addByte = [&hash](uint32_t byte) {
    hash ^= byte & 0xFF;
    hash *= 0x100000001B3ull;
  };
  auto addUnit = [&](uint32_t unit) {
    addByte(unit);
    addByte(unit >> 8);
  };
  for (const wchar_t c : text) {
    const auto code = static_cast<uint32_t>(c);
    if (code >= 0x10000) {
      addUnit(0xD800 + ((code - 0x10000) >> 10));
      addUnit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      addUnit(code);
    }
  }
  return static_cast<size_t>(hash);
}

std::string className(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If demangling fails,
  // the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return std::string("class ") + (status == 0 && name ? name.get() : type.name());
}

InputService::InputService() : binding_(config_, *userSettingFile_), table_(std::make_shared<ExtTypeTable>()) {
  {
    std::lock_guard lock(cacheMutex_);
    // Copies the configured maximum into the limit that trimLocked compares against.
    cacheMax_ = fileHandleMax_;
    trimLocked();
  }
  // Built-in readers come before the plug-in files, so they get the lower default priority numbers
  // and are tried first unless the settings say otherwise.
  registerBuiltinReaders();
  if (ModuleService* modules = ModuleService::instance()) {
    modules->scanPluginFolder(L"%Plugin%", L"kni2", [this](const std::wstring& path) { registerPlugin(path); });
  }
}

InputService::~InputService() = default;

// Each reader is built in its own step, so that one that fails leaves the others.
template <typename Make>
std::shared_ptr<InputPlugin> InputService::registerShown(Make make) {
  using Reader = typename decltype(make())::element_type;
  try {
    // Covers both building the reader and registering it. Reader is the concrete type make
    // returns, so the message names the class even when its constructor threw and no object
    // exists.
    return registerPlugin(std::shared_ptr<InputPlugin>(make()));
  } catch (const std::exception& e) {
    Dialog::showError("failed to register input plugin. [%s]\n\n%s", className(typeid(Reader)).c_str(), e.what());
    return nullptr;
  }
}

void InputService::registerBuiltinReaders() {
  registerShown([] { return std::make_shared<ImageFileReader>(); });
  registerShown([] { return std::make_shared<WindowsImageReader>(); });
  registerShown([] { return std::make_shared<AviFileReader>(); });
  registerShown([] { return std::make_shared<WaveFileReader>(); });
}

std::shared_ptr<InputPlugin> InputService::registerPlugin(const std::wstring& path) {
  return registerShown([&path] { return std::make_shared<ExternalInputPlugin>(path); });
}

std::shared_ptr<InputPlugin> InputService::registerPlugin(const INPUT_PLUGIN_TABLE* table) {
  return registerShown([table] { return std::make_shared<ExternalInputPlugin>(table); });
}

std::shared_ptr<InputPlugin> InputService::registerPlugin(std::shared_ptr<InputPlugin> reader) {
  if (!reader) return nullptr;
  System::Log::info("Plugin::InputService::registerPlugin", L"register input plugin [%ls]", reader->name.c_str());
  readers_.push_back(reader);
  // The running number is just the default: the first reader gets 0, the next 1, and a priority
  // stored in the reader's settings group replaces it.
  reader->loadConfig(registrationCount_++);
  return reader;
}

// Does not go through registerShown, so an exception here reaches the caller instead of a message
// box.
std::shared_ptr<InputPlugin> InputService::registerPlugin(const std::wstring& name, const std::wstring& fileFilter) {
  return registerPlugin(std::make_shared<CommonFileDropHandle>(name, fileFilter));
}

// Run this after registering readers or changing their priorities or extensions, since openFile
// sees just the published table. The new table is filled while still private and the lock is held
// for the swap alone, so file opens are not held up by the rebuild. Sorting readers_ in place also
// sets the order that readers() and getPluginInfoList show.
void InputService::updateExtTypeList() {
  auto table = std::make_shared<ExtTypeTable>();
  std::sort(readers_.begin(), readers_.end(), [](const auto& a, const auto& b) { return a->priority < b->priority; });
  for (const auto& reader : readers_) {
    for (const std::wstring& extension : reader->getExtList()) {
      // A file-drop handler of higher priority keeps the extension from every later reader.
      if (table->fileDrop.count(extension)) continue;
      const wchar_t* name = reader->name.c_str();
      if (reader->flags & InputPlugin::Video) {
        table->video[extension].push_back(reader);
        System::Log::info(kUpdatePlace, L"[Video] %ls -> [%ls]", extension.c_str(), name);
      }
      if (reader->flags & InputPlugin::Audio) {
        table->audio[extension].push_back(reader);
        System::Log::info(kUpdatePlace, L"[Audio] %ls -> [%ls]", extension.c_str(), name);
      }
      if (reader->flags & InputPlugin::StillImage) {
        table->image[extension].push_back(reader);
        System::Log::info(kUpdatePlace, L"[Image] %ls -> [%ls]", extension.c_str(), name);
      }
      // Entered last, so the reader's own video, audio and image entries for this extension are
      // made before its claim shuts out later readers. Readers sorted before it keep their
      // entries.
      if (reader->flags & InputPlugin::FileDrop) {
        table->fileDrop[extension].push_back(reader);
        System::Log::info(kUpdatePlace, L"[FileDrop] %ls -> [%ls]", extension.c_str(), name);
      }
    }
  }
  table->videoFilter = makeFilterText(L"VideoFile", table->video);
  table->audioFilter = makeFilterText(L"AudioFile", table->audio);
  table->imageFilter = makeFilterText(L"ImageFile", table->image);
  std::lock_guard lock(tableMutex_);
  table_ = std::move(table);
}

std::shared_ptr<const InputService::ExtTypeTable> InputService::extTypeTable() const {
  std::lock_guard lock(tableMutex_);
  return table_;
}

std::shared_ptr<InputPlugin> InputService::fileDropHandler(const std::wstring& extension) {
  const InputService* service = instance();
  const std::shared_ptr<const ExtTypeTable> table = service ? service->extTypeTable() : nullptr;
  if (!table) return nullptr;
  // The table lets one handler at most claim an extension, so the front entry is the handler.
  const auto it = table->fileDrop.find(extension);
  return it == table->fileDrop.end() || it->second.empty() ? nullptr : it->second.front();
}

std::shared_ptr<InputFile> InputService::openFile(const std::wstring& name, MediaKind kind) {
  uint32_t track = 0;
  std::wstring path = name;
  // A leading colon marks a track name: ":2clip.avi" is track 2 of clip.avi. A lone ":" yields
  // ~0u, and a character below '0' wraps to a huge unsigned number, so the range check rejects
  // both before substr(2) runs.
  if (!name.empty() && name[0] == L':') {
    track = name.size() > 1 ? static_cast<uint32_t>(name[1]) - L'0' : ~0u;
    if (track > 50) throw System::makeFormatException(kOpenPlace, "invalid track index.", L"%ls", name.c_str());
    path = name.substr(2);
  }
  System::Log::info(kOpenPlace, L"open media file [%ls]:%d", path.c_str(), static_cast<int>(track));

  const std::shared_ptr<const ExtTypeTable> table = extTypeTable();
  const ExtMap& map = kind == MediaKind::Video ? table->video : table->audio;
  const auto found = map.find(System::FileName::getExtension(path));
  if (found == map.end()) throw System::makeFormatException(kOpenPlace, "not supported file.", L"%ls", path.c_str());
  std::shared_ptr<InputFile> file;
  for (const auto& reader : found->second) {
    // A null result passes the file to the next reader, while an exception ends the whole search.
    file = reader->open(path, track);
    if (file) {
      // A plain pointer: the file does not keep its reader alive, the service's list does.
      file->reader = reader.get();
      break;
    }
  }
  if (!file) throw System::makeFormatException(kOpenPlace, "can not open file.", L"%ls", path.c_str());
  // Checked after the search, so a reader that takes the file without the wanted kind ends the
  // request; later readers are not tried.
  if (kind == MediaKind::Video && !(file->flags & InputFile::HasVideo)) {
    throw System::makeFormatException(kOpenPlace, "file is no video.", L"%ls", path.c_str());
  }
  if (kind == MediaKind::Audio && !(file->flags & InputFile::HasAudio)) {
    throw System::makeFormatException(kOpenPlace, "file is no audio.", L"%ls", path.c_str());
  }
  return file;
}

std::shared_ptr<InputFile> InputService::getFileHandle(const std::wstring& name, MediaKind kind) noexcept {
  if (name.empty()) return nullptr;
  try {
    std::shared_ptr<InputFile> file;
    {
      std::lock_guard lock(cacheMutex_);
      if (const auto found = cacheMap_.find(name); found != cacheMap_.end()) {
        // Moves the entry to the front as the most recently used. splice leaves list iterators
        // valid, so cacheMap_ needs no update.
        cache_.splice(cache_.begin(), cache_, found->second);
        file = found->second->file;
      } else {
        file = openFile(name, kind);
        // Single pictures are kept by the image cache instead.
        if (file->frameCount > 1 || (file->flags & InputFile::HasAudio)) {
          cache_.push_front({1, file, name});
          cacheMap_[name] = cache_.begin();
          cacheWeight_ += 1;
          // Even if the limit is so low that the new entry goes at once, the local pointer keeps
          // the file for the caller.
          trimLocked();
        }
      }
    }
    // The cache key holds no kind, so a hit may be a file opened for the other one: a sound file
    // cached as audio must still give null when asked for as video.
    const uint32_t wanted = kind == MediaKind::Video ? InputFile::HasVideo : InputFile::HasAudio;
    return (file->flags & wanted) ? file : nullptr;
  } catch (const std::exception&) {
    // Logged by the error builders.
    return nullptr;
  }
}

// A file with both kinds is returned by the first call. One with sound alone fails as video and is
// then fetched as audio.
std::shared_ptr<InputFile> InputService::getAnyFileHandle(const std::wstring& name) noexcept {
  if (auto file = getFileHandle(name, MediaKind::Video)) return file;
  return getFileHandle(name, MediaKind::Audio);
}

void InputService::clearFileHandleCache() {
  std::lock_guard lock(cacheMutex_);
  cacheMap_.clear();
  cache_.clear();
  cacheWeight_ = 0;
}

void InputService::trimFileHandleCache() {
  std::lock_guard lock(cacheMutex_);
  trimLocked();
}

// Sets both values: fileHandleMax_ is the one tied to the settings, cacheMax_ the one trimming
// uses.
void InputService::setFileHandleMax(int32_t count) {
  std::lock_guard lock(cacheMutex_);
  fileHandleMax_ = count;
  cacheMax_ = count;
  trimLocked();
}

// The caller must hold cacheMutex_. Entries leave from the back, the least recently used end: with
// a limit of 20, the 21st file pushes out one. A file still in use elsewhere lives on through its
// shared pointer.
void InputService::trimLocked() {
  while (cacheWeight_ > cacheMax_ && !cache_.empty()) {
    cacheWeight_ -= cache_.back().weight;
    // The map entry goes first, because its key is read from the list entry that pop_back
    // destroys.
    cacheMap_.erase(cache_.back().key);
    cache_.pop_back();
  }
}

// Builds the prefix that openFile parses: track 2 of a.avi becomes ":2a.avi". Track 0 keeps the
// plain path, so it shares a cache entry with the unprefixed name. The limit of 50 must match the
// one in openFile.
InputService::TrackKey InputService::MakeMultiTrackFileName(const std::wstring& path, uint32_t track) {
  if (track == 0) return {path, 0};
  if (track > 50) throw System::makeException("Plugin::InputService::MakeMultiTrackFileName", "invalid track index");
  std::wstring name = L":";
  name.push_back(static_cast<wchar_t>(L'0' + track));
  name += path;
  return {std::move(name), 0};
}

std::vector<InputService::PluginInfo> InputService::getPluginInfoList() const {
  // Serves both as the lookup text for the translation and as the label when no translation
  // service is active.
  std::wstring label = L"入力プラグイン";
  if (Translate::TranslateService::isActive()) {
    label =
        Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Message, label.c_str());
  }
  std::vector<PluginInfo> list;
  for (const auto& reader : readers_) {
    // Readers that give no information text are left out of the list.
    if (reader->information.empty()) continue;
    list.push_back({reader->name, reader->information, label, {}, 6});
  }
  return list;
}

}  // namespace Plugin
