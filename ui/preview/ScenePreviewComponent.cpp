/*
 * Shows one scene of the project in its own window, moves its frame by mouse, strip or timeline
 * cursor, and plays it through the render service's player. Nearly every change of frame goes
 * through requestPreviewFrame, which stores the frame in the scene and asks the two workers for
 * picture and sound. Their completions fill the hand-over record and post an event, and the ready
 * handlers then draw from the record on the UI thread. hidden_ turns requests off, and setVisible
 * takes them up again through changeScene. Two static atomics tell other threads which scene is
 * shown.
 */
#include "ui/preview/ScenePreviewComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effect/EffectBase.h"
#include "foundation/HandOffQueue.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "foundation/StyleValues.h"
#include "graphics/AudioBuffer.h"
#include "graphics/RenderBuffer.h"
#include "platform/window/Menu.h"
#include "project/EditService.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "render/RenderService.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"シーン再生";

int32_t layoutInt(const char* key, int32_t defaultValue) {
  return Setting::SettingService::get().layoutSection.get(key).toInt(defaultValue);
}

void checkItem(const Window::MenuItem& item, bool checked) {
  if (checked) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
}

}  // namespace

// Members are built in the order the class declares them, not the order written here. The sizes
// and list_ must stay declared before the controls that take them, or those would be given unset
// values.
ScenePreviewComponent::ScenePreviewComponent()
    : WindowClientRenderTarget(kTitle, "Window.scene.preview", {0.0f, 0.7f, 1.0f, 1.0f, 4, false},
                               Window::WindowKind::Detachable),
      edit_(Edit::EditService::get()),
      render_(System::Singleton<Render::RenderService>::get()),
      binding_(std::make_unique<System::Config::Binding>(config_, Setting::SettingService::get().userSettings())),
      playerHeight_(layoutInt("PlayerControlHeight", 32)),
      meterWidth_(layoutInt("LevelMeterWidth", 40)),
      captionHeight_(Setting::Style::ListItemHeight),
      handOver_(std::make_shared<HandOver>()),
      list_(*this),
      caption_(list_, captionHeight_, kTitle, &bitmaps[Window::StyleBitmapList::FilmStrip], true),
      picture_(list_, &DisplayZoom, 0, captionHeight_, -meterWidth_, -playerHeight_, edit_, Undo::UndoService::get()),
      meterControl_(list_, &render_.player, Render::RenderTaskType::ScenePlayback, -meterWidth_, captionHeight_,
                    -playerHeight_),
      strip_(*this, picture_, list_, -playerHeight_, playerHeight_, &render_.player) {
  wantsWheel = true;
  wantsContextMenu = true;
  wantsRightButton = true;
  // The picture shows frames only: presses, drags and the wheel over it are the window's.
  if (service) {
    service->removeMouse(&picture_.video);
    service->removeMouse(&picture_.container);
    service->removeMouse(&picture_);
  }
  caption_.addCloseButton(*this);
  caption_.onClick = [this](WindowTitleControl&) { showSceneMenu(); };
  hidden_ = hidden();

  eventService->cursorFrameListeners.add(this, [this](int32_t frame) { onCursorFrame(frame); });
  eventService->objectListeners.add(this, [this](Event::EventService::ObjectRef) {
    // Hidden, it follows nothing: showing it collects the linked objects again.
    if (hidden_ || !scene_) return;
    if (LinkSceneFrame != 0) rebuildLinkedObjects();
    // The frame number is unchanged, but the edit may have changed what it looks like, so it is
    // rendered again.
    requestPreviewFrame(scene_->previewFrame);
  });
  eventService->sceneListeners.add(this, [this](int32_t) { changeScene(); });
  eventService->videoRenderedListeners.add(
      this, [this](Render::RenderTaskType type, int32_t frame) { onVideoFrameReady(type, frame); });
  eventService->audioRenderedListeners.add(
      this, [this](Render::RenderTaskType type, int32_t frame) { onAudioReady(type, frame); });
  eventService->playbackListeners.add(
      this, [this](Render::RenderTaskType type, bool playing) { onPlaybackState(type, playing); });

  // Takes up the stored scene without asking for a frame; rendering starts with setVisible or with
  // a later event.
  setScene(edit_.project.previewSceneId);
  if (scene_) caption_.setTitle(scene_->name);
  strip_.updateFrame();
  layout();
  publishState();
}

