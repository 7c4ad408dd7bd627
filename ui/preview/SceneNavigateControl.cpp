/*
 * Builds the button strip of the scene preview and keeps its track bar, counter and step buttons
 * in line with the shown scene. The frame steps, the track bar and the time jump all end in the
 * window's requestPreviewFrame, which clamps the frame, stores it in the scene and calls
 * updateFrame here. The strip holds no scene of its own: it asks the window for the shown one on
 * each use, so a change of scene needs no new wiring.
 */
#include "ui/preview/SceneNavigateControl.h"

#include <algorithm>

#include "project/Scene.h"
#include "ui/dialog/FrameLengthDialog.h"
#include "ui/preview/ScenePreviewComponent.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"

namespace Component {

// The window creates this strip while it is itself still being constructed, so the constructor
// only stores the reference and uses it inside callbacks that run later. window_ is declared after
// the controls and thus bound last; their initialisers must not use it.
SceneNavigateControl::SceneNavigateControl(ScenePreviewComponent& window, PreviewControl& picture,
                                           Window::WindowControlList& list, int32_t y, int32_t h,
                                           Render::MoviePlayer* player)
    : NavigateControlBase(list, player, y, h, kButtons, kSideButtons),
      playButton(buttonGroup, 0, 0, 0, 0),
      stopButton(buttonGroup, 0, 0, 0, 0),
      previousFrameButton(buttonGroup, &Media::Icons::TriangleLeftBar),
      nextFrameButton(buttonGroup, &Media::Icons::BarTriangleRight),
      volumeButton(sideGroup, geometry().sideSize, player),
      zoomButton(picture, sideGroup, sideX(1), geometry().sideSize),
      sceneButton(sideGroup, sideX(2), 0, geometry().sideSize, 0),
      window_(window) {
  wantsContextMenu = true;
  playButton.icon = &Media::Icons::Play;
  stopButton.icon = &Media::Icons::Square;
  Control::IconButtonControl* const buttons[kButtons] = {&playButton, &stopButton, &previousFrameButton,
                                                         &nextFrameButton};
  const wchar_t* const tips[kButtons] = {L"プレビュー再生", L"プレビュー停止", L"前のフレームに移動",
                                         L"次のフレームに移動"};
  // Index k is both the slot and the tooltip's index, so the two arrays must keep the same order.
  for (int32_t k = 0; k < kButtons; ++k) {
    placeButton(*buttons[k], k);
    buttons[k]->toolTipText = tips[k];
  }
  sceneButton.icon = &Media::Icons::List;
  sceneButton.iconBrush = Window::StyleBrushList::Text;
  sceneButton.backgroundBrush = Window::StyleBrushList::Background;
  addSideButton(volumeButton);
  addSideButton(zoomButton);
  addSideButton(sceneButton);
  volumeButton.toolTipText = L"プレビュー再生の音量を変更";
  zoomButton.toolTipText = L"プレビュー表示の拡大率を変更";
  sceneButton.toolTipText = L"シーンを選択";

  playButton.onClick = [this](Control::ButtonControl&) { window_.togglePlayback(); };
  // A bare player would name the constructor's parameter, which the lambda does not capture;
  // this->player reads the member at the click and may be null.
  stopButton.onClick = [this](Control::ButtonControl&) {
    if (this->player) this->player->stop(true);
  };
  // Steps count from the stored preview frame and may ask for -1; the window clamps that to 0.
  previousFrameButton.onClick = [this](Control::ButtonControl&) {
    if (const auto& scene = window_.shownScene()) window_.requestPreviewFrame(scene->previewFrame - 1);
  };
  nextFrameButton.onClick = [this](Control::ButtonControl&) {
    if (const auto& scene = window_.shownScene()) window_.requestPreviewFrame(scene->previewFrame + 1);
  };
  sceneButton.onClick = [this](Control::ButtonControl&) { window_.showSceneMenu(); };

  // Seconds are frame * videoScale / videoRate: frame 90 at rate 30000 and scale 1001 gives 3.003.
  // The cast comes first so that the product and the division are done in floating point.
  counter.setTimeSource([this] {
    const Edit::Scene* scene = window_.shownScene().get();
    if (!scene || scene->videoRate <= 0) return 0.0;
    return static_cast<double>(shownFrame()) * scene->videoScale / scene->videoRate;
  });
  trackBar.onChange = [this](Control::TrackBarControl&, int32_t position) { window_.requestPreviewFrame(position); };

  if (eventService) {
    eventService->playbackListeners.add(this, [this](Render::RenderTaskType type, bool playing) {
      if (type == Render::RenderTaskType::ScenePlayback) showPlayState(playButton, playing);
    });
  }
}

SceneNavigateControl::~SceneNavigateControl() = default;

bool SceneNavigateControl::playsScene() const {
  return player && player->isPlaying() && player->playType() == Render::RenderTaskType::ScenePlayback;
}

int32_t SceneNavigateControl::shownFrame() const {
  const Edit::Scene* scene = window_.shownScene().get();
  if (!scene) return 0;
  if (playsScene()) {
    // The player publishes where it is in the edited scene's record.
    if (const Edit::Scene* edited = window_.editedScene()) return edited->playFrame;
  }
  // Also the answer when the player runs but there is no edited scene to read its position from.
  return scene->previewFrame;
}

void SceneNavigateControl::updateFrame() {
  const Edit::Scene* scene = window_.shownScene().get();
  if (!scene) return;
  // std::clamp needs ordered bounds, so a negative lastFrame counts as 0.
  const int32_t last = std::max(scene->lastFrame, 0);
  const int32_t frame = std::clamp(shownFrame(), 0, last);
  // The return comes before the counter and the step buttons, so they too are touched only when
  // the bar's range or position changes.
  if (trackBar.minimum == 0 && trackBar.maximum == last && trackBar.position == frame) return;
  trackBar.setRange(last);
  trackBar.updatePosition(frame);
  trackBar.paint();
  counter.paint();
  setButtonEnabled(previousFrameButton, scene->previewFrame != 0);
  setButtonEnabled(nextFrameButton, scene->previewFrame != scene->lastFrame);
}

void SceneNavigateControl::buildContextMenu(Window::PopupMenu& menu) {
  addPlaybackItems(menu, Render::RenderTaskType::ScenePlayback);
  menu.insertItem(Dialog::FrameLengthDialog::kTimeJumpTitle, [this] { jumpToTime(); });
}

void SceneNavigateControl::onContextMenu(int32_t, int32_t) {
  Window::PopupMenu menu;
  buildContextMenu(menu);
  menu.show();
}

void SceneNavigateControl::jumpToTime() {
  const Edit::Scene* scene = window_.shownScene().get();
  if (!scene) return;
  // Goes into the dialog as the starting value and holds the entered frame after OK; any other way
  // out leaves the scene untouched.
  int32_t frame = scene->previewFrame;
  Dialog::FrameLengthDialog dialog(Dialog::FrameLengthDialog::kTimeJumpTitle);
  dialog.okOnEnter = true;
  if (!dialog.show(scene->videoRate, scene->videoScale, frame, nullptr)) return;
  window_.requestPreviewFrame(frame);
}

}  // namespace Component
