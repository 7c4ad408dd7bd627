/*
 * Serves a video file's picture, sound and waveform out of the cache service and offers a
 * colour-conversion menu on the file item. The picture slots first bring the media information up
 * to date, then ask for the frame by path, chosen track and position. The last converted picture
 * is remembered under shownMutex_, so rendering the same decoded frame again can skip the
 * conversion. Edits arrive through onItemEvent(), which sends changes to onChanged() and
 * afterwards refreshes the stored sound flag if the file changed.
 */
#include "effects/objects/MovieLoad.h"

#include "effect/ItemControlSetup.h"
#include "effects/objects/AudioLoad.h"
#include "graphics/ResourceBuffer.h"
#include "project/EditCommand.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"
#include "render/CacheService.h"
#include "render/cache/MediaFileHooks.h"

namespace Effect {

namespace {

constexpr const wchar_t* kColorSpaceButton = L"YUVの設定";

// The current scene's focus object when the edit service exists.
std::shared_ptr<Edit::Object> focusObject() {
  Edit::EditService* edit = Edit::EditService::instance();
  if (!edit || !edit->currentScene) return nullptr;
  return edit->currentScene->focusObject();
}

}  // namespace

MovieLoad::MovieLoad()
    : EffectBase(L"動画ファイル", EffectKind::Input, EffectMedia::VideoAudio, EffectMenuClass::VideoAudio),
      filter_(mediaFileFilter(Cache::MediaFileFilter::Video)) {
  // The shared movie logic is handed this effect's own items here, in the body, because members
  // are built only after the base classes.
  initialize(InputMediaKind::Video, position, speed, &file, &loop);
  ownPictureOnly = true;
  trackItem = &track;
  track.reportsEvents = true;
  track.disabled = true;
}

std::shared_ptr<EffectBase> MovieLoad::create() const { return std::make_shared<MovieLoad>(); }

std::shared_ptr<Media::ResourceBuffer> MovieLoad::inputVideo(EffectContext& context) {
  if (!cacheService || !updateInformation(nullptr)) return nullptr;
  const auto frame = cacheService->image.getFrame(file.path, getChosenTrack(), getVideoPosition(context));
  if (!frame) return nullptr;
  // Copied once, so the lookup, the conversion and the record below all use the same pair of
  // values even if the menu changes yuv meanwhile.
  const Media::YUVParameters conversion{yuv.colorSpace, yuv.range};
  {
    // The lock covers the lookup and, later, the record, but not the conversion between them. Two
    // workers that miss together both convert, and the last to finish is the one remembered.
    std::lock_guard lock(shownMutex_);
    // Locking the weak pointer before comparing matters: a frame that has died yields null, so a
    // new frame at the same address can't pass for the old one.
    if (shown_.frame.lock() == frame && shown_.colorSpace == conversion.colorSpace &&
        shown_.range == conversion.range) {
      if (std::shared_ptr<Media::ResourceBuffer> kept = shown_.picture.lock()) return kept;
    }
  }
  std::shared_ptr<Media::ResourceBuffer> picture = Cache::makeResourceBuffer(frame, conversion, file.path);
  if (!picture) return nullptr;
  // Done before the picture is published through kept and shown_, from where other renders can
  // reach it.
  picture->makeShared();
  cacheService->kept.keep(picture);
  std::lock_guard lock(shownMutex_);
  shown_ = ShownPicture{frame, conversion.colorSpace, conversion.range, picture};
  return picture;
}

// Queues the frame with the same path, track and position that inputVideo() will ask for; a
// difference between the two would preload the wrong frame. The yuv settings play no part, since
// they apply only after decoding.
void MovieLoad::preInputVideo(EffectContext& context) {
  if (!cacheService || !updateInformation(nullptr)) return;
  cacheService->image.preLoadFrame(file.path, getChosenTrack(), getVideoPosition(context));
}

std::shared_ptr<Media::AudioBuffer> MovieLoad::inputAudio(EffectContext& context) {
  return readSourceAudio(cacheService, *this, file.path, getChosenTrack(), context);
}

void MovieLoad::preInputAudio(EffectContext& context) {
  preloadSourceAudio(cacheService, *this, file.path, getChosenTrack(), context);
}

std::shared_ptr<Media::WaveformBuffer> MovieLoad::getWaveform(EffectContext&) {
  return sourceWaveform(cacheService, *this, file.path, getChosenTrack());
}

float MovieLoad::getWaveformPosition(EffectContext& context) { return mediaWaveformPosition(context); }

// Packs the height into the upper 16 bits and the width into the lower 16: 1920 x 1080 gives
// 0x04380780. The mask keeps a wide value from spilling into the height. 0 means there is no video
// to measure.
uint32_t MovieLoad::getSourceSize() {
  const auto video = openMediaInformation(file.path, InputMediaKind::Video);
  if (!video || !(video->flags & Cache::MediaFileInformation::kHasVideo)) return 0;
  return static_cast<uint32_t>(video->height) << 16 | (static_cast<uint32_t>(video->width) & 0xFFFF);
}

// Query 0 answers from the stored hasSound flag without opening the file; query 1 opens the
// information and counts the audio tracks. Other queries give 0.
int32_t MovieLoad::getTrackInfo(int32_t query) {
  if (query == 0) return file.path.empty() ? 0 : hasSound.value;
  if (query == 1) {
    const auto video = openMediaInformation(file.path, InputMediaKind::Video);
    return video && (video->flags & Cache::MediaFileInformation::kHasAudio) ? video->audioTrackCount : 0;
  }
  return 0;
}

std::wstring MovieLoad::getDisplayName() { return mediaDisplayName(*this); }

bool MovieLoad::acceptDropFile(const std::wstring& path) { return acceptsMediaFile(path); }

void MovieLoad::updateItemState() { updateTrackItemState(); }

void MovieLoad::setupItemControl(ItemControlSetup& setup) {
  attachFileHover(*this, file, setup);
  if (!offersColorSpaceMenu()) return;
  // The menu is built when the button is pressed, so its check marks show the values of that
  // moment.
  setup.addButton(file, kColorSpaceButton, [this] {
    if (const auto& show = MediaObjectHooks::instance().showPopupMenu) show(buildColorSpaceMenu());
  });
}

bool MovieLoad::offersColorSpaceMenu() {
  if (!updateInformation(nullptr)) return false;
  const MediaInformation info = information();
  if (!info.hasVideo || !(info.isYUY2 || info.isYC48)) return false;
  const auto focus = focusObject();
  if (!focus || focus->effects.empty()) return false;
  const EffectBase& first = *focus->effects[0];
  if (first.kind != EffectKind::Input) return false;
  if (first.media == EffectMedia::Video) return true;
  // A video-and-audio input needs a second effect that carries video; a lone input, or one
  // followed by a sound-only effect, gets no button.
  return first.media == EffectMedia::VideoAudio && focus->effects.size() > 1 && hasVideo(focus->effects[1]->media);
}

std::vector<MediaMenuEntry> MovieLoad::buildColorSpaceMenu() {
  const auto entry = [](std::wstring text, bool checked, std::function<void()> choose) {
    MediaMenuEntry e;
    e.text = std::move(text);
    e.checked = checked;
    e.choose = std::move(choose);
    return e;
  };
  MediaMenuEntry spaces;
  spaces.text = L"YUV色空間";
  const std::vector<std::wstring>& names = EffectItemYUV::colorSpaceNames();
  spaces.children.reserve(names.size() + 1);
  spaces.children.push_back(entry(L"自動", yuv.colorSpace == 0, [this] { chooseColorSpace(false, 0); }));
  for (size_t i = 0; i < names.size(); ++i) {
    // 0 belongs to the automatic entry, so name i is stored as i + 1: the first name is 1, the
    // third is 3.
    const int32_t value = static_cast<int32_t>(i) + 1;
    spaces.children.push_back(
        entry(names[i], yuv.colorSpace == value, [this, value] { chooseColorSpace(false, value); }));
  }
  MediaMenuEntry ranges;
  ranges.text = L"YUVレンジ";
  if (information().isYC48) {
    ranges.disabled = true;  // a YC48 source has no range to choose
  } else {
    ranges.children.push_back(entry(L"Limited", yuv.range == 0, [this] { chooseColorSpace(true, 0); }));
    ranges.children.push_back(entry(L"Full", yuv.range == 1, [this] { chooseColorSpace(true, 1); }));
  }
  std::vector<MediaMenuEntry> menu;
  menu.push_back(std::move(spaces));
  menu.push_back(std::move(ranges));
  return menu;
}

void MovieLoad::chooseColorSpace(bool range, int32_t value) {
  const auto focus = focusObject();
  if (!focus) return;
  std::shared_ptr<EffectBase> self;
  for (const auto& effect : focus->effects) {
    // The undo record needs the shared pointer that owns this effect. If the focus has moved to
    // another object since the menu opened, nothing matches and the choice is dropped.
    if (effect.get() == this) self = effect;
  }
  Edit::EditService* edit = Edit::EditService::instance();
  if (!self || !edit) return;
  Edit::UpdateSection scope = edit->beginEdit();
  Edit::EditCommand::setEffectFlags(scope, focus);
  scope.beginUndo();
  // Pushed while yuv still holds the old value; the assignment below overwrites it. The scope
  // lives until the function returns, so the write falls inside it.
  if (Undo::UndoService* undo = Undo::UndoService::instance()) undo->pushEffectUpdate(self);
  if (range) {
    yuv.range = value;
  } else {
    yuv.colorSpace = value;
  }
}

bool MovieLoad::onChanged(EffectItemEvent& event) {
  if (event.item == &speed) return onSpeedChanged(event);
  if (event.item == &track) {
    // The information depends on the chosen track, so it is dropped before being fetched again.
    invalidateInformation();
    return !file.path.empty() && updateInformation(nullptr);
  }
  if (event.scope) {
    if (const auto object = std::dynamic_pointer_cast<Edit::Object>(event.object)) {
      Edit::EditCommand::setEffectFlags(*event.scope, object);
    }
  }
  return onFileItemChanged(event);
}

bool MovieLoad::onItemEvent(EffectItemEvent& event) {
  bool result = false;
  switch (event.kind) {
    case ItemEventKind::Changed: result = onChanged(event); break;
    case ItemEventKind::AudioSeparated:
      // This case returns directly and so skips the hasSound refresh below.
      updateInformation(nullptr);
      track.value = event.value;
      return false;
    default: result = dispatchItemEvent(event); break;
  }
  const bool fileChanged =
      (event.kind == ItemEventKind::Changed && event.item == &file) || event.kind == ItemEventKind::FileGiven;
  if (fileChanged) {
    const MediaInformation info = information();
    // Information from another media generation counts as no sound, so the flag never rests on an
    // outdated reading.
    hasSound.value = info.generation == Cache::mediaGeneration() && info.hasAudio ? 1 : 0;
  }
  return result;
}

}  // namespace Effect
