/*
 * Runs the edit preview window: it asks the render workers for the picture and sound at the
 * cursor, shows what comes back, and handles the wheel, the context menu and dropped files.
 * requestPreviewFrame() starts a request; the completions run on the workers, fill the shared
 * HandOver record under its mutexes and post an event. The listeners added in the constructor then
 * lead to onVideoFrameReady() and onAudioReady(), which read that record, so storing has to come
 * before posting. During edit playback no requests are made, and pictures and levels come from the
 * player instead.
 */
#include "ui/preview/PreviewEditComponent.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "effect/EffectService.h"
#include "foundation/Clipboard.h"
#include "foundation/HandOffQueue.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "foundation/TranslateService.h"
#include "graphics/AudioBuffer.h"
#include "graphics/RenderBuffer.h"
#include "platform/window/Menu.h"
#include "plugin/InputService.h"
#include "plugin/ModuleService.h"
#include "project/EditCommandAlias.h"
#include "project/EditCommandAttributes.h"
#include "project/EditCommandClipboard.h"
#include "project/EditCommandDrop.h"
#include "project/EditCommandMedia.h"
#include "project/EditCommandSections.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "render/RenderService.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/dialog/SettingPages.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/PopupCommandMenu.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

// Id of the anchor item whose own object pointer is the answer in anchorObjectAt(). Ids up to
// kLastSectionPoint are resolved through the item with this id that shares their effectPointer.
constexpr uint32_t kCurrentValue = 100000000;
constexpr uint32_t kLastSectionPoint = 99999999;

// Lower-case extension without the dot, so callers compare against literals such as L"knp2". A dot
// that belongs to a folder does not count: "C:\a.b\file" gives an empty string, "C:\a.b\file.TXT"
// gives "txt".
std::wstring extensionOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  std::wstring ext = path.substr(dot + 1);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
  return ext;
}

bool isInstallable(const std::wstring& path) {
  return Plugin::ModuleService::getInstallFileType(path) != Plugin::InstallFileType::Invalid;
}

int32_t layoutInt(const char* key, int32_t defaultValue) {
  return Setting::SettingService::get().layoutSection.get(key).toInt(defaultValue);
}

// The first layer from the top of the timeline's view down that has no object at the frame.
int32_t findFreeLayer(const Edit::Scene& scene, int32_t frame) {
  // A negative displayLayer would be no valid start, hence the clamp to 0. With displayLayer 2,
  // lastLayer 4 and layers 2 and 3 busy at the frame, the result is 4.
  int32_t layer = std::max(0, scene.displayLayer);
  for (; layer <= scene.lastLayer; ++layer) {
    const auto& objects = scene.layerEntry(layer).objects;
    const bool busy = std::any_of(objects.begin(), objects.end(), [frame](const std::shared_ptr<Edit::Object>& o) {
      // Both ends of an object are inclusive: one spanning 10 to 20 still blocks its layer at
      // frame 20. Empty slots in the list are skipped.
      return o && o->start <= frame && frame <= o->end;
    });
    if (!busy) return layer;
  }
  // Every layer in the range is busy, or the view starts below the last layer. The result then
  // lies past lastLayer, so callers must accept a layer that has no entry yet.
  return layer;
}

// A clipboard picture that owns the frame it was read into: rows bottom up, BGR, or BGRA with
// straight alpha.
System::Clipboard::Image* makeClipboardImage(std::shared_ptr<Media::ImageBuffer> image, bool withAlpha) {
  // Returned as a raw owning pointer because it travels through the event queue as an integer; see
  // copyImageToClipboard(). Width and height are read before the image is moved into the callback,
  // which leaves the parameter empty.
  auto* clip = new System::Clipboard::Image;
  clip->width = static_cast<int32_t>(image->width);
  clip->height = image->height;
  clip->pixelFormat = withAlpha ? 87 : 88;
  clip->copyToDIB = [image = std::move(image), withAlpha](uint8_t* rows, uint32_t rowSize) {
    const int32_t h = image->height;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = image->data() + static_cast<size_t>(y) * image->pitch;
      // Row 0 of the source lands in the last destination row. Each row start is computed afresh
      // from pitch and rowSize, since either may be larger than the pixels it holds; padding bytes
      // are left untouched.
      uint8_t* dst = rows + static_cast<size_t>(h - 1 - y) * rowSize;
      for (uint32_t x = 0; x < image->width; ++x, src += 4) {
        const uint32_t a = src[3];
        const auto straight = [a](uint8_t c) -> uint8_t {
          // Undoes the multiplication by alpha, rounding to nearest: c = 64 with a = 128 gives
          // (16320 + 64) / 128 = 128. Zero alpha is handled apart to avoid dividing by zero, and
          // the cap keeps a colour larger than its alpha from wrapping round in 8 bits.
          return a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255u + a / 2) / a));
        };
        // Without alpha the colour bytes are copied as they stand, still multiplied, and three
        // bytes are written per pixel instead of four.
        if (withAlpha) {
          *dst++ = straight(src[2]);
          *dst++ = straight(src[1]);
          *dst++ = straight(src[0]);
          *dst++ = static_cast<uint8_t>(a);
        } else {
          *dst++ = src[2];
          *dst++ = src[1];
          *dst++ = src[0];
        }
      }
    }
  };
  return clip;
}

