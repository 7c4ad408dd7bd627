// Names, groups, effect flags, layer toggles and cursor jumps.
#include "project/EditCommandAttributes.h"

#include <algorithm>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "foundation/Log.h"
#include "project/EditCommand.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Group.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"

namespace Edit::EditCommand {

namespace {

using ObjectPtr = std::shared_ptr<Object>;

constexpr uint8_t kFilterKind = 3;
constexpr int32_t kMaxJumpFrame = 2000000000;

Undo::UndoService& undo() { return *Undo::UndoService::instance(); }

// The flags of the commands that change effect flags, then the undo group.
void beginFlagEdit(UpdateSection& scope) {
  scope.updateSettingValue = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
}

void toggleCurrentLayer(bool Layer::*flag) {
  EditService& service = *EditService::instance();
  if (!service.currentScene || service.currentScene->layers.empty()) return;
  UpdateSection scope = service.beginEdit();
  Scene& scene = *scope.scene;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.notifyChanged = true;
  scope.beginUndo();
  const int32_t index = std::clamp(scene.cursorLayer, 0, static_cast<int32_t>(scene.layers.size()) - 1);
  const std::shared_ptr<Layer>& layer = scene.layers[static_cast<size_t>(index)]->layer;
  undo().pushLayerUpdate(layer);
  (*layer).*flag = !((*layer).*flag);
}

void jumpTo(EditService& service, int64_t target) {
  if (target != service.currentScene->cursorFrame) service.setCursorFrame(static_cast<int32_t>(target));
}

}  // namespace

void renameObject(const ObjectPtr& object) {
  EditService& service = *EditService::instance();
  if (!service.currentScene || !object) return;
  std::wstring text = object->name;
  const auto& dialog = EditHooks::instance().nameDialog;
  if (!dialog || !dialog(L"オブジェクト名を変更", text)) return;
  System::Log::info("Edit::EditCommand::renameObject", "rename object layer=%d frame=%d", object->layer, object->start);
  UpdateSection scope = service.beginEdit();
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
  undo().pushObjectUpdate(object);
  object->name = text;
}

void setGroup() {
  EditService& service = *EditService::instance();
  if (!service.currentScene) return;
  const std::vector<ObjectPtr> selected = service.currentScene->selection.objects;
  if (selected.size() < 2) return;
  System::Log::info("Edit::EditCommand::setGroup", "set group object num=%d", static_cast<int>(selected.size()));
  UpdateSection scope = service.beginEdit();
  scope.beginUndo();
  const auto group = std::make_shared<Group>();
  for (const ObjectPtr& object : selected) {
    undo().pushObjectGroup(object);
    object->leaveGroup();
    object->joinGroup(group);
  }
}

void clearGroup() {
  EditService& service = *EditService::instance();
  if (!service.currentScene) return;
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  System::Log::info("Edit::EditCommand::clearGroup", "clear group object");
  UpdateSection scope = service.beginEdit();
  scope.beginUndo();
  for (const ObjectPtr& target : targets) {
    undo().pushObjectGroup(target);
    target->leaveGroup();
  }
}

void removeEffect(const ObjectPtr& object, const Effect::EffectBase* effect) {
  EditService& service = *EditService::instance();
  if (!service.currentScene || !object || !effect) return;
  System::Log::info("Edit::EditCommand::removeEffect", L"remove effect [%ls] layer=%d frame=%d", effect->name,
                    object->layer, object->start);
  UpdateSection scope = service.beginEdit();
  scope.resetSettingPanel = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.updateTextSetting = true;
  scope.notifyObjectChanged = true;
  scope.target = object;
  scope.beginUndo();
  undo().pushObjectEffect(object);
  object->removeEffect(effect);
}

void setEnableObject(const std::vector<ObjectPtr>& objects, bool enable) {
  EditService& service = *EditService::instance();
  if (!service.currentScene || objects.empty()) return;
  System::Log::info("Edit::EditCommand::setEnableObject", "set enable effect num=%d enable=%d",
                    static_cast<int>(objects.size()), enable ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  beginFlagEdit(scope);
  for (const ObjectPtr& object : objects) {
    if (object->effects.empty()) continue;
    // An object made only of filters switches as a whole; any other by its first effect.
    const size_t count = object->effects[0]->kind == kFilterKind ? object->effects.size() : 1;
    for (size_t i = 0; i < count; ++i) {
      undo().pushEffectUpdate(object->effects[i]);
      object->effects[i]->disabled = !enable;
    }
  }
}

void setLockObject(const std::vector<ObjectPtr>& objects, bool lock) {
  EditService& service = *EditService::instance();
  if (!service.currentScene || objects.empty()) return;
  System::Log::info("Edit::EditCommand::setLockObject", "set lock effect num=%d lock=%d",
                    static_cast<int>(objects.size()), lock ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  beginFlagEdit(scope);
  for (const ObjectPtr& object : objects) {
    for (const auto& effect : object->effects) {
      undo().pushEffectUpdate(effect);
      effect->locked = lock;
    }
  }
}

void adjustLayerRange() {
  EditService& service = *EditService::instance();
  if (!service.currentScene) return;
  const Selection& selection = service.currentScene->selection;
  if (!selection.hasLayerRange || selection.objects.size() < 2) return;
  const std::vector<ObjectPtr> selected = selection.objects;
  const int32_t lowest = selection.maxLayer;
  UpdateSection scope = service.beginEdit();
  scope.relayout = true;
  beginFlagEdit(scope);
  for (const ObjectPtr& object : selected) {
    if (!object->layerRange || object->layer < 0 || object->layer >= lowest || object->effects.empty()) continue;
    undo().pushObjectLayerRange(object);
    object->effects[0]->getLayerRange().value = lowest - object->layer;
    scope.scene->layers[static_cast<size_t>(object->layer)]->rangesDirty = true;
  }
}

void toggleCurrentLayerLock() { toggleCurrentLayer(&Layer::lock); }
void toggleCurrentLayerHide() { toggleCurrentLayer(&Layer::hide); }

void jumpToTime() {
  EditService& service = *EditService::instance();
  if (!service.currentScene) return;
  LengthDialogValues values;
  values.length = service.currentScene->cursorFrame;
  const auto& dialog = EditHooks::instance().lengthDialog;
  if (!dialog || !dialog(L"指定時間に移動", values)) return;
  service.setCursorFrame(std::clamp(values.length, 0, kMaxJumpFrame));
}

void jumpToNextSection() {
  EditService& service = *EditService::instance();
  if (!service.currentScene) return;
  const ObjectPtr& focus = service.currentScene->focusObject();
  if (!focus) return;
  const int32_t c = service.currentScene->cursorFrame;
  if (c < focus->start) {
    jumpTo(service, focus->start);
    return;
  }
  const int32_t i = focus->findSectionIndex(c);
  const int32_t n = static_cast<int32_t>(focus->sectionOffsets.size());
  jumpTo(service, i < n ? static_cast<int64_t>(focus->start) + focus->sectionOffsets[static_cast<size_t>(i)]
                        : focus->end);
}

void jumpToPreviousSection() {
  EditService& service = *EditService::instance();
  if (!service.currentScene) return;
  const ObjectPtr& focus = service.currentScene->focusObject();
  if (!focus) return;
  const int32_t c = service.currentScene->cursorFrame;
  if (c > focus->end) {
    jumpTo(service, focus->end);
    return;
  }
  const int32_t i = focus->findSectionIndex(c);
  const int64_t s = focus->sectionStart(i);
  if (s < c) {
    jumpTo(service, s);
  } else {
    jumpTo(service, i > 0 ? focus->sectionStart(i - 1) : focus->start);
  }
}

}  // namespace Edit::EditCommand
