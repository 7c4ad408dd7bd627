/*
 * Shared steps of the editing commands: picking the target objects, marking a scope's refreshes
 * and passing an item event to an input effect.
 */
#include "project/EditCommand.h"

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit::EditCommand {

std::vector<std::shared_ptr<Object>> getTargets(const Scene& scene) {
  if (!scene.selection.objects.empty()) return scene.selection.objects;
  const std::shared_ptr<Object>& focus = scene.focusObject();
  // Layer -1 marks a focus object that is not placed, which gives no targets.
  if (focus && focus->layer != -1) return {focus};
  return {};
}

void setEffectFlags(UpdateSection& scope, const std::shared_ptr<Object>& target) {
  scope.target = target;
  scope.resetSettingPanel = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.updateTextSetting = true;
  scope.notifyObjectChanged = true;
}

void sendInputItemEvent(UpdateSection& scope, const std::shared_ptr<Object>& object, Effect::EffectItemEvent& event) {
  if (object->effects.empty() || object->effects[0]->kind != Effect::EffectKind::Input) return;
  // The event keeps a plain pointer to the scope, so it must not be used once the scope is gone.
  event.scope = &scope;
  event.object = object;
  event.effect = object->effects[0];
  event.effect->onItemEvent(event);
}

}  // namespace Edit::EditCommand
