/*
 * Runs a row whose item stores a font as a number from its list, while the menu deals in family
 * names. The button passes a number straight to selectValue; the menu goes through chooseFont,
 * which turns the name into a number first. Both end in writeChoice, and choiceName turns the
 * number back into text for the button and the menu.
 */
#include "ui/settings/EffectItemFontSelectControl.h"

#include "graphics/FontManager.h"
#include "ui/menu/EffectMenus.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/settings/EffectItemSelectControl.h"
#include "ui/window/PopupMenu.h"

namespace Component {

EffectItemFontSelectControl::EffectItemFontSelectControl(Window::WindowControlList& parent,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItemFontSelect& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0, 0),
      choiceButton(valueArea, headerWidth + marginWidth, 0, 0, 0, 1) {
  label.text = itemLabel(*effect, item);
  label.onClick = [this](Control::ButtonControl&) { showFontMenu(); };
  setUpChoiceButton(
      choiceButton, token, [this]() -> const ChoiceList& { return *this->item->list; },
      [this] { return this->item->value; }, [this](int32_t value) { selectValue(value); });
  Window::WindowControl::layoutChildren(children);
  reloadValue();
}

void EffectItemFontSelectControl::selectValue(int32_t value) { writeChoice(*this, *item, choiceButton, value); }

void EffectItemFontSelectControl::chooseFont(const std::wstring& family) {
  // lookupValue gives a null pointer for a family the list does not hold, so such a font falls
  // back to the default just as an empty name does.
  const int32_t* value = family.empty() ? nullptr : item->list->lookupValue(family);
  selectValue(value ? *value : Effect::EffectItemFontSelect::getDefaultFont());
}

void EffectItemFontSelectControl::showFontMenu() {
  Window::PopupMenu menu;
  Menu::buildFontMenu(
      menu, [this](Media::FontDefine& font) { chooseFont(font.name); }, choiceName(*item->list, item->value));
  // Without fonts there is no menu to show.
  if (menu.commands.empty()) return;
  menu.show();
}

void EffectItemFontSelectControl::reloadValue() { choiceButton.text = choiceName(*item->list, item->value); }

}  // namespace Component
