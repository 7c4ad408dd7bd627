/*
 * Helpers for filters with file, scene and choice items. The accept functions test a dropped path
 * against a file filter and change the item only on a match; the scene functions treat a negative
 * index as no scene.
 */
#include "effects/filters/FilterItems.h"

#include "effect/ReferenceHost.h"
#include "foundation/FileName.h"
#include "project/EditCommand.h"
#include "project/Object.h"
#include "project/UpdateSection.h"
#include "render/cache/MediaFileHooks.h"

namespace Effect::Filter {

std::shared_ptr<const EffectItemSelect::SharedList> choiceList(std::initializer_list<const wchar_t*> names) {
  auto list = std::make_shared<EffectItemSelect::SharedList>();
  int32_t value = 0;
  for (const wchar_t* name : names) list->add(value++, name);
  return list;
}

std::wstring imageFileFilter() {
  // The hook may not be installed; the filter text is then empty.
  const auto& get = Cache::MediaFileHooks::instance().fileFilter;
  return get ? get(Cache::MediaFileFilter::Image) : std::wstring();
}

void setRefreshFlags(EffectItemEvent& event) {
  if (event.kind != ItemEventKind::Changed || !event.scope) return;
  // Events whose object is not an Edit::Object set no flags.
  if (const auto object = std::dynamic_pointer_cast<Edit::Object>(event.object)) {
    Edit::EditCommand::setEffectFlags(*event.scope, object);
  }
}

bool isItemScene(int32_t itemScene, const Edit::Scene& scene) { return itemScene >= 0 && itemScene == scene.id; }

bool hasMediaSource(const EffectItemMediaFile& item) { return !item.path.empty() || item.scene >= 0; }

bool acceptMediaFile(EffectItemMediaFile& item, const std::wstring& path) {
  if (System::FileName::findFilterIndex(item.filter.c_str(), path) == 0) return false;
  item.setFilePath(path);
  return true;
}

bool referenceSceneTime(bool fitted, const Edit::Scene& scene, int32_t frame, double& time) {
  if (fitted) {
    // lastFrame is an index, so one is added to get the length, which also keeps a one-frame scene
    // from dividing by zero: frame 50 of 100 in a 4 second object gives 2 seconds.
    time = static_cast<double>(frame) / (static_cast<double>(scene.lastFrame) + 1) * time;
  } else {
    time = static_cast<double>(frame) * scene.videoScale / scene.videoRate;
  }
  return true;
}

bool acceptMaskFile(EffectItemMaskSelect& mask, const std::wstring& path) {
  ReferenceHost* host = ReferenceHost::current();
  if (!host || System::FileName::findFilterIndex(host->getMediaFileFilter().c_str(), path) == 0) return false;
  mask.setFilePath(path);
  return true;
}

}  // namespace Effect::Filter