// An in-memory dialog of two numbers.
class GridCameraDialog final : public Dialog::DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

class LevelMeterDialog final : public Dialog::DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

}  // namespace

// picture_, meterControl_ and navigateControl_ take playerHeight_ and meterWidth_ as arguments,
// and C++ initialises members in the order of their declaration, not of this list. The two sizes
// must therefore stay declared ahead of the controls, and list_ and picture_ ahead of what is
// built from them.
PreviewEditComponent::PreviewEditComponent()
    : WindowClientRenderTarget(L"プレビュー編集", "Window.preview", {0.2f, 0.0f, 0.8f, 0.7f, 4, true},
                               Window::WindowKind::Detachable),
      edit_(Edit::EditService::get()),
      undo_(Undo::UndoService::get()),
      render_(System::Singleton<Render::RenderService>::get()),
      binding_(std::make_unique<System::Config::Binding>(config_, Setting::SettingService::get().userSettings())),
      playerHeight_(layoutInt("PlayerControlHeight", 32)),
      meterWidth_(layoutInt("LevelMeterWidth", 40)),
      handOver_(std::make_shared<HandOver>()),
      list_(*this),
      picture_(list_, &DisplayZoom, 0, 0, -meterWidth_, -playerHeight_, edit_, undo_),
      meterControl_(list_, &render_.player, Render::RenderTaskType::EditPlayback, -meterWidth_, 0, -playerHeight_),
      navigateControl_(picture_, list_, -playerHeight_, playerHeight_, &render_.player) {
  navigateControl_.isWindowHidden = [this] { return hidden_; };
  wantsWheel = true;
  wantsDrop = true;
  hidden_ = hidden();
  // Several listeners below hold a copy of this lambda, because the local itself ends with the
  // constructor. It reads the cursor when called, so each event renders the position current at
  // that moment.
  const auto current = [this] { requestPreviewFrame(edit_.currentScene ? edit_.currentScene->cursorFrame : 0); };
  eventService->cursorFrameListeners.add(this, [this](int32_t frame) { requestPreviewFrame(frame); });
  eventService->objectListeners.add(this, [current](Event::EventService::ObjectRef) { current(); });
  eventService->sceneListeners.add(this, [current](int32_t) { current(); });
  eventService->focusObjectListeners.add(this, [current](Event::EventService::ObjectRef) { current(); });
  eventService->sectionEditListeners.add(this, [current](int32_t) { current(); });
  // A changed selection repaints the picture control from the frame it already has; no new
  // rendering is requested.
  eventService->selectionListeners.add(this, [this] { picture_.video.paint(); });
  eventService->videoRenderedListeners.add(
      this, [this](Render::RenderTaskType type, int32_t frame) { onVideoFrameReady(type, frame); });
  eventService->audioRenderedListeners.add(
      this, [this](Render::RenderTaskType type, int32_t frame) { onAudioReady(type, frame); });
  eventService->playbackListeners.add(
      this, [this](Render::RenderTaskType type, bool playing) { onPlaybackState(type, playing); });
  layout();
}

PreviewEditComponent::~PreviewEditComponent() = default;

PreviewEditComponent* PreviewEditComponent::instance() { return System::Singleton<PreviewEditComponent>::instance(); }

// One hook shared by the whole program, returned by reference so that it can be assigned. It stays
// empty until then, which is why onVideoFrameReady() tests it before the call. The frame is passed
// unlocked: a hook that reads pixels has to take frame.mutex itself.
std::function<void(FrameImage& frame)>& PreviewEditComponent::histogramHook() {
  static std::function<void(FrameImage & frame)> hook;
  return hook;
}

// ---- frames ----