// The flag is static and outlives the window; left set, renderedScene would go on naming a scene
// that no window shows.
ScenePreviewComponent::~ScenePreviewComponent() { active_.store(false, std::memory_order_release); }

ScenePreviewComponent* ScenePreviewComponent::instance() {
  return System::Singleton<ScenePreviewComponent>::instance();
}

std::optional<int32_t> ScenePreviewComponent::renderedScene() {
  if (!active_.load(std::memory_order_acquire)) return std::nullopt;
  return activeScene_.load(std::memory_order_acquire);
}

// The id is stored before the flag. Together with the acquire loads in renderedScene, a reader
// that sees the flag set here also sees this id or a newer one. In the other order a window just
// shown could be reported with the id of the scene before.
void ScenePreviewComponent::publishState() {
  activeScene_.store(scene_ ? scene_->id : 0, std::memory_order_release);
  active_.store(!hidden_ && scene_ != nullptr, std::memory_order_release);
}

const Edit::Scene* ScenePreviewComponent::editedScene() const { return edit_.currentScene.get(); }

bool ScenePreviewComponent::playsScene() const {
  const Render::MoviePlayer& player = render_.player;
  return player.isPlaying() && player.playType() == Render::RenderTaskType::ScenePlayback;
}

// ---- the shown scene ----

void ScenePreviewComponent::setScene(int32_t id) {
  // An id whose scene is gone, say 7, is replaced by 0 in the project too, so later lookups do not
  // try 7 again. If scene 0 is not found either, scene_ becomes null, which is why the other
  // methods test it.
  std::shared_ptr<Edit::Scene> found = edit_.findScene(id);
  if (!found) {
    edit_.project.previewSceneId = 0;
    found = edit_.findScene(0);
  } else {
    edit_.project.previewSceneId = id;
  }
  if (found != scene_) scene_ = std::move(found);
  publishState();
}

void ScenePreviewComponent::changeScene() {
  if (hidden_) return;
  // Playback is stopped before the request below, because requestPreviewFrame drops requests as
  // long as the scene plays.
  if (playsScene()) render_.player.stop(false);
  // Looks the id up again instead of keeping scene_, since the scene behind it may have been
  // replaced or removed.
  setScene(edit_.project.previewSceneId);
  if (!scene_) return;
  caption_.setTitle(scene_->name);
  caption_.paint();
  requestPreviewFrame(scene_->previewFrame);
  if (LinkSceneFrame != 0) rebuildLinkedObjects();
}

void ScenePreviewComponent::requestPreviewFrame(int32_t frame) {
  if (hidden_ || !scene_ || playsScene()) return;
  // With lastFrame 299, a request for 305 shows 299 and one for -1 shows 0. Callers rely on this
  // and pass unchecked frames. The inner max keeps the bounds ordered when lastFrame is negative.
  scene_->previewFrame = std::clamp(frame, 0, std::max(scene_->lastFrame, 0));
  strip_.updateFrame();
  const int32_t sceneId = scene_->id;
  const int32_t shown = scene_->previewFrame;
  // The completions keep the hand-over record, not this window, which may be rebuilt meanwhile.
  std::shared_ptr<HandOver> handOver = handOver_;
  render_.videoWorker.requestRenderingFrame(Render::RenderTaskType::ScenePreview, sceneId, shown,
                                            [handOver](int32_t f, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                              onVideoRendered(*handOver, f, buffer);
                                            });
  // onAudioReady ignores preview sound under this setting, so rendering it would be wasted work.
  if (render_.player.settings.LevelMeterOnlyPlayback != 0) return;
  render_.audioWorker.requestRenderingAudio(
      Render::RenderTaskType::ScenePreview, sceneId, shown,
      [handOver](int32_t f, Media::AudioBuffer& buffer) { onAudioRendered(*handOver, f, buffer); });
}

// ---- following the timeline ----

ScenePreviewComponent::ObjectList ScenePreviewComponent::collectLinkedObjects(const Edit::Scene& shown,
                                                                              const Edit::Scene& edited) {
  ObjectList linked;
  for (int32_t layer = 0; layer <= shown.lastLayer; ++layer) {
    for (const std::shared_ptr<Edit::Object>& object : shown.layerEntry(layer).objects) {
      if (!object) continue;
      for (const auto& effect : object->effects) {
        // An object with two such effects is listed twice. findLinkedFrame then works out the same
        // candidates twice, which does not change its result.
        if (effect && effect->isReferenceScene(edited)) linked.push_back(object);
      }
    }
  }
  return linked;
}

