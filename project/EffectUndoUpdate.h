#pragma once

#include <memory>
#include <vector>

namespace Edit {
class UpdateSection;
}

namespace Effect {

class EffectBase;
class EffectItem;

// The undo kind of one effect's values (see Undo::UndoItemTemplate): a copy of every parameter item
// in item order and the flags "effect.disable" and "display.lock". At commit the copies of items
// that did not change are dropped (their places stay empty) and a changed text keeps only its
// changed middle, so the history holds only what changed.
// The effect must keep its number of items while a record of it exists; the comparison and the
// restore throw "different number of items." otherwise.
struct EffectUndoUpdate {
  std::vector<std::unique_ptr<EffectItem>> items;  // by item position; null: unchanged
  bool disabled = false;
  bool locked = false;

  static void snapshot(EffectBase& effect, EffectUndoUpdate& value);
  static bool differs(EffectUndoUpdate& before, EffectUndoUpdate& after);
  static void restore(const EffectUndoUpdate& value, Edit::UpdateSection& scope,
                      const std::shared_ptr<EffectBase>& effect);
  // Whether every copy kept belongs to the item (matched to the effect's live items by position) and
  // at least one is kept.
  bool hasOnlyEffectItem(const EffectBase& effect, const EffectItem& item) const;
};

}  // namespace Effect
