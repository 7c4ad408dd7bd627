// Names, groups, effect flags, layer toggles and cursor jumps.
#include "project/EditCommandAttributes.h"

#include <algorithm>
#include <span>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "effect/TextTranslator.h"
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

// Applies small edits to objects, effects, groups and layers, switches display options and moves
// the cursor. The undoable edits return early when there is no scene or target, then open an
// UpdateSection, begin the undo group, record the old state and only then write. The jumps just
// set the cursor frame, and display options are stored as 0 or 1; neither is recorded for undo.
// Dialogs, the mouse state and the preview display come from EditHooks and are tested before use.
constexpr int32_t kMaxJumpFrame = 2000000000;

Undo::UndoService& undo() { return Undo::UndoService::get(); }

// The flags of the commands that change effect flags, then the undo group.
void beginFlagEdit(UpdateSection& scope) {
  scope.updateSettingValue = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
}

void toggleCurrentLayer(bool Layer::*flag) {
  EditService& service = EditService::get();
  if (!service.currentScene || service.currentScene->layers.empty()) return;
  UpdateSection scope = service.beginEdit();
  Scene& scene = *scope.scene;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.notifyChanged = true;
  scope.beginUndo();
  // The cursor may stand past the last layer, and then the last one is toggled: with 10 layers a
  // cursor layer of 14 gives index 9. The check for empty layers above keeps the upper bound from
  // falling under 0.
  const int32_t index = std::clamp(scene.cursorLayer, 0, static_cast<int32_t>(scene.layers.size()) - 1);
  const std::shared_ptr<Layer>& layer = scene.layers[static_cast<size_t>(index)]->layer;
  undo().pushLayerUpdate(layer);
  (*layer).*flag = !((*layer).*flag);
}

// The list a one-object form acts on: every command target when Ctrl is held on one of them.
std::vector<ObjectPtr> ctrlTargets(const Scene& scene, const ObjectPtr& object) {
  // Ctrl widens the edit only when the object is itself one of the command targets; Ctrl on some
  // other object still changes just that one. Without a mouse state the answer is also the single
  // object.
  const MouseKeyState* mouse = EditHooks::instance().mouse;
  if (mouse && mouse->isCtrlDown()) {
    std::vector<ObjectPtr> targets = getTargets(scene);
    if (std::find(targets.begin(), targets.end(), object) != targets.end()) return targets;
  }
  return {object};
}

// The items a movement change reaches: every member of an active movement group, else the item.
template <typename Visit>
void forEachMovementMember(Effect::EffectItemNumber& item, Visit visit) {
  // An item in a group that is not linked is visited alone, as if it had no group.
  if (item.group && item.group->linked) {
    for (Effect::EffectItemNumber* member : item.group->members) visit(*member);
  } else {
    visit(item);
  }
}

// A display toggle of the preview: one scope with the time-curve refresh and the object-changed
// notification, no undo.
void setDisplayOption(const char* place, const wchar_t* format, int32_t RenderVideoDisplay::*option, bool enable) {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  System::Log::info(place, format, enable ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  if (RenderVideoDisplay* display = EditHooks::instance().renderVideoDisplay) display->*option = enable ? 1 : 0;
}

// The caller must have checked currentScene. Setting the cursor is skipped when it already stands
// on the target.
void jumpTo(EditService& service, int64_t target) {
  if (target != service.currentScene->cursorFrame) service.setCursorFrame(static_cast<int32_t>(target));
}

}  // namespace

void renameObject(const ObjectPtr& object) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  // The dialog edits a copy, so cancelling leaves the name alone and returns before any undo group
  // begins.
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
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  // Copied, so that the loop does not depend on the selection list while groups change. One object
  // makes no group, hence the minimum of two.
  const std::vector<ObjectPtr> selected = service.currentScene->selection.objects;
  if (selected.size() < 2) return;
  System::Log::info("Edit::EditCommand::setGroup", "set group object num=%d", static_cast<int>(selected.size()));
  UpdateSection scope = service.beginEdit();
  scope.beginUndo();
  const auto group = std::make_shared<Group>();
  for (const ObjectPtr& object : selected) {
    undo().pushObjectGroup(object);
    // An object may belong to an older group, so it leaves that one before joining; the undo
    // record above has to come first to keep the old membership.
    object->leaveGroup();
    object->joinGroup(group);
  }
}

