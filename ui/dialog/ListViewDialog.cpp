/*
 * Copies the caller's columns and rows of text into a list, lets the callback finish it, and runs
 * the dialog at the requested width.
 */
#include "ui/dialog/ListViewDialog.h"

namespace Dialog {

const std::wstring& ListViewDialog::ListViewItem::getText(int32_t column) {
  // A shared empty text, so that a column outside the cells still has something to refer to.
  static const std::wstring none;
  return column >= 0 && column < static_cast<int32_t>(cells.size()) ? cells[static_cast<size_t>(column)] : none;
}

bool ListViewDialog::show(const std::function<void(ListView&)>& callback) {
  auto list = std::make_unique<ListView>(720, false, true);
  list->hasSearch = searchable;
  for (const ColumnRecord& column : columnList) list->addColumn(column.title.c_str(), column.width, nullptr, true);
  for (const std::vector<std::wstring>& row : rowList) {
    // A row that does not give one text per column is left out.
    if (row.size() != columnList.size()) continue;
    auto item = std::make_unique<ListViewItem>();
    item->cells = row;
    list->rows.push_back(std::move(item));
  }
  // The lines hold their own copies by now.
  rowList.clear();
  listView = append(std::move(list));
  if (callback) callback(*listView);
  return create(requestedWidth);
}

}  // namespace Dialog
