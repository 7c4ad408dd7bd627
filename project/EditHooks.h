#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Window {
class WindowMouse;
}

namespace Edit {

class Scene;

// A scene's video settings as the scene commands hand them on.
struct VideoSetting {
  int32_t rate = 30;
  int32_t scale = 1;
  int32_t width = 1920;
  int32_t height = 1080;
  std::array<float, 4> background{0.0f, 0.0f, 0.0f, 0.0f};
};

// A scene's output settings; the scene dialog leaves the file alone.
struct OutputSetting {
  std::wstring file;
  int32_t width = 0;  // 0: no resize
  int32_t height = 0;
  bool audio = true;
};

// What the scene dialog shows and, on OK, hands back.
struct SceneDialogValues {
  bool hasName = true;  // false: the dialog has no name field (a new project)
  std::wstring name;
  VideoSetting video;
  int32_t audioRate = 48000;
  OutputSetting output;

  // The video settings, the audio rate and the output size and audio flag (not the name and not the
  // output file, which the dialog does not edit).
  void applyTo(Scene& scene) const;
};

// What the edit service reads and sets of the mouse service: the key state of the click that
// selects, and the one control that holds a key (code 17: until Ctrl is released; 0x10000: while the
// keyboard focus stays).
class MouseKeyState {
 public:
  virtual bool isCtrlDown() const = 0;
  virtual bool isDoubleClick() const = 0;
  virtual bool isDraggedSinceClick() const = 0;
  virtual bool hasFocusTarget() const = 0;
  // The control that holds a key and its code; null (code untouched) when none does.
  virtual Window::WindowMouse* keyHoldTarget(int32_t& code) const = 0;
  virtual void setKeyHold(Window::WindowMouse* control, int32_t code) = 0;

 protected:
  ~MouseKeyState() = default;
};

// A popup menu the edit service appends command entries to; the window that owns the menu fills it
// in (translating the label when a language file is active).
class CommandMenu {
 public:
  virtual void insertItem(const wchar_t* label, std::function<void()> action, bool enabled) = 0;

 protected:
  ~CommandMenu() = default;
};

// What the length dialog shows and, on OK, hands back: a length in frames (entered in seconds or
// frames, 0..2000000000) and, where it has one, the stretch check box.
struct LengthDialogValues {
  int32_t length = 0;
  bool hasStretch = false;
  bool stretch = false;
};

// What the movement settings dialog shows and, on OK, hands back: its title and one number field per
// movement parameter, each with its label and limits.
struct MovementDialogValues {
  std::wstring title;
  std::vector<std::wstring> labels;
  std::vector<double> values;
  double minValue = -2147483648.0;
  double maxValue = 2147483647.0;
};

// The preview's display options, section "Render.video" of the user settings file, owned by the
// video render worker. The display toggles write them inside an update scope; the preview and the
// render worker read them when they draw (under the model lock).
struct RenderVideoDisplay {
  int32_t GridXY = 0;
  int32_t CameraGrid = 1;
  int32_t VisibleClippingObject = 1;
  int32_t CameraFreeView = 0;
};

// What the input service tells of a media file it opens.
struct MediaFileInfo {
  enum Flags : uint32_t { HasVideo = 1, HasAudio = 2 };
  uint32_t flags = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rate = 0;
  int32_t scale = 0;
  int32_t audioRate = 0;  // samples per second

  // Opens the file through the input service's slot; none when the slot is empty or the file does
  // not open.
  static std::optional<MediaFileInfo> open(const std::wstring& path);
  // Takes the file's picture size and rate when it has video, its sample rate when it has audio. A
  // size, a rate and scale pair or a sample rate the reader left unset (0 or less) is not taken.
  void applyTo(VideoSetting& video, int32_t& sampleRate) const;
};

// What the edit service reaches beyond the model: its dialogs, the footer, the settings panel,
// the caches and the output. The windows and services fill their slots in at start-up and clear them
// when they go. An empty dialog slot answers Cancel; any other empty slot does nothing.
// Threads: UI thread only.
struct EditHooks {
  // The scene dialog with its title; true on OK with the values changed in place.
  std::function<bool(const wchar_t* title, SceneDialogValues& values)> sceneDialog;
  // The one-line name dialog (an empty text is refused); true on OK.
  std::function<bool(const wchar_t* title, std::wstring& text)> nameDialog;
  // The save dialog with the filter's pairs (the default extension taken from the chosen one) and
  // the overwrite question; path holds the initial name and, on OK, the chosen file.
  std::function<bool(const wchar_t* filter, std::wstring& path)> saveDialog;
  // The length dialog with its title; true on OK with the values changed in place.
  std::function<bool(const wchar_t* title, LengthDialogValues& values)> lengthDialog;
  // The movement settings dialog, owned by the main window; true on OK with the values changed.
  std::function<bool(MovementDialogValues& values)> movementDialog;
  // The footer's status text; the empty text clears it.
  std::function<void(const wchar_t* text)> setStatusText;
  // The section the settings panel shows, and showing the frame of a point there.
  std::function<int32_t()> settingPanelSection;
  std::function<void(int32_t frame)> showSettingFrame;
  // Before a scene switch: the waveform loads are flushed and the cached renders of scenes used in
  // other scenes (keys beginning with "*") leave the image and audio caches.
  std::function<void()> flushSceneCaches;
  // Whether a file output is running.
  std::function<bool()> isOutputRunning;
  // Reads a legacy object file into a new scene; throws when it cannot.
  std::function<void(const std::wstring& path, Scene& scene)> readLegacyScene;

  // The input service opens a media file (as video, else as audio) and tells what it holds; none
  // when it cannot open it.
  std::function<std::optional<MediaFileInfo>(const std::wstring& path)> openMediaFile;

  MouseKeyState* mouse = nullptr;
  // Shows the not-allowed pointer for a drag the effect refused.
  std::function<void()> showRefusedCursor;
  // The display options of the video render worker while it lives.
  RenderVideoDisplay* renderVideoDisplay = nullptr;

  static EditHooks& instance();
};

// The object (by serial) and the section point that the settings panel shows. The panel publishes
// them whenever they change; the anchor collection reads them on the render threads, so the pair is
// handed over as one copy under a lock of its own, never through the UI thread's hooks above.
struct PanelSection {
  uint64_t objectSerial = 0;  // 0: the panel shows no object
  int32_t point = -1;         // 0 the start, n the n-th section point, the last the end
};
void publishPanelSection(const PanelSection& shown);
PanelSection shownPanelSection();

}  // namespace Edit
