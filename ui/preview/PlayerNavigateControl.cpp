/*
 * Connects a strip of buttons, a track bar and a time counter to the edited scene and the player.
 * Clicks and track bar changes go out to the edit service, the edit commands or the player; the
 * results come back through the event service's listeners, which refresh the strip. updateFrame is
 * the main refresh: it compares the scene's state with what the track bar holds and repaints only
 * on a difference. Selection changes go through storeSelection, whose event also updates this
 * strip's own track bar. The edit service must exist before construction, since the constructor
 * already reads the current scene.
 */
#include "ui/preview/PlayerNavigateControl.h"

#include <algorithm>
#include <utility>

#include "platform/window/Menu.h"
#include "project/CommandHooks.h"
#include "project/EditCommandAttributes.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/preview/PreviewControl.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"

namespace Component {

PlayerNavigateControl::PlayerNavigateControl(PreviewControl& picture, Window::WindowControlList& list, int32_t y,
                                             int32_t h, Render::MoviePlayer* player)
    : NavigateControlBase(list, player, y, h, kButtons, kSideButtons),
      playButton(buttonGroup, 0, 0, 0, 0),
      stopButton(buttonGroup, 0, 0, 0, 0),
      previousFrameButton(buttonGroup, &Media::Icons::TriangleLeftBar),
      nextFrameButton(buttonGroup, &Media::Icons::BarTriangleRight),
      previousSectionButton(buttonGroup, 0, 0, 0, 0),
      nextSectionButton(buttonGroup, 0, 0, 0, 0),
      selectionStartButton(buttonGroup, 0, 0, 0, 0),
      selectionEndButton(buttonGroup, 0, 0, 0, 0),
      volumeButton(sideGroup, geometry().sideSize, player),
      zoomButton(picture, sideGroup, sideX(1), geometry().sideSize) {
  wantsContextMenu = true;
  // The two frame-step buttons are missing here because they received their icons in their
  // constructors.
  const std::pair<Control::IconButtonControl*, const Media::IconShape*> icons[] = {
      {&playButton, &Media::Icons::Play},
      {&stopButton, &Media::Icons::Square},
      {&previousSectionButton, &Media::Icons::ChevronsLeft},
      {&nextSectionButton, &Media::Icons::ChevronsRight},
      {&selectionStartButton, &Media::Icons::BarArrowLeft},
      {&selectionEndButton, &Media::Icons::ArrowRightBar}};
  for (const auto& [button, icon] : icons) button->icon = icon;
  // The position in this array is also the button's slot from the left, and tips must keep the
  // same order.
  Control::IconButtonControl* const buttons[kButtons] = {
      &playButton,        &stopButton,           &previousFrameButton, &nextFrameButton, &previousSectionButton,
      &nextSectionButton, &selectionStartButton, &selectionEndButton};
  const wchar_t* const tips[kButtons] = {L"プレビュー再生",
                                         L"プレビュー停止",
                                         L"前のフレームに移動",
                                         L"次のフレームに移動",
                                         L"前のセクションに移動",
                                         L"次のセクションに移動",
                                         L"範囲選択の開始フレームに設定",
                                         L"範囲選択の終了フレームに設定"};
  for (int32_t k = 0; k < kButtons; ++k) {
    placeButton(*buttons[k], k);
    buttons[k]->toolTipText = tips[k];
  }
  addSideButton(volumeButton);
  addSideButton(zoomButton);
  volumeButton.toolTipText = L"プレビュー再生の音量を変更";
  zoomButton.toolTipText = L"プレビュー表示の拡大率を変更";

  playButton.onClick = [this](Control::ButtonControl&) { togglePlayback(); };
  stopButton.onClick = [this](Control::ButtonControl&) {
    if (this->player) this->player->stop(true);
  };
  previousFrameButton.onClick = [this](Control::ButtonControl&) {
    // The frame is passed on without a range check here; updateButtonState disables this button at
    // frame 0.
    if (editService->currentScene) editService->setCursorFrame(editService->currentScene->cursorFrame - 1);
  };
  nextFrameButton.onClick = [this](Control::ButtonControl&) {
    if (editService->currentScene) editService->setCursorFrame(editService->currentScene->cursorFrame + 1);
  };
  previousSectionButton.onClick = [](Control::ButtonControl&) { Edit::EditCommand::jumpToPreviousSection(); };
  nextSectionButton.onClick = [](Control::ButtonControl&) { Edit::EditCommand::jumpToNextSection(); };
  selectionStartButton.onClick = [this](Control::ButtonControl&) { setSelectionStart(); };
  selectionEndButton.onClick = [this](Control::ButtonControl&) { setSelectionEnd(); };

  // Seconds are frame * scale / rate: frame 300 at 30000/1001 gives 300 * 1001 / 30000 = 10.01.
  // The cast to double comes first so that neither the product nor the quotient is computed in
  // integers. A rate of 0 or less shows 0 instead of dividing.
  counter.setTimeSource([this] {
    const Edit::Scene* scene = editService->currentScene.get();
    if (!scene || scene->videoRate <= 0) return 0.0;
    return static_cast<double>(shownFrame()) * scene->videoScale / scene->videoRate;
  });
  trackBar.onChange = [this](Control::TrackBarControl&, int32_t position) { editService->setCursorFrame(position); };

  if (eventService) {
    eventService->playbackListeners.add(this, [this](Render::RenderTaskType type, bool playing) {
      // Playback of another type leaves the button's icon alone.
      if (type == Render::RenderTaskType::EditPlayback) showPlayState(playButton, playing);
    });
    // The event carries a first frame and a count, while the track bar takes a start and an end,
    // hence first + count.
    eventService->timelineRangeListeners.add(this, [this](int32_t first, int32_t count) {
      if (trackBar.markedStart == first && trackBar.markedEnd == first + count) return;
      trackBar.setMarkedRange(first, first + count);
      trackBar.paint();
    });
    eventService->frameSelectionListeners.add(this, [this](int32_t start, int32_t end) {
      // storeSelection fires this list too, so this is how a selection set on this strip reaches
      // its own track bar.
      if (trackBar.grooveStart == start && trackBar.grooveEnd == end) return;
      trackBar.setGrooveRange(start, end);
      trackBar.paint();
    });
    eventService->cursorFrameListeners.add(this, [this](int32_t) { updateFrame(); });
    // A new focus object affects only the section buttons, so the track bar and counter are left
    // out.
    eventService->focusObjectListeners.add(this, [this](Event::EventService::ObjectRef) { updateButtonState(); });
    eventService->objectListeners.add(this, [this](Event::EventService::ObjectRef) { updateFrame(); });
    eventService->sceneListeners.add(this, [this](int32_t) { updateFrame(); });
  }
  updateFrame();
  // updateFrame returns early when the track bar already matches the scene, so the button states
  // need their own first call.
  updateButtonState();
}

PlayerNavigateControl::~PlayerNavigateControl() = default;

bool PlayerNavigateControl::playsEditedScene() const {
  // The player can be busy with another play type, in which case playFrame does not describe what
  // this strip should follow.
  return player && player->isPlaying() && player->playType() == Render::RenderTaskType::EditPlayback;
}

int32_t PlayerNavigateControl::shownFrame() const {
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return 0;
  return playsEditedScene() ? scene->playFrame : scene->cursorFrame;
}

void PlayerNavigateControl::updateFrame() {
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return;
  // A negative lastFrame becomes 0, because std::clamp requires its upper bound not to be below
  // the lower one.
  const int32_t last = std::max(scene->lastFrame, 0);
  const bool playing = playsEditedScene();
  const int32_t frame = std::clamp(shownFrame(), 0, last);
  // The ranges as the track bar keeps them: each end inside 0 ... L, the end not below the start.
  const auto clamped = [last](int32_t start, int32_t end) {
    start = std::clamp(start, 0, last);
    // The already clamped start serves as the lower bound. With last = 100, a view of 80 ... 130
    // becomes 80 ... 100, and the empty selection (-1, -1) becomes (0, 0). Comparing unclamped
    // values would find a difference on every call and repaint each time.
    return std::pair{start, std::clamp(end, start, last)};
  };
  // While the edited scene plays, the timeline's view is not marked: the range collapses to 0 ...
  // 0.
  const auto view =
      playing ? std::pair{0, 0} : clamped(scene->displayFrame, scene->displayFrame + scene->visibleFrameCount);
  const auto selection = clamped(scene->rangeStart, scene->rangeEnd);
  if (trackBar.minimum == 0 && trackBar.maximum == last && trackBar.position == frame &&
      std::pair{trackBar.markedStart, trackBar.markedEnd} == view &&
      std::pair{trackBar.grooveStart, trackBar.grooveEnd} == selection) {
    return;
  }
  trackBar.setRange(last);
  trackBar.updatePosition(frame);
  trackBar.setMarkedRange(view.first, view.second);
  trackBar.setGrooveRange(selection.first, selection.second);
  trackBar.paint();
  counter.paint();
  updateButtonState();
}

// Works from the cursor, not the playing frame. With a focus object from 10 to 50 and the cursor
// at 10, the previous-section button is off and the next-section button on; without a focus object
// both are off.
void PlayerNavigateControl::updateButtonState() {
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return;
  const int32_t k = scene->cursorFrame;
  const Edit::Object* focus = scene->focusObject().get();
  setButtonEnabled(previousFrameButton, k != 0);
  setButtonEnabled(nextFrameButton, k != scene->lastFrame);
  setButtonEnabled(previousSectionButton, focus && focus->start < k);
  setButtonEnabled(nextSectionButton, focus && k < focus->end);
}

void PlayerNavigateControl::togglePlayback() {
  if (!player || (isWindowHidden && isWindowHidden())) return;
  // This tests for playback of any type, so a click also pauses one that this strip did not start.
  if (player->isPlaying()) {
    player->stop(false);
  } else {
    player->play(Render::RenderTaskType::EditPlayback, false);
  }
}

// The scene is updated before the ruler repaints and the event fires, so both find the new range
// in place. The comparison at the top also stops repeated events for an unchanged range. A
// negative pair means no selection.
void PlayerNavigateControl::storeSelection(int32_t start, int32_t end) {
  Edit::Scene* scene = editService->currentScene.get();
  if (!scene || (scene->rangeStart == start && scene->rangeEnd == end)) return;
  scene->rangeStart = start;
  scene->rangeEnd = end;
  if (const auto& repaint = Edit::CommandHooks::instance().repaintTimeGauge) repaint();
  if (eventService) eventService->frameSelectionListeners.fire(start, end);
}

// Keeps the old end if it is not before the cursor: cursor 40 and end 60 give 40 ... 60. Otherwise
// the selection runs to the last frame: cursor 40, end 20 and last frame 100 give 40 ... 100. With
// the cursor at 120, past that last frame, the swap gives 100 ... 120, so the start never exceeds
// the end.
void PlayerNavigateControl::setSelectionStart() {
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return;
  const int32_t k = scene->cursorFrame;
  int32_t start = k, end = scene->rangeEnd;
  if (end < 0 || end < k) {
    end = scene->lastFrame;
    if (end < k) std::swap(start, end);
  }
  storeSelection(start, end);
}

void PlayerNavigateControl::setSelectionEnd() {
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return;
  const int32_t k = scene->cursorFrame;
  // A start that is unset or lies after the cursor falls back to 0: with the cursor at 50, start
  // 30 gives 30 ... 50, while start 70 or -1 gives 0 ... 50.
  const int32_t start = scene->rangeStart >= 0 && scene->rangeStart <= k ? scene->rangeStart : 0;
  storeSelection(start, k);
}

void PlayerNavigateControl::clearSelection() { storeSelection(-1, -1); }

void PlayerNavigateControl::buildContextMenu(Window::PopupMenu& menu) {
  addPlaybackItems(menu, Render::RenderTaskType::EditPlayback);
  menu.insertItem(L"指定時間に移動", [] { Edit::EditCommand::jumpToTime(); });
  const Edit::Scene* scene = editService->currentScene.get();
  greyItem(menu.insertItem(L"フレーム範囲選択を解除", [this] { clearSelection(); }),
           !scene || scene->rangeStart < 0 || scene->rangeEnd < 0);
}

void PlayerNavigateControl::onContextMenu(int32_t, int32_t) {
  // Built afresh for each request, so the greyed items match the playback and selection of that
  // moment.
  Window::PopupMenu menu;
  buildContextMenu(menu);
  menu.show();
}

}  // namespace Component
