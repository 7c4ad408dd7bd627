#include "ui/settings/EffectItemCheckButtonControl.h"

#include "ui/settings/EffectItemRowSupport.h"

namespace Component {

EffectItemCheckButtonControl::EffectItemCheckButtonControl(Window::WindowControlList& parent,
                                                           std::shared_ptr<Effect::EffectBase>& effect,
                                                           Effect::EffectItemCheckButton& item)
    : EffectItemControl(parent, effect, item, rowHeight()), button(valueArea, 0, 0, 0, 0) {
  button.text = itemLabel(*effect, item);
  button.setOnChange([this](Control::CheckButtonControl& box) {
    const bool state = box.checked;
    writeValue(*this->item, [this, state] { this->item->value = state; }, {});
    reloadValue();
    button.paint();
  });
  rowAction = [this] { button.onClick(button); };
  takeRowFraction(*this, item.spanBegin, item.spanEnd);
  reloadValue();
}

void EffectItemCheckButtonControl::reloadValue() { button.checked = item->value; }

}  // namespace Component
