#pragma once

#include <memory>
#include <string>

#include "effect/EffectItemReference.h"
#include "ui/control/ButtonControl.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/EffectItemSelectBase.h"

namespace Component {

// The row of a font family: the choice button over the program's font list; the label opens the
// font menu. The choice reaches the matching items of the other selected objects.
class EffectItemFontSelectControl final : public EffectItemControl<Effect::EffectItemFontSelect>,
                                          public EffectItemSelectBase<Effect::EffectItemFontSelect> {
 public:
  EffectItemFontSelectControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                              Effect::EffectItemFontSelect& item);
  ~EffectItemFontSelectControl() override = default;

  void reloadValue() override;
  void selectValue(int32_t value) override;
  // A font chosen from the label's menu by its family name; one without a name is the default font.
  void chooseFont(const std::wstring& family);
  void showFontMenu();

  const std::shared_ptr<int> token = std::make_shared<int>(0);
  Control::TextButtonControl label;
  Control::TextButtonWheelControl choiceButton;
};

}  // namespace Component
