/*
 * Keeps one flag per section and changes the list along with the object's section points.
 * Inserting repeats a flag, removing drops one, and setting the count cuts or extends the end.
 */
#include "effect/EffectItemCheckSection.h"

#include <algorithm>

#include "effect/EffectItemControlFactory.h"
#include "effect/ItemText.h"
#include "foundation/Text.h"

namespace Effect {

EffectItemCheckSection::EffectItemCheckSection(EffectItemList& owner, std::wstring label)
    : EffectItem(owner, 24, std::move(label)) {}

void EffectItemCheckSection::copyValue(const EffectItem& other) { values = other.to<EffectItemCheckSection>().values; }

bool EffectItemCheckSection::equals(const EffectItem& other) const {
  return values == other.to<EffectItemCheckSection>().values;
}

std::unique_ptr<EffectItem> EffectItemCheckSection::clone() const {
  return std::make_unique<EffectItemCheckSection>(*this);
}

std::string EffectItemCheckSection::toString() const {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out.push_back(',');
    out.push_back(values[i] ? '1' : '0');
  }
  return out;
}

void EffectItemCheckSection::fromString(const std::string& text) {
  // An item without sections writes the empty text; it reads back as none.
  std::vector<bool> parsed;
  if (text.empty()) {
    values.clear();
    return;
  }
  for (const std::string& field : System::splitString(text, ',')) {
    // Flags are collected apart from values, so an exception part way leaves the old ones in
    // place.
    parsed.push_back(ItemText::parseDouble(field, "Effect::EffectItemCheckSection::fromString") != 0);
  }
  values = std::move(parsed);
}

void EffectItemCheckSection::insertSectionValue(int32_t section, const ValueMap*) {
  if (values.empty()) return;
  // The empty list has returned above, as it would give the clamp an upper bound of -1. With 1,0
  // and section 0, the flag 1 is inserted at index 1, giving 1,1,0.
  const size_t s = static_cast<size_t>(std::clamp<int32_t>(section, 0, static_cast<int32_t>(values.size()) - 1));
  const bool state = values[s];
  values.insert(values.begin() + static_cast<std::ptrdiff_t>(s) + 1, state);
}

void EffectItemCheckSection::removeSectionValue(int32_t point) {
  if (values.empty()) return;
  // Point p is where section p begins, so that section's flag goes and the section before it takes
  // over: 1,0,1 with point 1 becomes 1,1.
  const size_t p = static_cast<size_t>(std::clamp<int32_t>(point, 0, static_cast<int32_t>(values.size()) - 1));
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(p));
}

void EffectItemCheckSection::setSectionCount(int32_t sections) {
  // Read before the resize; an empty list is extended with unset flags. From 0,1 a count of 4
  // gives 0,1,1,1, and a negative count empties the list.
  const bool last = !values.empty() && values.back();
  values.resize(static_cast<size_t>(std::max(sections, 0)), last);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemCheckSection::createControl(
    EffectItemControlFactory& factory) {
  return factory.createCheckSectionControl(*this);
}

}  // namespace Effect
