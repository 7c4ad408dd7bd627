/*
 * Holds a yes/no value and moves it between text, copies and the panel. The two variants inherit
 * copying, comparison and text form, and pass up their own type code. The check button also asks
 * the factory for a different control.
 */
#include "effect/EffectItemCheck.h"

#include "effect/EffectItemControlFactory.h"
#include "effect/ItemText.h"

namespace Effect {

EffectItemCheck::EffectItemCheck(EffectItemList& owner, std::wstring label, bool value, uint8_t type)
    : EffectItem(owner, type, std::move(label)), value(value) {}

// The variants pass this cast too, so a value can be copied between a plain check and a check
// button.
void EffectItemCheck::copyValue(const EffectItem& other) { value = other.to<EffectItemCheck>().value; }

bool EffectItemCheck::equals(const EffectItem& other) const { return value == other.to<EffectItemCheck>().value; }

std::unique_ptr<EffectItem> EffectItemCheck::clone() const { return std::make_unique<EffectItemCheck>(*this); }

std::string EffectItemCheck::toString() const { return value ? "1" : "0"; }

void EffectItemCheck::fromString(const std::string& text) {
  // A nonzero number counts as set, so "2" reads as true and is written back as "1".
  value = ItemText::parseInt(text, "Effect::EffectItemCheck::fromString") != 0;
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemCheck::createControl(EffectItemControlFactory& factory) {
  if (!hasControl) return nullptr;
  return factory.createCheckControl(*this);
}

EffectItemCheckButton::EffectItemCheckButton(EffectItemList& owner, std::wstring label, bool value, float spanBegin,
                                             float spanEnd)
    : EffectItemCheck(owner, std::move(label), value, 6), spanBegin(spanBegin), spanEnd(spanEnd) {}

// The inherited clone would build a plain EffectItemCheck and lose the span.
std::unique_ptr<EffectItem> EffectItemCheckButton::clone() const {
  return std::make_unique<EffectItemCheckButton>(*this);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemCheckButton::createControl(
    EffectItemControlFactory& factory) {
  return factory.createCheckButtonControl(*this);
}

EffectItemCheckInteger::EffectItemCheckInteger(EffectItemList& owner, std::wstring label, bool value)
    : EffectItemCheck(owner, std::move(label), value, 103) {}

// The inherited clone would keep code 103 but build an EffectItemCheck, and a downcast of it to
// this class would throw.
std::unique_ptr<EffectItem> EffectItemCheckInteger::clone() const {
  return std::make_unique<EffectItemCheckInteger>(*this);
}

}  // namespace Effect
