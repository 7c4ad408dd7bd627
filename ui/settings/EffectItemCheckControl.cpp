#include "ui/settings/EffectItemCheckControl.h"

#include "ui/settings/EffectItemRowSupport.h"

namespace Component {

void setUpCheckRow(EffectItemBaseControl& row, Control::CheckButtonControl& checkBox, Control::TextControl& label,
                   const Effect::EffectItem& item) {
  checkBox.normalBrush = Window::StyleBrushList::Grouping;
  label.text = itemLabel(*row.effect, item);
  row.rowAction = [&checkBox] {
    if (checkBox.onClick) checkBox.onClick(checkBox);
  };
  Window::WindowControl::layoutChildren(row.children);
}

EffectItemCheckControl::EffectItemCheckControl(Window::WindowControlList& parent,
                                               std::shared_ptr<Effect::EffectBase>& effect,
                                               Effect::EffectItemCheck& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      checkBox(valueArea, 0, 0, rowHeight(), 0),
      label(valueArea, rowHeight() + marginWidth, 0, 0, 0, L"", 0) {
  setUpCheckRow(*this, checkBox, label, item);
  checkBox.setOnChange([this](Control::CheckButtonControl& box) {
    const bool state = box.checked;
    writeValue(*this->item, [this, state] { this->item->value = state; }, {});
    reloadValue();
    checkBox.paint();
  });
  reloadValue();
}

void EffectItemCheckControl::reloadValue() { checkBox.checked = item->value; }

}  // namespace Component
