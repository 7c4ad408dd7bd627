#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "effect/EffectItemSelect.h"
#include "ui/control/ButtonControl.h"

namespace Component {

// The interface of the rows that choose one entry of a list (select, font, mask, combo file):
// a value chosen from the list, the wheel or a menu.
template <class T>
class EffectItemSelectBase {
 public:
  virtual ~EffectItemSelectBase() = default;
  virtual void selectValue(int32_t value) = 0;
};

using ChoiceList = Effect::EffectItemSelect::SharedList;

// The value a list write stores: the value when it is a choice, else the list's first value.
int32_t choiceOrFirst(const ChoiceList& list, int32_t value);
// The choice's name as the rows show it (translated under the list's section); empty for a value
// that is not a choice.
std::wstring choiceName(const ChoiceList& list, int32_t value);
// Where a Ctrl+wheel turn steps from the current value: the next choice for a backward turn
// (delta < 0), the previous one for a forward turn, staying at the ends; the first choice when the
// current value is none. Nothing when that is the current value.
std::optional<int32_t> wheelChoice(const ChoiceList& list, int32_t current, int32_t delta);

// Makes a text button the choice button of a select-like row: a click opens the drop-down list
// over it (the current value selected), the wheel steps with Ctrl held or moves the open list's
// selection, and anything chosen goes to select. The list outlives the row that opened it: its
// entries do nothing once the row's token has gone.
void setUpChoiceButton(Control::TextButtonWheelControl& button, const std::shared_ptr<int>& rowToken,
                       std::function<const ChoiceList&()> list, std::function<int32_t()> current,
                       std::function<void(int32_t)> select);

}  // namespace Component
