#pragma once

#include <memory>

#include "effect/EffectItemInteger.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/TextControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Window {
class PopupMenu;
}

namespace Component {

// The row of a scene reference: the label opens the menu of the scenes the item may refer to
// (with a hint instead when there is none), the text names the chosen scene. Only the shown object
// changes.
class EffectItemSceneControl final : public EffectItemControl<Effect::EffectItemInteger> {
 public:
  static constexpr int32_t kNoSceneHintMs = 3000;

  EffectItemSceneControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                         Effect::EffectItemInteger& item);
  ~EffectItemSceneControl() override = default;

  void reloadValue() override;

  void showSceneMenu();
  // One radio item per referable scene; false (and no item) when there is none.
  bool buildSceneMenu(Window::PopupMenu& menu);
  void selectScene(int32_t id);

  const std::shared_ptr<int> token = std::make_shared<int>(0);
  Control::TextButtonControl label;
  Control::TextControl sceneName;
};

}  // namespace Component
