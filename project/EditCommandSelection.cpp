/*
 * Repeats one edited item's value on the matching effects of the selected objects, pairing items
 * by position and then checking that they are of the same kind.
 */
#include "project/EditCommandSelection.h"

#include <algorithm>
#include <typeinfo>

#include "effect/EffectBase.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"

namespace Edit::EditCommand {

void carryItemChange(const Object& object, const Effect::EffectBase& effect, const Effect::EffectItem& changed,
                     bool pushUndo) {
  const EditService& service = EditService::get();
  if (!service.currentScene) return;
  const Selection& selection = service.currentScene->selection;
  if (selection.objects.empty()) return;
  // Found by address, so changed must be the effect's own item; a copy carries nothing over.
  const auto at = std::find(effect.items.begin(), effect.items.end(), &changed);
  if (at == effect.items.end()) return;
  const size_t k = static_cast<size_t>(at - effect.items.begin());
  Undo::UndoService& undo = Undo::UndoService::get();
  for (const std::shared_ptr<Effect::EffectBase>& match : selection.findSameEffects(object, effect)) {
    if (match->items.size() <= k) continue;
    Effect::EffectItem& item = *match->items[k];
    // Equal positions alone do not prove equal kinds, and copyValue should only see an item of its
    // own class.
    if (typeid(item) != typeid(changed) || item.type != changed.type || item.label != changed.label) continue;
    if (pushUndo) undo.pushEffectUpdate(match);
    item.copyValue(changed);
  }
}

}  // namespace Edit::EditCommand
