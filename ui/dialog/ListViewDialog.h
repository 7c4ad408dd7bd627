#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialog/DialogListView.h"
#include "ui/dialog/DialogTemplate.h"

namespace Dialog {

// A read-only table of texts with sortable columns and, when asked, a search row.
class ListViewDialog : public DialogTemplate {
 public:
  struct ColumnRecord {
    std::wstring title;
    int32_t width = 0;
  };

  // One row: a text per column, and a key the caller may set (never shown).
  class ListViewItem : public DialogItemListViewBase::Item {
   public:
    const std::wstring& getText(int32_t column) override;
    void beginEdit(int32_t, DialogItem*) override {}
    void endEdit(int32_t, DialogItem*) override {}

    std::vector<std::wstring> cells;
    std::wstring key;
  };
  using ListView = DialogItemListView<ListViewItem>;

  using DialogTemplate::DialogTemplate;

  // true for OK. The callback may add rows, set keys and fill the context menu before the dialog
  // shows.
  bool show(const std::function<void(ListView&)>& callback = {});

  std::vector<ColumnRecord> columnList;
  std::vector<std::vector<std::wstring>> rowList;  // one text per column; other rows are left out
  int32_t requestedWidth = 0;
  bool searchable = false;
  // The list item while show runs.
  ListView* listView = nullptr;
};

}  // namespace Dialog
