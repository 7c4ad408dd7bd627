#include "ui/dialog/DialogListView.h"

#include <algorithm>
#include <cwctype>

#include "platform/system/Encoding.h"
#include "platform/window/Window.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/ControlPaint.h"
#include "ui/dialog/DialogItems.h"
#include "ui/window/WindowMouseService.h"

namespace Dialog {

namespace Msg = Platform::Message;
namespace VK = Platform::VirtualKey;
using Window::StyleBrushList;

namespace {

constexpr int32_t kWheelLines = 3;

// The text as the sort compares it: compatibility forms, case folded, katakana as hiragana,
// symbols and blanks left out.
std::wstring sortForm(const std::wstring& text) {
  std::wstring folded = Platform::Encoding::foldCompatibilityAndCase(text);
  std::wstring out;
  out.reserve(folded.size());
  for (wchar_t c : folded) {
    if (c >= 0x30A1 && c <= 0x30F6) c = static_cast<wchar_t>(c - 0x60);
    const bool symbol = (c < 0x80 && !std::iswalnum(static_cast<wint_t>(c))) || (c >= 0x2000 && c <= 0x206F) ||
                        (c >= 0x3000 && c <= 0x303F) || c == 0x30FB;
    if (!symbol) out.push_back(c);
  }
  return out;
}

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

int32_t DialogItemListViewBase::compareText(const std::wstring& left, const std::wstring& right) {
  const std::wstring a = sortForm(left), b = sortForm(right);
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      // Runs of digits compare by their value: leading zeros skipped, then length, then digits.
      size_t ei = i, ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == L'0') ++si;
      while (sj + 1 < ej && b[sj] == L'0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0 ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// ---- the drawn list ----

class DialogItemListViewBase::ListControl final : public Window::WindowControlRenderTarget,
                                                  public Control::ControlFont {
 public:
  ListControl(Window::WindowControlList& list, DialogItemListViewBase& owner, int32_t x, int32_t y, int32_t w,
              int32_t h)
      : WindowControlRenderTarget(list, x, y, w, h), owner_(owner) {
    wantsWheel = true;
    wantsRightButton = true;
  }
  ~ListControl() override {
    owner_.updateItemViewList();
    owner_.control_ = nullptr;
  }

  struct Hit {
    int32_t line = -1;    // -1: no line
    int32_t column = -1;  // -1: no column
    bool header = false;
    bool checkBox = false;
  };

  int32_t headerHeight() const { return owner_.showHeader ? owner_.rowHeight_ : 0; }
  int32_t columnLeft(int32_t column) const {
    int32_t left = 0;
    for (int32_t c = 0; c < column; ++c) left += columnWidth(c);
    return left;
  }
  // Columns of fixed widths that together pass the control's width are narrowed in proportion,
  // so that every column shows; a column of width 0 takes the whole width.
  int32_t columnWidth(int32_t column) const {
    const int32_t w = owner_.columns[static_cast<size_t>(column)].width;
    if (w <= 0) return controlRect.width;
    int32_t total = 0;
    for (const Column& c : owner_.columns) {
      if (c.width <= 0) return w;
      total += c.width;
    }
    return total > controlRect.width ? static_cast<int32_t>(int64_t{w} * controlRect.width / total) : w;
  }
  // The cell's rectangle in the dialog's client area.
  Window::MouseRect cellRect(int32_t line, int32_t column) const {
    return {controlRect.left + columnLeft(column),
            controlRect.top + headerHeight() + (line - owner_.top_) * owner_.rowHeight_, columnWidth(column),
            owner_.rowHeight_};
  }

  // A point in the control's own coordinates.
  Hit hitTest(int32_t x, int32_t y) const {
    Hit hit;
    for (int32_t c = 0, left = 0; c < static_cast<int32_t>(owner_.columns.size()); ++c) {
      const int32_t w = columnWidth(c);
      if (x >= left && x < left + w) {
        hit.column = c;
        break;
      }
      left += w;
    }
    if (y < headerHeight()) {
      hit.header = y >= 0;
      return hit;
    }
    const int32_t line = owner_.top_ + (y - headerHeight()) / std::max(1, owner_.rowHeight_);
    if (y >= headerHeight() && line < owner_.lineCount()) hit.line = line;
    hit.checkBox = owner_.checkBoxes && hit.column == 0 && x >= 0 && x < owner_.rowHeight_;
    return hit;
  }

  void onMouseMove(int32_t x, int32_t y) override {
    const Hit hit = hitTest(x, y);
    if (hit.line < 0 || hit.column < 0) return;
    if (service && (owner_.dragReorder || owner_.columns[static_cast<size_t>(hit.column)].editor)) {
      service->requestedCursor = &Window::WindowMouseService::CursorHand;
      service->updateWindowCursor();
    }
    owner_.selectLine(hit.line);
  }

  void onLeftDown(int32_t x, int32_t y) override {
    const Hit hit = hitTest(x, y);
    if (hit.header) {
      if (hit.column >= 0 && owner_.commitEdit()) owner_.sortByColumn(hit.column);
      return;
    }
    if (!owner_.commitEdit() || hit.line < 0 || hit.column < 0) return;
    // A press that ticks the line holds on, so that its release comes back here.
    if (hit.checkBox) {
      pressed = true;
      return;
    }
    Column& column = owner_.columns[static_cast<size_t>(hit.column)];
    if (column.editor) {
      if (hit.line != owner_.editRow || hit.column != owner_.editColumn) owner_.beginEdit(hit.line, hit.column);
      return;
    }
    if (owner_.dragReorder && service) {
      owner_.dragItem = owner_.getItem(hit.line);
      owner_.dragging = true;
      service->beginDrag(0, 0, &Window::WindowMouseService::CursorSizeNS);
    } else if (owner_.checkBoxes) {
      pressed = true;
    }
  }

  void onDragMove(int32_t x, int32_t y) override {
    if (!owner_.dragging || !owner_.dragItem) return;
    // Outside the list it scrolls by the distance of the pointer from the edge.
    const int32_t rh = std::max(1, owner_.rowHeight_);
    if (y < headerHeight()) {
      owner_.scrollBy(std::min(-1, (y - headerHeight()) / rh));
    } else if (y >= controlRect.height) {
      owner_.scrollBy(std::max(1, (y - controlRect.height) / rh));
    }
    const int32_t inside = std::clamp(y, headerHeight(), controlRect.height - 1);
    const Hit hit = hitTest(std::clamp(x, 0, controlRect.width - 1), inside);
    if (hit.line >= 0) {
      const int32_t from = owner_.getItemLine(owner_.dragItem);
      if (from != hit.line) owner_.moveItem(from, hit.line);
      owner_.selectLine(hit.line);
    }
    owner_.repaint();
  }

  void onLeftUp(int32_t x, int32_t y) override {
    const Hit hit = hitTest(x, y);
    if (owner_.checkBoxes && hit.line >= 0 && hit.column >= 0 && !owner_.dragging &&
        (hit.checkBox || (!owner_.dragReorder && !owner_.columns[static_cast<size_t>(hit.column)].editor))) {
      Item* item = owner_.getItem(hit.line);
      item->setChecked(!item->isChecked());
      owner_.repaint();
    }
    owner_.dragging = false;
  }

  void onPressCancelled() override { owner_.dragging = false; }

  void onRightDown(int32_t, int32_t) override {
    owner_.commitEdit();
    // Held, so that the release opens the context menu.
    if (owner_.contextMenu_ && !owner_.contextMenu_->commands.empty()) pressed = true;
  }

  void onRightUp(int32_t x, int32_t y) override {
    owner_.commitEdit();
    if (!owner_.contextMenu_ || owner_.contextMenu_->commands.empty()) return;
    const Hit hit = hitTest(x, y);
    owner_.contextItem = hit.line >= 0 && hit.column >= 0 ? owner_.getItem(hit.line) : nullptr;
    if (owner_.onContextMenu) owner_.onContextMenu();
    owner_.contextMenu_->show();
  }

  void onWheel(int32_t, int32_t, int32_t delta) override {
    owner_.commitEdit();
    owner_.scrollBy(-(delta / 120) * kWheelLines);
  }

  void paint() override {
    if (!Control::canPaint(*this)) return;
    Control::PaintScope scope(*this);
    const int32_t w = controlRect.width, h = controlRect.height, rh = owner_.rowHeight_;
    fillArea(brushes[StyleBrushList::Background]);
    Resource::TextFormat& format = fontEntry(kControl);
    const int32_t columnCount = static_cast<int32_t>(owner_.columns.size());
    const int32_t top = headerHeight();
    if (top > 0) {
      fillRectangle(0, 0, static_cast<float>(w), static_cast<float>(top), brushes[StyleBrushList::ButtonBody]);
      for (int32_t c = 0; c < columnCount; ++c) {
        const std::wstring title = translateDialog(owner_.columns[static_cast<size_t>(c)].title);
        drawCell(format, title, columnLeft(c), 0, columnWidth(c), top, brushes[StyleBrushList::Text]);
      }
    }
    for (int32_t line = owner_.top_; line < owner_.lineCount(); ++line) {
      const int32_t y = top + (line - owner_.top_) * rh;
      if (y >= h) break;
      Item* item = owner_.lines_[static_cast<size_t>(line)];
      if (line == owner_.selected_) {
        fillRectangle(0, static_cast<float>(y), static_cast<float>(w), static_cast<float>(y + rh),
                      brushes[StyleBrushList::GroupingSelect]);
      } else if (owner_.isHighlighted(item)) {
        fillRectangle(0, static_cast<float>(y), static_cast<float>(w), static_cast<float>(y + rh),
                      brushes[StyleBrushList::ButtonBodySelect]);
      }
      for (int32_t c = 0; c < columnCount; ++c) {
        int32_t left = columnLeft(c);
        int32_t cw = columnWidth(c);
        if (c == 0 && owner_.checkBoxes) {
          drawRectangle(left + 3, y + 3, left + rh - 3, y + rh - 3, brushes[StyleBrushList::Border], 1.0f);
          if (item->isChecked()) {
            fillRectangle(static_cast<float>(left + 6), static_cast<float>(y + 6), static_cast<float>(left + rh - 6),
                          static_cast<float>(y + rh - 6), brushes[StyleBrushList::Text]);
          }
          left += rh;
          cw -= rh;
        }
        const std::wstring text = item->getText(c);
        drawCell(format, text, left, y, cw, rh, brushes[StyleBrushList::Text]);
      }
      drawLine(0, static_cast<float>(y + rh) - 0.5f, static_cast<float>(w), static_cast<float>(y + rh) - 0.5f,
               brushes[StyleBrushList::BorderHalf], 1.0f);
    }
    for (int32_t c = 1; c < columnCount; ++c) {
      const auto x = static_cast<float>(columnLeft(c)) - 0.5f;
      drawLine(x, 0, x, static_cast<float>(h), brushes[StyleBrushList::BorderHalf], 1.0f);
    }
    drawRectangle(0, 0, w, h, brushes[StyleBrushList::Border], 1.0f);
  }

 private:
  void drawCell(Resource::TextFormat& format, const std::wstring& text, int32_t x, int32_t y, int32_t w, int32_t h,
                const Platform::Draw::Brush& brush) {
    if (text.empty() || w <= 8) return;
    const auto layout = Resource::TextLayout::create(*format.get(), text.c_str(), 0);
    Resource::TextLayout::setTrimming(*layout, static_cast<float>(w - 8), format.getTrimmingSign());
    const Control::TextSize size = Control::textSize(*layout);
    DrawScope cell(*this, controlRect.left + x, controlRect.top + y, controlRect.left + x + w, controlRect.top + y + h,
                   true);
    originX = controlRect.left;
    originY = controlRect.top;
    drawTextLayout(static_cast<float>(x + 4), static_cast<float>(y + (h - size.height) / 2), *layout, brush);
  }

  DialogItemListViewBase& owner_;
};

// ---- the item ----

DialogItemListViewBase::DialogItemListViewBase(int32_t rowsHeight, bool reorderByDrag, bool header)
    : dragReorder(reorderByDrag) {
  height = rowsHeight;
  showHeader = header;
}

DialogItemListViewBase::~DialogItemListViewBase() = default;

Window::PopupMenu& DialogItemListViewBase::contextMenu() {
  if (!contextMenu_) contextMenu_ = std::make_unique<Window::PopupMenu>();
  return *contextMenu_;
}

void DialogItemListViewBase::addColumn(const wchar_t* title, int32_t columnWidth, std::unique_ptr<DialogItem> editor,
                                       bool ascending) {
  Column column;
  column.title = title;
  column.width = columnWidth;
  column.editor = std::move(editor);
  column.ascending = ascending;
  columns.push_back(std::move(column));
}

void DialogItemListViewBase::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  dialog_ = &dialog;
  rowHeight_ = std::max(1, dialog.lineHeight());
  if (hasSearch) {
    const int32_t side = DialogTemplate::dialogLineHeight() + 6;
    searchEdit = dialog.make<DialogEditControl>(dialog, *this, DialogEditControl::Kind::Text, x, y,
                                                std::max(1, w - 2 * side), side);
    searchEdit->cueBanner = translateDialog(L"検索");
    searchEdit->onTextChanged = [this](DialogEditControl&) { search(); };
    previousButton = dialog.make<Control::TextButtonControl>(x + w - 2 * side, y, side, side, 0);
    previousButton->text = L"▲";
    previousButton->onClick = [this](Control::ButtonControl&) { searchPrevious(); };
    nextButton = dialog.make<Control::TextButtonControl>(x + w - side, y, side, side, 0);
    nextButton->text = L"▼";
    nextButton->onClick = [this](Control::ButtonControl&) { searchNext(); };
    setSearchButtons(false);
    // Enter in the search box goes to the next hit (Shift: the previous one), never to the dialog.
    searchSubclass.registerProc(
        searchEdit, [this](Window::Subclass*, Window::WindowMouse*, uint32_t message, uintptr_t wParam, intptr_t) {
          if (message == Msg::KeyDown && wParam == VK::Return) {
            Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
            if (mouse && mouse->system().isKeyDown(VK::Shift)) {
              searchPrevious();
            } else {
              searchNext();
            }
            return true;
          }
          return message == Msg::Char && (wParam == L'\r' || wParam == L'\n');
        });
    const int32_t shift = DialogTemplate::dialogLineHeight() + 8;
    y += shift;
    h = std::max(1, h - shift);
  }
  control_ = dialog.make<ListControl>(*this, x, y, std::max(1, w), std::max(1, h));
  hwnd = control_;
  for (Column& column : columns) {
    if (!column.editor) continue;
    column.editor->create(dialog, x, y, 1, 1);
    if (column.editor->hwnd) {
      hideEditor(*column.editor);
      Window::WindowMouse* companion = editorButton(*column.editor);
      // The dialog's own hook on the editor keeps its turn, first.
      column.editor->messageHook = [this, companion, own = std::move(column.editor->messageHook)](
                                       Window::WindowMouse* control, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam) {
        if (own && own(control, message, wParam, lParam)) return true;
        // The focus going to the editor's own drop-down button keeps the cell open.
        if (message == Msg::KillFocus && (!companion || reinterpret_cast<Window::WindowMouse*>(wParam) != companion)) {
          commitEdit();
        }
        return false;
      };
    }
  }
  createListViewItem();
}

void DialogItemListViewBase::createListViewItem() {
  lines_.clear();
  for (const auto& row : rows) lines_.push_back(row.get());
  top_ = 0;
  selected_ = -1;
  repaint();
}

void DialogItemListViewBase::deleteAllItems() {
  if (editRow >= 0 && editColumn >= 0) {
    DialogItem* editor = columns[static_cast<size_t>(editColumn)].editor.get();
    if (editor && editor->hwnd) hideEditor(*editor);
  }
  editRow = editColumn = -1;
  lines_.clear();
  highlighted_.clear();
  searchHits.clear();
  viewOrder.clear();
  contextItem = nullptr;
  dragItem = nullptr;
  dragging = false;
  top_ = 0;
  selected_ = -1;
  repaint();
}

void DialogItemListViewBase::update() { repaint(); }

Window::MouseRect DialogItemListViewBase::cellRect(int32_t line, int32_t column) const {
  return control_ ? control_->cellRect(line, column) : Window::MouseRect{};
}

void DialogItemListViewBase::repaint() {
  if (control_) control_->paint();
}

int32_t DialogItemListViewBase::visibleLines() const {
  if (!control_) return 1;
  const int32_t header = showHeader ? rowHeight_ : 0;
  return std::max(1, (control_->controlRect.height - header) / std::max(1, rowHeight_));
}

void DialogItemListViewBase::setTopLine(int32_t line) {
  top_ = std::clamp(line, 0, std::max(0, lineCount() - visibleLines()));
  repaint();
}

void DialogItemListViewBase::scrollBy(int32_t count) { setTopLine(top_ + count); }

void DialogItemListViewBase::moveItem(int32_t from, int32_t to) {
  const int32_t last = lineCount() - 1;
  if (last < 0) return;
  from = std::clamp(from, 0, last);
  to = std::clamp(to, 0, last);
  if (from == to) return;
  const auto at = [this](int32_t line) { return lines_.begin() + line; };
  if (from < to) {
    std::rotate(at(from), at(from + 1), at(to + 1));
  } else {
    std::rotate(at(to), at(from), at(from + 1));
  }
  repaint();
}

int32_t DialogItemListViewBase::getItemLine(const Item* item) const {
  const auto it = std::find(lines_.begin(), lines_.end(), item);
  if (it == lines_.end()) {
    throw System::makeException("Dialog::DialogItemListViewBase::getItemLine", "ListView_FindItem not found.");
  }
  return static_cast<int32_t>(it - lines_.begin());
}

DialogItemListViewBase::Item* DialogItemListViewBase::getItem(int32_t line) const {
  if (line < 0 || line >= lineCount()) {
    throw System::makeException("Dialog::DialogItemListViewBase::getItem", "ListView_GetItem failed.");
  }
  return lines_[static_cast<size_t>(line)];
}

void DialogItemListViewBase::updateItemViewList() { viewOrder = lines_; }

void DialogItemListViewBase::selectLine(int32_t line) {
  if (line == selected_) return;
  selected_ = line;
  repaint();
}

void DialogItemListViewBase::scrollToLine(int32_t line) {
  selected_ = -1;
  setTopLine(line);
}

bool DialogItemListViewBase::isHighlighted(const Item* item) const {
  return std::find(highlighted_.begin(), highlighted_.end(), item) != highlighted_.end();
}

void DialogItemListViewBase::sortByColumn(int32_t column) {
  if (column < 0 || column >= static_cast<int32_t>(columns.size())) return;
  Column& c = columns[static_cast<size_t>(column)];
  const int32_t sign = c.ascending ? 1 : -1;
  std::stable_sort(lines_.begin(), lines_.end(), [&](Item* a, Item* b) {
    const std::wstring left = a->getText(column);
    const std::wstring right = b->getText(column);
    return sign * compareText(left, right) < 0;
  });
  c.ascending = !c.ascending;
  repaint();
}

void DialogItemListViewBase::beginEdit(int32_t line, int32_t column) {
  DialogItem* editor = columns[static_cast<size_t>(column)].editor.get();
  if (!editor || !editor->hwnd || !control_) return;
  editRow = line;
  editColumn = column;
  getItem(line)->beginEdit(column, editor);
  editor->update();
  const Window::MouseRect r = control_->cellRect(line, column);
  Control::TextButtonControl* button = editorButton(*editor);
  // A combo box keeps its drop-down button at the cell's right end, one row height square.
  const int32_t buttonWidth = button ? std::min(r.height, r.width / 2) : 0;
  placeControl(*editor->hwnd, r.left, r.top, r.width - buttonWidth, r.height);
  if (button) {
    placeControl(*button, r.left + r.width - buttonWidth, r.top, buttonWidth, r.height);
    button->paint();
  }
  Window::WindowControl& c = *editor->hwnd;
  if (auto* edit = dynamic_cast<DialogEditControl*>(&c)) edit->setFocus(true);
  c.paint();
}

void DialogItemListViewBase::placeControl(Window::WindowControl& c, int32_t x, int32_t y, int32_t w, int32_t h) {
  c.anchorX = x;
  c.anchorY = y;
  c.anchorW = w;
  c.anchorH = h;
  c.visible = true;
  c.updateLayout();
  c.resize();
}

Control::TextButtonControl* DialogItemListViewBase::editorButton(const DialogItem& editor) {
  const auto* combo = dynamic_cast<const DialogItemComboBox*>(&editor);
  return combo ? combo->dropButton() : nullptr;
}

void DialogItemListViewBase::hideEditor(DialogItem& editor) {
  Control::hideOutOfReach(*editor.hwnd);
  if (Control::TextButtonControl* button = editorButton(editor)) Control::hideOutOfReach(*button);
}

bool DialogItemListViewBase::commitEdit() {
  if (editRow < 0) return true;
  DialogItem* editor = editColumn >= 0 ? columns[static_cast<size_t>(editColumn)].editor.get() : nullptr;
  if (!editor) {
    editRow = editColumn = -1;
    return true;
  }
  if (!editor->submit()) return false;
  Item* item = getItem(editRow);
  item->endEdit(editColumn, editor);
  editRow = editColumn = -1;
  if (editor->hwnd) {
    hideEditor(*editor);
    Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
    if (mouse && mouse->focusTarget == editor->hwnd) mouse->releaseFocus(nullptr);
  }
  if (dialog_ && dialog_->window()) Platform::invalidateWindow(dialog_->window());
  repaint();
  item->onEdited(this);
  return true;
}

void DialogItemListViewBase::setSearchButtons(bool enabledNow) {
  for (Control::TextButtonControl* b : {previousButton, nextButton}) {
    if (!b) continue;
    b->enabled = enabledNow;
    b->paint();
  }
}

void DialogItemListViewBase::sortHits() {
  std::sort(searchHits.begin(), searchHits.end(),
            [this](const Item* a, const Item* b) { return getItemLine(a) < getItemLine(b); });
}

void DialogItemListViewBase::search() { searchFor(searchEdit ? searchEdit->text : std::wstring()); }

void DialogItemListViewBase::searchFor(const std::wstring& text) {
  searchHits.clear();
  if (!text.empty()) {
    for (const auto& row : rows) {
      for (int32_t c = 0; c < static_cast<int32_t>(columns.size()); ++c) {
        if (row->getText(c).find(text) != std::wstring::npos) {
          searchHits.push_back(row.get());
          break;
        }
      }
    }
  }
  sortHits();
  selected_ = -1;
  highlighted_.clear();
  if (searchHits.empty()) {
    setSearchButtons(false);
    repaint();
    return;
  }
  setSearchButtons(true);
  highlighted_ = searchHits;
  scrollToLine(getItemLine(searchHits.front()));
}

void DialogItemListViewBase::searchPrevious() {
  if (searchHits.empty()) return;
  sortHits();
  Item* target = searchHits.back();
  for (auto it = searchHits.rbegin(); it != searchHits.rend(); ++it) {
    if (getItemLine(*it) < top_) {
      target = *it;
      break;
    }
  }
  scrollToLine(getItemLine(target));
}

void DialogItemListViewBase::searchNext() {
  if (searchHits.empty()) return;
  sortHits();
  Item* target = searchHits.front();
  for (Item* hit : searchHits) {
    if (getItemLine(hit) > top_) {
      target = hit;
      break;
    }
  }
  const int32_t before = top_;
  scrollToLine(getItemLine(target));
  // At the end of what can scroll: round to the first hit.
  if (top_ == before) scrollToLine(getItemLine(searchHits.front()));
}

}  // namespace Dialog
