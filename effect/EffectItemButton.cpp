/*
 * Implements the two rows that carry no value, a button and a group heading. Both write an empty
 * text, ignore the text they are given, and compare equal to another item of their own class. The
 * button gets its control from the factory, while the heading keeps the base createControl, which
 * returns null.
 */
#include "effect/EffectItemButton.h"

#include "effect/EffectItemControlFactory.h"

namespace Effect {

EffectItemButton::EffectItemButton(EffectItemList& owner, std::wstring label, Callback onClick, float spanBegin,
                                   float spanEnd)
    : EffectItem(owner, 202, std::move(label)), onClick(std::move(onClick)), spanBegin(spanBegin), spanEnd(spanEnd) {}

// The cast is made for its check: an item of another class throws.
void EffectItemButton::copyValue(const EffectItem& other) { other.to<EffectItemButton>(); }

bool EffectItemButton::equals(const EffectItem& other) const {
  other.to<EffectItemButton>();
  return true;
}

std::unique_ptr<EffectItem> EffectItemButton::clone() const { return std::make_unique<EffectItemButton>(*this); }

std::string EffectItemButton::toString() const { return {}; }

void EffectItemButton::fromString(const std::string&) {}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemButton::createControl(EffectItemControlFactory& factory) {
  return factory.createButtonControl(*this);
}

EffectItemGroupLabel::EffectItemGroupLabel(EffectItemList& owner, std::wstring label, bool folded)
    : EffectItem(owner, 203, std::move(label)), folded(folded) {}

void EffectItemGroupLabel::copyValue(const EffectItem& other) { other.to<EffectItemGroupLabel>(); }

bool EffectItemGroupLabel::equals(const EffectItem& other) const {
  other.to<EffectItemGroupLabel>();
  return true;
}

// The copy constructor takes folded along and adds the copy to no list.
std::unique_ptr<EffectItem> EffectItemGroupLabel::clone() const {
  return std::make_unique<EffectItemGroupLabel>(*this);
}

std::string EffectItemGroupLabel::toString() const { return {}; }

void EffectItemGroupLabel::fromString(const std::string&) {}

}  // namespace Effect
