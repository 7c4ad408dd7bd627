/*
 * Adds a newly built item to its owner's list and supplies the fallbacks a type can keep: script
 * numbers and legacy parameters are read by fromString, section changes do nothing, and there is
 * no control and no file path.
 */
#include "effect/EffectItem.h"

#include "foundation/Exception.h"

namespace Effect {

EffectItem::EffectItem(EffectItemList& owner, uint8_t type, std::wstring label) : type(type), label(std::move(label)) {
  // The list holds a bare pointer, so the item must stay at this address while the list is in use.
  owner.push_back(this);
}

void EffectItem::fromScriptNumber(const std::string& text) { fromString(text); }

void EffectItem::fromLegacyParameter(const std::string& value, const std::wstring&, const wchar_t*, bool) {
  fromString(value);
}

void EffectItem::insertSectionValue(int32_t, const ValueMap*) {}
void EffectItem::removeSectionValue(int32_t) {}
void EffectItem::setSectionValue(int32_t, const ValueMap*, int32_t) {}
void EffectItem::setSectionCount(int32_t) {}

std::shared_ptr<Component::EffectItemBaseControl> EffectItem::createControl(EffectItemControlFactory&) {
  return nullptr;
}

const wchar_t* EffectItem::getFilePath() const { return nullptr; }

void EffectItem::setFilePath(const std::wstring&) {
  throw System::makeException("Effect::EffectItem::setFilePath", "not implement.");
}

void EffectItem::throwInvalidType() {
  throw System::makeException("Effect::EffectItem::to", "invalid effect item type.");
}

}  // namespace Effect
