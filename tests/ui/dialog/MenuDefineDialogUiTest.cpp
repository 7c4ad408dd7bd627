// The font menu's definition dialog on a real X server over the installed fonts, driven by XTest:
// a label edited in place with its drop-down of the labels in use and refused while it breaks the
// folder-name rule, a line moved by the context menu, a line unticked; OK reaches the definitions
// and the next font menu, Esc leaves them as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/FontManager.h"
#include "platform/window/Menu.h"
#include "tests/support/MenuTexts.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/MenuDefineDialog.h"
#include "ui/menu/EffectMenus.h"
#include "ui/window/ListBox.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace DialogTest;

using Fonts = std::vector<Media::FontDefine*>;

class MenuDefineDialogUiTest : public PopupTest::PopupFixture {
 protected:
  // The first five fonts by name, ordered 0, 10, 20, ... in that order, shown and without labels
  // but the second and the third, labelled "grp"; every other font hidden behind them.
  void SetUp() override {
    PopupFixture::SetUp();
    Fonts all = (*direct2D)->fontManager.getFontDefineList();
    ASSERT_GE(all.size(), 5u) << "the fonts of the test machine";
    for (size_t i = 0; i < all.size(); ++i) {
      all[i]->order = static_cast<int32_t>(10 * i);
      all[i]->label = i == 1 || i == 2 ? L"grp" : L"";
      all[i]->hide = i < 5 ? 0 : 1;
    }
    fonts.assign(all.begin(), all.begin() + 5);
  }

  Dialog::FontMenuDialog::ListView& list() { return *dialog.listView; }
  // The screen point of a line's check box (column -1), name or label cell.
  Platform::Point cell(int32_t line, int32_t column) {
    const Window::MouseRect r = list().cellRect(line, std::max(column, 0));
    const int32_t rh = list().rowHeight();
    const int32_t x = column < 0 ? rh / 2 : column == 0 ? rh + 40 : r.width / 3;
    return Platform::clientToScreen(list().hwnd->window, {r.left + x, r.top + r.height / 2});
  }
  void press(Platform::Point p, uint32_t button = 1) {
    Input::movePointer(p.x, p.y);
    Input::button(button, true);
    Input::button(button, false);
  }
  std::wstring lineName(int32_t line) { return list().getItem(line)->getText(0); }
  // The context menu's entry clicked once it shows; true when it was.
  static bool chooseFromContextMenu(const std::wstring& text) {
    const Platform::MenuHandle menu = Window::popupMenuTracked;
    if (!menu) return false;
    for (int32_t i = 0; i < Platform::getMenuItemCount(menu); ++i) {
      std::wstring shown;
      Platform::Rect r{};
      if (!Platform::getMenuItemTextByPosition(menu, i, shown) || shown != text) continue;
      if (!Platform::getMenuItemRectByPosition(menu, i, r)) return false;
      Input::movePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      usleep(50000);
      Input::button(1, true);
      Input::button(1, false);
      return true;
    }
    return false;
  }

  Fonts fonts;
  Dialog::FontMenuDialog dialog{L"フォントメニューの設定"};
  bool result = false;
  size_t passed = 0;
};

