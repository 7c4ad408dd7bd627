/*
 * Runs two alike rows, one for a file and one for a folder, that differ in the picker they open
 * and in how the path is stored. A click on the label gives the picker a copy of the path,
 * updateFile stores the result through the shared writePath, and reloadValue derives the name
 * field's text from the item. The file row can also take an extra button, which shares the right
 * end of the row with the name field.
 */
#include "ui/settings/EffectItemFileControl.h"

#include "foundation/FileName.h"
#include "ui/settings/EffectItemRowSupport.h"

namespace Component {

std::wstring shownFileName(const std::wstring& path, const std::wstring& emptyText) {
  if (!path.empty()) return fileNamePart(path);
  return fixedText(emptyText.empty() ? L"未選択" : emptyText.c_str());
}

namespace {

// Stores a path with its leading path variable expanded, as its own undo step, telling the effect.
template <class Row, class Store>
void writePath(Row& row, Store store) {
  EffectItemBaseControl::WriteOptions options;
  options.copyToSelection = false;
  row.writeValue(*row.item, store, options);
  row.nameField.paint();
}

}  // namespace

EffectItemFileControl::EffectItemFileControl(Window::WindowControlList& parent,
                                             std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItemFile& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0),
      nameField(valueArea, headerWidth + marginWidth) {
  label.text = itemLabel(*effect, item);
  label.onClick = [this](Control::ButtonControl&) {
    std::wstring path = this->item->path;
    if (pickOpenFile(token, path, this->item->filter)) updateFile(path);
  };
  // The test reads the item when it is called, so it follows later changes of the path.
  setUpNameField(*this, nameField, [this] { return !this->item->path.empty(); });
  Window::WindowControl::layoutChildren(children);
  reloadValue();
}

void EffectItemFileControl::updateFile(const std::wstring& path) {
  writePath(*this, [this, &path] { item->setFilePath(path); });
}

void EffectItemFileControl::reloadValue() { nameField.text = shownFileName(item->path, item->emptyText); }

void EffectItemFileControl::addButton(const std::wstring& text, std::function<void()> click) {
  // The old button is destroyed before the new one is built; assigning the new one directly would
  // have both in valueArea for a moment.
  extraButton.reset();
  extraButton = std::make_unique<Control::TextButtonControl>(valueArea, 0, 0, 0, 0, 0);
  Control::TextButtonControl& button = *extraButton;
  button.text = text;
  const int32_t width = button.fontEntry(Control::ControlFont::kControl).getTextWidth(text) + 2 * marginWidth;
  // Negative anchors count from the right edge: with a text 60 wide and a margin of 5, width is
  // 70, the button starts 70 from the right end and the name field stops 75 from it.
  button.anchorX = -width;
  button.anchorW = width;
  nameField.anchorW = -(width + marginWidth);
  // Copied: what it runs may build the panel's rows again.
  button.onClick = [click = std::move(click)](Control::ButtonControl&) {
    const std::function<void()> run = click;
    run();
  };
  Window::WindowControl::layoutChildren(children);
}

EffectItemFolderControl::EffectItemFolderControl(Window::WindowControlList& parent,
                                                 std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItemFolder& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0),
      nameField(valueArea, headerWidth + marginWidth) {
  label.text = itemLabel(*effect, item);
  label.onClick = [this](Control::ButtonControl&) {
    std::wstring path = this->item->path;
    if (pickFolder(token, path)) updateFile(path);
  };
  setUpNameField(*this, nameField, [this] { return !this->item->path.empty(); });
  Window::WindowControl::layoutChildren(children);
  reloadValue();
}

void EffectItemFolderControl::updateFile(const std::wstring& path) {
  writePath(*this, [this, &path] {
    item->path = path;
    // Works on the item's own copy, since the argument is const, and leaves the item with the
    // expanded path.
    System::FileName::expandVariable(item->path);
  });
}

void EffectItemFolderControl::reloadValue() { nameField.text = shownFileName(item->path, item->emptyText); }

}  // namespace Component
