#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "plugin/InputPlugin.h"
#include "plugin/sdk/kinelo2_plugin.h"

namespace Plugin {

class PluginModule;

// A reader whose work is done by the functions of an input plug-in's INPUT_PLUGIN_TABLE: a "*.kni2"
// file loaded for it, or a table a general plug-in handed over (no module; that plug-in keeps the
// functions valid).
// Threads: built, configured and destroyed on the UI thread; open and the files' reads on any thread.
// Unless the table's flag has INPUT_PLUGIN_FLAG_CONCURRENT, mutex_ is held around every call into the
// plug-in (an open with its track and information calls as one), so the plug-in never runs two of its
// functions at once. It is taken after the input service's cache mutex and the shared decode
// buffers' mutexes; while it is held only the logger's lock is taken.
class ExternalInputPlugin : public InputPlugin, public std::enable_shared_from_this<ExternalInputPlugin> {
 public:
  class ExternalInputFile;

  // What registration takes from a table: the copy of the record and its texts.
  struct TableCopy {
    INPUT_PLUGIN_TABLE table{};
    std::wstring name;
    std::wstring fileFilter;
    std::wstring information;
  };

  // Loads the plug-in file, initialises it and takes its table.
  explicit ExternalInputPlugin(const std::wstring& path);
  // A table handed over by a general plug-in.
  explicit ExternalInputPlugin(const INPUT_PLUGIN_TABLE* table);
  // Unloads the plug-in file (a failure is logged).
  ~ExternalInputPlugin() override;

  std::shared_ptr<InputFile> open(const std::wstring& path, uint32_t track) override;
  // parentWindow: the owner's GtkWidget*.
  void showSetting(void* parentWindow) override;

  // Copies the table and its texts under the guard; a null text is refused with an error naming it.
  static TableCopy initializeExternalInputPlugin(const INPUT_PLUGIN_TABLE* table);

  const INPUT_PLUGIN_TABLE& table() const { return table_; }
  // The plug-in's dlopen handle; null for a handed-over table.
  void* moduleHandle() const;

 private:
  struct Loaded {
    std::unique_ptr<PluginModule> module;
    TableCopy copy;
  };
  static Loaded loadPlugin(const std::wstring& path);
  explicit ExternalInputPlugin(Loaded loaded);

  // Runs call with the plug-in's mutex held unless the plug-in takes concurrent calls.
  template <typename Call>
  auto serialised(Call&& call) {
    if (table_.flag & INPUT_PLUGIN_FLAG_CONCURRENT) return call();
    std::lock_guard lock(mutex_);
    return call();
  }

  std::unique_ptr<PluginModule> module_;
  INPUT_PLUGIN_TABLE table_;
  std::mutex mutex_;

  friend class ExternalInputFile;
};

// One file opened by the plug-in, around its handle; func_close runs when the last holder lets go.
// The file keeps its reader alive, so the plug-in is not unloaded under an open handle.
class ExternalInputPlugin::ExternalInputFile : public InputFile {
 public:
  ExternalInputFile(ExternalInputPlugin& plugin, std::shared_ptr<ExternalInputPlugin> owner);
  // Closes the handle; a failure inside the plug-in is logged, never thrown.
  ~ExternalInputFile() override;

  // False when the plug-in does not take the file, its answers are not usable, or a track is not
  // confirmed. Errors of the plug-in's code are raised.
  bool open(const std::wstring& path, uint32_t track);

  std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;
  std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block) override;
  int32_t timeToFrame(double time) override;

 private:
  bool openLocked(const std::u16string& path, uint32_t track);
  bool takeVideo(const INPUT_INFO& info, const BITMAPINFOHEADER& header);
  bool takeAudio(const INPUT_INFO& info, const WAVEFORMATEX& wave);

  ExternalInputPlugin& plugin_;
  std::shared_ptr<ExternalInputPlugin> owner_;
  const INPUT_PLUGIN_TABLE& table_;
  INPUT_HANDLE handle_ = nullptr;
};

}  // namespace Plugin
