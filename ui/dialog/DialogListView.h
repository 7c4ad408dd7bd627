#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/window/PopupMenu.h"

namespace Control {
class TextButtonControl;
}

namespace Dialog {

class DialogEditControl;

// A report list of model objects as a dialog row: one line per object, one column per text it
// gives. Lines are reordered by dragging, sorted by a header click, ticked, edited in place through
// a column's editor item, searched from an optional search row, and given a context menu. The list
// never takes the keyboard focus: the line under the pointer is the selected one.
// UI thread only.
class DialogItemListViewBase : public DialogItem {
 public:
  // A line's model object.
  class Item {
   public:
    virtual ~Item() = default;
    // The cell text; valid until the next call.
    virtual const std::wstring& getText(int32_t column) = 0;
    // Loads the editor item's value for the column, and stores its submitted value back.
    virtual void beginEdit(int32_t column, DialogItem* editor) = 0;
    virtual void endEdit(int32_t column, DialogItem* editor) = 0;
    virtual void setChecked(bool) {}
    virtual bool isChecked() { return false; }
    // After an in-place edit was stored.
    virtual void onEdited(DialogItemListViewBase*) {}
  };

  struct Column {
    const wchar_t* title = L"";
    int32_t width = 0;  // 0: the whole width
    std::unique_ptr<DialogItem> editor;
    bool ascending = true;  // the direction of the next sort by this column
  };

  DialogItemListViewBase(int32_t rowsHeight, bool reorderByDrag, bool header);
  ~DialogItemListViewBase() override;

  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override { return commitEdit(); }
  void update() override;

  void addColumn(const wchar_t* title, int32_t columnWidth, std::unique_ptr<DialogItem> editor = nullptr,
                 bool ascending = true);

  // The lines as objects in the order shown.
  void createListViewItem();
  // Empties the shown list and forgets every row it points at, so that the rows can be freed and
  // made again (then createListViewItem) without a repaint in between reading freed rows.
  void deleteAllItems();
  // Moves the line shown at from to to (both clamped to the last line), shifting those between.
  void moveItem(int32_t from, int32_t to);
  int32_t getItemLine(const Item* item) const;
  Item* getItem(int32_t line) const;
  void updateItemViewList();
  bool commitEdit();
  void selectLine(int32_t line);
  void scrollToLine(int32_t line);
  void search();
  // The search over a given text (what search does with the search box's text).
  void searchFor(const std::wstring& text);
  void searchPrevious();
  void searchNext();
  // Sorts by the column in its direction, then turns the direction round.
  void sortByColumn(int32_t column);
  // The comparison of the sort: digits as numbers; case, symbols, kana type and width ignored.
  static int32_t compareText(const std::wstring& a, const std::wstring& b);

  int32_t lineCount() const { return static_cast<int32_t>(lines_.size()); }
  int32_t topLine() const { return top_; }
  int32_t selectedLine() const { return selected_; }
  bool isHighlighted(const Item* item) const;
  // The lines that fit below the header.
  int32_t visibleLines() const;
  int32_t rowHeight() const { return rowHeight_; }
  // A cell's rectangle in the dialog's client area (empty without the control).
  Window::MouseRect cellRect(int32_t line, int32_t column) const;
  // Scrolls by lines, kept inside the list.
  void scrollBy(int32_t lines);
  void setTopLine(int32_t line);

  int32_t editRow = -1, editColumn = -1;
  std::function<void()> onContextMenu;
  // The context menu the dialog fills, made on first use; none is shown while it has no items.
  Window::PopupMenu& contextMenu();
  bool hasSearch = false, showHeader = false, checkBoxes = false, dragReorder = false;
  bool dragging = false;
  Item* dragItem = nullptr;
  Item* contextItem = nullptr;
  std::vector<Column> columns;
  std::vector<std::unique_ptr<Item>> rows;
  std::vector<Item*> viewOrder;
  std::vector<Item*> searchHits;

  // The search row's controls (with hasSearch, while the dialog runs).
  DialogEditControl* searchEdit = nullptr;
  Control::TextButtonControl* previousButton = nullptr;
  Control::TextButtonControl* nextButton = nullptr;
  Window::Subclass searchSubclass;

 private:
  class ListControl;
  friend class ListControl;
  void sortHits();
  void beginEdit(int32_t line, int32_t column);
  static void placeControl(Window::WindowControl& control, int32_t x, int32_t y, int32_t w, int32_t h);
  // The drop-down button of a combo-box editor, which moves with the editor's field.
  static Control::TextButtonControl* editorButton(const DialogItem& editor);
  static void hideEditor(DialogItem& editor);
  void setSearchButtons(bool enabled);
  void repaint();

  ListControl* control_ = nullptr;
  std::unique_ptr<Window::PopupMenu> contextMenu_;
  DialogTemplate* dialog_ = nullptr;
  std::vector<Item*> lines_;
  std::vector<Item*> highlighted_;
  int32_t top_ = 0, selected_ = -1;
  int32_t rowHeight_ = 20;
};

// The list view over rows of one type.
template <class T>
class DialogItemListView : public DialogItemListViewBase {
 public:
  using DialogItemListViewBase::DialogItemListViewBase;

  std::vector<T*> getItemList() const { return typed(rows, "Dialog::DialogItemListView::getItemList"); }
  std::vector<T*> getItemViewList() const { return typed(viewOrder, "Dialog::DialogItemListView::getItemViewList"); }

 private:
  template <class List>
  static std::vector<T*> typed(const List& list, const char* place) {
    std::vector<T*> out;
    out.reserve(list.size());
    for (const auto& element : list) {
      T* item = dynamic_cast<T*>(&*element);
      if (!item) throw System::makeException(place, "invalid item class.");
      out.push_back(item);
    }
    return out;
  }
};

}  // namespace Dialog
