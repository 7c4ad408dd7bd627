#pragma once

#include <cstdint>
#include <vector>

#include "render/player/MoviePlayer.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/TextControl.h"
#include "ui/control/TrackBarControl.h"
#include "ui/preview/TimeCounterControl.h"
#include "ui/window/WindowControl.h"

namespace Window {
class PopupMenu;
struct MenuItem;
}  // namespace Window

namespace Component {

// What the two preview strips share: a strip H high along the bottom of a preview window holding,
// inside a container inset 6 pixels left and right, the time counter, the track bar, a group of
// square buttons and a group of small buttons at the right end (volume, zoom and the like). The
// owner builds the buttons into the groups and places them with placeButton and placeSideButton.
// UI thread only.
class NavigateControlBase : public Window::WindowControlRenderTarget, public Render::MoviePlayerInstance {
 public:
  static constexpr int32_t kInset = 6;

  // The anchors of the children for a strip H high with n buttons in the button group and m in
  // the side group (x, y, w and h as the framework's anchored rectangles take them).
  struct Geometry {
    int32_t trackBarGap = 8;  // the track bar starts this far right of the counter
    int32_t trackBarW = 0;
    int32_t groupX = 0, groupY = 0, groupW = 0, groupH = 0;
    int32_t sideX = 0, sideY = 0, sideW = 0, sideH = 0;
    int32_t buttonPitch = 0, buttonSize = 0;  // the group's buttons: at k * pitch, size x size
    int32_t sidePitch = 0, sideSize = 0;      // the side group's: at k * pitch, size wide
  };
  static Geometry computeGeometry(int32_t h, int32_t buttons, int32_t sideButtons);

  // Anchored at (0, y) across the parent list's width, h high.
  NavigateControlBase(Window::WindowControlList& list, Render::MoviePlayer* player, int32_t y, int32_t h,
                      int32_t buttons, int32_t sideButtons);
  ~NavigateControlBase() override = default;

  // The background, then the counter, the track bar and every placed button.
  void paint() override;

  const Geometry& geometry() const { return geometry_; }
  int32_t stripHeight() const { return height_; }

 protected:
  // Enables or disables a button, repainting it only when that changes.
  static void setButtonEnabled(Window::WindowControlRenderTarget& button, bool enabled);
  static void greyItem(const Window::MenuItem& item, bool greyed);
  // The play button's icon and tooltip: pause while playing.
  static void showPlayState(Control::IconButtonControl& button, bool playing);
  // The menu's playback items for the play type: play, pause, stop, and play once the buffer is
  // full, each greyed when it cannot run, with a separator after each part.
  void addPlaybackItems(Window::PopupMenu& menu, Render::RenderTaskType playType);
  // Button k of the button group (k counts from 0 at the left). It clears itself with the strip's
  // background: a button that repaints alone (a new icon) leaves nothing of the old one.
  void placeButton(Control::IconButtonControl& button, int32_t k);
  // Registers a side-group button for painting; the button placed itself at sideX(k).
  void addSideButton(Window::WindowControl& button) { painted_.push_back(&button); }
  int32_t sideX(int32_t k) const { return k * geometry_.sidePitch; }

 private:
  int32_t height_;
  Geometry geometry_;
  std::vector<Window::WindowControl*> painted_;

 public:
  // Declared after the geometry: they are built from it, in this order.
  Control::LayoutControl container;
  TimeCounterControl counter;
  Control::TrackBarControl trackBar;
  Control::LayoutControl buttonGroup;
  Control::LayoutControl sideGroup;
};

}  // namespace Component
