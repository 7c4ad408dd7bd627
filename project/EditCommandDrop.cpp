// Dropped media files: a scene made for the file on the scene list, and the file handed to the new
// object's input effect wherever a file is dropped.
#include "project/EditCommandDrop.h"

#include <optional>

#include "effect/EffectBase.h"
#include "foundation/FileName.h"
#include "foundation/MessageBox.h"
#include "project/EditCommand.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/EffectLookup.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit::EditCommand {

namespace {

constexpr const wchar_t* kFigureDefinition = L"図形";
// A figure scales to any size: its scene starts at this size, one frame per second.
constexpr int32_t kFigureSceneSize = 256;
// A scene for a file without a picture (its size is taken from the picture when there is one).
constexpr int32_t kMediaSceneSize = 32;

bool refuseFile() {
  Dialog::postNotice(L"このファイルには対応していません");
  return false;
}

}  // namespace

bool dropFile(const std::wstring& path, int32_t before) {
  EditService& service = EditService::get();
  if (!service.currentScene) return false;
  EffectLookup* registry = EffectLookup::current();
  const std::optional<std::wstring> name = registry ? registry->getEffectNameForFile(path) : std::nullopt;
  if (!name) return refuseFile();

  // The background stays transparent.
  VideoSetting video{1, 1, kFigureSceneSize, kFigureSceneSize, {0.0f, 0.0f, 0.0f, 0.0f}};
  int32_t audioRate = service.currentScene->audioRate;
  if (*name != kFigureDefinition) {
    const std::optional<MediaFileInfo> info = MediaFileInfo::open(path);
    if (!info) return refuseFile();
    video.width = kMediaSceneSize;
    video.height = kMediaSceneSize;
    info->applyTo(video, audioRate);
  }

  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  if (!service.createScene(System::FileName::getNameWithoutExtension(expanded), video.width, video.height, video.rate,
                           video.scale, audioRate, video.background, before)) {
    return false;
  }
  createObject(*name, 0, 0, makeFileDropCallback(path));
  return true;
}

CreateCallback makeFileDropCallback(const std::wstring& path) {
  return [path](const std::shared_ptr<Object>& object, UpdateSection& scope) {
    // The input effect sees the scene laid out, with the new object in its layer list and extents.
    scope.scene->relayoutObjects();
    Effect::EffectItemEvent event;
    event.kind = Effect::ItemEventKind::FileGiven;
    event.filePath = path;
    sendInputItemEvent(scope, object, event);
  };
}

}  // namespace Edit::EditCommand
