#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheckSection.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/control/TextControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Component {

// The row of a check that holds one state per section: the box shows and toggles the state of the
// section the panel shows (the last one for a section beyond the list). Only the shown object
// changes.
class EffectItemCheckSectionControl final : public EffectItemControl<Effect::EffectItemCheckSection> {
 public:
  EffectItemCheckSectionControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                                Effect::EffectItemCheckSection& item);
  ~EffectItemCheckSectionControl() override = default;

  void updateSection() override;
  void reloadValue() override;

  // The section whose state the box shows: the panel's shown point, at most the last bit.
  int32_t sectionBit() const;
  // Whether the bit index names a state the item holds.
  bool holdsBit(int32_t index) const;

  int32_t bitCount;
  int32_t bitIndex;
  Control::CheckButtonControl checkBox;
  Control::TextControl label;
};

}  // namespace Component