void ScenePreviewComponent::rebuildLinkedObjects() {
  // Cleared first, so that a missing scene leaves an empty list and not the objects of the former
  // one. The list shares ownership, so its entries stay alive until the next clear, even when
  // deleted from the scene.
  linked_.clear();
  const std::shared_ptr<Edit::Scene>& edited = edit_.currentScene;
  if (scene_ && edited) linked_ = collectLinkedObjects(*scene_, *edited);
}

std::optional<int32_t> ScenePreviewComponent::findLinkedFrame(const Edit::Scene& shown, const Edit::Scene& edited,
                                                              const ObjectList& linked, int32_t editedFrame,
                                                              int32_t current) {
  // Both values are used as divisors below.
  if (shown.videoRate <= 0 || shown.videoScale <= 0) return std::nullopt;
  const double rate = shown.videoRate;
  const double scale = shown.videoScale;
  std::optional<int32_t> best;
  for (const std::shared_ptr<Edit::Object>& object : linked) {
    if (!object || object->layer < 0) continue;
    const Edit::LayerEntry& entry = shown.layerEntry(object->layer);
    if (!entry.layer || entry.layer->hide) continue;
    // end is the object's last frame, inclusive, hence the + 1.
    const double length = static_cast<double>(object->end - object->start + 1) * scale / rate;
    for (const auto& effect : object->effects) {
      if (!effect) continue;
      // A disabled filter is merely passed over, while a disabled effect of another kind ends the
      // scan, so the effects after it yield no candidate for this object.
      if (effect->disabled) {
        if (effect->kind == Effect::EffectKind::Filter) continue;
        break;
      }
      if (!effect->isReferenceScene(edited)) continue;
      // Goes in as the object's length and comes back as the time at which the effect shows
      // editedFrame.
      double time = length;
      if (!effect->getReferenceSceneTime(edited, editedFrame, time)) continue;
      // The small addend makes up for rounding in the product: 44.9999999999 counts as frame 45,
      // not 44.
      const double offset = std::trunc(rate * time / scale + 1e-9);
      // Written as a negated range test so that NaN is rejected as well. It has to come before the
      // cast to int32_t, which is undefined for values out of range.
      if (!(offset >= 0 && offset <= object->end - object->start)) continue;
      const int32_t candidate = object->start + static_cast<int32_t>(offset);
      // On equal distance the earlier candidate stays.
      if (!best ||
          std::llabs(static_cast<int64_t>(candidate) - current) < std::llabs(static_cast<int64_t>(*best) - current)) {
        best = candidate;
      }
    }
  }
  return best;
}

void ScenePreviewComponent::onCursorFrame(int32_t frame) {
  if (hidden_ || !scene_) return;
  const std::shared_ptr<Edit::Scene>& edited = edit_.currentScene;
  // Showing the edited scene itself, the window takes the cursor's frame as it is. With
  // LinkCursorFrame off, that case still goes on to the linked objects below. When no object shows
  // the cursor's frame, the preview stays where it is.
  if (LinkCursorFrame != 0 && scene_ == edited) {
    requestPreviewFrame(frame);
  } else if (LinkSceneFrame != 0 && edited) {
    if (const std::optional<int32_t> linked = findLinkedFrame(*scene_, *edited, linked_, frame, scene_->previewFrame)) {
      requestPreviewFrame(*linked);
    }
  }
}

// ---- completions ----

void ScenePreviewComponent::onVideoRendered(HandOver& handOver, int32_t frame, Media::RenderBuffer& buffer) {
  // The image is in the record before the event is posted, so the UI thread finds it there. The
  // record has room for one image: a newer one replaces an older one that was not yet drawn.
  Media::readBackRenderBuffer(buffer, handOver.frame.mutex, handOver.frame.image);
  Event::HandOffQueue::instance().post(Event::EventCommandType::SceneVideoRendered, frame);
}

