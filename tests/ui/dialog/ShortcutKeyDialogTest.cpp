// The shortcut key dialog's lines without a window: the duplicate marks as keys change and are
// restored, and what OK hands the shortcut manager and "keyboard.ini".
#include "ui/dialog/ShortcutKeyDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/SettingService.h"
#include "tests/support/TestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/window/ShortcutManager.h"

namespace {

using Dialog::ShortcutKeyDialog;
using Window::ShortcutManager;
using Line = ShortcutKeyDialog::ShortcutItem;
constexpr int32_t kCtrlS = 0x4053, kF1 = 0x70, kF2 = 0x71, kF3 = 0x72, kF7 = 0x76;

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShortcutKeyDialogTest : public testing::Test {
 protected:
  ShortcutKeyDialogTest() {
    folder = TestSupport::makeScratchFolder("shortcut-dialog");
    shortcuts->filePath = (folder / "keyboard.ini").wstring();
  }
  ~ShortcutKeyDialogTest() override {
    shortcuts->removeShortcuts([](const Window::Shortcut&) { return true; });
  }

  // The commands A (Ctrl+S), B (F1), C (no key) and D (F2), each registered under a built-in name
  // and shown under another, and the dialog's lines over them (the list without its window).
  void open() {
    shortcuts->load();
    for (const auto& [name, code] : {std::pair{L"A", kCtrlS}, {L"B", kF1}, {L"C", 0}, {L"D", kF2}}) {
      shortcuts->registerShortcut(
          std::wstring(L"編集:") + name, std::wstring(L"Edit:") + name, code, [] {}, nullptr, 0);
    }
    dialog.buildList(*shortcuts).createListViewItem();
  }
  Line& line(size_t i) { return *dialog.listView->getItemList().at(i); }
  // A key pressed in the line's key field, as the list's in-place editor stores it.
  void press(size_t i, int32_t key, bool ctrl = false) {
    editor.code = line(i).code;
    editor.setKey(static_cast<uint32_t>(key), ctrl, false, false);
    line(i).endEdit(1, &editor);
    line(i).onEdited(dialog.listView);
  }
  std::vector<std::wstring> keyTexts() {
    std::vector<std::wstring> texts;
    for (Line* l : dialog.listView->getItemList()) texts.push_back(l->keyText);
    return texts;
  }

  System::Singleton<Setting::SettingService> settings;
  System::Singleton<ShortcutManager> shortcuts;
  std::filesystem::path folder;
  ShortcutKeyDialog dialog{L"ショートカットキーの設定"};
  Dialog::DialogItemKeyCode editor;
};

TEST_F(ShortcutKeyDialogTest, KeysHeldTwiceAreMarkedOnBothLinesUntilOneChanges) {
  open();
  EXPECT_EQ(line(0).name, L"Edit:A");
  EXPECT_EQ(keyTexts(), (std::vector<std::wstring>{L"Ctrl+S", L"F1", L"", L"F2"}));

  press(1, 'S', true);
  EXPECT_EQ(keyTexts(), (std::vector<std::wstring>{L"Ctrl+S (重複)", L"Ctrl+S (重複)", L"", L"F2"}));
  press(0, 'F');  // a plain letter
  EXPECT_EQ(keyTexts(), (std::vector<std::wstring>{L"F", L"Ctrl+S", L"", L"F2"}));

  // The right button clears a key: no text, code 0, and no mark for other lines without a key.
  press(3, 2);
  EXPECT_EQ(line(3).code, 0);
  EXPECT_EQ(keyTexts(), (std::vector<std::wstring>{L"F", L"Ctrl+S", L"", L""}));
}

TEST_F(ShortcutKeyDialogTest, RestoringDefaultsRecomputesTheMarks) {
  open();
  press(1, 'S', true);
  ASSERT_EQ(line(0).keyText, L"Ctrl+S (重複)");
  // The line under the pointer back to F1: A's mark goes with it.
  dialog.listView->contextItem = &line(1);
  dialog.restoreContextItem();
  EXPECT_EQ(keyTexts(), (std::vector<std::wstring>{L"Ctrl+S", L"F1", L"", L"F2"}));

  // Over no line nothing changes.
  press(3, kF1);  // D takes F1 too
  dialog.listView->contextItem = nullptr;
  dialog.restoreContextItem();
  EXPECT_EQ(keyTexts(), (std::vector<std::wstring>{L"Ctrl+S", L"F1 (重複)", L"", L"F1 (重複)"}));

  press(0, kF2);  // A takes D's default key
  dialog.restoreAll();
  EXPECT_EQ(keyTexts(), (std::vector<std::wstring>{L"Ctrl+S", L"F1", L"", L"F2"}));
  EXPECT_EQ(line(3).code, kF2);
}

TEST_F(ShortcutKeyDialogTest, OkBindsTheChangedKeysAndSavesThemUnderTheBuiltInNames) {
  // A binding of a command this run does not have stays in the file.
  std::ofstream(folder / "keyboard.ini") << "[shortcut.0]\r\nname=他:消えた\r\ncode=65\r\n";
  open();
  press(0, 2);  // A: no key
  press(1, kF7);
  ASSERT_EQ(line(1).code, kF7);
  press(2, kF3);  // C: F3, then back to no key with the right button
  press(2, 2);
  dialog.apply(*shortcuts);

  const std::vector<Window::Shortcut>& all = shortcuts->shortcuts();
  EXPECT_EQ(all[0].code, 0);
  EXPECT_EQ(all[1].code, kF7);
  EXPECT_EQ(all[2].code, 0);
  EXPECT_EQ(all[3].code, kF2);
  EXPECT_EQ(readAll(folder / "keyboard.ini"),
            "[shortcut.0]\r\nname=編集:A\r\ncode=0\r\n"
            "[shortcut.1]\r\nname=編集:B\r\ncode=118\r\n"
            "[shortcut.2]\r\nname=他:消えた\r\ncode=65\r\n");
}

}  // namespace
