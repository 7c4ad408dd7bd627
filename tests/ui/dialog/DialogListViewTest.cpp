// The list view's model side without a window: the sort's comparison, moving lines, the order
// shown and the search with its wrap-around.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/dialog/DialogListView.h"
#include "ui/dialog/ListViewDialog.h"

namespace {

using Dialog::DialogItemListViewBase;
using Row = Dialog::ListViewDialog::ListViewItem;
using List = Dialog::ListViewDialog::ListView;

TEST(ListViewSortTest, DigitsCompareAsNumbersAndCaseKanaAndWidthAreIgnored) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int32_t expected;
  };
  const Case cases[] = {
      {L"item2", L"item10", -1}, {L"item10", L"item2", 1},  {L"item02", L"item2", 0},
      {L"Apple", L"apple", 0},   {L"ABC", L"abd", -1},      {L"カタカナ", L"かたかな", 0},
      {L"ｶﾀｶﾅ", L"かたかな", 0}, {L"ＡＢＣ１", L"abc1", 0}, {L"a-b", L"ab", 0},
      {L"a b", L"ab", 0},        {L"b", L"a", 1},           {L"", L"a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DialogItemListViewBase::compareText(c.a, c.b), c.expected)
        << testing::PrintToString(std::wstring(c.a) + L" | " + c.b);
  }
}

class ListViewModelTest : public testing::Test {
 protected:
  ListViewModelTest() : list(720, true, true) {
    list.addColumn(L"名前", 100);
    list.addColumn(L"種類", 100);
    for (const auto& [name, kind] :
         {std::pair{L"item10", L"b"}, {L"item2", L"a"}, {L"Item1", L"c"}, {L"other", L"a"}}) {
      auto row = std::make_unique<Row>();
      row->cells = {name, kind};
      list.rows.push_back(std::move(row));
    }
    list.createListViewItem();
  }
  std::vector<std::wstring> shown() {
    list.updateItemViewList();
    std::vector<std::wstring> names;
    for (Row* row : list.getItemViewList()) names.push_back(row->cells[0]);
    return names;
  }
  List list;
};

TEST_F(ListViewModelTest, MovingALineShiftsThoseBetweenAndClampsToTheLastLine) {
  list.moveItem(0, 2);
  EXPECT_EQ(shown(), (std::vector<std::wstring>{L"item2", L"Item1", L"item10", L"other"}));
  list.moveItem(3, 0);
  EXPECT_EQ(shown(), (std::vector<std::wstring>{L"other", L"item2", L"Item1", L"item10"}));
  // A line past the end is the last line, not one that does not exist.
  list.moveItem(0, 99);
  EXPECT_EQ(shown(), (std::vector<std::wstring>{L"item2", L"Item1", L"item10", L"other"}));
  EXPECT_EQ(list.getItemLine(list.getItem(3)), 3);
  // The model order stays as the rows were added.
  EXPECT_EQ(list.getItemList().front()->cells[0], L"item10");
  EXPECT_THROW(list.getItem(4), std::exception);
}

TEST_F(ListViewModelTest, AHeaderClickSortsInTheColumnsDirectionThenTheOther) {
  list.sortByColumn(0);
  EXPECT_EQ(shown(), (std::vector<std::wstring>{L"Item1", L"item2", L"item10", L"other"}));
  list.sortByColumn(0);
  EXPECT_EQ(shown(), (std::vector<std::wstring>{L"other", L"item10", L"item2", L"Item1"}));
  // Equal texts keep their order.
  list.sortByColumn(1);
  EXPECT_EQ(shown(), (std::vector<std::wstring>{L"other", L"item2", L"item10", L"Item1"}));
}

TEST_F(ListViewModelTest, TheSearchFindsHitsInOrderShownAndWrapsAround) {
  list.searchFor(L"item");
  ASSERT_EQ(list.searchHits.size(), 2u);  // case-sensitive: "Item1" is no hit
  EXPECT_TRUE(list.isHighlighted(list.getItem(0)));
  EXPECT_FALSE(list.isHighlighted(list.getItem(2)));
  EXPECT_EQ(list.topLine(), 0);
  list.searchNext();
  EXPECT_EQ(list.topLine(), 1);
  list.searchNext();  // past the last hit: the first again
  EXPECT_EQ(list.topLine(), 0);
  list.searchPrevious();  // before the first hit: the last
  EXPECT_EQ(list.topLine(), 1);
  list.searchFor(L"nothing");
  EXPECT_TRUE(list.searchHits.empty());
  EXPECT_FALSE(list.isHighlighted(list.getItem(0)));
  list.searchFor(L"");
  EXPECT_TRUE(list.searchHits.empty());
}

}  // namespace
