#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog/DialogListView.h"
#include "ui/dialog/DialogTemplate.h"

namespace Window {
struct Shortcut;
class ShortcutManager;
}  // namespace Window

namespace Dialog {

// Every command of the shortcut manager with its key, in registration order: a key is pressed in
// place, keys held by more than one command are marked, and the defaults can be restored. OK
// binds the changed keys, rewrites the key texts of the menu items and saves "keyboard.ini".
// UI thread only.
class ShortcutKeyDialog : public DialogTemplate {
 public:
  // One command as a line of the list.
  class ShortcutItem : public DialogItemListViewBase::Item {
   public:
    const std::wstring& getText(int32_t column) override;
    void beginEdit(int32_t column, DialogItem* editor) override;
    void endEdit(int32_t column, DialogItem* editor) override;
    // Marks every line whose key another line holds too.
    void onEdited(DialogItemListViewBase* list) override;
    // The command's default key.
    void restoreDefault();

    Window::Shortcut* shortcut = nullptr;  // not owned
    std::wstring name;
    std::wstring keyText;
    int32_t code = 0;  // 0: no key
  };
  using ListView = DialogItemListView<ShortcutItem>;

  using DialogTemplate::DialogTemplate;

  // true when OK bound the keys.
  bool show();

  // The list over the manager's commands, one line each in registration order, with its columns
  // and marks, then its context menu (what show runs first).
  ListView& buildList(Window::ShortcutManager& manager);
  void fillContextMenu();
  // The keys of the lines taken over by their commands, then the file written.
  void apply(Window::ShortcutManager& manager);
  // The context menu's commands.
  void restoreContextItem();
  void restoreAll();
  // Recomputes the duplicate marks of every line and redraws the list.
  static void markDuplicates(DialogItemListViewBase& list);

  ListView* listView = nullptr;
};

}  // namespace Dialog
