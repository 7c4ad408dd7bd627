#include "ui/settings/EffectItemSelectButtonControl.h"

#include "effect/TextTranslator.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/settings/EffectItemSelectBase.h"
#include "ui/settings/EffectItemSelectControl.h"
#include "ui/window/PopupMenu.h"

namespace Component {

EffectItemSelectButtonControl::EffectItemSelectButtonControl(Window::WindowControlList& parent,
                                                             std::shared_ptr<Effect::EffectBase>& effect,
                                                             Effect::EffectItemSelectButton& item)
    : EffectItemControl(parent, effect, item, rowHeight()), button(valueArea, 0, 0, 0, 0, 0) {
  button.onClick = [this](Control::ButtonControl&) { showChoiceMenu(); };
  takeRowFraction(*this, item.spanBegin, item.spanEnd);
  reloadValue();
}

void EffectItemSelectButtonControl::buildChoiceMenu(Window::PopupMenu& menu) {
  const ChoiceList& list = *item->list;
  for (const auto& [value, name] : list.entries()) {
    const std::wstring text = Effect::translateName(*name, list.translationContext);
    const int32_t chosen = value;
    markRadio(menu.insertItem(text.c_str(),
                              whileRowLives(token, [this, chosen] { writeChoice(*this, *item, button, chosen); })),
              value == item->value);
  }
}

void EffectItemSelectButtonControl::showChoiceMenu() {
  Window::PopupMenu menu;
  buildChoiceMenu(menu);
  menu.show();
}

void EffectItemSelectButtonControl::reloadValue() { button.text = choiceName(*item->list, item->value); }

}  // namespace Component