void PreviewEditComponent::requestPreviewFrame(int32_t frame) {
  // Nothing is rendered for a hidden window; setVisible() makes up for it with a request when the
  // window is shown again.
  if (hidden_ || !edit_.currentScene) return;
  const Render::MoviePlayer& player = render_.player;
  // While the edit playback runs, the player supplies the pictures, and a preview frame would
  // compete with them.
  if (player.isPlaying() && player.playType() == Render::RenderTaskType::EditPlayback) return;
  const int32_t sceneId = edit_.currentScene->id;
  // The completions keep the hand-over record, not this window, which may be rebuilt meanwhile.
  std::shared_ptr<HandOver> handOver = handOver_;
  Edit::EditService* edit = &edit_;
  Render::RenderService* render = &render_;
  render_.videoWorker.requestRenderingFrame(
      Render::RenderTaskType::EditPreview, sceneId, frame,
      [handOver, edit, render](int32_t f, Media::RenderBuffer& buffer, Anchor::AnchorList& list) {
        onVideoRendered(*handOver, *edit, *render, f, buffer, list);
      });
  // The meter is set to follow playback alone, so the sound at the cursor is not needed. The
  // picture has already been requested at this point.
  if (player.settings.LevelMeterOnlyPlayback != 0) return;
  render_.audioWorker.requestRenderingAudio(
      Render::RenderTaskType::EditPreview, sceneId, frame,
      [handOver](int32_t f, Media::AudioBuffer& buffer) { onAudioRendered(*handOver, f, buffer); });
}

// Appends the XY grid to the frame's anchors as two-point lines. Coordinates run from -1 to 1
// across the frame with 0 in the centre, so pixel distances are divided by half the width or
// height. An empty frame is refused first, as it would mean dividing by zero.
void PreviewEditComponent::addGridAnchors(const Edit::Scene& scene, int32_t width, int32_t height,
                                          Anchor::AnchorList& list) {
  const float hw = static_cast<float>(width) / 2;
  const float hh = static_cast<float>(height) / 2;
  if (hw <= 0 || hh <= 0) return;
  const auto line = [&list](float x0, float y0, float x1, float y1) {
    Anchor::AnchorItem& item = list.items.emplace_back(13, 0x4000000, nullptr, nullptr, 0);
    item.points = {{x0, y0}, {x1, y1}};
    // The end points double as snap points.
    item.snapPoints = item.points;
  };
  const auto vertical = [&line](float x) { line(x, -1, x, 1); };
  const auto horizontal = [&line](float y) { line(-1, y, 1, y); };
  const auto regular = [](int32_t spacing, float half, const auto& add) {
    // Spacings of 7 pixels or less draw nothing, not even the centre line. The test also keeps 0
    // and negative values out of the loop below, whose condition would otherwise hold on every
    // pass.
    if (spacing <= 7) return;
    add(0.0f);
    // Lines go outwards from the centre in pairs. For a width of 1920 and a spacing of 100, half
    // is 960: k = 9 gives 0.9375 and is drawn, k = 10 gives 1.04 and ends the loop.
    for (int32_t k = 1; static_cast<float>(k) * static_cast<float>(spacing) / half <= 1; ++k) {
      const float v = static_cast<float>(k) * static_cast<float>(spacing) / half;
      add(v);
      add(-v);
    }
  };
  regular(scene.gridWidth, hw, vertical);
  regular(scene.gridHeight, hh, horizontal);
  // Extra positions count from the left or top edge, or from the far edge when negative.
  const auto extra = [](int32_t p, float half) {
    // With half = 960, position 100 gives 100 / 960 - 1, about -0.896, and -100 gives about
    // +0.896. Zero counts as the near edge.
    return p >= 0 ? static_cast<float>(p) / half - 1 : static_cast<float>(p) / half + 1;
  };
  for (int32_t p : scene.gridX) {
    const float x = extra(p, hw);
    // Positions beyond the frame are dropped instead of being clamped to its edge.
    if (x >= -1 && x <= 1) vertical(x);
  }
  for (int32_t p : scene.gridY) {
    const float y = extra(p, hh);
    // Extra rows are counted from the top, while the vertical axis of the anchors points up, hence
    // the sign change: 100 pixels down in a 1080 high frame is y = -0.815 and is drawn at +0.815.
    // The regular rows are symmetric and need no such change.
    if (y >= -1 && y <= 1) horizontal(-y);
  }
}

// Completion of a preview picture, run on the render worker. It touches nothing of the window
// itself, just the record and the services passed in.
void PreviewEditComponent::onVideoRendered(HandOver& handOver, Edit::EditService& edit, Render::RenderService& render,
                                           int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList& list) {
  // The read scope of the frame is open here: the scene does not change under us.
  if (render.videoWorker.settings.values.GridXY != 0 && edit.currentScene) {
    // The grid has to join the list before handOverAnchors() below, which empties it.
    addGridAnchors(*edit.currentScene, static_cast<int32_t>(buffer.width), static_cast<int32_t>(buffer.height), list);
  }
  // Pixels and anchors are stored under separate mutexes, one after the other, and the event is
  // posted last, so that the UI thread finds both in place when it handles the event.
  Media::readBackRenderBuffer(buffer, handOver.frame.mutex, handOver.frame.image);
  handOverAnchors(handOver.anchors, list);
  Event::HandOffQueue::instance().post(Event::EventCommandType::EditVideoRendered, frame);
}

