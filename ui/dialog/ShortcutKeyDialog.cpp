/*
 * Lists the shortcut manager's commands as editable lines and binds the changed keys once the
 * dialog has been confirmed. Edits and restores touch only the code and text held in each line;
 * the commands keep their old keys until apply copies the differences over. The order in show
 * matters: buildList stores the list pointer that fillContextMenu dereferences unchecked, and
 * apply runs last. Key texts are derived from the codes, so after a change markDuplicates goes
 * over the whole list again.
 */
#include "ui/dialog/ShortcutKeyDialog.h"

#include <unordered_map>

#include "ui/dialog/DialogItems.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMenuManager.h"

namespace Dialog {

namespace {

constexpr int32_t kKeyColumn = 1;

}  // namespace

const std::wstring& ShortcutKeyDialog::ShortcutItem::getText(int32_t column) {
  // Returned by reference for other columns, so it has to outlive the call.
  static const std::wstring none;
  if (column == 0) return name;
  if (column == kKeyColumn) return keyText;
  return none;
}

void ShortcutKeyDialog::ShortcutItem::beginEdit(int32_t column, DialogItem* editor) {
  if (column != kKeyColumn) return;
  // One editor object serves the whole column, so it is loaded with this line's code before each
  // edit.
  if (auto* key = dynamic_cast<DialogItemKeyCode*>(editor)) key->code = code;
}

void ShortcutKeyDialog::ShortcutItem::endEdit(int32_t column, DialogItem* editor) {
  if (column != kKeyColumn) return;
  if (auto* key = dynamic_cast<DialogItemKeyCode*>(editor)) {
    code = key->code;
    // The plain key name, without a mark; onEdited adds the marks across the list.
    keyText = Window::Shortcut::getCodeName(code);
  }
}

void ShortcutKeyDialog::ShortcutItem::onEdited(DialogItemListViewBase* list) {
  if (list) markDuplicates(*list);
}

void ShortcutKeyDialog::ShortcutItem::restoreDefault() {
  code = shortcut ? shortcut->defaultCode : 0;
  keyText = Window::Shortcut::getCodeName(code);
}

void ShortcutKeyDialog::markDuplicates(DialogItemListViewBase& list) {
  // Counting has to finish before marking: with codes 65, 66, 65 the first line is only known to
  // be a duplicate once the third is counted. Code 0 is left out, or lines without a key would
  // mark each other.
  std::unordered_map<int32_t, int32_t> holders;
  for (const auto& row : list.rows) {
    if (const auto* item = dynamic_cast<const ShortcutItem*>(row.get()); item && item->code != 0) ++holders[item->code];
  }
  const std::wstring mark = L" (" + translateDialog(L"重複") + L")";
  for (const auto& row : list.rows) {
    auto* item = dynamic_cast<ShortcutItem*>(row.get());
    // A line without a key keeps its text.
    if (!item || item->code == 0) continue;
    // Rebuilt from the code first, so an old mark disappears and a repeated run does not append a
    // second one.
    item->keyText = Window::Shortcut::getCodeName(item->code);
    if (holders[item->code] > 1) item->keyText += mark;
  }
  list.update();
}

ShortcutKeyDialog::ListView& ShortcutKeyDialog::buildList(Window::ShortcutManager& manager) {
  auto list = std::make_unique<ListView>(600, false, true);
  list->hasSearch = true;
  list->addColumn(L"操作", 400, nullptr, true);
  auto key = std::make_unique<DialogItemKeyCode>();
  key->label = L"";
  key->code = 0;
  list->addColumn(L"ショートカットキー", 200, std::move(key), true);
  for (Window::Shortcut& shortcut : manager.shortcuts()) {
    auto row = std::make_unique<ShortcutItem>();
    // The line points at the manager's own entry, which must stay in place until apply has run.
    row->shortcut = &shortcut;
    row->name = shortcut.shownName.empty() ? shortcut.name : shortcut.shownName;
    row->code = shortcut.code;
    row->keyText = Window::Shortcut::getCodeName(shortcut.code);
    list->rows.push_back(std::move(row));
  }
  listView = append(std::move(list));
  // One call marks the whole list, whichever line it is made on.
  if (!listView->rows.empty()) listView->rows.front()->onEdited(listView);
  note = L"キーの設定時にマウスの右クリックで設定を解除出来ます";
  return *listView;
}

void ShortcutKeyDialog::fillContextMenu() {
  Window::PopupMenu& menu = listView->contextMenu();
  menu.insertItem(L"ショートカットキーを標準に戻す", [this] { restoreContextItem(); });
  menu.insertSeparator();
  menu.insertItem(L"全てのショートカットキーを標準に戻す", [this] { restoreAll(); });
}

// Either restore recomputes the marks: a restored key may now meet, or no longer meet, another
// line's key.
void ShortcutKeyDialog::restoreContextItem() {
  if (!listView) return;
  auto* item = dynamic_cast<ShortcutItem*>(listView->contextItem);
  if (!item) return;
  item->restoreDefault();
  markDuplicates(*listView);
}

void ShortcutKeyDialog::restoreAll() {
  if (!listView) return;
  for (ShortcutItem* item : listView->getItemList()) item->restoreDefault();
  markDuplicates(*listView);
}

void ShortcutKeyDialog::apply(Window::ShortcutManager& manager) {
  if (!listView) return;
  for (ShortcutItem* item : listView->getItemList()) {
    Window::Shortcut* shortcut = item->shortcut;
    // An unchanged key needs no new menu text.
    if (!shortcut || item->code == shortcut->code) continue;
    shortcut->code = item->code;
    if (shortcut->menu) {
      Window::WindowMenu::setItemText(shortcut->menu, shortcut->menuItemId, Window::Shortcut::getCodeName(item->code));
    }
  }
  manager.save();
}

bool ShortcutKeyDialog::show() {
  Window::ShortcutManager& manager = Window::ShortcutManager::get();
  buildList(manager);
  fillContextMenu();
  // Leaving here discards the edits, since they exist only in the lines.
  if (!create(600)) return false;
  apply(manager);
  return true;
}

}  // namespace Dialog
