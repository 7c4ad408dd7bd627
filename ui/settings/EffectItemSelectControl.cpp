#include "ui/settings/EffectItemSelectControl.h"

#include "ui/settings/EffectItemRowSupport.h"

namespace Component {

void writeChoice(EffectItemBaseControl& row, Effect::EffectItemSelect& item, Control::ButtonControl& button,
                 int32_t value) {
  row.writeValue(item, [&item, value] { item.value = choiceOrFirst(*item.list, value); }, {});
  button.paint();
}

EffectItemSelectControl::EffectItemSelectControl(Window::WindowControlList& parent,
                                                 std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItemSelect& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0, L"", 1),
      choiceButton(valueArea, headerWidth + marginWidth, 0, 0, 0, 1) {
  label.text = itemLabel(*effect, item);
  label.backgroundBrush = Window::StyleBrushList::ButtonBody;
  setUpChoiceButton(
      choiceButton, token, [this]() -> const ChoiceList& { return *this->item->list; },
      [this] { return this->item->value; }, [this](int32_t value) { selectValue(value); });
  Window::WindowControl::layoutChildren(children);
  reloadValue();
}

void EffectItemSelectControl::selectValue(int32_t value) { writeChoice(*this, *item, choiceButton, value); }

void EffectItemSelectControl::reloadValue() { choiceButton.text = choiceName(*item->list, item->value); }

}  // namespace Component
