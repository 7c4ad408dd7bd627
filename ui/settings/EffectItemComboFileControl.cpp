/*
 * Runs a row whose item holds either a list index or a file path. Both writers go through
 * writeValue and then repaint the choice button: updateFile hands the path to the item, while
 * selectValue drops the path and sets an index. reloadValue turns the item's state into the
 * button's text.
 */
#include "ui/settings/EffectItemComboFileControl.h"

#include "ui/settings/EffectItemRowSupport.h"

namespace Component {

EffectItemComboFileControl::EffectItemComboFileControl(Window::WindowControlList& parent,
                                                       std::shared_ptr<Effect::EffectBase>& effect,
                                                       Effect::EffectItemComboFile& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0, 0),
      choiceButton(valueArea, headerWidth + marginWidth, 0, 0, 0, 1) {
  label.text = itemLabel(*effect, item);
  label.toolTipText = fixedText(L"ファイルから選択");
  label.onClick = [this](Control::ButtonControl&) {
    // The picker works on a copy, so the item keeps its path unless a file is chosen.
    std::wstring path = this->item->path;
    if (pickOpenFile(token, path, this->item->filter)) updateFile(path);
  };
  setUpChoiceButton(
      choiceButton, token, [this]() -> const ChoiceList& { return *this->item->list; },
      [this] { return this->item->index; }, [this](int32_t value) { selectValue(value); });
  Window::WindowControl::layoutChildren(children);
  reloadValue();
}

void EffectItemComboFileControl::updateFile(const std::wstring& path) {
  WriteOptions options;
  options.copyToSelection = false;
  // An empty path changes nothing in the item; the scope and the notice still happen.
  writeValue(
      *item, [this, &path] { item->setFilePath(path); }, options);
  choiceButton.paint();
}

void EffectItemComboFileControl::selectValue(int32_t value) {
  writeValue(*item,
             [this, value] {
               item->path.clear();
               item->index = choiceOrFirst(*item->list, value);
             },
             {});
  choiceButton.paint();
}

void EffectItemComboFileControl::reloadValue() {
  // An index of 0 or more that the list has no name for shows as blank; a negative index is not
  // looked up and takes the item's own display name.
  const bool stale = item->index >= 0 && !item->list->lookupName(item->index);
  choiceButton.text = stale ? std::wstring() : item->getDisplayName();
}

}  // namespace Component
