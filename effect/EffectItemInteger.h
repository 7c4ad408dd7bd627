#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// An integer parameter (code 0), a hidden integer (code 200), and the base of the scene and
// layer-range items. Text input is stored without clamping.
class EffectItemInteger : public EffectItem {
 public:
  EffectItemInteger(EffectItemList& owner, std::wstring label, int32_t value, int32_t minValue, int32_t maxValue,
                    uint8_t type = 0);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  int32_t value;
  int32_t defaultValue;
  int32_t minValue;
  int32_t maxValue;
  const wchar_t* zeroText = nullptr;  // shown by the control in place of the number 0
  bool hasControl = true;
};

}  // namespace Effect