// Swaps the vectors instead of copying the items, which keeps the lock short. The changed flag is
// set under the same lock, so a reader holding it sees the new items and the flag together.
void PreviewEditComponent::handOverAnchors(Anchor::AnchorList& shared, Anchor::AnchorList& list) {
  std::lock_guard lock(shared.mutex);
  // Items handed over before and never shown go now; the worker keeps an empty vector.
  shared.clear();
  std::swap(shared.items, list.items);
  shared.changed = true;
}

// Peak and RMS of one channel, both converted to decibels. The samples 0.5 and -0.5 give a peak of
// 0.5 and an RMS of sqrt(0.5 / 2) = 0.5. With no samples, both values handed to toDecibel() are 0.
void PreviewEditComponent::measureChannel(const float* samples, uint32_t count, float& peakDb, float& rmsDb) {
  float peak = 0;
  double squares = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // A negative-going signal is as loud as a positive one.
    peak = std::max(peak, std::fabs(samples[i]));
    // Summed in double, because a long run of small squares would lose precision in a float.
    squares += static_cast<double>(samples[i]) * samples[i];
  }
  const float rms = squares > 0 ? static_cast<float>(std::sqrt(squares / std::max<uint32_t>(count, 1))) : 0.0f;
  peakDb = Render::LevelMeter::toDecibel(peak);
  rmsDb = Render::LevelMeter::toDecibel(rms);
}

// Fills both meter channels whatever the buffer holds: a mono buffer is measured for each side,
// channels after the second are ignored, and a buffer with no channels leaves both sides at -60
// dB.
Render::LevelRecord PreviewEditComponent::measureLevels(const Media::AudioBuffer& buffer) {
  Render::LevelRecord level;
  level.frame = 0;
  for (int32_t c = 0; c < 2; ++c) {
    const int32_t source = buffer.channels > 1 ? c : 0;
    float peak = -60, rms = -60;
    if (buffer.channels > 0) measureChannel(buffer.getChannel(source), buffer.samples, peak, rms);
    level.channels[static_cast<size_t>(c)] = {peak, rms, peak, rms};
  }
  return level;
}

// Measuring takes place before the lock is taken, and the lock is released before the event is
// posted, so the UI thread waits for no more than a copy of the record.
void PreviewEditComponent::onAudioRendered(HandOver& handOver, int32_t frame, const Media::AudioBuffer& buffer) {
  const Render::LevelRecord level = measureLevels(buffer);
  {
    std::lock_guard lock(handOver.levels.mutex);
    handOver.levels.level = level;
  }
  Event::HandOffQueue::instance().post(Event::EventCommandType::EditAudioRendered, frame);
}

// Handles two sources. A preview frame comes from the hand-over record with its anchors; a
// playback frame is fetched from the player and shown without them.
void PreviewEditComponent::onVideoFrameReady(Render::RenderTaskType type, int32_t) {
  if (hidden_) return;
  if (type == Render::RenderTaskType::EditPreview) {
    picture_.updateFrame(handOver_->frame, &handOver_->anchors);
    if (const auto& hook = histogramHook()) hook(handOver_->frame);
    return;
  }
  const Render::MoviePlayer& player = render_.player;
  // A playback event can arrive when the player has stopped or is playing something else. It is
  // ignored then, so that it does not replace the preview picture.
  if (type != Render::RenderTaskType::EditPlayback || !player.isPlaying() ||
      player.playType() != Render::RenderTaskType::EditPlayback) {
    return;
  }
  // The player may have no picture at the front; the old one stays, while the navigation bar and
  // the meter still move on.
  if (const Media::ImageBuffer* image = player.frontVideoImage()) picture_.updateFrameWithoutAnchors(*image);
  navigateControl_.updateFrame();
  if (player.settings.VisibleLevelMeter != 0) {
    meterControl_.level = render_.player.getPlayingFrame();
    meterControl_.paint();
  }
}

// The settings are tested again here, since they may have been switched between the request and
// the arrival of the result.
void PreviewEditComponent::onAudioReady(Render::RenderTaskType type, int32_t) {
  if (hidden_ || type != Render::RenderTaskType::EditPreview || render_.player.settings.LevelMeterOnlyPlayback != 0) {
    return;
  }
  if (render_.player.settings.VisibleLevelMeter == 0) return;
  {
    // The lock covers the copy alone. Painting happens after it is released, so the audio worker
    // is not held up by drawing.
    std::lock_guard lock(handOver_->levels.mutex);
    meterControl_.level = handOver_->levels.level;
  }
  meterControl_.paint();
}