void clearGroup() {
  EditService& service = EditService::get();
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

void setEffect(const ObjectPtr& object, const std::wstring& effectName, const Effect::EffectBase* effect,
               bool removeOld) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  System::Log::info("Edit::EditCommand::setEffect", L"set effect [%ls] layer=%d frame=%d", effectName.c_str(),
                    object->layer, object->start);
  UpdateSection scope = service.beginEdit();
  setEffectFlags(scope, object);
  scope.beginUndo();
  // The companions are found before any chain changes.
  const Selection& selection = service.currentScene->selection;
  Selection::SharedEffects targets =
      effect ? selection.findEffectsWithSameDefine(*object, *effect) : selection.findObjectsWithSameInput(*object);
  // The object itself goes first, paired with its own effect, so that one loop treats it like its
  // companions.
  targets.insert(targets.begin(), {object, object->findSharedEffect(effect)});
  for (const auto& [target, reference] : targets) {
    undo().pushObjectEffect(target);
    // The old effect is the reference for replaceEffect, so it can only be removed afterwards. The
    // shared pointer in the list keeps it alive until then.
    target->replaceEffect(effectName, reference.get());
    if (removeOld) target->removeEffect(reference.get());
    target->setDefaultOutputEffect();
  }
}

// Takes the effect out of this one object; unlike setEffect it looks for no companions in the
// selection.
void removeEffect(const ObjectPtr& object, const Effect::EffectBase* effect) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object || !effect) return;
  System::Log::info("Edit::EditCommand::removeEffect", L"remove effect [%ls] layer=%d frame=%d", effect->name,
                    object->layer, object->start);
  UpdateSection scope = service.beginEdit();
  setEffectFlags(scope, object);
  scope.beginUndo();
  undo().pushObjectEffect(object);
  object->removeEffect(effect);
}

void setEnableObject(const std::vector<ObjectPtr>& objects, bool enable) {
  EditService& service = EditService::get();
  if (!service.currentScene || objects.empty()) return;
  System::Log::info("Edit::EditCommand::setEnableObject", "set enable effect num=%d enable=%d",
                    static_cast<int>(objects.size()), enable ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  beginFlagEdit(scope);
  for (const ObjectPtr& object : objects) {
    // effects[0] is read next, so an object without effects has to be skipped.
    if (object->effects.empty()) continue;
    // An object made only of filters switches as a whole; any other by its first effect.
    const size_t count = object->effects[0]->kind == Effect::EffectKind::Filter ? object->effects.size() : 1;
    // Three filters give a count of 3, while an object whose first effect is of another kind gives
    // 1 however many effects follow.
    for (size_t i = 0; i < count; ++i) {
      undo().pushEffectUpdate(object->effects[i]);
      object->effects[i]->disabled = !enable;
    }
  }
}

void setLockObject(const std::vector<ObjectPtr>& objects, bool lock) {
  EditService& service = EditService::get();
  if (!service.currentScene || objects.empty()) return;
  System::Log::info("Edit::EditCommand::setLockObject", "set lock effect num=%d lock=%d",
                    static_cast<int>(objects.size()), lock ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  beginFlagEdit(scope);
  for (const ObjectPtr& object : objects) {
    // Locking reaches the whole chain, unlike enabling, and each effect gets its own undo record
    // before its flag changes.
    for (const auto& effect : object->effects) {
      undo().pushEffectUpdate(effect);
      effect->locked = lock;
    }
  }
}

void setEnableObject(const ObjectPtr& object, bool enable) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  // The scene has to be tested before this call, because ctrlTargets reads it ahead of the list
  // form's own check.
  setEnableObject(ctrlTargets(*service.currentScene, object), enable);
}

void setLockObject(const ObjectPtr& object, bool lock) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  setLockObject(ctrlTargets(*service.currentScene, object), lock);
}

