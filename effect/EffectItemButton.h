#pragma once

#include <functional>

#include "effect/EffectItem.h"

namespace Effect {

// An action row (code 202): the control calls onClick with itself when pressed. No value.
class EffectItemButton : public EffectItem {
 public:
  using Callback = std::function<void(Component::EffectItemBaseControl& control)>;

  EffectItemButton(EffectItemList& owner, std::wstring label, Callback onClick, float spanBegin, float spanEnd);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  Callback onClick;
  float spanBegin;
  float spanEnd;
};

// A heading row (code 203). No value; folded is how the group starts in the settings panel.
class EffectItemGroupLabel : public EffectItem {
 public:
  EffectItemGroupLabel(EffectItemList& owner, std::wstring label, bool folded = false);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;

  bool folded;
};

}  // namespace Effect
