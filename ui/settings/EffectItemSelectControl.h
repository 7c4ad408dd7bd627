#pragma once

#include <memory>

#include "effect/EffectItemSelect.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/TextControl.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/EffectItemSelectBase.h"

namespace Component {

// The row of a choice from a fixed list: a centred label and the choice button. The choice reaches
// the matching items of the other selected objects.
class EffectItemSelectControl final : public EffectItemControl<Effect::EffectItemSelect>,
                                      public EffectItemSelectBase<Effect::EffectItemSelect> {
 public:
  EffectItemSelectControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                          Effect::EffectItemSelect& item);
  ~EffectItemSelectControl() override = default;

  void reloadValue() override;
  void selectValue(int32_t value) override;

  const std::shared_ptr<int> token = std::make_shared<int>(0);
  Control::TextControl label;
  Control::TextButtonWheelControl choiceButton;
};

// The choice write of the select and font rows: the value by the list's rule, told to the effect
// and carried to the selection, then the button shows it.
void writeChoice(EffectItemBaseControl& row, Effect::EffectItemSelect& item, Control::ButtonControl& button,
                 int32_t value);

}  // namespace Component
