// What a dropped media file does to the scene settings: the input service's account of the file,
// and the current scene taking a movie's size and rates.
#include <optional>

#include "foundation/Log.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/EffectLookup.h"
#include "project/Scene.h"

namespace Edit {

std::optional<MediaFileInfo> MediaFileInfo::open(const std::wstring& path) {
  const auto& open = EditHooks::instance().openMediaFile;
  if (!open) return std::nullopt;
  return open(path);
}

void MediaFileInfo::applyTo(VideoSetting& video, int32_t& sampleRate) const {
  // A scene with no size or no rate could not be shown or played.
  if (flags & HasVideo) {
    if (width > 0 && height > 0) {
      video.width = width;
      video.height = height;
    }
    if (rate > 0 && scale > 0) {
      video.rate = rate;
      video.scale = scale;
    }
  }
  if ((flags & HasAudio) && audioRate > 0) sampleRate = audioRate;
}

void EditService::updateSceneSetting(const std::wstring& path) {
  if (!currentScene) return;
  EffectLookup* registry = EffectLookup::current();
  if (!registry || registry->getEffectNameForFile(path) != L"動画ファイル") return;
  const std::optional<MediaFileInfo> info = MediaFileInfo::open(path);
  if (!info) return;
  const Scene& current = *currentScene;
  VideoSetting video{current.videoRate, current.videoScale, current.width, current.height, current.background};
  int32_t audioRate = current.audioRate;
  info->applyTo(video, audioRate);

  // A scene setting is not undone: no undo record.
  UpdateSection scope = beginEdit();
  scope.notifySceneChanged = true;
  scope.value = project.displaySceneId;
  Scene& scene = *currentScene;
  scene.videoRate = video.rate;
  scene.videoScale = video.scale;
  scene.width = video.width;
  scene.height = video.height;
  scene.audioRate = audioRate;
  System::Log::info("Edit::EditService::updateSceneSetting", L"update scnene setting");
}

bool EditService::shouldAdjustSceneByDropFile(size_t droppedFiles) const {
  if (!AdjustSceneByDropFile || droppedFiles != 1 || !currentScene) return false;
  const Scene& scene = *currentScene;
  return scene.lastLayer < 1 && scene.lastFrame < 1 && scene.layerEntry(0).objects.empty();
}

}  // namespace Edit
