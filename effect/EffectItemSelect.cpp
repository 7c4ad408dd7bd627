/*
 * Stores one chosen number per item and finds its name in a list of choices that items share.
 * SharedList is filled through add and then read in both directions: toString goes from value to
 * name when saving, while fromString and fromLegacyParameter go from name to value when loading.
 * Items hold the list as const, so they can look choices up but not add to them. The button
 * variant differs in its type code, its two span numbers and the control it requests from the
 * factory.
 */
#include "effect/EffectItemSelect.h"

#include <algorithm>

#include "effect/EffectItemControlFactory.h"
#include "effect/ItemText.h"
#include "effect/TextTranslator.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"

namespace Effect {

// valueToName_ points into names_, so the text is stored first and its address taken afterwards.
// After add(5, "A") and add(2, "A") both values show "A", while looking up "A" gives 2.
void EffectItemSelect::SharedList::add(int32_t value, const std::wstring& name) {
  if (valueToName_.contains(value)) return;
  names_.push_back(name);
  valueToName_.emplace(value, &names_.back());
  const auto [at, added] = nameToValue_.emplace(name, value);
  if (!added) at->second = std::min(at->second, value);
}

int32_t EffectItemSelect::SharedList::findValue(const std::wstring& name) const {
  if (const int32_t* v = lookupValue(name)) return *v;
  throw System::makeException("Effect::EffectItemSelect::SharedList::findValue", "invalid unordered_map<K, T> key");
}

const std::wstring& EffectItemSelect::SharedList::getName(int32_t value) const {
  if (const std::wstring* n = lookupName(value)) return *n;
  throw System::makeException("Effect::EffectItemSelect::SharedList::getName", "invalid map<K, T> key");
}

const std::wstring* EffectItemSelect::SharedList::lookupName(int32_t value) const {
  const auto it = valueToName_.find(value);
  return it == valueToName_.end() ? nullptr : it->second;
}

const int32_t* EffectItemSelect::SharedList::lookupValue(const std::wstring& name) const {
  const auto it = nameToValue_.find(name);
  return it == nameToValue_.end() ? nullptr : &it->second;
}

// The map is ordered by key, so its first entry holds the smallest value; an empty list gives 0.
int32_t EffectItemSelect::SharedList::smallestValue() const {
  return valueToName_.empty() ? 0 : valueToName_.begin()->first;
}

EffectItemSelect::EffectItemSelect(EffectItemList& owner, std::wstring label, int32_t value,
                                   std::shared_ptr<const SharedList> list, uint8_t type)
    : EffectItem(owner, type, std::move(label)), list(std::move(list)), value(value) {}

// Aliasing an empty shared_ptr gives a usable pointer with no reference count, so nothing is ever
// deleted through it. The list must therefore outlive every item that holds the result.
std::shared_ptr<const EffectItemSelect::SharedList> EffectItemSelect::unownedList(const SharedList& list) {
  return std::shared_ptr<const SharedList>(std::shared_ptr<const SharedList>(), &list);
}

// Takes the number alone and keeps this item's own list, so the number has to mean the same choice
// in both.
void EffectItemSelect::copyValue(const EffectItem& other) { value = other.to<EffectItemSelect>().value; }

bool EffectItemSelect::equals(const EffectItem& other) const { return value == other.to<EffectItemSelect>().value; }

std::unique_ptr<EffectItem> EffectItemSelect::clone() const { return std::make_unique<EffectItemSelect>(*this); }

// A script's select may declare no choices at all: its value then stands for itself.
std::string EffectItemSelect::toString() const {
  if (list->empty()) return std::to_string(value);
  return System::toNarrow(list->getName(value));
}

void EffectItemSelect::fromString(const std::string& text) {
  if (list->empty()) {
    int32_t v = 0;
    // Parsing goes into v first, so text that is not a number leaves the value unchanged.
    if (ItemText::readInt(text, v) == ItemText::ParseResult::ok) value = v;
    return;
  }
  // A name of the file system (a transition picture's) keeps its bytes that are not UTF-8.
  if (const int32_t* v = list->lookupValue(System::toWideKeepingBytes(text))) value = *v;
}

void EffectItemSelect::fromLegacyParameter(const std::string& text, const std::wstring&, const wchar_t*, bool) {
  // Legacy files store short choice values as numbers.
  int32_t v = 0;
  // The limit counts bytes: "7" and "12" are read as values, while "100" is looked up as a name. A
  // short number that is not among the choices falls back to the smallest one.
  if (text.size() <= 2 && ItemText::readInt(text, v) == ItemText::ParseResult::ok) {
    value = list->lookupName(v) ? v : list->smallestValue();
    return;
  }
  fromString(text);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemSelect::createControl(EffectItemControlFactory& factory) {
  return factory.createSelectControl(*this);
}

std::wstring EffectItemSelect::getItemName(int32_t v) const {
  return translateName(list->getName(v), list->translationContext);
}

EffectItemSelectButton::EffectItemSelectButton(EffectItemList& owner, std::wstring label, int32_t value,
                                               std::shared_ptr<const SharedList> list, float spanBegin, float spanEnd)
    : EffectItemSelect(owner, std::move(label), value, std::move(list), 12), spanBegin(spanBegin), spanEnd(spanEnd) {}

// Without this override the base clone would copy just the EffectItemSelect part and lose the
// spans and the button control.
std::unique_ptr<EffectItem> EffectItemSelectButton::clone() const {
  return std::make_unique<EffectItemSelectButton>(*this);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemSelectButton::createControl(
    EffectItemControlFactory& factory) {
  return factory.createSelectButtonControl(*this);
}

}  // namespace Effect
