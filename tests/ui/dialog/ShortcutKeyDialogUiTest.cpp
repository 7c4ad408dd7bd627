// The shortcut key dialog on a real X server, driven by XTest: the search row finds a command, a
// key pressed in its cell replaces its key and meets another command's key, the context menu
// restores a default; OK binds the keys, rewrites the menu items' key texts and writes
// "keyboard.ini", Esc changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/window/Menu.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/ShortcutKeyDialog.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ShortcutManager.h"

namespace {

using namespace DialogTest;

// F7 has two numbers here: this keysym is what the X server is sent, while the code below is what
// the shortcut manager stores.
constexpr uint32_t kF7Keysym = 0xffc4;
// Codes hold the virtual key in the low byte with 0x4000 added for Ctrl, so Ctrl+Q is 0x4000 +
// 0x51 ('Q'). In "keyboard.ini" they appear in decimal: 0x76 is written as 118.
constexpr int32_t kF7 = 0x76, kCtrlQ = 0x4051;

// Binary mode keeps the \r\n line ends as stored, which the exact comparison needs. A file that
// cannot be opened gives an empty string.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Registers the commands in a fixed order, so that list line i, shortcuts()[i] and, for the first
// three, ids[i] mean the same command. The tests rely on this when they compare the dialog, the
// manager and the menu by index.
class ShortcutKeyDialogUiTest : public PopupTest::PopupFixture {
 protected:
  // Three menu items with keys (split S, cut Ctrl+Q, paste F7) and one command without a key.
  void SetUp() override {
    // The base fixture goes first because the menu needs the toolkit.
    PopupFixture::SetUp();
    menu.emplace();
    folder = TestSupport::makeScratchFolder("shortcut-dialog-ui");
    // The path is set before load(), so both reading and saving stay in the scratch folder and the
    // codes registered below count as the defaults.
    shortcuts.emplace();
    (*shortcuts)->filePath = (folder / "keyboard.ini").wstring();
    (*shortcuts)->load();
    const struct {
      const wchar_t* text;
      int32_t code;
    } items[] = {{L"分割", 'S'}, {L"切り取り", kCtrlQ}, {L"貼り付け", kF7}};
    // The item is inserted before its command is registered, since the registration needs the
    // item's id to rewrite the key text in the menu.
    for (const auto& item : items) {
      const Window::MenuItem entry = menu->insertItem(item.text, [] {});
      ids.push_back(entry.id);
      (*shortcuts)
          ->registerShortcut(std::wstring(L"編集:") + item.text, std::wstring(L"編集:") + item.text, item.code, nullptr,
                             menu->menu(), entry.id);
    }
    (*shortcuts)
        ->registerShortcut(
            L"表示:拡大", L"表示:拡大", 0, [] {}, nullptr, 0);
  }
  // Undoes SetUp in reverse: the manager goes before the menu whose handle it was given, and the
  // menu before the base fixture.
  void TearDown() override {
    shortcuts.reset();
    menu.reset();
    PopupFixture::TearDown();
  }

  // Used only by the steps that run while the dialog is up.
  Dialog::ShortcutKeyDialog::ListView& list() { return *dialog.listView; }
  // A point inside the key column (column 1), a third across and halfway down, in screen
  // coordinates because the pointer is moved on the screen. A cell at left 100 with width 90 gives
  // x = 130 before the conversion.
  Platform::Point keyCell(int32_t line) {
    const Window::MouseRect r = list().cellRect(line, 1);
    return Platform::clientToScreen(list().hwnd->window, {r.left + r.width / 3, r.top + r.height / 2});
  }
  // Moves the pointer, then clicks. Buttons have X numbers: 1 is left, 3 is right.
  void press(Platform::Point p, uint32_t button = 1) {
    Input::movePointer(p.x, p.y);
    Input::button(button, true);
    Input::button(button, false);
  }
  // Includes the duplicate mark, so waiting on this text also waits for the marks to be
  // recomputed.
  std::wstring keyText(int32_t line) { return list().getItem(line)->getText(1); }
  // The menu's own text, with the key after a tab when the command has one.
  std::wstring itemText(size_t i) {
    std::wstring text;
    Platform::getMenuItemText(menu->menu(), static_cast<uint32_t>(ids[i]), text);
    return text;
  }

