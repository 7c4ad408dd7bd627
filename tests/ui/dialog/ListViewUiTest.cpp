// The list view in a dialog on a real X server, driven by XTest: the line under the pointer is
// selected, the wheel scrolls, a drag moves a line, a header click sorts, and the search row
// highlights its hits while its Enter goes to the next hit instead of closing the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/ListViewDialog.h"

namespace {

using namespace DialogTest;
using Row = Dialog::ListViewDialog::ListViewItem;
using List = Dialog::ListViewDialog::ListView;

class ListViewUiTest : public PopupTest::PopupFixture {
 protected:
  // The screen point of a line's first cell.
  Platform::Point linePoint(int32_t line) const {
    const Window::MouseRect& r = list->hwnd->controlRect;
    const int32_t rh = list->rowHeight();
    return Platform::clientToScreen(list->hwnd->window,
                                    {r.left + 40, r.top + rh + (line - list->topLine()) * rh + rh / 2});
  }
  Platform::Point headerPoint() const {
    const Window::MouseRect& r = list->hwnd->controlRect;
    return Platform::clientToScreen(list->hwnd->window, {r.left + 40, r.top + list->rowHeight() / 2});
  }
  std::wstring lineText(int32_t line) const { return list->getItem(line)->getText(0); }

  List* list = nullptr;
};

TEST_F(ListViewUiTest, HoverWheelDragSortAndSearchWorkWithThePointer) {
  Dialog::DialogTemplate dialog(L"一覧");
  auto view = std::make_unique<List>(300, true, true);
  view->hasSearch = true;
  view->addColumn(L"名前", 200);
  view->addColumn(L"番号", 0);
  // Added from the last so that sorting shows.
  for (int32_t i = 40; i >= 1; --i) {
    auto row = std::make_unique<Row>();
    row->cells = {L"item" + std::to_wstring(i), std::to_wstring(i)};
    view->rows.push_back(std::move(row));
  }
  list = dialog.append(std::move(view));

  const bool done = drive([&] { dialog.create(400); },
                          {settle(),
                           [&] {
                             const Platform::Point p = linePoint(2);
                             Input::movePointer(p.x, p.y);
                             return true;
                           },
                           [&] { return list->selectedLine() == 2; },
                           [&] {
                             Input::button(5, true);  // one notch down: three lines
                             Input::button(5, false);
                             return true;
                           },
                           [&] { return list->topLine() == 3; },
                           [&] {
                             Input::button(4, true);
                             Input::button(4, false);
                             return true;
                           },
                           [&] { return list->topLine() == 0; },
                           [&] {
                             // A press on line 0 and a drag down to line 3.
                             const Platform::Point from = linePoint(0), to = linePoint(3);
                             Input::movePointer(from.x, from.y);
                             Input::button(1, true);
                             for (int32_t y = from.y; y <= to.y; y += 4) Input::movePointer(from.x, y);
                             Input::movePointer(to.x, to.y);
                             Input::button(1, false);
                             return true;
                           },
                           [&] { return lineText(3) == L"item40"; },
                           [&] {
                             EXPECT_EQ(lineText(0), L"item39");
                             EXPECT_EQ(lineText(2), L"item37");
                             const Platform::Point h = headerPoint();
                             Input::movePointer(h.x, h.y);
                             Input::button(1, true);
                             Input::button(1, false);
                             return true;
                           },
                           [&] { return lineText(0) == L"item1"; },
                           [&] {
                             // Digits compare as numbers.
                             EXPECT_EQ(lineText(1), L"item2");
                             EXPECT_EQ(lineText(9), L"item10");
                             click(*list->searchEdit);
                             type("item3");
                             return true;
                           },
                           // item3 and item30..item39.
                           [&] { return list->searchHits.size() == 11; },
                           [&] {
                             EXPECT_EQ(list->topLine(), 2);
                             EXPECT_TRUE(list->isHighlighted(list->getItem(2)));
                             EXPECT_FALSE(list->isHighlighted(list->getItem(3)));
                             EXPECT_TRUE(list->nextButton->enabled);
                             tap(kReturn);
                             return true;
                           },
                           [&] { return list->topLine() > 2; },
                           [&] {
                             // Enter went to the next hit; the dialog is still open.
                             EXPECT_EQ(Dialog::DialogTemplate::current(), &dialog);
                             // item30's line, as far as the list scrolls.
                             EXPECT_EQ(list->topLine(), std::min(29, list->lineCount() - list->visibleLines()));
                             tap(kEscape);
                             return true;
                           }});
  EXPECT_TRUE(done);
  // The order shown when the dialog closed.
  ASSERT_EQ(list->getItemViewList().size(), 40u);
  EXPECT_EQ(list->getItemViewList().front()->cells[0], L"item1");
}

// The table dialog takes only the rows with one text per column; the caller's callback sees the
// list before the window exists and may add keyed rows of its own.
TEST_F(ListViewUiTest, TheTableDialogLeavesOutRowsWithoutOneTextPerColumn) {
  Dialog::ListViewDialog dialog(L"情報");
  dialog.columnList = {{L"名前", 100}, {L"情報", 150}, {L"種別", 80}};
  dialog.requestedWidth = 330;
  dialog.rowList = {{L"a", L"a info", L"a kind"},
                    {L"short", L"row"},
                    {L"long", L"row", L"of", L"four"},
                    {},
                    {L"d", L"d info", L"d kind"}};
  bool calledBeforeWindow = false;
  const auto callback = [&](Dialog::ListViewDialog::ListView& view) {
    calledBeforeWindow = view.hwnd == nullptr && Dialog::DialogTemplate::current() == nullptr;
    EXPECT_EQ(view.rows.size(), 2u);
    auto row = std::make_unique<Row>();
    row->cells = {L"e", L"e info", L"e kind"};
    row->key = L"e-key";
    view.rows.push_back(std::move(row));
  };
  std::vector<std::wstring> shown;
  const bool done = drive([&] { dialog.show(callback); }, {settle(), act([&] {
                                                             list = dialog.listView;
                                                             for (int32_t line = 0; line < list->lineCount(); ++line)
                                                               shown.push_back(lineText(line));
                                                             tap(kEscape);
                                                           })});
  EXPECT_TRUE(done);
  EXPECT_TRUE(calledBeforeWindow);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"a", L"d", L"e"}));
}

}  // namespace