void setMovementSettings(const ObjectPtr& object, Effect::EffectItemNumber& item,
                         const std::vector<double>& parameters) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  System::Log::info("Edit::EditCommand::setMovementSettings", "set movement settings layer=%d frame=%d", object->layer,
                    object->start);
  UpdateSection scope = service.beginEdit();
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.target = object;
  scope.beginUndo();
  undo().pushObjectSection(object);
  forEachMovementMember(item, [&parameters](Effect::EffectItemNumber& member) {
    // The parameters may be a reference to one member's own vector. That member is left alone, and
    // the others copy from it.
    if (&member.movementParams != &parameters) member.movementParams = parameters;
  });
}

void setMovementSettingsOfItem(const ObjectPtr& object, Effect::EffectItemNumber& item) {
  if (!EditService::get().currentScene || !object) return;
  const auto& dialog = EditHooks::instance().movementDialog;
  if (!dialog) return;
  const Effect::EffectItemNumber& shown = item;
  const std::span<const double> current = shown.getMovementParams();
  const Effect::MovementBase& movement = *item.movement;
  MovementDialogValues values;
  values.title = Effect::translateName(movement.name, movement.name);
  values.values.assign(current.begin(), current.end());
  // Names are used only when there is exactly one per value, which also keeps paramNames[i] in
  // range. Two names for three values give three general labels.
  const bool named = movement.paramNames.size() == values.values.size();
  for (size_t i = 0; i < values.values.size(); ++i) {
    values.labels.push_back(named ? Effect::translateName(movement.paramNames[i], movement.name) : L"設定値");
  }
  if (!dialog(values)) return;
  // The edited values stay apart from the item until the command has recorded it for undo.
  setMovementSettings(object, item, values.values);
}

void toggleMovementGroup(const ObjectPtr& object, Effect::EffectItemNumberGroup& group,
                         Effect::EffectItemNumber& item) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  System::Log::info("Edit::EditCommand::toggleMovementGroup", "toggle move group layer=%d frame=%d", object->layer,
                    object->start);
  UpdateSection scope = service.beginEdit();
  setEffectFlags(scope, object);
  scope.beginUndo();
  undo().pushObjectSection(object);
  group.linked = !group.linked;
  // Unlinking stops here and leaves each member with the settings it has. On linking, the item's
  // settings are copied to the rest of its group.
  if (!group.linked || !item.group || !item.group->linked) return;
  // One for the start, one for each point and one for the end: three points make 5.
  const int32_t points = static_cast<int32_t>(object->sectionOffsets.size()) + 2;
  for (Effect::EffectItemNumber* member : item.group->members) {
    if (member == &item) continue;
    member->movement = item.movement;
    member->flags = item.flags;
    member->timeCurve = item.timeCurve;
    member->movementParams = item.movementParams;
    member->resizeValues(points);
  }
}

void adjustLayerRange() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const Selection& selection = service.currentScene->selection;
  if (!selection.hasLayerRange || selection.objects.size() < 2) return;
  const std::vector<ObjectPtr> selected = selection.objects;
  const int32_t lowest = selection.maxLayer;
  UpdateSection scope = service.beginEdit();
  scope.relayout = true;
  beginFlagEdit(scope);
  for (const ObjectPtr& object : selected) {
    // Objects on the last selected layer are skipped, as their range would come out as 0.
    if (!object->layerRange || object->layer < 0 || object->layer >= lowest || object->effects.empty()) continue;
    undo().pushObjectLayerRange(object);
    // The range counts the layers from the object to the last selected one: from layer 2 to layer
    // 7 it is 5.
    object->effects[0]->getLayerRange().value = lowest - object->layer;
    scope.scene->layers[static_cast<size_t>(object->layer)]->rangesDirty = true;
  }
}

