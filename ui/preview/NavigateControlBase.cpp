/*
 * Lays out and paints a strip of playback controls, and supplies the menu items that drive the
 * player. The constructor first turns the strip's height and button counts into anchors, then
 * builds the children from them. Derived strips hand their buttons to placeButton or
 * addSideButton, which enter them in one list, and paint draws the background, the counter, the
 * track bar and then that list in order.
 */
#include "ui/preview/NavigateControlBase.h"

#include "platform/window/Menu.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"

namespace Component {

// Negative values count back from the right or bottom edge. For h = 36, 8 buttons and 2 side
// buttons, sideWidth is 22 + 16 = 38, so sideX = -38, groupW = -44, groupX = -44 - 234 = -278 and
// trackBarW = -284.
NavigateControlBase::Geometry NavigateControlBase::computeGeometry(int32_t h, int32_t buttons, int32_t sideButtons) {
  Geometry g;
  g.buttonPitch = h - 6;
  g.buttonSize = h - 12;
  g.sidePitch = h - 14;
  g.sideSize = h - 20;
  // Square buttons with 6-pixel gaps, and the side buttons 4 pixels apart; the groups are 6
  // pixels apart, and the track bar ends 6 pixels before the button group.
  const int32_t groupWidth = buttons * g.buttonPitch - 6;
  // The last side button adds its size only, with no gap after it.
  const int32_t sideWidth = (sideButtons - 1) * g.sidePitch + g.sideSize;
  g.sideX = -sideWidth;
  g.sideY = 10;
  g.sideW = 0;
  g.sideH = -10;
  g.groupW = -(sideWidth + 6);
  g.groupX = g.groupW - groupWidth;
  g.groupY = 6;
  g.groupH = -6;
  g.trackBarW = g.groupX - 6;
  return g;
}

NavigateControlBase::NavigateControlBase(Window::WindowControlList& list, Render::MoviePlayer* player, int32_t y,
                                         int32_t h, int32_t buttons, int32_t sideButtons)
    : WindowControlRenderTarget(list, 0, y, 0, h),
      MoviePlayerInstance(player),
      height_(h),
      geometry_(computeGeometry(h, buttons, sideButtons)),
      container(*this, kInset, 0, -kInset, 0),
      counter(container, 0),
      trackBar(container, counter.anchorW + geometry_.trackBarGap, geometry_.trackBarW),
      buttonGroup(container, geometry_.groupX, geometry_.groupY, geometry_.groupW, geometry_.groupH),
      sideGroup(container, geometry_.sideX, geometry_.sideY, geometry_.sideW, geometry_.sideH) {}

void NavigateControlBase::placeButton(Control::IconButtonControl& button, int32_t k) {
  button.backgroundBrush = Window::StyleBrushList::Background;
  button.anchorX = k * geometry_.buttonPitch;
  // The group is inset 6 pixels above and below, so its full height equals buttonSize and the
  // button comes out square.
  button.anchorY = 0;
  button.anchorW = geometry_.buttonSize;
  button.anchorH = 0;
  button.updateLayout();
  painted_.push_back(&button);
}

void NavigateControlBase::setButtonEnabled(Window::WindowControlRenderTarget& button, bool enabled) {
  if (button.enabled == enabled) return;
  button.enabled = enabled;
  button.paint();
}

void NavigateControlBase::greyItem(const Window::MenuItem& item, bool greyed) {
  // Only greying is applied; with greyed false the item stays as it was inserted.
  if (greyed) Platform::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
}

void NavigateControlBase::showPlayState(Control::IconButtonControl& button, bool playing) {
  button.icon = playing ? &Media::Icons::Pause : &Media::Icons::Play;
  button.toolTipText = playing ? L"プレビュー一時停止" : L"プレビュー再生";
  button.paint();
}

void NavigateControlBase::addPlaybackItems(Window::PopupMenu& menu, Render::RenderTaskType playType) {
  // Read once while the menu is built, for playback of whatever type; a null player counts as not
  // playing.
  const bool playing = player && player->isPlaying();
  // The actions capture this copy of the pointer rather than the control, and test it again when
  // chosen.
  Render::MoviePlayer* p = player;
  greyItem(menu.insertItem(L"再生",
                           [p, playType] {
                             if (p) p->play(playType, false);
                           }),
           playing);
  greyItem(menu.insertItem(L"一時停止",
                           [p] {
                             if (p) p->stop(false);
                           }),
           !playing);
  greyItem(menu.insertItem(L"停止",
                           [p] {
                             if (p) p->stop(true);
                           }),
           !playing);
  menu.insertSeparator();
  greyItem(menu.insertItem(L"再生バッファの最大まで取得して再生",
                           [p, playType] {
                             if (p) p->play(playType, true);
                           }),
           playing);
  menu.insertSeparator();
}

void NavigateControlBase::paint() {
  if (!Control::canPaint(*this)) return;
  {
    // The scope ends before the children paint, and the fill comes first because it would cover
    // them.
    Control::PaintScope scope(*this);
    Control::fillControl(*this, brushes[Window::StyleBrushList::Background]);
  }
  counter.paint();
  trackBar.paint();
  for (Window::WindowControl* button : painted_) button->paint();
}

}  // namespace Component
