#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Component {

// The row part of a check shown as a toggle button over its item's fraction of the line, so that
// several share one row. Writes like the check row.
class EffectItemCheckButtonControl final : public EffectItemControl<Effect::EffectItemCheckButton> {
 public:
  EffectItemCheckButtonControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                               Effect::EffectItemCheckButton& item);
  ~EffectItemCheckButtonControl() override = default;

  void reloadValue() override;

  Control::CheckTextButtonControl button;
};

}  // namespace Component
