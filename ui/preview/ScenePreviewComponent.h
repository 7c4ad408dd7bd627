#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "render/RenderTaskType.h"
#include "render/player/LevelMeter.h"
#include "ui/control/WindowTitleControl.h"
#include "ui/preview/LevelMeterControl.h"
#include "ui/preview/PreviewControl.h"
#include "ui/preview/SceneNavigateControl.h"
#include "ui/window/WindowClient.h"

namespace Media {
class AudioBuffer;
class RenderBuffer;
}  // namespace Media
namespace Render {
class RenderService;
}
namespace Edit {
class EditService;
class Object;
class Scene;
}  // namespace Edit
namespace Window {
class PopupMenu;
}

namespace Component {

// The window "シーン再生": any scene of the project, shown and played apart from the timeline's
// edited scene. It keeps its own scene and frame (the scene's preview frame), follows the
// timeline's cursor when it shows the edited scene, and through scene objects that show the edited
// scene when it shows another one. A press on the picture scrubs one frame per pixel, a click
// plays or pauses, the right button pans.
// Threads: UI thread, except the completions (onVideoRendered, onAudioRendered) on the render
// threads, which touch only the hand-over record they keep alive, and renderedScene, which the
// render tasks call.
class ScenePreviewComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
 public:
  // What the render threads hand over, each part under its own mutex.
  struct LevelData {
    std::mutex mutex;
    Render::LevelRecord level;
  };
  struct HandOver {
    FrameImage frame;
    LevelData levels;
  };
  using ObjectList = std::vector<std::shared_ptr<Edit::Object>>;

  ScenePreviewComponent();
  ~ScenePreviewComponent() override;
  ScenePreviewComponent(const ScenePreviewComponent&) = delete;
  ScenePreviewComponent& operator=(const ScenePreviewComponent&) = delete;

  static ScenePreviewComponent* instance();
  // The scene the window shows while it is visible; none while it is hidden or gone. Any thread.
  static std::optional<int32_t> renderedScene();

  void requestPreviewFrame(int32_t frame);
  // Shows the scene of the id, which becomes the project's preview scene; an id not in the
  // project falls back to scene 0.
  void setScene(int32_t id);
  void changeScene();
  void setVisibleLevelMeterScene();
  // Plays the shown scene from its preview frame, or pauses whatever plays.
  void togglePlayback();
  bool isVisible() const { return !hidden_; }

  // The objects of the shown scene, once per effect of theirs that shows the edited scene.
  static ObjectList collectLinkedObjects(const Edit::Scene& shown, const Edit::Scene& edited);
  // The frame of the shown scene at which a linked object shows the edited scene's frame, the one
  // nearest to current; none when no object shows it.
  static std::optional<int32_t> findLinkedFrame(const Edit::Scene& shown, const Edit::Scene& edited,
                                                const ObjectList& linked, int32_t editedFrame, int32_t current);
  void rebuildLinkedObjects();

  // ---- completions (render threads) ----
  static void onVideoRendered(HandOver& handOver, int32_t frame, Media::RenderBuffer& buffer);
  static void onAudioRendered(HandOver& handOver, int32_t frame, const Media::AudioBuffer& buffer);

  // ---- UI thread ----
  void onCursorFrame(int32_t frame);
  void onVideoFrameReady(Render::RenderTaskType type, int32_t frame);
  void onAudioReady(Render::RenderTaskType type, int32_t frame);
  void onPlaybackState(Render::RenderTaskType type, bool playing);

  void onLeftDown(int32_t x, int32_t y) override;
  void onLeftUp(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onContextMenu(int32_t x, int32_t y) override;
  // The menus as shown; built apart so that their items can be looked at.
  void buildContextMenu(Window::PopupMenu& menu);
  void buildSceneMenu(Window::PopupMenu& menu);
  void showSceneMenu();

  void paint() override;
  void resize() override { layout(); }
  void layout();
  void setVisible(bool visible) override;
  void recreateClient() override;

  const std::shared_ptr<Edit::Scene>& shownScene() const { return scene_; }
  // The timeline's scene, whose record the player publishes its position in.
  const Edit::Scene* editedScene() const;
  const ObjectList& linkedObjects() const { return linked_; }
  HandOver& handOver() { return *handOver_; }
  WindowTitleControl& caption() { return caption_; }
  PreviewControl& picture() { return picture_; }
  LevelMeterControl& levelMeter() { return meterControl_; }
  SceneNavigateControl& strip() { return strip_; }

  int32_t DisplayZoom = 0;
  int32_t LinkCursorFrame = 1;
  int32_t LinkSceneFrame = 1;

 private:
  bool playsScene() const;
  // What renderedScene answers: the shown scene while visible.
  void publishState();

  Edit::EditService& edit_;
  Render::RenderService& render_;
  System::Config config_{"Window.scene.preview"};
  System::Config::Int displayZoom_{config_, "DisplayZoom", &DisplayZoom, 0};
  System::Config::Int linkCursorFrame_{config_, "LinkCursorFrame", &LinkCursorFrame, 1};
  System::Config::Int linkSceneFrame_{config_, "LinkSceneFrame", &LinkSceneFrame, 1};
  std::unique_ptr<System::Config::Binding> binding_;
  int32_t playerHeight_;
  int32_t meterWidth_;
  int32_t captionHeight_;
  std::shared_ptr<HandOver> handOver_;
  std::shared_ptr<Edit::Scene> scene_;
  ObjectList linked_;
  bool hidden_ = false;
  bool panning_ = false;
  int32_t scrubStart_ = 0;
  Window::WindowControlList list_;
  WindowTitleControl caption_;
  PreviewControl picture_;
  LevelMeterControl meterControl_;
  SceneNavigateControl strip_;

  static inline std::atomic<bool> active_{false};
  static inline std::atomic<int32_t> activeScene_{0};
};

}  // namespace Component
