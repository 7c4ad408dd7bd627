/*
 * Plays a scene chosen by id: a hook turns the id into a scene, and frames and sound come from the
 * caches under the scene's source name. Length and frame rate are published together with the
 * media generation they were worked out for. Both video slots call updateInformation before they
 * ask the cache, so a new generation makes them work these out again. An id of 0 means no scene
 * and gives neither picture nor sound.
 */
#include "effects/objects/SceneLoad.h"

#include "effect/ItemControlSetup.h"
#include "effect/MessageHost.h"
#include "effects/objects/AudioLoad.h"
#include "graphics/ResourceBuffer.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/cache/CacheKeys.h"
#include "render/cache/MediaFileHooks.h"
#include "render/cache/VramCache.h"

namespace Effect {

namespace {

// An unset hook gives null just as id 0 does, so callers test for one case.
std::shared_ptr<Edit::Scene> findScene(int32_t id) {
  if (id == 0) return nullptr;
  const auto& find = Cache::MediaFileHooks::instance().findScene;
  return find ? find(id) : nullptr;
}

}  // namespace

SceneLoad::SceneLoad()
    : EffectBase(L"シーン", EffectKind::Input, EffectMedia::VideoAudio, EffectMenuClass::VideoAudio) {
  initialize(InputMediaKind::Video, position, speed, nullptr, &loop);
  scene.reportsEvents = true;
}

std::shared_ptr<EffectBase> SceneLoad::create() const { return std::make_shared<SceneLoad>(); }

std::wstring SceneLoad::sourceName() const { return Cache::makeSceneSourceName(scene.value); }

bool SceneLoad::updateInformation(const Edit::Scene*) {
  // The generation is read before the scene, so a change made during the calculation leaves an
  // older stamp and the next call calculates again.
  const uint32_t generation = Cache::mediaGeneration();
  const MediaInformation current = information();
  // A failed lookup is kept too: its duration of 0 returns false here without another search until
  // the generation changes.
  if (current.generation == generation) return current.duration != 0;
  MediaInformation info;
  info.hasVideo = info.hasAudio = true;
  info.generation = generation;
  if (const std::shared_ptr<Edit::Scene> s = findScene(scene.value)) {
    const auto [rate, scale] = sceneRate(s.get());
    // lastFrame is an index, hence the + 1: lastFrame 299 at rate 30, scale 1 gives 300 * 1 / 30 =
    // 10 seconds.
    info.duration = static_cast<double>(s->lastFrame + 1) * scale / rate;
    info.frameRate = static_cast<double>(rate) / scale;
  }
  publishInformation(info);
  return info.duration != 0;
}

std::shared_ptr<Media::ResourceBuffer> SceneLoad::inputVideo(EffectContext& context) {
  if (!cacheService || !updateInformation(nullptr) || scene.value == 0) return nullptr;
  const auto frame = cacheService->image.getFrame(sourceName(), 0, getVideoPosition(context));
  return Cache::makeResourceBuffer(frame, Media::YUVParameters{});
}

void SceneLoad::preInputVideo(EffectContext& context) {
  if (!cacheService || !updateInformation(nullptr) || scene.value == 0) return;
  // Name, track and position must match those in inputVideo, or the frame loaded ahead is not the
  // one asked for.
  cacheService->image.preLoadFrame(sourceName(), 0, getVideoPosition(context));
}

std::shared_ptr<Media::AudioBuffer> SceneLoad::inputAudio(EffectContext& context) {
  if (scene.value == 0) return nullptr;
  return readSourceAudio(cacheService, *this, sourceName(), 0, context);
}

void SceneLoad::preInputAudio(EffectContext& context) {
  if (scene.value != 0) preloadSourceAudio(cacheService, *this, sourceName(), 0, context);
}

std::wstring SceneLoad::getDisplayName() {
  if (const std::shared_ptr<Edit::Scene> s = findScene(scene.value)) {
    if (!s->name.empty()) return s->name;
  }
  return EffectBase::getDisplayName();
}

uint32_t SceneLoad::getSourceSize() {
  const std::shared_ptr<Edit::Scene> s = findScene(scene.value);
  if (!s) return 0;
  // Height goes in the upper 16 bits and width in the lower: 1920 x 1080 gives 0x04380780.
  return static_cast<uint32_t>(s->height) << 16 | (static_cast<uint32_t>(s->width) & 0xFFFF);
}

bool SceneLoad::isReferenceScene(const Edit::Scene& other) { return scene.value != 0 && scene.value == other.id; }

// Inverts playback: for a range of 2 to 10 seconds at speed 200, frame 180 of a 30 fps scene is t
// = 6, so time = (6 - 2) / 2 = 2. On false, time is left untouched.
bool SceneLoad::getReferenceSceneTime(const Edit::Scene& other, int32_t frame, double& time) {
  if (!positionIsRange() || !speedIsConstant()) return false;
  const double v = speed.valueAt(0) / 100;
  // Refuses stopped and reversed playback; the negated form also refuses NaN.
  if (!(v > 0)) return false;
  const auto [rate, scale] = sceneRate(&other);
  const double t = static_cast<double>(frame) * scale / rate;
  const double a = position.valueAt(0);
  const double b = position.valueAt(1);
  if (!(a <= t && t <= b)) return false;
  time = (t - a) / v;
  return true;
}

void SceneLoad::setupItemControl(ItemControlSetup& setup) {
  setup.setHoverCallback(scene, [this] {
    EffectItemEvent event;
    event.kind = ItemEventKind::FileHover;
    onItemEvent(event);
  });
}

bool SceneLoad::onItemEvent(EffectItemEvent& event) {
  switch (event.kind) {
    case ItemEventKind::Changed:
      if (event.item == &speed) return onSpeedChanged(event);
      // The generation does not depend on which scene is chosen, so without this the old scene's
      // length would still count as current.
      invalidateInformation();
      if (!updateInformation(nullptr)) return false;
      fitObjectLength(event, true);
      return true;
    case ItemEventKind::Split:
    case ItemEventKind::DragStart:
    case ItemEventKind::DragEnd: return onObjectRangeChanged(event);
    case ItemEventKind::FileHover:
      if (const std::shared_ptr<Edit::Scene> s = findScene(scene.value)) {
        showToolTip(s->getInformationText());
        return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace Effect
