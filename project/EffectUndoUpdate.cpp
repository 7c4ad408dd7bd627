/*
 * Records one effect's parameter values and flags for undo, reduces a before and after pair to
 * what changed, and writes a record back. snapshot fills each record, differs compares and thins
 * the pair, and restore and hasOnlyEffectItem then read null places as unchanged. Items are
 * matched by position throughout.
 */
#include "project/EffectUndoUpdate.h"

#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "foundation/Exception.h"
#include "project/UpdateSection.h"

namespace Effect {

namespace {

constexpr uint8_t kTextItem = 7;

void checkItemCount(size_t copies, const EffectBase& effect, const char* place) {
  if (copies != effect.items.size()) throw System::makeException(place, "different number of items.");
}

}  // namespace

// The clones are owned by the record, so later edits to the live items do not reach it.
void EffectUndoUpdate::snapshot(EffectBase& effect, EffectUndoUpdate& value) {
  value.items.clear();
  value.items.reserve(effect.items.size());
  for (const EffectItem* item : effect.items) value.items.push_back(item->clone());
  value.disabled = effect.disabled;
  value.locked = effect.locked;
}

// Run it once per pair: it empties the places of equal items, and a second run would dereference
// them. With three items and only the second changed, both records end as null, copy, null.
bool EffectUndoUpdate::differs(EffectUndoUpdate& before, EffectUndoUpdate& after) {
  if (before.items.size() != after.items.size()) {
    throw System::makeException("Effect::EffectUndoUpdate::commit", "different number of items.");
  }
  bool changed = before.disabled != after.disabled || before.locked != after.locked;
  for (size_t i = 0; i < before.items.size(); ++i) {
    std::unique_ptr<EffectItem>& a = before.items[i];
    std::unique_ptr<EffectItem>& b = after.items[i];
    if (a->equals(*b)) {
      a.reset();
      b.reset();
      continue;
    }
    changed = true;
    if (a->type == kTextItem) {
      auto* textBefore = dynamic_cast<EffectItemText*>(a.get());
      auto* textAfter = dynamic_cast<EffectItemText*>(b.get());
      if (textBefore && textAfter) EffectItemText::reduceSnapshots(*textBefore, *textAfter);
    }
  }
  return changed;
}

// The count is checked before anything is written, so a mismatch leaves the effect untouched.
void EffectUndoUpdate::restore(const EffectUndoUpdate& value, Edit::UpdateSection& scope,
                               const std::shared_ptr<EffectBase>& effect) {
  checkItemCount(value.items.size(), *effect, "Effect::EffectUndoUpdate::restore");
  scope.resetSettingPanel = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.updateTextSetting = true;
  for (size_t i = 0; i < value.items.size(); ++i) {
    // An empty place means the item did not change, so its live value stands.
    if (value.items[i]) effect->items[i]->copyValue(*value.items[i]);
  }
  effect->disabled = value.disabled;
  effect->locked = value.locked;
  effect->valuesRestored = true;
}

bool EffectUndoUpdate::hasOnlyEffectItem(const EffectBase& effect, const EffectItem& item) const {
  checkItemCount(items.size(), effect, "Effect::EffectUndoUpdate::hasOnlyEffectItem");
  bool kept = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    if (effect.items[i] != &item) return false;
    kept = true;
  }
  // False when no copy is kept, as after a change of the flags alone.
  return kept;
}

}  // namespace Effect
