#include "ui/settings/EffectItemButtonControl.h"

#include "ui/settings/EffectItemRowSupport.h"

namespace Component {

EffectItemButtonControl::EffectItemButtonControl(Window::WindowControlList& parent,
                                                 std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItemButton& item)
    : EffectItemControl(parent, effect, item, rowHeight()), button(valueArea, 0, 0, 0, 0, 0) {
  button.text = itemLabel(*effect, item);
  button.onClick = [this](Control::ButtonControl&) {
    // Copied: the action may rebuild the panel, and with it this row's item.
    const Effect::EffectItemButton::Callback action = this->item->onClick;
    if (action) action(*this);
  };
  takeRowFraction(*this, item.spanBegin, item.spanEnd);
}

}  // namespace Component
