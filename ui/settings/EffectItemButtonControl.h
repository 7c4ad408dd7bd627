#pragma once

#include <memory>

#include "effect/EffectItemButton.h"
#include "ui/control/ButtonControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Component {

// The row part of an action: a button over its item's fraction of the line that runs the item's
// action with this row. It writes nothing itself, and the rest of the row takes no press.
class EffectItemButtonControl final : public EffectItemControl<Effect::EffectItemButton> {
 public:
  EffectItemButtonControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                          Effect::EffectItemButton& item);
  ~EffectItemButtonControl() override = default;

  Control::TextButtonControl button;
};

}  // namespace Component
