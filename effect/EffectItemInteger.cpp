/*
 * Keeps one 32-bit parameter value with its default and range, converts it to and from text, and
 * asks the factory for the control that fits the type code. The constructor takes one number as
 * both the current value and the default. The range is carried along with the value but is not
 * applied by the code here.
 */
#include "effect/EffectItemInteger.h"

#include "effect/EffectItemControlFactory.h"
#include "effect/ItemText.h"

namespace Effect {

namespace {
constexpr uint8_t kHiddenInteger = 200;
constexpr uint8_t kScene = 13;
constexpr uint8_t kLayerRange = 14;
}  // namespace

EffectItemInteger::EffectItemInteger(EffectItemList& owner, std::wstring label, int32_t value, int32_t minValue,
                                     int32_t maxValue, uint8_t type)
    : EffectItem(owner, type, std::move(label)),
      value(value),
      defaultValue(value),
      minValue(minValue),
      maxValue(maxValue) {}

void EffectItemInteger::copyValue(const EffectItem& other) {
  const auto& source = other.to<EffectItemInteger>();
  value = source.value;
  defaultValue = source.defaultValue;
  minValue = source.minValue;
  maxValue = source.maxValue;
}

// Looks at the current value only, so two items with different ranges or defaults are equal while
// their values match.
bool EffectItemInteger::equals(const EffectItem& other) const { return value == other.to<EffectItemInteger>().value; }

// Scene and layer-range items clone into a plain integer that keeps their type code.
std::unique_ptr<EffectItem> EffectItemInteger::clone() const { return std::make_unique<EffectItemInteger>(*this); }

std::string EffectItemInteger::toString() const { return std::to_string(value); }

void EffectItemInteger::fromString(const std::string& text) {
  value = ItemText::parseInt(text, "Effect::EffectItemInteger::fromString");
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemInteger::createControl(EffectItemControlFactory& factory) {
  // Null means that no control exists for this item: hasControl switches it off per item, code 200
  // for the type as a whole.
  if (!hasControl || type == kHiddenInteger) return nullptr;
  if (type == kScene) return factory.createSceneControl(*this);
  if (type == kLayerRange) return factory.createLayerRangeControl(*this);
  return factory.createIntegerControl(*this);
}

}  // namespace Effect