// Acts on the end of the edit playback, putting the meter back to an empty record so that the last
// played level does not remain on display.
void PreviewEditComponent::onPlaybackState(Render::RenderTaskType type, bool playing) {
  if (type != Render::RenderTaskType::EditPlayback || playing) return;
  meterControl_.level = Render::LevelRecord{};
  meterControl_.paint();
}

// ---- window ----

void PreviewEditComponent::onWheel(int32_t, int32_t, int32_t delta) {
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  if (mouse && mouse->system().isKeyDown(Platform::VirtualKey::Control)) {
    picture_.stepZoom(delta);
    return;
  }
  if (!edit_.currentScene) return;
  const int32_t cursor = edit_.currentScene->cursorFrame;
  edit_.setCursorFrame(delta > 0 ? cursor - 1 : cursor + 1);
}

void PreviewEditComponent::setVisible(bool visible) {
  // Must be set before the request at the end, which does nothing while hidden_ is true. Hiding
  // therefore requests no frame, and showing renders the one at the cursor.
  hidden_ = !visible;
  WindowClient::setVisible(visible);
  requestPreviewFrame(edit_.currentScene ? edit_.currentScene->cursorFrame : 0);
}

// Gives the meter's strip to the picture when the meter is hidden, by setting the picture's width
// offset to 0 instead of -meterWidth_. Both values have to be set before layoutChildren() places
// the controls.
void PreviewEditComponent::layout() {
  const bool meter = render_.player.settings.VisibleLevelMeter != 0;
  picture_.anchorW = meter ? -meterWidth_ : 0;
  meterControl_.visible = meter;
  Window::WindowControl::layoutChildren(list_);
}

