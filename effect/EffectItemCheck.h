#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// A check (code 5), and a check that a script declares (EffectItemCheckInteger, code 103).
class EffectItemCheck : public EffectItem {
 public:
  EffectItemCheck(EffectItemList& owner, std::wstring label, bool value, uint8_t type = 5);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  bool value;
  bool hasControl = true;
};

// A check shown as a button that shares its row with others (code 6). The span is the part of the
// row's width, 0..1, that the button occupies.
class EffectItemCheckButton : public EffectItemCheck {
 public:
  EffectItemCheckButton(EffectItemList& owner, std::wstring label, bool value, float spanBegin, float spanEnd);

  std::unique_ptr<EffectItem> clone() const override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  float spanBegin;
  float spanEnd;
};

class EffectItemCheckInteger : public EffectItemCheck {
 public:
  EffectItemCheckInteger(EffectItemList& owner, std::wstring label, bool value);

  std::unique_ptr<EffectItem> clone() const override;
};

}  // namespace Effect