void toggleCurrentLayerLock() { toggleCurrentLayer(&Layer::lock); }
void toggleCurrentLayerHide() { toggleCurrentLayer(&Layer::hide); }

void jumpToTime() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  LengthDialogValues values;
  values.length = service.currentScene->cursorFrame;
  const auto& dialog = EditHooks::instance().lengthDialog;
  if (!dialog || !dialog(L"指定時間に移動", values)) return;
  // The dialog started from the current frame. Its result is held between 0 and kMaxJumpFrame, so
  // a negative entry goes to frame 0.
  service.setCursorFrame(std::clamp(values.length, 0, kMaxJumpFrame));
}

void jumpToNextSection() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const ObjectPtr& focus = service.currentScene->focusObject();
  if (!focus) return;
  const int32_t c = service.currentScene->cursorFrame;
  if (c < focus->start) {
    jumpTo(service, focus->start);
    return;
  }
  // Offset i is where section i ends, so it is the next stop; the last section has none and leads
  // to the object's end. With start 100, offsets 20 and 50 and end 199, index 1 goes to 150 and
  // index 2 to 199.
  const int32_t i = focus->findSectionIndex(c);
  const int32_t n = static_cast<int32_t>(focus->sectionOffsets.size());
  jumpTo(service,
         i < n ? static_cast<int64_t>(focus->start) + focus->sectionOffsets[static_cast<size_t>(i)] : focus->end);
}

void jumpToPreviousSection() {
  EditService& service = EditService::get();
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
  // Inside a section the cursor first returns to that section's start; only from there does the
  // next call reach the section before. With section starts 100, 120 and 150, frame 135 goes to
  // 120, and frame 120 to 100. At the object's own start the target equals the cursor and nothing
  // moves.
  if (s < c) {
    jumpTo(service, s);
  } else {
    jumpTo(service, i > 0 ? focus->sectionStart(i - 1) : focus->start);
  }
}

void setGridXY(bool enable) {
  setDisplayOption("Edit::EditCommand::setGridXY", L"set xy grid enable=%d", &RenderVideoDisplay::GridXY, enable);
}

void setCameraGrid(bool enable) {
  setDisplayOption("Edit::EditCommand::setCameraGrid", L"set camera grid enable=%d", &RenderVideoDisplay::CameraGrid,
                   enable);
}

void setCameraFreeView(bool enable) {
  setDisplayOption("Edit::EditCommand::setCameraFreeView", L"set camera free view enable=%d",
                   &RenderVideoDisplay::CameraFreeView, enable);
}

void setVisibleClippingObjectView(bool enable) {
  setDisplayOption("Edit::EditCommand::setVisibleClippingObjectView", L"set visible clipping object enable=%d",
                   &RenderVideoDisplay::VisibleClippingObject, enable);
}

// Writes straight to the caller's value, without a scene, an edit scope or a notification.
void setTempoGrid(int32_t& option, bool enable) {
  System::Log::info("Edit::EditCommand::setTempoGrid", L"set tempo grid enable=%d", enable ? 1 : 0);
  option = enable ? 1 : 0;
}

void setWaveform(int32_t& option, bool enable) {
  System::Log::info("Edit::EditCommand::setWaveform", L"set waveform enable=%d", enable ? 1 : 0);
  option = enable ? 1 : 0;
}

void setVisibleLevelMeter(int32_t& editPreview, int32_t& scenePreview) {
  // Only the edit preview's value decides the new state and both take it, so they agree afterwards
  // even if they differed: 0 and 1 become 1 and 1.
  const int32_t enable = editPreview == 0 ? 1 : 0;
  System::Log::info("Edit::EditCommand::setVisibleLevelMeter", L"set visible level meter enable=%d", enable);
  editPreview = enable;
  scenePreview = enable;
}

}  // namespace Edit::EditCommand
