// The menu definition dialogs without a window: the context menu's moves over the lines shown,
// the label choices, and what OK gives the definitions.
#include "ui/dialog/MenuDefineDialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "graphics/FontManager.h"
#include "tests/effect/RegistryTestSupport.h"

namespace {

using FontDialog = Dialog::MenuDefineDialog<Media::FontDefine>;

// Font definitions as the font manager keeps them, listed in the order given.
class FontListDialog : public FontDialog {
 public:
  explicit FontListDialog(std::deque<Media::FontDefine>& fonts)
      : FontDialog(L"フォントメニューの設定"), fonts_(fonts) {}
  void setItemList(ListView& list) override {
    for (Media::FontDefine& font : fonts_) addDefine(list, font);
  }

 private:
  std::deque<Media::FontDefine>& fonts_;
};

class MenuDefineDialogTest : public testing::Test {
 protected:
  // Fonts a to e (order 10, 20, ...) with the labels given, b hidden; the lines without the
  // context menu, which needs the toolkit.
  void open(const std::vector<std::wstring>& labels) {
    for (size_t i = 0; i < labels.size(); ++i) {
      Media::FontDefine& font = fonts.emplace_back();
      font.name = std::wstring(1, static_cast<wchar_t>(L'a' + i));
      font.label = labels[i];
      font.order = static_cast<int32_t>(10 * (i + 1));
      font.hide = i == 1 ? 1 : 0;
    }
    dialog = std::make_unique<FontListDialog>(fonts);
    dialog->buildList().createListViewItem();
  }
  FontDialog::ListView& list() { return *dialog->listView; }
  // The names of the lines as shown.
  std::wstring shown() {
    list().updateItemViewList();
    std::wstring names;
    for (FontDialog::MenuDefineItem* row : list().getItemViewList()) names += row->name;
    return names;
  }
  void setContext(wchar_t name) {
    list().contextItem = nullptr;
    for (FontDialog::MenuDefineItem* row : list().getItemList()) {
      if (row->name == std::wstring(1, name)) list().contextItem = row;
    }
  }

  std::deque<Media::FontDefine> fonts;
  std::unique_ptr<FontListDialog> dialog;
};

TEST_F(MenuDefineDialogTest, TheMovesKeepTheRelativeOrderAndTheUnlabelledLinesAreAGroup) {
  // The lines a..e shown as x, (none), y, x, (none).
  const std::vector<std::wstring> labels{L"x", L"", L"y", L"x", L""};
  struct Case {
    const char* what;
    void (FontDialog::*command)();
    wchar_t context;  // 0: the menu opened over no line
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"group", &FontDialog::groupByLabel, 0, L"adbec"},
      {"to top", &FontDialog::moveToTop, L'd', L"dabce"},
      {"to bottom", &FontDialog::moveToBottom, L'b', L"acdeb"},
      {"to top over nothing", &FontDialog::moveToTop, 0, L"abcde"},
      {"to bottom over nothing", &FontDialog::moveToBottom, 0, L"abcde"},
      {"label to top", &FontDialog::moveLabelToTop, L'd', L"adbce"},
      {"label to bottom", &FontDialog::moveLabelToBottom, L'a', L"bcead"},
      {"no label to top", &FontDialog::moveLabelToTop, L'e', L"beacd"},
      {"no label to bottom", &FontDialog::moveLabelToBottom, L'b', L"acdbe"},
      {"label over nothing", &FontDialog::moveLabelToTop, 0, L"abcde"},
  };
  for (const Case& c : cases) {
    fonts.clear();
    open(labels);
    setContext(c.context);
    (dialog.get()->*c.command)();
    EXPECT_EQ(shown(), c.expected) << c.what;
  }
}

TEST_F(MenuDefineDialogTest, TheMovesWorkOnTheOrderShownNotTheOrderAdded) {
  open({L"x", L"", L"y", L"x", L""});
  // Shown as e, d, c, b, a: x is d then a, the empty label e then b.
  for (int32_t i = 0; i < 4; ++i) list().moveItem(4, i);
  ASSERT_EQ(shown(), L"edcba");
  dialog->groupByLabel();
  EXPECT_EQ(shown(), L"ebdac");
  setContext(L'a');
  dialog->moveLabelToBottom();
  EXPECT_EQ(shown(), L"ebcda");
}

