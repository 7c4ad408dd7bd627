#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/sdk/kinelo2_plugin.h"

namespace Plugin {

class PluginModule;

// A writer whose work is done by an output plug-in's OUTPUT_PLUGIN_TABLE: a "*.kno2" file loaded for
// it, or a table a general plug-in handed over (no module; that plug-in keeps the functions valid).
// The File menu lists it like a built-in writer.
// Threads: built, configured (showSetting, getSettingText) and destroyed on the UI thread; its
// outputs run on "OutputFileWorker".
class ExternalOutputPlugin : public OutputPlugin {
 public:
  struct TableCopy {
    OUTPUT_PLUGIN_TABLE table{};
    std::wstring name;
    std::wstring fileFilter;
    std::wstring information;
  };

  // Loads the plug-in file, initialises it and takes its table.
  explicit ExternalOutputPlugin(const std::wstring& path);
  // A table handed over by a general plug-in.
  explicit ExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* table);
  // Unloads the plug-in file (a failure is logged).
  ~ExternalOutputPlugin() override;

  using OutputPlugin::createOutputFile;
  std::shared_ptr<OutputFile> createOutputFile(const std::wstring& path) override;
  // owner: the settings area's GtkWidget*.
  void showSetting(void* owner) override;
  std::wstring getSettingText() const override;

  // Copies the table and its texts under the guard (a flag of 0 becomes video and audio); a null
  // table or text is refused with an error naming it.
  static TableCopy initializeExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* table);

  const OUTPUT_PLUGIN_TABLE& table() const { return table_; }
  void* moduleHandle() const;

 private:
  struct Loaded {
    std::unique_ptr<PluginModule> module;
    TableCopy copy;
  };
  static Loaded loadPlugin(const std::wstring& path);
  explicit ExternalOutputPlugin(Loaded loaded);

  std::unique_ptr<PluginModule> module_;
  OUTPUT_PLUGIN_TABLE table_;
};

// One output run of an output plug-in: func_output gets an OUTPUT_INFO whose callbacks act on the
// running output (one output runs at a time) and hand their results in the output service's two
// shared buffers (the DIB buffer and the sound buffer), each under its mutex for the call. An error
// inside a callback gives the plug-in a zeroed frame or no samples, logs a WARN line with the frame
// and marks the output failed; so does func_output answering false.
// Threads: save and the callbacks on "OutputFileWorker".
class ExternalOutputFile : public OutputFile {
 public:
  // The edit service's current scene and the output service's caches.
  ExternalOutputFile(std::wstring fileName, ExternalOutputPlugin& plugin);
  ExternalOutputFile(std::wstring fileName, ExternalOutputPlugin& plugin, const Edit::Scene& scene, Caches caches,
                     Renderer renderer = {});

  bool save() override;

  // The callbacks of OUTPUT_INFO.
  static void* getVideo(int32_t frame, DWORD format);
  static void* getAudio(int32_t start, int32_t length, int32_t* read, DWORD format);
  static bool isAborted();
  static void setProgress(int32_t done, int32_t total);
  static void setReadAhead(int32_t video, int32_t audio);

 private:
  static void* getVideoFrameForPlugin(int32_t frame, DWORD format);
  static void* getAudioForPlugin(int32_t start, int32_t length, int32_t* read, DWORD format);

  ExternalOutputPlugin& plugin_;
  const OUTPUT_PLUGIN_TABLE& table_;
};

}  // namespace Plugin
