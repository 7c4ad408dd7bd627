/*
 * Sets single flags on one effect or object and respaces an object's mid-points, each as one undo
 * group inside an edit scope. The commands share one order: return when the scene, object or
 * effect is missing, open the scope, set its refresh flags, begin the undo group, push the record,
 * then write. The record has to come before the write, while the old value still stands. The scope
 * lives to the end of the function, so the whole change happens within it.
 */
#include "project/EditCommandEffectFlags.h"

#include "effect/EffectBase.h"
#include "foundation/Log.h"
#include "project/EditCommand.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"

namespace Edit::EditCommand {

namespace {

using ObjectPtr = std::shared_ptr<Object>;
using EffectPtr = std::shared_ptr<Effect::EffectBase>;

Undo::UndoService& undo() { return Undo::UndoService::get(); }

// An effect flag: the panel takes the values again, the time and colour windows refresh and the
// object-changed listeners hear of the object.
void beginEffectFlagEdit(UpdateSection& scope, const ObjectPtr& object) {
  scope.target = object;
  scope.updateSettingValue = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.notifyObjectChanged = true;
  // The group is only opened here; the caller pushes the records, one for enabling and up to two
  // for locking.
  scope.beginUndo();
}

// An object flag changes which header buttons the panel shows: it is rebuilt.
void beginObjectFlagEdit(UpdateSection& scope, const ObjectPtr& object) {
  setEffectFlags(scope, object);
  scope.beginUndo();
  // The callers write their flags after this record and push no second one, even when clipping and
  // camera change together.
  undo().pushObjectFlag(object);
}

}  // namespace

void setEnableEffect(const ObjectPtr& object, const EffectPtr& effect, bool enable) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object || !effect) return;
  System::Log::info("Edit::EditCommand::setEnableEffect", L"set enable effect [%ls] layer=%d frame=%d enable=%d",
                    effect->name, object->layer, object->start, enable ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  beginEffectFlagEdit(scope, object);
  undo().pushEffectUpdate(effect);
  // The field holds the opposite of the parameter: enable true writes disabled false.
  effect->disabled = !enable;
}

void setLockEffect(const ObjectPtr& object, const EffectPtr& effect, bool lock) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object || !effect) return;
  System::Log::info("Edit::EditCommand::setLockEffect", L"set lock effect [%ls] layer=%d frame=%d lock=%d",
                    effect->name, object->layer, object->start, lock ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  beginEffectFlagEdit(scope, object);
  undo().pushEffectUpdate(effect);
  effect->locked = lock;
  // The size test covers an input that stands alone in its chain. The second effect takes the same
  // value, so unlocking the input unlocks it too, in the same undo group. Locking an effect that
  // is not an input changes that effect alone.
  if (effect->kind == Effect::EffectKind::Input && object->effects.size() > 1) {
    const EffectPtr& output = object->effects[1];
    undo().pushEffectUpdate(output);
    output->locked = lock;
  }
}

void setEnableClippingObject(const ObjectPtr& object, bool enable) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  System::Log::info("Edit::EditCommand::setEnableClippingObject", "set enable clipping layer=%d frame=%d enable=%d",
                    object->layer, object->start, enable ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  beginObjectFlagEdit(scope, object);
  object->clipping = enable;
  // Only switching on touches the other flag; switching clipping off leaves camera as it was.
  if (enable) object->camera = false;
}

void setEnableCameraObject(const ObjectPtr& object, bool enable) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  System::Log::info("Edit::EditCommand::setEnableCameraObject", "set enable camera layer=%d frame=%d enable=%d",
                    object->layer, object->start, enable ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  beginObjectFlagEdit(scope, object);
  object->camera = enable;
  if (enable) object->clipping = false;
}

void setEnableGroupObject(const ObjectPtr& object, bool enable) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  System::Log::info("Edit::EditCommand::setEnableGroupObject", "set enable group layer=%d frame=%d enable=%d",
                    object->layer, object->start, enable ? 1 : 0);
  UpdateSection scope = service.beginEdit();
  beginObjectFlagEdit(scope, object);
  // Group control is independent of the other two flags, which keep their values.
  object->groupControl = enable;
}

void changeSectionSpaceEvenly(const ObjectPtr& object) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  System::Log::info("Edit::EditCommand::changeSectionSpaceEvenly", "change section space evenly");
  UpdateSection scope = service.beginEdit();
  // No target: the object-changed listeners hear of an empty object and redraw every mark.
  scope.relayout = true;
  scope.resetSectionGauge = true;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
  undo().pushObjectUpdate(object);
  const auto n = static_cast<int64_t>(object->sectionOffsets.size());
  // Both end frames count: start 10 and end 109 give a length of 100.
  const int64_t length = static_cast<int64_t>(object->end) - object->start + 1;
  for (int64_t k = 0; k < n; ++k) {
    // The n mid-points cut the length into n + 1 parts, stored as offsets that leave out the
    // object's start. Length 100 with 3 points gives 25, 50 and 75; the division rounds down, so
    // length 10 with 2 points gives 3 and 6. The product is taken in 64 bits so that a long object
    // does not overflow it. Without mid-points the loop does nothing.
    object->sectionOffsets[static_cast<size_t>(k)] = static_cast<int32_t>(length * (k + 1) / (n + 1));
  }
}

}  // namespace Edit::EditCommand
