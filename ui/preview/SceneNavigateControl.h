#pragma once

#include <cstdint>

#include "foundation/EventService.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/SliderButtonControl.h"
#include "ui/preview/NavigateControlBase.h"
#include "ui/preview/ZoomButtonControl.h"

namespace Window {
class PopupMenu;
}

namespace Component {

class PreviewControl;
class ScenePreviewComponent;

// The strip along the bottom of the scene preview: the shown scene's time, a track bar over that
// scene, play/pause, stop and the frame steps, the volume, zoom and scene-select buttons, and a
// context menu of the playback commands. It plays the shown scene (play type 4) and moves the
// window's own frame. UI thread only.
class SceneNavigateControl final : public NavigateControlBase, public Event::EventInstance {
 public:
  static constexpr int32_t kButtons = 4;
  static constexpr int32_t kSideButtons = 3;

  SceneNavigateControl(ScenePreviewComponent& window, PreviewControl& picture, Window::WindowControlList& list,
                       int32_t y, int32_t h, Render::MoviePlayer* player);
  ~SceneNavigateControl() override;

  // The track bar, the counter and the step buttons brought up to date with the shown scene.
  void updateFrame();
  // The frame shown: the player's while it plays the shown scene, otherwise the preview frame.
  int32_t shownFrame() const;
  // The context menu's items, in order.
  void buildContextMenu(Window::PopupMenu& menu);
  void onContextMenu(int32_t x, int32_t y) override;
  // The time-jump dialog over the shown scene; OK shows the frame entered.
  void jumpToTime();

  Control::IconButtonControl playButton;
  Control::IconButtonControl stopButton;
  Control::RepeatClickButtonControl previousFrameButton;
  Control::RepeatClickButtonControl nextFrameButton;
  VolulmeButtonControl volumeButton;
  ZoomButtonControl zoomButton;
  Control::IconButtonControl sceneButton;

 private:
  bool playsScene() const;

  ScenePreviewComponent& window_;
};

}  // namespace Component
