#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "effect/AnchorList.h"
#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "render/player/LevelMeter.h"
#include "ui/preview/LevelMeterControl.h"
#include "ui/preview/PlayerNavigateControl.h"
#include "ui/preview/PreviewControl.h"
#include "ui/window/WindowClient.h"

namespace Media {
class AudioBuffer;
class RenderBuffer;
}  // namespace Media
namespace Render {
class RenderService;
}
namespace Edit {
class Object;
class Scene;
}  // namespace Edit
namespace Window {
class BaseMenu;
}

namespace Component {

// The window "プレビュー編集": the edited scene's cursor frame as the render service renders it, with
// the focused object's handles, the level of the frame's sound, playback, a context menu, and
// dropped files. The render threads hand frames, handles and levels over under the mutexes of
// a hand-over record the completions keep alive, then post to the UI thread.
// Threads: UI thread, except the completions (onVideoRendered, onAudioRendered and the copy of
// the image to the clipboard) on the render threads.
class PreviewEditComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
 public:
  // What the render threads hand over.
  struct LevelData {
    std::mutex mutex;
    Render::LevelRecord level;
  };
  struct HandOver {
    FrameImage frame;
    Anchor::AnchorList anchors;
    LevelData levels;
  };

  PreviewEditComponent();
  ~PreviewEditComponent() override;

  static PreviewEditComponent* instance();
  // The histogram window's slot: it takes each shown frame for its statistics.
  static std::function<void(FrameImage& frame)>& histogramHook();

  void requestPreviewFrame(int32_t frame);
  void setVisibleLevelMeter();
  // The edited scene's frame at its cursor to the clipboard, without alpha or with it.
  void copyImageToClipboard(bool withAlpha);

  // ---- completions (render threads) ----
  static void onVideoRendered(HandOver& handOver, Edit::EditService& edit, Render::RenderService& render, int32_t frame,
                              Media::RenderBuffer& buffer, Anchor::AnchorList& list);
  // The worker's anchors of a new frame into the shared list the picture takes them from.
  static void handOverAnchors(Anchor::AnchorList& shared, Anchor::AnchorList& list);
  static void onAudioRendered(HandOver& handOver, int32_t frame, const Media::AudioBuffer& buffer);
  // The lines of the scene's XY grid as kind-13 anchors.
  static void addGridAnchors(const Edit::Scene& scene, int32_t width, int32_t height, Anchor::AnchorList& list);
  // Peak and RMS of one channel in dB (-60 for silence).
  static void measureChannel(const float* samples, uint32_t count, float& peakDb, float& rmsDb);
  // Both channels of a frame's sound (the first twice when there is one), held values as current.
  static Render::LevelRecord measureLevels(const Media::AudioBuffer& buffer);

  // ---- UI thread ----
  void onVideoFrameReady(Render::RenderTaskType type, int32_t frame);
  void onAudioReady(Render::RenderTaskType type, int32_t frame);
  void onPlaybackState(Render::RenderTaskType type, bool playing);
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onContextMenu(int32_t x, int32_t y) override { showContextMenu(x, y); }
  void showContextMenu(int32_t x, int32_t y);
  // The object whose anchor is under the point, which the menu selects first; none with Ctrl held.
  std::shared_ptr<Edit::Object> anchorObjectAt(int32_t x, int32_t y);
  // "オプション": the settings dialogs and the preview's switches.
  void buildOptionsMenu(Window::BaseMenu& options);
  void showGridCameraDialog();
  void showLevelMeterDialog();
  bool onDragOver(int32_t x, int32_t y, Window::DropRequest& request) override;
  bool onDrop(int32_t x, int32_t y, Window::DropRequest& request) override;
  bool onDrop(const std::vector<std::wstring>& files);
  // The tooltip of a drag over, empty when the files are not taken.
  std::wstring dropText(const std::vector<std::wstring>& files) const;
  void paint() override;
  void resize() override { layout(); }
  void layout();
  void setVisible(bool visible) override;
  void recreateClient() override;

  bool isHidden() const { return hidden_; }
  HandOver& handOver() { return *handOver_; }
  PreviewControl& picture() { return picture_; }
  LevelMeterControl& levelMeter() { return meterControl_; }
  PlayerNavigateControl& navigator() { return navigateControl_; }

  int32_t DisplayZoom = 0;
  int32_t ShortcutScenePlaybackPriority = 1;

 private:
  Edit::EditService& edit_;
  Undo::UndoService& undo_;
  Render::RenderService& render_;
  System::Config config_{"Window.preview"};
  System::Config::Int displayZoom_{config_, "DisplayZoom", &DisplayZoom, 0};
  System::Config::Int shortcutScenePlaybackPriority_{config_, "ShortcutScenePlaybackPriority",
                                                     &ShortcutScenePlaybackPriority, 1};
  std::unique_ptr<System::Config::Binding> binding_;
  int32_t playerHeight_;
  int32_t meterWidth_;
  std::shared_ptr<HandOver> handOver_;
  bool hidden_ = false;
  Window::WindowControlList list_;
  PreviewControl picture_;
  LevelMeterControl meterControl_;
  PlayerNavigateControl navigateControl_;
};

}  // namespace Component