void PreviewEditComponent::paint() {
  if (hidden_ || hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  // The scope takes edges, not a size, hence left + width and top + height. The three controls
  // paint while it is open.
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  picture_.paint();
  meterControl_.paint();
  navigateControl_.paint();
}

void PreviewEditComponent::recreateClient() {
  System::Singleton<PreviewEditComponent>::recreateInstance();
  // The window is fetched again after the rebuild, because a pointer obtained earlier would refer
  // to the old instance. setVisible() also requests its first frame.
  instance()->setVisible(true);
}

// Toggles the meter, despite the name. The log line comes before the change and so prints the
// value about to be set. layout() has to run before paint(), as the picture's width depends on the
// setting.
void PreviewEditComponent::setVisibleLevelMeter() {
  int32_t& visible = render_.player.settings.VisibleLevelMeter;
  System::Log::info("Component::PreviewEditComponent::setVisibleLevelMeter", "set visible level meter enable=%d",
                    visible == 0 ? 1 : 0);
  visible = visible == 0 ? 1 : 0;
  layout();
  paint();
}

// Renders the cursor frame once more as a one-off, so the preview's own hand-over record is left
// alone. The callback captures no window pointer and can finish after the window has been rebuilt.
void PreviewEditComponent::copyImageToClipboard(bool withAlpha) {
  if (!edit_.currentScene) return;
  render_.videoWorker.requestRenderingFrame(
      Render::RenderTaskType::OneOff, edit_.currentScene->id, edit_.currentScene->cursorFrame,
      [withAlpha](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
        // Read into an image of its own and posted, never sent: this thread holds the frame's read
        // scope, and the UI thread may be waiting for the model lock.
        auto image = std::make_shared<Media::ImageBuffer>();
        // readBackRenderBuffer() expects a mutex. A local one is enough, since no other thread
        // knows this image yet.
        std::mutex mutex;
        Media::readBackRenderBuffer(buffer, mutex, *image);
        System::Clipboard::Image* clip = makeClipboardImage(std::move(image), withAlpha);
        // An accepted post passes ownership of the picture to the receiving side. If the queue
        // refuses it, nobody else will free it, so it is deleted here.
        if (!Event::HandOffQueue::instance().post(Event::EventCommandType::SetClipboardImage,
                                                  reinterpret_cast<intptr_t>(clip))) {
          delete clip;
        }
      });
}

// ---- context menu ----

void PreviewEditComponent::showContextMenu(int32_t x, int32_t y) {
  // The click selection comes first because the menu below is built from the selection: a right
  // click on an unselected object's anchor offers the commands for that object.
  if (const std::shared_ptr<Edit::Object> target = anchorObjectAt(x, y)) {
    edit_.clickSelectObject(this, target, edit_.ClickAnchorObjectSelectGroup != 0);
  }
  Window::PopupMenu menu;
  const std::shared_ptr<Edit::Scene> scene = edit_.currentScene;
  if (!scene || scene->selection.objects.empty()) {
    menu.insertEntries(
        {{L"貼り付け", !edit_.objectClipboard.objects.empty(), [] { Edit::EditCommand::pasteObject(); }}});
  } else {
    Window::PopupCommandMenu commands(menu);
    edit_.updateCutMenu(commands);
    menu.insertSeparator();
    // Copied into the menu actions, so the section commands apply to the frame at which the menu
    // was opened.
    const int32_t cursor = scene->cursorFrame;
    menu.insertEntries({
        {L"中間点を追加", true, [cursor] { Edit::EditCommand::createSection(cursor); }},
        {L"中間点を削除", true, [cursor] { Edit::EditCommand::deleteSection(cursor); }},
        {},
    });
    edit_.updateGroupMenu(commands);
    menu.insertSeparator();
    if (Edit::EditCommand::canFitMediaToScreen()) {
      menu.insertItem(L"メディアを画面にフィット", [] { Edit::EditCommand::fitMediaToScreen(); });
      menu.insertSeparator();
    }
  }
  const Edit::RenderVideoDisplay& display = render_.videoWorker.settings.values;
  // The switches are read once here and captured by value. Each action sets the opposite of the
  // state shown by its check mark.
  const bool grid = display.GridXY != 0, cameraGrid = display.CameraGrid != 0;
  const bool freeView = display.CameraFreeView != 0, clipping = display.VisibleClippingObject != 0;
  menu.insertEntries({
      {L"クリップボードにイメージをコピー", true, [this] { copyImageToClipboard(false); }},
      {L"クリップボードにイメージをコピー(背景透過)", true, [this] { copyImageToClipboard(true); }},
      {},
      {L"グリッド(XY軸)の表示", true, [grid] { Edit::EditCommand::setGridXY(!grid); }, grid},
      {L"グリッド(カメラ制御)の表示", true, [cameraGrid] { Edit::EditCommand::setCameraGrid(!cameraGrid); },
       cameraGrid},
      {L"編集視点(カメラ制御)表示", true, [freeView] { Edit::EditCommand::setCameraFreeView(!freeView); }, freeView},
      {L"クリッピングオブジェクトの視覚化", true,
       [clipping] { Edit::EditCommand::setVisibleClippingObjectView(!clipping); }, clipping},
      {L"音量レベルメーターの表示(プレビュー)", true, [this] { setVisibleLevelMeter(); },
       render_.player.settings.VisibleLevelMeter != 0},
      {},
  });
  {
    // The block ends the submenu's lifetime before the next entry goes into the parent menu; the
    // options submenu below is handled alike.
    Window::BaseMenu zoom(menu, L"拡大表示");
    picture_.addZoomMenu(zoom);
  }
  menu.insertSeparator();
  {
    Window::BaseMenu options(menu, L"オプション");
    buildOptionsMenu(options);
  }
  appendWindowMenu(menu);
  menu.show();
}

// Finds the object whose anchor lies under the point, or null, in which case showContextMenu()
// leaves the selection unchanged.
std::shared_ptr<Edit::Object> PreviewEditComponent::anchorObjectAt(int32_t x, int32_t y) {
  // With Ctrl held the menu acts on the selection as it is.
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  if (mouse && mouse->system().isKeyDown(Platform::VirtualKey::Control)) return nullptr;
  PreviewVideoControl& video = picture_.video;
  // The point is relative to this window, while findAnchorAt() wants the video control's pixels.
  // With rect().left = 10 and the control at 30, x = 100 becomes 80.
  const int32_t vx = x + rect().left - video.controlRect.left;
  const int32_t vy = y + rect().top - video.controlRect.top;
  Anchor::AnchorItem* hit = video.findAnchorAt(vx, vy);
  if (!hit) return nullptr;
  if (hit->id == kCurrentValue) return hit->object;
  if (hit->id > kLastSectionPoint) return nullptr;
  // A section point does not serve as the source of the object here. The item for the current
  // value of the same effect is looked up instead; without one there is no target.
  for (Anchor::AnchorItem* item : video.effectItems()) {
    if (item->id == kCurrentValue && item->effectPointer == hit->effectPointer) return item->object;
  }
  return nullptr;
}

void PreviewEditComponent::buildOptionsMenu(Window::BaseMenu& options) {
  // A switch of the preview's settings; refresh: it changes the picture.
  const auto flip = [this](int32_t& value, bool refresh) {
    // Capturing value by reference binds to the setting itself, not to the parameter of flip, so
    // the action stays valid after flip has returned. The settings have to outlive the menu.
    return [this, &value, refresh] {
      value = value == 0 ? 1 : 0;
      if (refresh) requestPreviewFrame(edit_.currentScene ? edit_.currentScene->cursorFrame : 0);
    };
  };
  Render::MoviePlayer::Settings& player = render_.player.settings;
  options.insertEntries({
      {L"グリッド(XY軸)の設定", true, [] { Dialog::GridDialog().show(); }},
      {L"グリッド(カメラ制御)の設定", true, [this] { showGridCameraDialog(); }},
      {L"音量レベルメーターの設定", true, [this] { showLevelMeterDialog(); }},
      {},
      {L"再生中のみ音量レベルメーターを反映", true,
       [this] {
         int32_t& only = render_.player.settings.LevelMeterOnlyPlayback;
         // Changed before the request below, because requestPreviewFrame() reads this setting to
         // decide whether to render sound. Switching the option off fetches the level at the
         // cursor; switching it on empties the meter.
         only = only == 0 ? 1 : 0;
         if (only == 0) {
           requestPreviewFrame(edit_.currentScene ? edit_.currentScene->cursorFrame : 0);
         } else {
           meterControl_.level = Render::LevelRecord{};
           meterControl_.paint();
         }
       },
       player.LevelMeterOnlyPlayback != 0},
      {L"シングルクリックでオブジェクトをフォーカス(プレビュー)", true, flip(edit_.SingleClickFocusAnchorObject, false),
       edit_.SingleClickFocusAnchorObject != 0},
      {L"クリック時にオブジェクトのグループを選択(プレビュー)", true, flip(edit_.ClickAnchorObjectSelectGroup, false),
       edit_.ClickAnchorObjectSelectGroup != 0},
      {L"オブジェクトのスナップ(プレビュー)", true, flip(edit_.AnchorObjectMoveSnap, false),
       edit_.AnchorObjectMoveSnap != 0},
      {L"選択オブジェクトのアンカーを優先", true, flip(edit_.PrioritizeFocusObjectAnchor, false),
       edit_.PrioritizeFocusObjectAnchor != 0},
      {L"マウスホバー時に対象以外のアンカーを非表示", true, flip(edit_.MouseHoverHideOtherAnchor, false),
       edit_.MouseHoverHideOtherAnchor != 0},
      {L"オブジェクトの移動軌跡に点を表示", true, flip(edit_.DisplayObjectMovePoint, true),
       edit_.DisplayObjectMovePoint != 0},
      {L"区間のアンカー表示をオブジェクトの中心位置にする", true, flip(edit_.DisplayObjectCenterAnchor, true),
       edit_.DisplayObjectCenterAnchor != 0},
      {L"ショートカットキー操作の再生はシーン再生を優先", true, flip(ShortcutScenePlaybackPriority, false),
       ShortcutScenePlaybackPriority != 0},
  });
}

void PreviewEditComponent::showGridCameraDialog() {
  // Held for the whole dialog: the values go to the scene they were read from, which the shared
  // pointer keeps alive.
  const std::shared_ptr<Edit::Scene> shown = edit_.currentScene;
  if (!shown) return;
  GridCameraDialog dialog(Window::translateMenuText(L"グリッド(カメラ制御)の設定"));
  Dialog::DialogItemNumber* step = dialog.addNumber(L"表示間隔", static_cast<double>(shown->gridStep), 1.0, 10000.0);
  Dialog::DialogItemNumber* range =
      dialog.addNumber(L"表示範囲", static_cast<double>(shown->gridRange), 10.0, 100000.0);
  // A dialog that is not confirmed leaves scene and settings as they were. The items belong to the
  // dialog and are read while it still exists.
  if (!dialog.create(0)) return;
  {
    // The scene is written inside an edit scope, and the block closes that scope before the
    // settings are stored.
    Edit::UpdateSection scope = edit_.beginEdit();
    scope.notifyObjectChanged = true;
    shown->gridStep = static_cast<float>(step->value);
    shown->gridRange = static_cast<float>(range->value);
  }
  if (Setting::SettingService* settings = Setting::SettingService::instance()) {
    settings->GridStep = static_cast<float>(step->value);
    settings->GridRange = static_cast<float>(range->value);
  }
}

void PreviewEditComponent::showLevelMeterDialog() {
  Render::MoviePlayer::Settings& s = render_.player.settings;
  LevelMeterDialog dialog(Window::translateMenuText(L"音量レベルメーターの設定"));
  Dialog::DialogItemInteger* red =
      dialog.addInteger(L"音量レベル(赤)のしきい値 [dB]", s.LevelMeterThresholdRed, -60, 0);
  Dialog::DialogItemInteger* yellow =
      dialog.addInteger(L"音量レベル(黄)のしきい値 [dB]", s.LevelMeterThresholdYellow, -60, 0);
  if (!dialog.create(0)) return;
  // Both thresholds are taken over together after confirmation, each limited to -60 to 0 dB by its
  // field.
  s.LevelMeterThresholdRed = red->value;
  s.LevelMeterThresholdYellow = yellow->value;
  layout();
  paint();
}

// ---- drops ----

std::wstring PreviewEditComponent::dropText(const std::vector<std::wstring>& files) const {
  // An empty list has to be turned away first, since std::all_of is true for no elements and would
  // announce an installation.
  if (files.empty()) return {};
  if (files.size() == 1 && extensionOf(files[0]) == L"knl2") return L"言語ファイルを設定";
  // The order of the tests follows onDrop(), so the hint matches the action. One file of another
  // kind among plugins makes this test fail, and the first file then decides the text.
  if (std::all_of(files.begin(), files.end(), isInstallable)) return L"プラグイン・スクリプトのインストール";
  const std::wstring ext = extensionOf(files[0]);
  if (ext == L"knp2") return L"プロジェクトを開く";
  Effect::EffectService* effects = Effect::EffectService::instance();
  if (ext == L"object" || (effects && effects->isMediaFile(files[0]))) return L"レイヤーに追加";
  if (const std::shared_ptr<Plugin::InputPlugin> handler = Plugin::InputService::fileDropHandler(ext)) {
    return Window::translateMenuText(handler->name.c_str());
  }
  return {};
}

bool PreviewEditComponent::onDragOver(int32_t, int32_t, Window::DropRequest& request) {
  const std::wstring text = dropText(request.files);
  // No text means that nothing here accepts the files, and the drag is refused.
  if (text.empty()) return false;
  Window::ToolTips::showAtCursor(text, 0);
  return true;
}

bool PreviewEditComponent::onDrop(int32_t, int32_t, Window::DropRequest& request) {
  // Takes down the hint that onDragOver() put at the cursor.
  Window::ToolTips::hide();
  return onDrop(request.files);
}

bool PreviewEditComponent::onDrop(const std::vector<std::wstring>& files) {
  if (files.empty()) return false;
  if (files.size() == 1 && extensionOf(files[0]) == L"knl2") {
    Translate::TranslateService::get().registerLanguageFile(files[0]);
    return true;
  }
  if (std::all_of(files.begin(), files.end(), isInstallable)) {
    if (Plugin::ModuleService* modules = Plugin::ModuleService::instance())
      modules->requestInstallPluginScriptFile(files);
    return true;
  }
  // A project in first place is opened and the other files are ignored. The result of loading is
  // passed on.
  if (extensionOf(files[0]) == L"knp2") {
    return edit_.loadProject(files[0], {.askSave = true, .adoptPath = true});
  }
  // Has to come before the scene and its cursor are read, since it may change the settings of the
  // scene the files are going into.
  if (edit_.shouldAdjustSceneByDropFile(files.size())) edit_.updateSceneSetting(files[0]);
  const std::shared_ptr<Edit::Scene> scene = edit_.currentScene;
  if (!scene) return false;
  const int32_t frame = scene->cursorFrame;
  // Searched once for the first file; each later file goes one layer further down. Three files
  // starting at layer 2 go to 2, 3 and 4.
  int32_t layer = findFreeLayer(*scene, frame);
  Effect::EffectService* effects = Effect::EffectService::instance();
  for (const std::wstring& file : files) {
    if (extensionOf(file) == L"object") {
      Edit::EditCommand::loadObjectAlias(file, layer, frame);
    } else if (const std::optional<std::wstring> name = effects ? effects->getEffectNameForFile(file) : std::nullopt) {
      // Placed in the first free frames at or after the cursor, never over an object.
      Edit::EditCommand::createObject(*name, layer, frame, Edit::EditCommand::makeFileDropCallback(file));
      // The new object is the focus, so with nothing selected the check looks at it alone.
      const EditComponent* timeline = EditComponent::instance();
      if (timeline && timeline->SeparateVideoAudio && Edit::EditCommand::canSeparateAudioObject()) {
        Edit::EditCommand::separateAudioObject();
      }
    } else if (const std::shared_ptr<Plugin::InputPlugin> handler =
                   Plugin::InputService::fileDropHandler(extensionOf(file))) {
      handler->fileDrop(file, layer, frame);
    } else {
      // Stops at the first file that nothing handles. Files before it stay placed, later ones are
      // not looked at.
      Dialog::postNotice(L"このファイルには対応していません");
      return false;
    }
    ++layer;
  }
  return true;
}

}  // namespace Component
