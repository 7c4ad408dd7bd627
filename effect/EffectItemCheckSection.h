#pragma once

#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

// One check per section of the object (code 24), written as "1"/"0" joined by ",".
class EffectItemCheckSection : public EffectItem {
 public:
  EffectItemCheckSection(EffectItemList& owner, std::wstring label);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  // The two halves of a split section keep its state.
  void insertSectionValue(int32_t section, const ValueMap* values) override;
  void removeSectionValue(int32_t point) override;
  // New sections take the last section's state.
  void setSectionCount(int32_t sections) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  std::vector<bool> values;
};

}  // namespace Effect
