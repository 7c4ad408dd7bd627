#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "effect/EffectItemNumber.h"
#include "project/UndoService.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/SliderInputControl.h"
#include "ui/control/TextControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Edit {
class Object;
}
namespace Effect {
class MovementBase;
class MovementDefine;
}  // namespace Effect
namespace Window {
class BaseMenu;
}

namespace Component {

// The row of a number item: the label button with the movement's name as its hint and its menu,
// and one slider for the value at the shown section point, or two for both ends of the shown
// section. A drag, a wheel notch or a typed value is one undo step, and the value reaches the same
// item of the other selected objects when it uses the same movement and value count.
// UI thread only.
class EffectItemNumberControl final : public EffectItemControl<Effect::EffectItemNumber>, public Undo::UndoInstance {
 public:
  using SelectionVisit =
      std::function<void(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber& item)>;

  EffectItemNumberControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                          Effect::EffectItem& item);
  ~EffectItemNumberControl() override;

  void reloadValue() override;
  void updateSection() override;
  void resize() override;

  // Writes the value at the index in one scope, with the copy to the selection; the undo records
  // were pushed when the slider's change began.
  void setValue(int32_t index, double value);
  void pushUndoForSelection();
  // Runs the visit on the shown object's item and on the same item of every other selected object
  // whose effect stands at the same place.
  void applyToSelection(const SelectionVisit& visit);
  int32_t getSectionIndex() const;
  // " : " and the movement's parameters.
  void appendMovementParams(std::wstring& text);
  void showMovementMenu();
  // The movement menu's entries (showMovementMenu shows them at the pointer).
  void fillMovementMenu(Window::BaseMenu& menu);
  void updateMovement(const std::shared_ptr<Edit::Object>& object, const Effect::MovementDefine& movement);
  void updateMovementFlag(const std::shared_ptr<Edit::Object>& object, const Effect::MovementBase& movement,
                          int32_t bit);
  // Whether the row shows both ends of the shown section, by "SectionViewMode" and the value count.
  bool twoSliders() const;

  int32_t valueCount = 0;
  int32_t sectionIndex = 0;
  Control::TextIconButtonControl label;
  Control::LayoutControl sliderArea;
  Control::SliderInputControl leftSlider;
  Control::SliderInputControl rightSlider;

 private:
  void setUpNumberSlider(Control::SliderInputControl& slider, int32_t side);
  // The index a slider writes at: the shown section's start for the left one (side 0), its end for
  // the right one (side 1), within the values.
  int32_t writeIndex(int32_t side) const;
  // The value at the index for the matching items of the other selected objects.
  void copyToSelection(double value, int32_t index);
  void updateLabel();
};

}  // namespace Component
