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

}  // namespace

void EditService::updateCutMenu(CommandMenu& menu) {
  const bool targets = hasTargets();
  menu.insertItem(
      L"切り取り", [] { EditCommand::cutObject(false); }, targets);
  menu.insertItem(
      L"コピー", [] { EditCommand::copyObject(); }, targets);
  menu.insertItem(
      L"貼り付け", [] { EditCommand::pasteObject(); }, hasObjectClipboard());
  menu.insertItem(
      L"削除", [] { EditCommand::deleteObject(); }, targets);
  menu.insertItem(
      L"複製", [] { EditCommand::duplicateObject(); }, targets);
}

void EditService::updateGroupMenu(CommandMenu& menu) {
  menu.insertItem(
      L"グループ化", [] { EditCommand::setGroup(); }, hasMultipleSelection());
  menu.insertItem(
      L"グループ解除", [] { EditCommand::clearGroup(); }, areTargetsGrouped());
}

namespace {

template <typename Predicate>
bool anyTarget(const std::shared_ptr<Scene>& scene, Predicate predicate) {
  if (!scene) return false;
  const Selection& selection = scene->selection;
  if (!selection.objects.empty()) {
    return std::any_of(selection.objects.begin(), selection.objects.end(),
                       [&predicate](const ObjectPtr& o) { return predicate(*o); });
  }
  const ObjectPtr& focus = scene->focusObject();
  return focus && focus->layer >= 0 && predicate(*focus);
}

}  // namespace

bool EditService::canCreateSectionAtCursor() const {
  if (!currentScene) return false;
  const int32_t frame = currentScene->cursorFrame;
  return anyTarget(currentScene, [frame](const Object& o) { return o.canCreateSection(frame); });
}

bool EditService::canDeleteSectionAtCursor() const {
  if (!currentScene) return false;
  const int32_t frame = currentScene->cursorFrame;
  return anyTarget(currentScene, [frame](const Object& o) { return o.sectionPointAt(frame) != 0; });
}

bool EditService::hasTargets() const {
  return anyTarget(currentScene, [](const Object&) { return true; });
}

bool EditService::hasMultipleSelection() const { return currentScene && currentScene->selection.objects.size() >= 2; }

bool EditService::areTargetsGrouped() const {
  return hasTargets() && !anyTarget(currentScene, [](const Object& o) { return o.group == nullptr; });
}

bool EditService::canSplitAtCursor() const {
  if (!currentScene) return false;
  const int32_t frame = currentScene->cursorFrame;
  return anyTarget(currentScene, [frame](const Object& o) { return o.start < frame && frame <= o.end; });
}

}  // namespace Edit
