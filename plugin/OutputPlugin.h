#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Config.h"
#include "foundation/FileDialogTemplate.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"

namespace Edit {
class Scene;
}

namespace Plugin {

class OutputFile;

// The frame range of an output: the scene's selection when both its ends are 0 or more (each
// clamped to 0 .. the last frame), else the whole scene. The count is 0 or less when the selection
// ends before it starts.
struct OutputRange {
  int32_t start = 0;
  int32_t count = 0;
  bool selected = false;
};
OutputRange getOutputRange(const Edit::Scene& scene);

// One writer of files (an output plug-in): its name, shown in the File menu, as the save picker's
// title and in logs; its picker filter (label and pattern pairs, each NUL-ended, the whole ended by
// another NUL); what it writes; and its settings section "Output." + name with the key "order",
// whose default is the registration index. Built, configured and destroyed on the UI thread; the
// output objects it makes run on the output worker.
class OutputPlugin : public Dialog::FileDialogTemplate {
 public:
  enum Flags : int32_t { Video = 0x1, Audio = 0x2, HasSetting = 0x4, SingleImage = 0x8 };
  // The settings area that the save picker shows below its file list.
  static constexpr int32_t kSettingAreaTemplate = 146;

  OutputPlugin(std::wstring name, std::wstring fileFilter, int32_t flags, std::wstring information = {});
  // Saves the writer's settings back to its section.
  virtual ~OutputPlugin();
  OutputPlugin(const OutputPlugin&) = delete;
  OutputPlugin& operator=(const OutputPlugin&) = delete;

  // Shows the save picker and returns the output for the chosen file; empty when the user cancels.
  // By default: the picker from getDefaultFileName with the default extension and the overwrite
  // question, then the output for the chosen path.
  virtual std::shared_ptr<OutputFile> createOutputFile();
  // The output for a chosen path; empty when the writer refuses it.
  virtual std::shared_ptr<OutputFile> createOutputFile(const std::wstring& path) = 0;
  // The writer's own settings page; owner is the settings area.
  virtual void showSetting(void* owner);
  // The one-line summary of the writer's settings beside its "Setting" button.
  virtual std::wstring getSettingText() const;

  // Takes the index as the default "order" and loads the settings (absent keys keep their
  // defaults), then the writer's own keys (ownSettings). Done once, at registration.
  void initializeSetting(int32_t index);

  // Where the save picker starts for the current scene: its last output path, given this writer's
  // first extension when its own is not one of the writer's; else the project's folder.
  std::wstring getDefaultFileName() const;
  static std::wstring getDefaultFileName(const std::wstring& lastOutputPath, const std::wstring& projectPath,
                                         const wchar_t* fileFilter);
  // "1920x1080 / 29.97fps / 48khz / 01:02.50" for the scene as this writer would write it.
  std::wstring getOutputFormatText() const;
  static std::wstring getOutputFormatText(const Edit::Scene& scene, int32_t flags);

  // The settings area's buttons: 1001 the scene's output settings, 1002 the writer's own page.
  // Returns the text the control beside the button shows afterwards.
  std::wstring onCommand(int32_t controlId, void* owner);
  // The save picker's panel: "シーンの設定" beside the output format, "設定" beside the writer's
  // summary (that row only for a writer with settings of its own); each button updates its text.
  void onInitDialog(Platform::FileChooser::Panel& panel) override;
  void onCommand(int32_t id) override;
  // The scene settings dialog in its output mode for the current scene (or the one given); OK
  // stores the output size and the sound switch.
  void showOutputFormatSetting(void* owner);
  static void showOutputFormatSetting(void* owner, Edit::Scene& scene);

  const std::wstring name;
  const std::wstring fileFilter;
  const std::wstring information;
  const int32_t flags;
  int32_t order = 0;

 protected:
  // Writes the writer's own keys back; its destructor calls it while they still exist.
  void saveOwnSettings();

  // The writer's own keys, in the same section; loaded after "order".
  System::Config ownSettings;

 private:
  std::string section_;
  System::Singleton<Setting::UserSettingFile> userSettingFile_;
  System::Config config_;
  std::unique_ptr<System::Config::Int> orderParameter_;
  std::unique_ptr<System::Config::Binding> binding_;
  std::unique_ptr<System::Config::Binding> ownBinding_;
};

}  // namespace Plugin
