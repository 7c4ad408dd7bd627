// The clipboard and group entries of the command menus and the section point entry states.
#include <algorithm>

#include "project/EditCommand.h"
#include "project/EditCommandAttributes.h"
#include "project/EditCommandClipboard.h"
#include "project/EditCommandObjects.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

namespace {

using ObjectPtr = std::shared_ptr<Object>;

std::vector<ObjectPtr> targetsOf(const std::shared_ptr<Scene>& scene) {
  return scene ? EditCommand::getTargets(*scene) : std::vector<ObjectPtr>{};
}

}  // namespace

void EditService::updateCutMenu(CommandMenu& menu) {
  const bool hasTargets = !targetsOf(currentScene).empty();
  menu.insertItem(L"切り取り", [] { EditCommand::cutObject(false); }, hasTargets);
  menu.insertItem(L"コピー", [] { EditCommand::copyObject(); }, hasTargets);
  menu.insertItem(L"貼り付け", [] { EditCommand::pasteObject(); }, !objectClipboard.objects.empty());
  menu.insertItem(L"削除", [] { EditCommand::deleteObject(); }, hasTargets);
  menu.insertItem(L"複製", [] { EditCommand::duplicateObject(); }, hasTargets);
}

void EditService::updateGroupMenu(CommandMenu& menu) {
  const bool canGroup = currentScene && currentScene->selection.objects.size() >= 2;
  const std::vector<ObjectPtr> targets = targetsOf(currentScene);
  const bool canClear =
      !targets.empty() && std::all_of(targets.begin(), targets.end(), [](const ObjectPtr& o) { return o->group != nullptr; });
  menu.insertItem(L"グループ化", [] { EditCommand::setGroup(); }, canGroup);
  menu.insertItem(L"グループ解除", [] { EditCommand::clearGroup(); }, canClear);
}

bool EditService::canCreateSectionAtCursor() const {
  if (!currentScene) return false;
  const int32_t frame = currentScene->cursorFrame;
  const std::vector<ObjectPtr> targets = targetsOf(currentScene);
  return std::any_of(targets.begin(), targets.end(), [frame](const ObjectPtr& o) { return o->canCreateSection(frame); });
}

bool EditService::canDeleteSectionAtCursor() const {
  if (!currentScene) return false;
  const int32_t frame = currentScene->cursorFrame;
  const std::vector<ObjectPtr> targets = targetsOf(currentScene);
  return std::any_of(targets.begin(), targets.end(), [frame](const ObjectPtr& o) { return o->sectionPointAt(frame) != 0; });
}

}  // namespace Edit
