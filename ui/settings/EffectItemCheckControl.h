#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/control/TextControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Component {

// The row of a check: a box and the label; a press anywhere on the row toggles the box, and the
// new state reaches the matching checks of the other selected objects.
class EffectItemCheckControl final : public EffectItemControl<Effect::EffectItemCheck> {
 public:
  EffectItemCheckControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                         Effect::EffectItemCheck& item);
  ~EffectItemCheckControl() override = default;

  void reloadValue() override;

  Control::CheckButtonControl checkBox;
  Control::TextControl label;
};

// Lays out a check row's box and label and makes a press on the row click the box.
void setUpCheckRow(EffectItemBaseControl& row, Control::CheckButtonControl& checkBox, Control::TextControl& label,
                   const Effect::EffectItem& item);

}  // namespace Component
