/*
 * Lets a list of menu definitions be reordered, labelled and hidden on working copies, then writes
 * them back in one go. show builds the list, fills its context menu and runs the dialog; addDefine
 * copies a definition's label and hide flag into a line that points back to it. The move and group
 * commands rearrange lines by the order shown at that moment, and apply turns line numbers into
 * the stored order. Until apply runs, the definitions stay as they were.
 */
#include "ui/dialog/MenuDefineDialog.h"

#include <algorithm>
#include <memory>

#include "effect/EffectMenuDefine.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "effect/MovementParamsManager.h"
#include "effect/PaletteManager.h"
#include "graphics/Direct2DService.h"
#include "graphics/FontManager.h"
#include "ui/dialog/DialogItems.h"

namespace Dialog {

namespace {

// The one editable column; column 0 holds the name, which beginEdit and endEdit leave alone.
constexpr int32_t kLabelColumn = 1;

// A font definition has a plain name and no getDisplayName, so two overloads let addDefine serve
// both kinds.
std::wstring displayName(const Menu::MenuDefineBase& define) { return define.getDisplayName(); }
std::wstring displayName(const Media::FontDefine& define) { return define.name; }

}  // namespace

template <class T>
const std::wstring& MenuDefineDialog<T>::MenuDefineItem::getText(int32_t column) {
  static const std::wstring none;
  if (column == 0) return name;
  if (column == kLabelColumn) return label;
  return none;
}

template <class T>
void MenuDefineDialog<T>::MenuDefineItem::beginEdit(int32_t column, DialogItem* editor) {
  if (column != kLabelColumn) return;
  if (auto* combo = dynamic_cast<DialogItemComboBox*>(editor)) combo->text = label;
}

template <class T>
void MenuDefineDialog<T>::MenuDefineItem::endEdit(int32_t column, DialogItem* editor) {
  if (column != kLabelColumn) return;
  if (auto* combo = dynamic_cast<DialogItemComboBox*>(editor)) label = combo->text;
}

template <class T>
void MenuDefineDialog<T>::addDefine(ListView& list, T& define) {
  auto row = std::make_unique<MenuDefineItem>();
  row->name = displayName(define);
  row->label = define.label;
  // hide is the inverse of the tick: 0 gives a ticked line, another value an unticked one, and
  // apply stores it back as 0 or 1.
  row->visible = define.hide == 0;
  row->define = &define;
  list.rows.push_back(std::move(row));
}

template <class T>
typename MenuDefineDialog<T>::ListView& MenuDefineDialog<T>::buildList() {
  auto list = std::make_unique<ListView>(640, true, true);
  list->hasSearch = true;
  list->checkBoxes = true;
  list->addColumn(L"項目(表示順)", 400, nullptr, true);
  auto editor = std::make_unique<DialogItemNameFolderComboBox>();
  editor->label = L"";
  // Taken before the editor is moved into its column, because the unique_ptr is empty afterwards
  // and refreshChoices is still to be set.
  labelEditor = editor.get();
  list->addColumn(L"ラベル", 240, std::move(editor), true);
  listView = append(std::move(list));
  setItemList(*listView);
  labelEditor->refreshChoices = [this](std::vector<std::wstring>& choices) { collectLabels(choices); };
  return *listView;
}

template <class T>
void MenuDefineDialog<T>::fillContextMenu() {
  Window::PopupMenu& menu = listView->contextMenu();
  menu.insertItem(L"先頭に移動", [this] { moveToTop(); });
  menu.insertItem(L"最後に移動", [this] { moveToBottom(); });
  menu.insertSeparator();
  menu.insertItem(L"同じラベルの項目を全て先頭に移動", [this] { moveLabelToTop(); });
  menu.insertItem(L"同じラベルの項目を全て最後に移動", [this] { moveLabelToBottom(); });
  menu.insertSeparator();
  menu.insertItem(L"全ての項目をラベルのグループで纏める", [this] { groupByLabel(); });
  menu.insertSeparator();
  menu.insertItem(L"全ての項目の表示を有効にする", [this] { showAll(true); });
  menu.insertItem(L"全ての項目の表示を無効にする", [this] { showAll(false); });
}

template <class T>
void MenuDefineDialog<T>::collectLabels(std::vector<std::wstring>& choices) const {
  if (!listView) return;
  // Not emptied first: a label renamed away stays offered until the dialog closes.
  for (const MenuDefineItem* row : listView->getItemList()) {
    if (!row->label.empty() && std::find(choices.begin(), choices.end(), row->label) == choices.end()) {
      choices.push_back(row->label);
    }
  }
}

template <class T>
std::vector<typename MenuDefineDialog<T>::MenuDefineItem*> MenuDefineDialog<T>::shownLines() const {
  // Brings the view up to date before reading it. The result is a copy of the pointers, so callers
  // can move lines while walking it.
  listView->updateItemViewList();
  return listView->getItemViewList();
}

template <class T>
void MenuDefineDialog<T>::moveToTop() {
  if (!listView || !listView->contextItem) return;
  listView->moveItem(listView->getItemLine(listView->contextItem), 0);
}

template <class T>
void MenuDefineDialog<T>::moveToBottom() {
  if (!listView || !listView->contextItem) return;
  listView->moveItem(listView->getItemLine(listView->contextItem), listView->lineCount() - 1);
}

template <class T>
void MenuDefineDialog<T>::moveLabelToTop() {
  if (!listView || !listView->contextItem) return;
  const std::wstring label = dynamic_cast<MenuDefineItem&>(*listView->contextItem).label;
  // k is the next line to fill at the top. With labels a, b, a and a chosen, the first line goes
  // to 0 and the third to 1, so the two keep their order. getItemLine is asked for each row
  // because earlier moves shift the lines.
  int32_t k = 0;
  for (MenuDefineItem* row : shownLines()) {
    if (row->label == label) listView->moveItem(listView->getItemLine(row), k++);
  }
}

template <class T>
void MenuDefineDialog<T>::moveLabelToBottom() {
  if (!listView || !listView->contextItem) return;
  const std::wstring label = dynamic_cast<MenuDefineItem&>(*listView->contextItem).label;
  const std::vector<MenuDefineItem*> lines = shownLines();
  // Walked from the end so that the group keeps its order: with labels a, b, a the last line goes
  // to 2 and the first to 1, which leaves b, a, a.
  int32_t k = static_cast<int32_t>(lines.size());
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if ((*it)->label == label) listView->moveItem(listView->getItemLine(*it), --k);
  }
}