TEST_F(MenuDefineDialogUiTest, EditsInTheListReachTheDefinitionsAndTheNextMenu) {
  Dialog::DialogItemNameFolderComboBox* editor = nullptr;
  const std::wstring moved = fonts[3]->name;
  const bool done = drive([&] { result = dialog.show(); },
                          {settle(),
                           [&] {
                             EXPECT_EQ(list().lineCount(), static_cast<int32_t>((*direct2D)->fontManager.size()));
                             EXPECT_EQ(lineName(0), fonts[0]->name);
                             editor = dialog.labelEditor;
                             press(cell(0, 1));
                             return true;
                           },
                           [&] { return list().editRow == 0 && editor->edit()->visible; },
                           [&] {
                             // The drop-down button sits at the cell's right end and offers the one label in use.
                             EXPECT_TRUE(editor->dropButton()->visible);
                             click(*editor->dropButton());
                             return true;
                           },
                           [&] { return Window::ListBox::isOpen(); },
                           [&] {
                             EXPECT_EQ(Window::ListBox::count(), 1);
                             const Window::MouseRect& r = editor->edit()->controlRect;
                             press(Platform::clientToScreen(editor->edit()->window,
                                                            {r.left + 20, r.top + r.height + Window::ListBox::kFrame +
                                                                              Window::ListBox::itemHeight() / 2}));
                             return true;
                           },
                           [&] { return !Window::ListBox::isOpen() && editor->edit()->text == L"grp"; },
                           [&] {
                             // Still open after the choice; a full stop is refused when the cell closes.
                             EXPECT_EQ(list().editRow, 0);
                             replace(*editor->edit(), "a.b");
                             return true;
                           },
                           [&] { return editor->edit()->text == L"a.b"; },
                           [&] {
                             press(cell(3, 0));
                             return true;
                           },
                           [&] {
                             if (!Window::ToolTips::isShown()) return false;
                             EXPECT_EQ(Window::ToolTips::text().rfind(L"使用できない文字が含まれています", 0), 0u)
                                 << Window::ToolTips::text().size();
                             EXPECT_EQ(list().editRow, 0);
                             replace(*editor->edit(), "grp\\sub");
                             return true;
                           },
                           [&] { return editor->edit()->text == L"grp\\sub"; },
                           [&] {
                             press(cell(3, 0));
                             return true;
                           },
                           [&] { return list().editRow < 0 && list().getItem(0)->getText(1) == L"grp\\sub"; },
                           [&] {
                             press(cell(3, 0), 3);
                             return true;
                           },
                           [&] { return chooseFromContextMenu(L"先頭に移動"); },
                           [&] { return !Window::popupMenuOpen && lineName(0) == moved; },
                           [&] {
                             // The line that was first is now second: untick it.
                             press(cell(1, -1));
                             return true;
                           },
                           [&] { return !list().getItem(1)->isChecked(); },
                           [&] {
                             click(*dialog.okButton());
                             return true;
                           }},
                          {}, &passed);
  ASSERT_TRUE(done) << passed << " steps passed";
  EXPECT_TRUE(result);
  EXPECT_EQ(fonts[3]->order, 0);
  EXPECT_EQ(fonts[0]->order, 1);
  EXPECT_EQ(fonts[0]->label, L"grp\\sub");
  EXPECT_EQ(fonts[0]->hide, 1);
  EXPECT_EQ(fonts[4]->order, 4);
  EXPECT_EQ(fonts[4]->hide, 0);

  // The next font menu: the moved font first, the unticked one nowhere, "grp" a category.
  Window::PopupMenu menu;
  Menu::buildFontMenu(
      menu, [](Media::FontDefine&) {}, L"");
  const std::vector<std::wstring> texts = TestSupport::menuTexts(menu.menu());
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), moved);
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"grp"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), fonts[0]->name), texts.end());
}

TEST_F(MenuDefineDialogUiTest, EscapeAfterReorderingChangesNothing) {
  const bool done =
      drive([&] { result = dialog.show(); },
            {settle(),
             [&] {
               press(cell(2, 0), 3);
               return true;
             },
             [&] { return chooseFromContextMenu(L"最後に移動"); },
             [&] { return !Window::popupMenuOpen && lineName(0) == fonts[0]->name && lineName(2) == fonts[3]->name; },
             [&] {
               press(cell(0, -1));
               return true;
             },
             [&] { return !list().getItem(0)->isChecked(); },
             [&] {
               tap(kEscape);
               return true;
             }},
            {}, &passed);
  ASSERT_TRUE(done) << passed << " steps passed";
  EXPECT_FALSE(result);
  for (size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_EQ(fonts[i]->order, static_cast<int32_t>(10 * i));
    EXPECT_EQ(fonts[i]->hide, 0);
  }
}

}  // namespace
