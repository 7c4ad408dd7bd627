/*
 * Ties several number items together and carries the linked flag, the only state that is copied,
 * compared and written as text. The constructor points each member back at the group, which is how
 * a number item finds its siblings when its movement changes. The member pointers are not owned,
 * so the items must outlive their use through the group.
 */
#include "effect/EffectItemNumberGroup.h"

#include <algorithm>

#include "effect/EffectItemNumber.h"
#include "effect/ItemText.h"
#include "effect/TextTranslator.h"

namespace Effect {

EffectItemNumberGroup::EffectItemNumberGroup(EffectItemList& owner, std::wstring label,
                                             std::vector<EffectItemNumber*> members)
    : EffectItem(owner, 201, std::move(label)), members(std::move(members)) {
  // this-> is needed: the parameter of the same name has already been moved from.
  for (EffectItemNumber* member : this->members) member->group = this;
}

void EffectItemNumberGroup::copyValue(const EffectItem& other) { linked = other.to<EffectItemNumberGroup>().linked; }

bool EffectItemNumberGroup::equals(const EffectItem& other) const {
  return linked == other.to<EffectItemNumberGroup>().linked;
}

std::unique_ptr<EffectItem> EffectItemNumberGroup::clone() const {
  return std::make_unique<EffectItemNumberGroup>(*this);
}

std::string EffectItemNumberGroup::toString() const { return linked ? "1" : "0"; }

void EffectItemNumberGroup::fromString(const std::string& text) {
  linked = ItemText::parseInt(text, "Effect::EffectItemNumberGroup::fromString") != 0;
}

std::wstring EffectItemNumberGroup::getMemberLabelText(const wchar_t* effectName) const {
  std::wstring text = L"[";
  for (size_t i = 0; i < members.size(); ++i) {
    if (i) text.push_back(L',');
    text += translateName(members[i]->label, effectName);
  }
  text.push_back(L']');
  return text;
}

bool EffectItemNumberGroup::hasCurrentAnchor(const EffectContext& context) const {
  size_t largest = 0;
  // The member with the most values decides for the whole group; an empty group counts as 0
  // values.
  for (const EffectItemNumber* member : members) largest = std::max(largest, member->values.size());
  return EffectItemNumber::hasCurrentAnchor(context, static_cast<int32_t>(largest));
}

}  // namespace Effect