template <class T>
void MenuDefineDialog<T>::groupByLabel() {
  if (!listView) return;
  const std::vector<MenuDefineItem*> lines = shownLines();
  std::vector<std::wstring> labels;  // the empty label is a group like any other
  for (const MenuDefineItem* row : lines) {
    if (std::find(labels.begin(), labels.end(), row->label) == labels.end()) labels.push_back(row->label);
  }
  // k runs on across the groups, so each lands right after the one before. Labels b, a, b give the
  // groups b and a, and the lines end as b, b, a.
  int32_t k = 0;
  for (const std::wstring& label : labels) {
    for (MenuDefineItem* row : lines) {
      if (row->label == label) listView->moveItem(listView->getItemLine(row), k++);
    }
  }
}

template <class T>
void MenuDefineDialog<T>::showAll(bool visible) {
  if (!listView) return;
  // Sets the working copies; the hide flags follow when apply runs.
  for (int32_t line = 0; line < listView->lineCount(); ++line) listView->getItem(line)->setChecked(visible);
  listView->update();
}

template <class T>
void MenuDefineDialog<T>::apply() {
  if (!listView) return;
  listView->updateItemViewList();
  // Orders are numbered afresh from 0 without gaps, whatever values stood there before: three
  // lines get 0, 1 and 2.
  int32_t line = 0;
  for (MenuDefineItem* row : listView->getItemViewList()) {
    row->define->order = line++;
    row->define->label = row->label;
    row->define->hide = row->visible ? 0 : 1;
  }
}

template <class T>
bool MenuDefineDialog<T>::show() {
  buildList();
  fillContextMenu();
  // Cancel leaves here, before apply, so no definition is touched.
  if (!create(600)) return false;
  apply();
  return true;
}

// The member bodies live in this source file, so each T needs its instantiation here, matched by
// the extern line in the header; a new kind of definition without one fails to link.
template class MenuDefineDialog<Effect::EffectMenuDefine>;
template class MenuDefineDialog<Effect::MovementDefine>;
template class MenuDefineDialog<Effect::MovementParamsDefine>;
template class MenuDefineDialog<Effect::PresetColorDefine>;
template class MenuDefineDialog<Media::FontDefine>;

// ---- the five lists ----

// Kind group 0 and every media: the effects without their excluded flag, and the aliases.
std::vector<Effect::EffectMenuDefine*> listEffectMenuDefines() {
  return Effect::EffectService::get().getEffectList(0, 0);
}

std::vector<Effect::MovementDefine*> listMovementDefines() { return Effect::EffectService::get().getMovementList(); }

std::vector<Effect::MovementParamsDefine*> listMovementParamsDefines() {
  return Effect::EffectService::get().movementParams().getMovementParamsList();
}

std::vector<Effect::PresetColorDefine*> listPresetColorDefines() {
  return Effect::EffectService::get().palettes().getPresetColorList();
}

std::vector<Media::FontDefine*> listFontDefines() {
  return Media::Direct2DService::Get().fontManager.getFontMenuDefineList();
}

}  // namespace Dialog
