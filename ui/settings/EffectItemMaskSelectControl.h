#pragma once

#include <memory>
#include <string>

#include "effect/EffectItemReference.h"
#include "ui/control/ButtonControl.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/EffectItemSelectBase.h"

namespace Window {
class PopupMenu;
}

namespace Component {

// The row of a mask's source: the choice button picks a figure of the list (carried to the other
// selected objects), the label's menu an image file, a scene or the virtual buffer. A check of the
// effect that matters only for scene masks is shown exactly while a scene is the source: a write
// that changes that asks the panel to build its rows again.
class EffectItemMaskSelectControl final : public EffectItemControl<Effect::EffectItemMaskSelect>,
                                          public EffectItemSelectBase<Effect::EffectItemMaskSelect> {
 public:
  EffectItemMaskSelectControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                              Effect::EffectItemMaskSelect& item);
  ~EffectItemMaskSelectControl() override = default;

  void updateFile(const std::wstring& path) override;
  void reloadValue() override;
  void selectValue(int32_t value) override;

  void showSourceMenu();
  void buildSourceMenu(Window::PopupMenu& menu);
  void selectScene(int32_t id);

  const std::shared_ptr<int> token = std::make_shared<int>(0);
  Control::TextButtonControl label;
  Control::TextButtonWheelControl choiceButton;

 private:
  // Writes with the dependent check brought in line with whether a scene will be the source.
  void writeSource(bool sceneAfter, bool notify, bool copy, const std::function<void()>& set);
};

}  // namespace Component
