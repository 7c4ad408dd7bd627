#pragma once

#include <memory>
#include <string>

#include "effect/EffectItemReference.h"
#include "ui/control/ButtonControl.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/EffectItemSelectBase.h"

namespace Component {

// The row of an entry of a list or a file (figures): the choice button picks from the list (its
// value reaches the other selected objects), the label opens the file picker.
class EffectItemComboFileControl final : public EffectItemControl<Effect::EffectItemComboFile>,
                                         public EffectItemSelectBase<Effect::EffectItemComboFile> {
 public:
  EffectItemComboFileControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                             Effect::EffectItemComboFile& item);
  ~EffectItemComboFileControl() override = default;

  void updateFile(const std::wstring& path) override;
  void reloadValue() override;
  void selectValue(int32_t value) override;

  const std::shared_ptr<int> token = std::make_shared<int>(0);
  Control::TextButtonControl label;
  Control::TextButtonWheelControl choiceButton;
};

}  // namespace Component
