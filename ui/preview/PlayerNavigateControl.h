#pragma once

#include <cstdint>
#include <functional>

#include "foundation/EventService.h"
#include "project/EditService.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/SliderButtonControl.h"
#include "ui/preview/NavigateControlBase.h"
#include "ui/preview/ZoomButtonControl.h"

namespace Window {
class PopupMenu;
}

namespace Component {

class PreviewControl;

// The strip along the bottom of the edit preview: the edited scene's time, a track bar over the
// scene showing the timeline's view and the frame-range selection, play/pause, stop, frame and
// section steps, the selection's start and end, the volume and zoom buttons, and a context menu of
// the playback commands. It plays the edited scene (play type 3) and moves its cursor through the
// edit service. UI thread only.
class PlayerNavigateControl final : public NavigateControlBase, public Edit::EditInstance, public Event::EventInstance {
 public:
  static constexpr int32_t kButtons = 8;
  static constexpr int32_t kSideButtons = 2;

  // player may be null (no playback). h is the strip's height, y its anchor in the list.
  PlayerNavigateControl(PreviewControl& picture, Window::WindowControlList& list, int32_t y, int32_t h,
                        Render::MoviePlayer* player);
  ~PlayerNavigateControl() override;

  // The track bar, the counter and the buttons' states brought up to date with the edited scene.
  void updateFrame();
  // The enabled states of the frame and section buttons.
  void updateButtonState();
  // The frame shown: the player's while it plays the edited scene, otherwise the cursor.
  int32_t shownFrame() const;

  void togglePlayback();
  void setSelectionStart();
  void setSelectionEnd();
  void clearSelection();
  // The context menu's items, in order.
  void buildContextMenu(Window::PopupMenu& menu);
  void onContextMenu(int32_t x, int32_t y) override;

  // Whether the owning window is hidden (then the play button does nothing); empty: never.
  std::function<bool()> isWindowHidden;

  Control::IconButtonControl playButton;
  Control::IconButtonControl stopButton;
  Control::RepeatClickButtonControl previousFrameButton;
  Control::RepeatClickButtonControl nextFrameButton;
  Control::IconButtonControl previousSectionButton;
  Control::IconButtonControl nextSectionButton;
  Control::IconButtonControl selectionStartButton;
  Control::IconButtonControl selectionEndButton;
  VolulmeButtonControl volumeButton;
  ZoomButtonControl zoomButton;

 private:
  bool playsEditedScene() const;
  // Stores the selection, repaints the timeline's ruler and tells list 2; nothing when unchanged.
  void storeSelection(int32_t start, int32_t end);
};

}  // namespace Component
