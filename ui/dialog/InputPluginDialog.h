#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog/DialogListView.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/window/PopupMenu.h"

namespace Plugin {
class InputPlugin;
}

namespace Dialog {

// The input readers in priority order with the extensions each one takes. OK stores the order as
// the priorities and the extension lists, then empties the media caches and the open files and
// rebuilds the extension tables, so that files are opened again with the new choice of reader.
// UI thread only.
class InputPluginDialog : public DialogTemplate {
 public:
  // One reader's line: its translated name and its extension list.
  class InputPluginItem final : public DialogItemListViewBase::Item {
   public:
    explicit InputPluginItem(Plugin::InputPlugin& reader);

    const std::wstring& getText(int32_t column) override;
    void beginEdit(int32_t column, DialogItem* editor) override;
    void endEdit(int32_t column, DialogItem* editor) override;
    // The extensions of the reader's own file filter.
    void resetExtensions();

    std::wstring name;
    std::wstring extensions;
    Plugin::InputPlugin* plugin;  // not owned
  };
  using ListView = DialogItemListView<InputPluginItem>;

  using DialogTemplate::DialogTemplate;
  bool show();

  // Keeps only letters, digits, ",", "_" and "-", in order.
  static std::wstring filterExtensions(const std::wstring& text);
  // An edited cell as stored: filtered and in lower case.
  static std::wstring normalizeExtensions(const std::wstring& text);

  // The list while show runs.
  ListView* listView = nullptr;

 private:
  // The context menu's "プラグインの設定", enabled for a reader that has a settings dialog.
  Window::MenuItem settingItem_;
};

}  // namespace Dialog
