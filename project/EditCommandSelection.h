#pragma once

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Edit {
class Object;
}

namespace Edit::EditCommand {

// Carries a parameter change of the focus object over to the selection: every matching effect of
// the other selected objects (same definition at the same chain position) whose item at the
// changed item's position has the same class, type code and label gets the changed item's value,
// each after its own effect update record. Runs inside the caller's scope, after the caller has
// begun the undo group and changed (and recorded) the focus object's item; one undo then takes the
// change back on every object. Without pushUndo the caller recorded those effects already (at the
// start of a run of changes that forms one undo step).
void carryItemChange(const Object& object, const Effect::EffectBase& effect, const Effect::EffectItem& changed,
                     bool pushUndo = true);

}  // namespace Edit::EditCommand