void ScenePreviewComponent::onAudioRendered(HandOver& handOver, int32_t frame, const Media::AudioBuffer& buffer) {
  // Measured before the lock is taken, so the UI thread waits at most for the copy of the record.
  const Render::LevelRecord level = PreviewEditComponent::measureLevels(buffer);
  {
    std::lock_guard lock(handOver.levels.mutex);
    handOver.levels.level = level;
  }
  Event::HandOffQueue::instance().post(Event::EventCommandType::SceneAudioRendered, frame);
}

void ScenePreviewComponent::onVideoFrameReady(Render::RenderTaskType type, int32_t) {
  if (hidden_) return;
  if (type == Render::RenderTaskType::ScenePreview) {
    picture_.updateFrameWithoutAnchors(handOver_->frame);
    return;
  }
  // A playback event can still arrive after the player has stopped; the second test drops it, so
  // it does not draw over the preview frame.
  if (type != Render::RenderTaskType::ScenePlayback || !playsScene()) return;
  Render::MoviePlayer& player = render_.player;
  // Without a front image the picture keeps its last frame, while the strip and the meter still
  // move on.
  if (const Media::ImageBuffer* image = player.frontVideoImage()) picture_.updateFrameWithoutAnchors(*image);
  strip_.updateFrame();
  if (player.settings.VisibleLevelMeterScene != 0) {
    meterControl_.level = player.getPlayingFrame();
    meterControl_.paint();
  }
}

void ScenePreviewComponent::onAudioReady(Render::RenderTaskType type, int32_t) {
  const Render::MoviePlayer::Settings& settings = render_.player.settings;
  // The settings and the visibility are tested again because they may have changed since the sound
  // was requested.
  if (hidden_ || type != Render::RenderTaskType::ScenePreview || settings.LevelMeterOnlyPlayback != 0 ||
      settings.VisibleLevelMeterScene == 0) {
    return;
  }
  {
    std::lock_guard lock(handOver_->levels.mutex);
    meterControl_.level = handOver_->levels.level;
  }
  meterControl_.paint();
}

void ScenePreviewComponent::onPlaybackState(Render::RenderTaskType type, bool playing) {
  if (type != Render::RenderTaskType::ScenePlayback || playing) return;
  // An empty record replaces the last level, which would otherwise stay on the meter after
  // playback ends.
  meterControl_.level = Render::LevelRecord{};
  meterControl_.paint();
}

// ---- playback and the mouse ----

void ScenePreviewComponent::togglePlayback() {
  if (hidden_) return;
  Render::MoviePlayer& player = render_.player;
  if (player.isPlaying()) {
    player.stop(false);
  } else if (scene_) {
    player.play(Render::RenderTaskType::ScenePlayback, false);
  }
}

void ScenePreviewComponent::onLeftDown(int32_t x, int32_t y) {
  // A right press sets panning_, and releasing that button does not clear it here; this press or a
  // cancelled one does.
  panning_ = false;
  scrubStart_ = scene_ ? scene_->previewFrame : 0;
  if (service) service->beginDrag(x, y, &Window::WindowMouseService::CursorSplitHorizontal);
}

void ScenePreviewComponent::onLeftUp(int32_t, int32_t) {
  // A press that became a drag has scrubbed; one released in place is a click.
  if (panning_ || (service && service->dragStarted)) return;
  togglePlayback();
}

void ScenePreviewComponent::onDragMove(int32_t x, int32_t y) {
  if (panning_) {
    picture_.pan(x, y);
    return;
  }
  // The distance is added to the frame at the press, not to the last one shown, so hitting an end
  // does not shift the scrub. From frame 100, -120 shows frame 0, and moving back to -40 shows 60.
  requestPreviewFrame(scrubStart_ + x);
}

void ScenePreviewComponent::onRightDown(int32_t x, int32_t y) {
  panning_ = true;
  picture_.beginPan(x, y);
}

void ScenePreviewComponent::onPressCancelled() { panning_ = false; }

void ScenePreviewComponent::onWheel(int32_t, int32_t, int32_t delta) {
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  // With Ctrl held the wheel zooms. Otherwise, or without a mouse service, it steps one frame,
  // upwards being back in time; the range check is left to requestPreviewFrame.
  if (mouse && mouse->system().isKeyDown(Platform::VirtualKey::Control)) {
    picture_.stepZoom(delta);
    return;
  }
  if (!scene_) return;
  const int32_t frame = scene_->previewFrame;
  requestPreviewFrame(delta > 0 ? frame - 1 : frame + 1);
}

// ---- menus ----