TEST_F(MenuDefineDialogTest, OkGivesEveryLineItsPositionLabelAndVisibility) {
  open({L"x", L"", L"y\\z", L"x", L""});
  // Untouched: the orders become the lines, the labels and hide flags stay.
  dialog->apply();
  for (size_t i = 0; i < fonts.size(); ++i) EXPECT_EQ(fonts[i].order, static_cast<int32_t>(i)) << i;
  EXPECT_EQ(fonts[1].hide, 1);
  EXPECT_EQ(fonts[2].label, L"y\\z");

  // A header click on "ラベル" sorts by label; unticking and relabelling reach the definitions.
  list().sortByColumn(1);
  FontDialog::MenuDefineItem* a = list().getItemList()[0];
  FontDialog::MenuDefineItem* b = list().getItemList()[1];
  a->setChecked(false);
  b->setChecked(true);
  a->label = L"w";
  dialog->apply();
  // Sorted: b and e (no label), a and d (x), c (y\z); a, relabelled afterwards, keeps its line.
  EXPECT_EQ(shown(), L"beadc");
  const int32_t expectedOrder[] = {2, 0, 4, 3, 1};
  for (size_t i = 0; i < fonts.size(); ++i) EXPECT_EQ(fonts[i].order, expectedOrder[i]) << i;
  EXPECT_EQ(fonts[0].label, L"w");
  EXPECT_EQ(fonts[0].hide, 1);
  EXPECT_EQ(fonts[1].hide, 0);

  dialog->showAll(false);
  dialog->apply();
  for (const Media::FontDefine& font : fonts) EXPECT_EQ(font.hide, 1);
  dialog->showAll(true);
  dialog->apply();
  for (const Media::FontDefine& font : fonts) EXPECT_EQ(font.hide, 0);
}

TEST_F(MenuDefineDialogTest, TheLabelChoicesKeepEveryLabelMetInTheOrderAdded) {
  open({L"", L"y", L"x", L"y", L"z"});
  // The order shown does not count.
  list().moveItem(4, 0);
  std::vector<std::wstring> choices;
  dialog->collectLabels(choices);
  EXPECT_EQ(choices, (std::vector<std::wstring>{L"y", L"x", L"z"}));
  // Every y renamed to w: y is still offered, w joins at the end.
  for (FontDialog::MenuDefineItem* row : list().getItemList()) {
    if (row->label == L"y") row->label = L"w";
  }
  dialog->collectLabels(choices);
  EXPECT_EQ(choices, (std::vector<std::wstring>{L"y", L"x", L"z", L"w"}));
}

// The effect dialog over the registry: the filter object's own definition, which the registry
// leaves out of its effect lists, is neither listed nor changed.
class EffectMenuDialogTest : public RegistryTest::RegistryFixture {};

TEST_F(EffectMenuDialogTest, ExcludedDefinitionsAreNotListedAndKeepTheirValues) {
  RegistryTest::SettingsScope settings(install);
  System::Singleton<Effect::EffectService> registry(table);
  Effect::EffectDefine& excluded = registry->findEffect(L"フィルタオブジェクト");
  ASSERT_TRUE(excluded.isFilterObjectDefine());
  excluded.order = -7;
  excluded.label = L"別";
  excluded.hide = 0;

  Dialog::EffectMenuDialog dialog(L"オブジェクト追加メニューの設定");
  dialog.buildList().createListViewItem();
  const auto rows = dialog.listView->getItemList();
  ASSERT_EQ(rows.size(), registry->effects().size() - 1 + registry->aliases().size());
  for (const auto* row : rows) EXPECT_NE(row->define, &excluded);
  // Listed in menu order, named as the menus name them.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1]->define->order, rows[i]->define->order);
  EXPECT_EQ(rows.front()->name, rows.front()->define->getDisplayName());

  dialog.showAll(false);
  dialog.apply();
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->define->order, static_cast<int32_t>(i));
    EXPECT_EQ(rows[i]->define->hide, 1);
  }
  EXPECT_EQ(excluded.order, -7);
  EXPECT_EQ(excluded.label, L"別");
  EXPECT_EQ(excluded.hide, 0);
}

}  // namespace
