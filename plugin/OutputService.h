#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Application.h"
#include "foundation/MessageBox.h"
#include "foundation/Singleton.h"
#include "foundation/Timer.h"
#include "foundation/WorkerThread.h"
#include "platform/window/Menu.h"
#include "platform/window/WindowTypes.h"
#include "plugin/InputService.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/sdk/kinelo2_plugin.h"

namespace Plugin {

// Turns the current scene into files: keeps the writers (output plug-ins) in registration order
// (a writer's position is its identity for the File menu and outputFile), shows the chosen
// writer's save picker, runs the output on "OutputFileWorker", locks the interface while it runs
// (input off, the menu bar's top entries grayed, Escape, closing or the right-click item ask to
// abort), shows the progress in the footer every 500 ms and finishes on the UI thread (event
// command 12) with a log line, the completion sound and the tray notification.
// Threads: everything on the UI thread but isOutputRunning (any thread) and the output task (on
// the worker, with the read-ahead loaders and the render workers it drives). The current output is
// published before its task is queued and cleared on the UI thread only; the task holds its own
// reference.
class OutputService {
 public:
  using PluginInfo = InputService::PluginInfo;

  // The parts of the interface above this folder, filled in at start-up; an empty one behaves as
  // Cancel (pickers and dialogs) or shows nothing.
  struct Hooks {
    // The save picker with the writer's filter, its name as title and its settings area. With
    // defaults, a name without an extension gets the chosen filter's and an existing file is
    // asked about. False: cancelled.
    std::function<bool(std::wstring& path, OutputPlugin& writer, bool defaults)> selectSaveFile;
    // The main window (owner of the menu bar that output mode grays); null when there is none.
    std::function<Platform::WindowHandle()> mainWindow;
    // Shows a popup menu at a screen point and returns the chosen item (0: none), running the
    // window service's loop meanwhile. Empty: the toolkit's loop alone.
    std::function<uint32_t(Platform::MenuHandle menu, Platform::Point screen)> trackPopupMenu;
    // The footer's progress: an empty label ends it.
    std::function<void(const std::wstring& label, const std::wstring* detail, float ratio)> setProgress;
    // The notification-area balloon.
    std::function<void(const std::wstring& text)> showTrayNotification;
    // The scene settings dialog in its output mode for the scene (its other settings shown, not
    // editable): output width, height and sound switch; false on Cancel.
    std::function<bool(void* owner, const Edit::Scene& scene, int32_t& width, int32_t& height, bool& audio)>
        showSceneOutputSetting;
    // The AVI writer's page: the video and audio types from the lists offered; false on Cancel.
    std::function<bool(void* owner, const std::wstring& title, std::wstring& videoType, std::wstring& audioType)>
        showAviSetting;
    // The JPEG writer's page: quality 1 to 100.
    std::function<bool(void* owner, const std::wstring& title, int32_t& quality)> showJpegSetting;
    // The sequence writer's page: "PNG透明色" (0 or 1) and quality 1 to 100.
    std::function<bool(void* owner, const std::wstring& title, int32_t& transparent, int32_t& quality)>
        showSequenceSetting;
    // Where the completion sound goes: the interleaved float stereo samples at their rate. Empty:
    // the program's sound output.
    std::function<void(std::vector<float> samples, uint32_t sampleRate)> playSound;
  };

  // Registers the built-in writers, then the trusted "*.kno2" files of the plug-in folder and its
  // sub-folders (when the module service exists).
  OutputService();
  // Stops an output that still runs, with its threads.
  ~OutputService();
  OutputService(const OutputService&) = delete;
  OutputService& operator=(const OutputService&) = delete;

  static OutputService* instance() { return System::Singleton<OutputService>::instance(); }
  // Throws when the service does not exist.
  static OutputService& get() { return System::Singleton<OutputService>::get(); }

  // Takes a built writer into the list with the next index and loads its settings. A failure is
  // shown as "failed to register output plugin." and the writer stays out of the list.
  std::shared_ptr<OutputPlugin> registerPlugin(std::shared_ptr<OutputPlugin> writer);
  // Builds the writer and registers it; a failure of the build is shown the same way.
  template <typename Writer, typename... Args>
  std::shared_ptr<OutputPlugin> registerPlugin(Args&&... args);
  // An output plug-in file (the folder scan's form).
  std::shared_ptr<OutputPlugin> registerPlugin(const std::wstring& path);
  // A table a general plug-in hands over; no module is loaded for it.
  std::shared_ptr<OutputPlugin> registerPlugin(const OUTPUT_PLUGIN_TABLE* table);

  // The writers in list order, and their names for the File menu.
  const std::vector<std::shared_ptr<OutputPlugin>>& plugins() const { return writers_; }
  std::vector<std::wstring> getPluginNames() const;
  // One record per writer with an information text (the built-in writers have none).
  std::vector<PluginInfo> getPluginInfoList() const;

  // Starts an output with the writer at that position; nothing while one runs or when the picker
  // is cancelled. A position outside the list raises "not found output plugin.".
  void outputFile(int32_t index);
  // Event command 12: the end of the output, on the UI thread.
  void outputFileEnd();
  // True while an output exists; any thread.
  bool isOutputRunning() const { return running_.load(std::memory_order_acquire); }
  // Asks once whether to abort the running output; OK sets its abort flag.
  void confirmAbort();
  // Aborts a running output and waits until its task and the loads it drives have ended, then
  // ends it as outputFileEnd does (shutdown).
  void abortAndWait();
  // Shutdown: aborts a running output as abortAndWait does, then ends the worker and the loaders.
  void stopThreads();

  // Input on or off for every window, with the hook that sees each message while it is off; the
  // menu bar's top entries follow.
  void setOutputMode(bool enabled, System::Application::InputHook hook);
  // The hook of output mode: close requests and Escape ask to abort, the right button's release
  // opens the abort item. Takes nothing, so the window then swallows the message.
  bool hookOutputMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  // Plays a WAV file once (the completion sound); a file that does not play raises "PlaySound".
  void playSoundFile(std::wstring path);
  // A popup menu through the hook, or the toolkit's own loop without one.
  uint32_t trackPopupMenu(Platform::MenuHandle menu, Platform::Point screen) const;

  std::shared_ptr<OutputFile> currentOutput() const { return current_; }
  OutputVideoCache& videoCache() { return videoCache_; }
  OutputAudioCache& audioCache() { return audioCache_; }
  Worker::WorkerThread& worker() { return worker_; }

  Hooks hooks;

 private:
  void runOutput(const std::shared_ptr<OutputFile>& output);
  void setRunning(bool running);
  void waitForOutputTasks();
  void finishOutput();
  void playCompleteSound();

  int32_t registrationCount_ = 0;
  std::vector<std::shared_ptr<OutputPlugin>> writers_;
  // Declared before the worker: its task may still read them while it stops.
  OutputVideoCache videoCache_{0, 0};
  OutputAudioCache audioCache_{0, 0};
  Worker::WorkerThread worker_{"OutputFileWorker"};
  std::shared_ptr<OutputFile> current_;
  std::atomic<bool> running_{false};
  System::Timer progressTimer_;
  bool asking_ = false;  // the abort question is open
};

template <typename Writer, typename... Args>
std::shared_ptr<OutputPlugin> OutputService::registerPlugin(Args&&... args) {
  try {
    return registerPlugin(std::make_shared<Writer>(std::forward<Args>(args)...));
  } catch (const std::exception& e) {
    Dialog::showError("failed to register output plugin. [%s]\n\n%s", className(typeid(Writer)).c_str(), e.what());
    return nullptr;
  }
}

}  // namespace Plugin
