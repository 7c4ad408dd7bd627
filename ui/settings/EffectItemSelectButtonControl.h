#pragma once

#include <memory>

#include "effect/EffectItemSelect.h"
#include "ui/control/ButtonControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Window {
class PopupMenu;
}

namespace Component {

// The row part of a choice shown as one button over its item's fraction of the line; the button
// opens a menu of the choices.
class EffectItemSelectButtonControl final : public EffectItemControl<Effect::EffectItemSelectButton> {
 public:
  EffectItemSelectButtonControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                                Effect::EffectItemSelectButton& item);
  ~EffectItemSelectButtonControl() override = default;

  void reloadValue() override;

  void showChoiceMenu();
  // One radio item per choice by ascending value, the current one checked.
  void buildChoiceMenu(Window::PopupMenu& menu);

  const std::shared_ptr<int> token = std::make_shared<int>(0);
  Control::TextButtonControl button;
};

}  // namespace Component