  std::filesystem::path folder;
  std::optional<System::Singleton<Window::ShortcutManager>> shortcuts;
  std::optional<Window::PopupMenu> menu;  // made once the toolkit is up
  std::vector<int32_t> ids;
  Dialog::ShortcutKeyDialog dialog{L"ショートカットキーの設定"};
  bool result = false;
  // The number of steps that drive() got through, printed when the run stalls.
  size_t passed = 0;
};

TEST_F(ShortcutKeyDialogUiTest, AKeyPressedInPlaceIsBoundSavedAndShownInTheMenu) {
  // Registering alone already put the key behind the item's text.
  ASSERT_EQ(itemText(0), L"分割\tS");
  // The steps run while show() is busy with the dialog. Input takes effect some time after it is
  // sent, so steps that send it alternate with steps that only test a state and are tried again
  // while they return false.
  const bool done = drive([&] { result = dialog.show(); },
                          {settle(),
                           [&] {
                             EXPECT_EQ(list().lineCount(), 4);
                             EXPECT_EQ(keyText(0), L"S");
                             // The search finds lines by their key text too.
                             click(*list().searchEdit);
                             Input::key(kShift, true);
                             tap('f');
                             Input::key(kShift, false);
                             tap('7');
                             return true;
                           },
                           [&] { return list().searchHits.size() == 1 && list().isHighlighted(list().getItem(2)); },
                           [&] {
                             // Split takes F7: the cell captures the key, Esc ends the capture.
                             press(keyCell(0));
                             return true;
                           },
                           [&] { return list().editRow == 0; },
                           [&] {
                             // Sent only once editRow shows that the cell is capturing. Without
                             // the capture Esc would cancel the whole dialog.
                             tap(kF7Keysym);
                             tap(kEscape);
                             return true;
                           },
                           [&] { return list().editRow < 0; },
                           [&] {
                             // Split was given F7, which paste already holds, so both lines carry
                             // the mark.
                             EXPECT_EQ(keyText(0), L"F7 (重複)");
                             EXPECT_EQ(keyText(2), L"F7 (重複)");
                             EXPECT_NE(Dialog::DialogTemplate::current(), nullptr)
                                 << "Esc in the key cell is a key, not Cancel";
                             // Split back to its default by the context menu: the marks of both lines go.
                             press(keyCell(0), 3);
                             return true;
                           },
                           [&] {
                             const Platform::MenuHandle popup = Window::popupMenuTracked;
                             Platform::Rect r{};
                             // The menu may not be up yet; returning false tries the step again.
                             // Position 0 is the entry that puts the line's default back.
                             if (!popup || !Platform::getMenuItemRectByPosition(popup, 0, r)) return false;
                             Input::movePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                             // Lets the menu take in the pointer's move before the button goes
                             // down.
                             usleep(50000);
                             Input::button(1, true);
                             Input::button(1, false);
                             return true;
                           },
                           [&] { return !Window::popupMenuOpen && keyText(0) == L"S"; },
                           [&] {
                             // Only split was changed, yet paste loses its mark as well, since the
                             // marks are recomputed over all lines.
                             EXPECT_EQ(keyText(2), L"F7");
                             // Split takes F7 a second time, so that OK has a changed key to bind.
                             press(keyCell(0));
                             return true;
                           },
                           [&] { return list().editRow == 0; },
                           [&] {
                             tap(kF7Keysym);
                             tap(kEscape);
                             return true;
                           },
                           [&] { return list().editRow < 0 && keyText(2) == L"F7 (重複)"; },
                           [&] {
                             // Paste's key removed with the right button while its cell captures.
                             press(keyCell(2));
                             return true;
                           },
                           [&] { return list().editRow == 2; },
                           [&] {
                             // During a capture the right button counts as input and clears the
                             // key; the same button on a cell at rest opened the context menu
                             // above.
                             press(keyCell(2), 3);
                             return true;
                           },
                           [&] { return list().editRow < 0 && keyText(2).empty() && keyText(0) == L"F7"; },
                           [&] {
                             click(*dialog.okButton());
                             return true;
                           }},
                          {}, &passed);
  // Without a finished run the checks below would only report follow-up errors.
  ASSERT_TRUE(done) << passed << " steps passed";
  EXPECT_TRUE(result);
  EXPECT_EQ((*shortcuts)->shortcuts()[0].code, kF7);
  EXPECT_EQ((*shortcuts)->shortcuts()[1].code, kCtrlQ);
  EXPECT_EQ((*shortcuts)->shortcuts()[2].code, 0);
  EXPECT_EQ(itemText(0), L"分割\tF7");
  EXPECT_EQ(itemText(1), L"切り取り\tCtrl+Q");
  // With no key left, the tab goes too.
  EXPECT_EQ(itemText(2), L"貼り付け");
  // Only the two changed commands are written, numbered without gaps. Cut kept its default and is
  // left out, while the removed key is stored as code 0.
  EXPECT_EQ(readAll(folder / "keyboard.ini"),
            "[shortcut.0]\r\nname=編集:分割\r\ncode=118\r\n[shortcut.1]\r\nname=編集:貼り付け\r\ncode=0\r\n");
}

TEST_F(ShortcutKeyDialogUiTest, EscapeLeavesKeysMenuAndFileAsTheyWere) {
  const bool done = drive([&] { result = dialog.show(); },
                          {settle(),
                           [&] {
                             press(keyCell(1));
                             return true;
                           },
                           [&] { return list().editRow == 1; },
                           [&] {
                             // This Esc only ends the capture; the key stays in the line, where it
                             // meets paste's F7.
                             tap(kF7Keysym);
                             tap(kEscape);
                             return true;
                           },
                           [&] { return list().editRow < 0 && keyText(1) == L"F7 (重複)"; },
                           [&] {
                             // Outside the key cell Esc cancels the dialog.
                             tap(kEscape);
                             return true;
                           }},
                          {}, &passed);
  ASSERT_TRUE(done) << passed << " steps passed";
  EXPECT_FALSE(result);
  // The line showed F7, but edits stay in the dialog's lines until OK, so the manager still has
  // Ctrl+Q.
  EXPECT_EQ((*shortcuts)->shortcuts()[1].code, kCtrlQ);
  EXPECT_EQ(itemText(1), L"切り取り\tCtrl+Q");
  // Neither loading nor cancelling creates the file.
  EXPECT_FALSE(std::filesystem::exists(folder / "keyboard.ini"));
}

}  // namespace