void ScenePreviewComponent::onContextMenu(int32_t, int32_t) {
  if (!scene_) return;
  Window::PopupMenu menu;
  buildContextMenu(menu);
  menu.show();
}

void ScenePreviewComponent::buildContextMenu(Window::PopupMenu& menu) {
  // The menu is built anew at each opening, so the check marks are read from the switches here,
  // and the callbacks need only flip the values.
  checkItem(
      menu.insertItem(L"同じシーンのフレーム移動に連動", [this] { LinkCursorFrame = LinkCursorFrame == 0 ? 1 : 0; }),
      LinkCursorFrame != 0);
  checkItem(menu.insertItem(L"参照シーンのフレーム移動に連動",
                            [this] {
                              LinkSceneFrame = LinkSceneFrame == 0 ? 1 : 0;
                              // Switched on, it follows the scene objects there are now.
                              if (LinkSceneFrame != 0) rebuildLinkedObjects();
                            }),
            LinkSceneFrame != 0);
  checkItem(menu.insertItem(L"音量レベルメーターの表示(シーン再生)", [this] { setVisibleLevelMeterScene(); }),
            render_.player.settings.VisibleLevelMeterScene != 0);
  menu.insertSeparator();
  {
    Window::BaseMenu zoom(menu, L"拡大表示");
    picture_.addZoomMenu(zoom);
  }
  menu.insertSeparator();
  appendWindowMenu(menu);
}

void ScenePreviewComponent::buildSceneMenu(Window::PopupMenu& menu) {
  std::vector<std::shared_ptr<Edit::Scene>> scenes;
  for (const auto& [id, scene] : edit_.project.scenes) {
    if (scene) scenes.push_back(scene);
  }
  // Sorting by id gives the menu an order that does not depend on how the project stores its
  // scenes.
  std::sort(scenes.begin(), scenes.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
  for (const std::shared_ptr<Edit::Scene>& scene : scenes) {
    // The callback captures the id and not the scene, so the menu item keeps no scene alive and
    // the lookup happens at the click.
    const int32_t id = scene->id;
    Window::MenuItem item = menu.insertItem(scene->name.c_str(), [this, id] {
      // setScene has to come first: it writes previewSceneId, from which changeScene then takes
      // the scene to show.
      setScene(id);
      changeScene();
    });
    if (scene == scene_) {
      item.setRadioCheck();
      checkItem(item, true);
    }
  }
}

void ScenePreviewComponent::showSceneMenu() {
  Window::PopupMenu menu;
  buildSceneMenu(menu);
  menu.show();
}

void ScenePreviewComponent::setVisibleLevelMeterScene() {
  int32_t& visible = render_.player.settings.VisibleLevelMeterScene;
  // Logged before the flip, so the argument works out the value the setting is about to get.
  System::Log::info("Component::ScenePreviewComponent::setVisibleLevelMeterScene", "set visible level meter enable=%d",
                    visible == 0 ? 1 : 0);
  visible = visible == 0 ? 1 : 0;
  // The picture's width depends on the setting, so the layout must be redone before painting.
  layout();
  paint();
}

// ---- window ----

void ScenePreviewComponent::layout() {
  const bool meter = render_.player.settings.VisibleLevelMeterScene != 0;
  // A negative width leaves that many pixels free for the meter on the right; 0 gives the picture
  // the full width.
  picture_.anchorW = meter ? -meterWidth_ : 0;
  meterControl_.visible = meter;
  Window::WindowControl::layoutChildren(list_);
}

void ScenePreviewComponent::paint() {
  if (hidden_ || hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  caption_.paint();
  picture_.paint();
  meterControl_.paint();
  strip_.paint();
}

void ScenePreviewComponent::setVisible(bool visible) {
  // Set before the calls below, which read it. On hiding, changeScene returns at once, so
  // publishState here is what makes renderedScene answer none. On showing, changeScene requests
  // the frame and, with LinkSceneFrame on, collects the linked objects cleared here.
  hidden_ = !visible;
  WindowClient::setVisible(visible);
  linked_.clear();
  publishState();
  changeScene();
}

void ScenePreviewComponent::recreateClient() {
  System::Singleton<ScenePreviewComponent>::recreateInstance();
  // The singleton has been replaced by now, so the new window is reached through instance();
  // members of this object must not be used after the call above.
  instance()->setVisible(true);
}

}  // namespace Component
