// Popup menus, the menu bar's manager and its item lists on the real toolkit (no window shown),
// and the shortcuts of menu items across a language change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/FileName.h"
#include "foundation/TranslateService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Menu.h"
#include "tests/support/TestSupport.h"
#include "ui/window/PopupCommandMenu.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMenuManager.h"

namespace {

namespace fs = std::filesystem;
using Window::BaseMenu;
using Window::MenuItem;
using Window::PopupMenu;
using Window::WindowMenu;
using Window::WindowMenuManager;

std::wstring textOf(Platform::MenuHandle menu, int32_t id) {
  std::wstring text;
  return Platform::getMenuItemText(menu, static_cast<uint32_t>(id), text) ? text : L"<none>";
}

// For entries whose command id the test doesn't have, such as sub-menu titles, or whose id must
// not be found at all.
std::wstring textAt(Platform::MenuHandle menu, int32_t position) {
  std::wstring text;
  return Platform::getMenuItemTextByPosition(menu, position, text) ? text : L"<none>";
}

class MenuUiTest : public testing::Test {
 protected:
  // ASSERT rather than EXPECT: after a fatal failure in SetUp gtest skips the test body, so no
  // menu call runs on a toolkit that didn't start.
  void SetUp() override { ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr)); }
};

TEST_F(MenuUiTest, CommandIdsGrowFromTheRootAcrossSubMenus) {
  PopupMenu menu;
  std::vector<std::string> ran;
  const MenuItem first = menu.insertItem(L"一", [&] { ran.push_back("1"); });
  // The separator takes a position but no id: the three items get 40000 to 40002 and stand at
  // positions 0, 2 and 3, which puts the sub-menu at position 4.
  menu.insertSeparator();
  menu.insertItem(L"二", [&] { ran.push_back("2"); });
  const MenuItem third = menu.insertItem(L"三", [&] { ran.push_back("3"); });
  MenuItem inSub;
  int32_t position = 0;
  {
    // The inner scope destroys this object before its item is looked up and run below; both the
    // menu and the command must survive that.
    BaseMenu sub(menu, L"サブ");
    inSub = sub.insertItem(L"四", [&] { ran.push_back("4"); });
    position = menu.getSubMenuPosition(sub);
  }
  EXPECT_EQ(first.id, 40000);
  EXPECT_EQ(third.id, 40002);
  EXPECT_EQ(inSub.id, 40003);
  EXPECT_NE(inSub.menu, menu.menu());
  EXPECT_EQ(position, 4) << "after three items and a separator";
  // The lookup starts at the root although the item lives in the sub-menu, so a search by id also
  // descends into sub-menus.
  EXPECT_EQ(textOf(menu.menu(), inSub.id), L"四") << "the sub-menu outlived its object";

  // A sub-menu attached to another root has no position here, hence -1. Attaching it used up no id
  // of that root either, since the first item there still gets 40000.
  PopupMenu other;
  BaseMenu foreign(other, L"よそ");
  EXPECT_EQ(menu.getSubMenuPosition(foreign), -1);
  EXPECT_EQ(other.insertItem(L"x", {}).id, 40000) << "every root counts on its own";

  menu.runCommand(inSub.id);
  menu.runCommand(third.id);
  // An id that no item has runs nothing and raises no error; "ran" keeps its two entries, in the
  // order of the calls and not of insertion.
  menu.runCommand(40099);
  EXPECT_EQ(ran, (std::vector<std::string>{"4", "3"}));
}

TEST_F(MenuUiTest, RadioMarksGoOnPlainItemsAndOnItemsWithASubMenu) {
  PopupMenu menu;
  MenuItem item = menu.insertItem(L"一", {});
  item.setRadioCheck();
  // Checking the item afterwards must keep the radio style, so both bits are expected in the
  // state.
  Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  EXPECT_EQ(Platform::getMenuItemState(menu.menu(), static_cast<uint32_t>(item.id)),
            static_cast<int32_t>(Platform::MenuChecked | Platform::MenuRadio));
  BaseMenu sub(menu, L"サブ");
  sub.insertItem(L"二", {});
  // The item that opens a sub-menu is addressed by position, because BaseMenu hands out no
  // MenuItem with an id for it.
  const int32_t position = menu.getSubMenuPosition(sub);
  ASSERT_TRUE(Platform::setMenuItemRadioByPosition(menu.menu(), position));
  ASSERT_TRUE(Platform::checkMenuItemByPosition(menu.menu(), position, true));
  EXPECT_EQ(Platform::getMenuItemStateByPosition(menu.menu(), position),
            static_cast<int32_t>(Platform::MenuChecked | Platform::MenuRadio));
  EXPECT_EQ(Platform::getSubMenu(menu.menu(), position), sub.menu()) << "the sub-menu stays with its item";
  EXPECT_EQ(Platform::getMenuItemCount(sub.menu()), 1);
}

TEST_F(MenuUiTest, TheEditServicesEntriesBecomeItemsGrayedWhenDisabled) {
  PopupMenu menu;
  Window::PopupCommandMenu commands(menu);
  int runs = 0;
  // The last argument says whether the entry is enabled. A disabled entry still takes an id, so
  // the two get 40000 and 40001.
  commands.insertItem(
      L"切り取り", [&] { ++runs; }, true);
  commands.insertItem(
      L"貼り付け", [&] { ++runs; }, false);
  EXPECT_EQ(Platform::getMenuItemState(menu.menu(), 40000), 0);
  EXPECT_EQ(Platform::getMenuItemState(menu.menu(), 40001), static_cast<int32_t>(Platform::MenuGrayed));
  EXPECT_EQ(textOf(menu.menu(), 40001), L"貼り付け");
  menu.runCommand(40000);
  EXPECT_EQ(runs, 1);
}

class MenuBarTest : public MenuUiTest {
 protected:
  // The manager sits in an optional so that it is built here, after the base has started the
  // toolkit, and not together with the fixture object.
  void SetUp() override {
    MenuUiTest::SetUp();
    manager.emplace();
  }
  // Ends the manager at a fixed point; a derived fixture can release what refers to its menus
  // before calling this.
  void TearDown() override { manager.reset(); }
  std::optional<WindowMenuManager> manager;
};

TEST_F(MenuBarTest, NumberedListsShowTheirPositionsWithConsecutiveIds) {
  WindowMenu recent = manager->topMenu(0).insertSubMenu(L"最近");
  // Captured by reference below: updateItemList asks for the texts again, so the entry pushed
  // later shows up without a new list.
  std::vector<std::wstring> texts{L"one", L"two", L"three"};
  std::vector<int32_t> chosen;
  // The 3 is the number of ids reserved, not a limit on the entries shown. The handler gets the
  // zero-based index, so running first + 2 reports 2.
  WindowMenu::ItemList& list = recent.insertItemList(
      3, [&] { return texts; }, [&](int32_t k) { chosen.push_back(k); });
  list.updateItemList(true);
  const int32_t first = list.firstId();
  EXPECT_EQ(Platform::getMenuItemCount(recent.menu()), 3);
  EXPECT_EQ(textOf(recent.menu(), first), L"&1 one");
  EXPECT_EQ(textOf(recent.menu(), first + 1), L"&2 two");
  EXPECT_EQ(textOf(recent.menu(), first + 2), L"&3 three");
  manager->runCommand(first + 2);
  EXPECT_EQ(chosen, std::vector<int32_t>{2});

  // Texts beyond the reserved ids show but take no id of another item.
  const MenuItem next = manager->topMenu(0).insertItem(L"次", {});
  texts.push_back(L"four");
  list.updateItemList(true);
  // The fourth text stands at position 3 and is read by position: the id that would follow, first
  // + 3, already belongs to "next", which lives in another menu.
  EXPECT_EQ(Platform::getMenuItemCount(recent.menu()), 4);
  EXPECT_EQ(textAt(recent.menu(), 3), L"&4 four");
  EXPECT_EQ(textOf(recent.menu(), next.id), L"<none>") << "searching the list's menu";
  EXPECT_EQ(next.id, first + 3);
}

TEST_F(MenuBarTest, GroupedListsPutInnerBackslashNamesIntoSubMenusFirst) {
  WindowMenu plugins = manager->topMenu(4).insertSubMenu(L"プラグイン");
  // Only a backslash with text on both sides splits a name. Entries 1 and 3 go into a sub-menu "x"
  // and entry 4 into "\x", while "\a" and "a\" stay whole. Sub-menus come first, in the order they
  // first appear, then the plain entries.
  WindowMenu::ItemList& list =
      plugins.insertItemList(5,
                             [] {
                               return std::vector<std::wstring>{L"\\a", L"x\\a", L"a\\", L"x\\b", L"\\x\\a"};
                             },
                             {});
  list.grouped = true;
  list.updateItemList(false);
  const Platform::MenuHandle menu = plugins.menu();
  // Ids follow the index in the supplied list and not the place on screen: "b" is entry 3, so it
  // has id + 3 although it is the second item of "x".
  const int32_t id = list.firstId();
  ASSERT_EQ(Platform::getMenuItemCount(menu), 4);
  EXPECT_EQ(textAt(menu, 0), L"x");
  EXPECT_EQ(textAt(menu, 1), L"\\x");
  EXPECT_EQ(textAt(menu, 2), L"\\a");
  EXPECT_EQ(textAt(menu, 3), L"a\\");
  const Platform::MenuHandle x = Platform::getSubMenu(menu, 0);
  // Stops here if the first entry has no sub-menu, before the null handle is used for the lookups
  // below.
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(Platform::getMenuItemCount(x), 2);
  EXPECT_EQ(textOf(x, id + 1), L"a");
  EXPECT_EQ(textOf(x, id + 3), L"b");
  EXPECT_EQ(textOf(Platform::getSubMenu(menu, 1), id + 4), L"a");
  EXPECT_EQ(textOf(menu, id + 2), L"a\\");

  // Frozen lists keep their entries.
  list.registerShortcuts(plugins);
  // registerShortcuts froze the list, so the update that follows leaves the entries and their
  // grouping as they are.
  EXPECT_TRUE(list.frozen);
  list.updateItemList(true);
  EXPECT_EQ(textAt(menu, 2), L"\\a");
}

TEST_F(MenuBarTest, ConditionsKeepTheFirstAndApplyWhenTheBarOpens) {
  WindowMenu& edit = manager->topMenu(1);
  // The conditions capture these by reference, so changing them before the second onInitMenuPopup
  // shows that the conditions are asked again each time.
  bool enabled = false, checked = true;
  MenuItem item = edit.insertItem(L"元に戻す", {});
  // The second condition would enable the item. Since "enabled" is false, the grayed state
  // expected below proves that the first one was kept; the check conditions are set up the same
  // way.
  item.setEnableCondition([&] { return enabled; }).setEnableCondition([] { return true; });
  item.setCheckCondition([&] { return checked; }).setCheckCondition([] { return false; });
  const MenuItem named = edit.insertItem(L"窓", {});
  // Label functions are kept by item id under the same rule: the second insert for an id changes
  // nothing.
  manager->labelMap.insert(named.id, [] { return std::wstring(L"窓 1"); });
  manager->labelMap.insert(named.id, [] { return std::wstring(L"second"); });
  EXPECT_EQ(manager->enableMap.size(), 1u);
  EXPECT_EQ(manager->checkMap.size(), 1u);
  manager->onInitMenuPopup();
  // Read through the bar's handle by id, which reaches the item inside its top menu.
  const auto state = [&] { return Platform::getMenuItemState(manager->menuBar(), static_cast<uint32_t>(item.id)); };
  EXPECT_EQ(state(), static_cast<int32_t>(Platform::MenuGrayed | Platform::MenuChecked));
  EXPECT_EQ(textOf(manager->menuBar(), named.id), L"窓 1");
  enabled = true;
  checked = false;
  manager->onInitMenuPopup();
  EXPECT_EQ(state(), 0);
}

TEST_F(MenuBarTest, KeyTextsAndLabelsReplaceTheirOwnPartOfTheText) {
  const MenuItem item = manager->topMenu(0).insertItem(L"保存", {});
  const Platform::MenuHandle bar = manager->menuBar();
  // The first tab divides label and key text. Setting a key text replaces everything behind that
  // tab, so "Ctrl+S\tx" goes as a whole, and an empty key text removes the tab too. Setting a
  // label keeps the tab and what follows it; without a tab the whole text is the label.
  const struct {
    const wchar_t* before;
    bool label;
    const wchar_t* part;
    const wchar_t* after;
  } cases[] = {
      {L"保存\tCtrl+S", false, L"", L"保存"},
      {L"保存", false, L"Ctrl+S", L"保存\tCtrl+S"},
      {L"保存\tCtrl+S", false, L"F2", L"保存\tF2"},
      {L"保存\tCtrl+S\tx", false, L"F2", L"保存\tF2"},
      {L"保存\tCtrl+S", true, L"上書き", L"上書き\tCtrl+S"},
      {L"保存", true, L"上書き", L"上書き"},
  };
  for (const auto& c : cases) {
    // Each case writes its own starting text, so no case depends on the result of the one before.
    Platform::setMenuItemText(bar, static_cast<uint32_t>(item.id), c.before);
    if (c.label) {
      WindowMenu::setItemLabel(bar, item.id, c.part);
    } else {
      WindowMenu::setItemText(bar, item.id, c.part);
    }
    EXPECT_EQ(textOf(bar, item.id), c.after) << c.before << " / " << c.part;
  }
}

// The shortcuts of menu items when the language changes: the bindings stay, the names shown and
// the ids are new.
class MenuLanguageTest : public MenuBarTest {
 protected:
  // Only prepares files and settings. The services start in start(), so that a test can first
  // write "keyboard.ini" or choose another language.
  void SetUp() override {
    MenuBarTest::SetUp();
    install = TestSupport::makeScratchFolder("menu-language/install");
    fs::create_directories(install / "data" / "Language");
    // Must come before start(): the services find their files through these variables, which now
    // lead into the scratch folder.
    System::FileName::initializeVariableList(install.wstring());
    std::ofstream(install / "data" / "Language" / "English.knl2", std::ios::binary)
        << "[Menu]\nファイル=File\nプロジェクトを保存=Save project\n名前を付けて保存=Save as\n";
    userFile->getOrAddValue("Translate", "Language").text = "";
  }
  // Undoes start() in reverse: the shortcuts, which refer to menu items, go before the menus, and
  // the path variables go last.
  void TearDown() override {
    shortcuts.reset();
    translate.reset();
    MenuBarTest::TearDown();
    System::FileName::resetVariableList();
  }
  // The order matters: translations must be there when the items are made, and the shortcut
  // manager must exist before build(), because setShortcut registers with it.
  void start() {
    translate.emplace();
    shortcuts.emplace();
    build();
  }
  // Also called by rebuildMenus, so "save" and "saveAs" refer to the newest items. The default
  // keys are Ctrl+S (0x4053) and Ctrl+Shift+S (0x6053).
  void build() {
    WindowMenu& file = manager->topMenu(0);
    save = file.insertItem(L"プロジェクトを保存", {}).setShortcut(0x4053);
    saveAs = file.insertItem(L"名前を付けて保存", {}).setShortcut(0x6053);
  }
  // The language file has to be loaded before the menus are rebuilt, or the new items would take
  // their texts from the previous language.
  void switchTo(const wchar_t* language) {
    (*translate)->Language = language;
    (*translate)->loadLanguageFile();
    manager->rebuildMenus([this] { build(); });
  }
  // at() throws on a missing index, so a registration that didn't happen fails the test instead of
  // reading past the end.
  const Window::Shortcut& shortcut(size_t i) { return Window::ShortcutManager::get().shortcuts().at(i); }
  // Binary mode keeps the "\r\n" line ends for the exact comparison.
  std::string fileBytes() {
    std::ifstream in(install / "data" / "keyboard.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path install;
  // A plain member, unlike the two below, because SetUp writes the language into it before the
  // translation service exists.
  System::Singleton<Setting::UserSettingFile> userFile;
  std::optional<System::Singleton<Translate::TranslateService>> translate;
  std::optional<System::Singleton<Window::ShortcutManager>> shortcuts;
  MenuItem save, saveAs;
};

TEST_F(MenuLanguageTest, ABindingSurvivesALanguageSwitchASaveAndTheWayBack) {
  start();
  ASSERT_EQ(Window::ShortcutManager::get().shortcuts().size(), 2u);
  EXPECT_EQ(shortcut(0).name, L"ファイル:プロジェクトを保存");
  EXPECT_EQ(textOf(save.menu, save.id), L"プロジェクトを保存\tCtrl+S");
  // The user swaps the two keys.
  Window::ShortcutManager::get().shortcuts()[0].code = 0x6053;
  // After the swap both codes differ from their defaults, so save() writes both.
  Window::ShortcutManager::get().shortcuts()[1].code = 0x4053;
  Window::ShortcutManager::get().save();
  const int32_t oldId = save.id;

  switchTo(L"English");
  ASSERT_TRUE(Translate::TranslateService::isActive());
  // Still two: the rebuilt items took over the old registrations and were not added beside them.
  ASSERT_EQ(Window::ShortcutManager::get().shortcuts().size(), 2u);
  EXPECT_GT(save.id, oldId) << "the rebuilt items take new ids";
  EXPECT_EQ(shortcut(0).shownName, L"File:Save project");
  // "name" keeps the built-in text in every language and is the key used in the file; only
  // "shownName" is translated.
  EXPECT_EQ(shortcut(0).name, L"ファイル:プロジェクトを保存");
  EXPECT_EQ(shortcut(0).code, 0x6053);
  EXPECT_EQ(textOf(save.menu, save.id), L"Save project\tCtrl+Shift+S");
  EXPECT_EQ(textOf(manager->menuBar(), save.id), L"Save project\tCtrl+Shift+S");
  EXPECT_EQ(textAt(manager->menuBar(), 0), L"File") << "the top menu's title";
  EXPECT_EQ(textAt(manager->menuBar(), 1), L"編集") << "no translation";
  Window::ShortcutManager::get().save();
  // Saved while English is active, yet under the built-in names. The codes are decimal: 24659 is
  // 0x6053 and 16467 is 0x4053.
  EXPECT_EQ(fileBytes(),
            "[shortcut.0]\r\nname=ファイル:プロジェクトを保存\r\ncode=24659\r\n"
            "[shortcut.1]\r\nname=ファイル:名前を付けて保存\r\ncode=16467\r\n");

  switchTo(L"");
  EXPECT_EQ(shortcut(0).code, 0x6053);
  EXPECT_EQ(shortcut(1).code, 0x4053);
  EXPECT_EQ(textOf(saveAs.menu, saveAs.id), L"名前を付けて保存\tCtrl+S");
}

TEST_F(MenuLanguageTest, AnItemThatLosesItsKeyToAStoredBindingShowsNoKeyText) {
  // 16467 is 0x4053, the default key of the save item, which build() registers first. When the
  // second item arrives with its stored binding, the first drops to code 0, and the key text must
  // leave its label as well.
  std::ofstream(install / "data" / "keyboard.ini", std::ios::binary)
      << "[shortcut.0]\r\nname=ファイル:名前を付けて保存\r\ncode=16467\r\n";
  start();
  EXPECT_EQ(shortcut(0).code, 0);
  EXPECT_EQ(textOf(save.menu, save.id), L"プロジェクトを保存");
  EXPECT_EQ(shortcut(1).code, 0x4053);
  EXPECT_EQ(textOf(saveAs.menu, saveAs.id), L"名前を付けて保存\tCtrl+S");
}

TEST_F(MenuLanguageTest, FrozenListEntriesTakeKeysUnderTheirMenusLabel) {
  std::ofstream(install / "data" / "keyboard.ini", std::ios::binary)
      << "[shortcut.0]\r\nname=その他:二\r\ncode=113\r\n";
  start();
  WindowMenu tools = manager->topMenu(4).insertSubMenu(L"道具");
  std::vector<int32_t> chosen;
  WindowMenu::ItemList& list = tools.insertItemList(
      2,
      [] {
        return std::vector<std::wstring>{L"一", L"二"};
      },
      [&](int32_t k) { chosen.push_back(k); });
  // The menu passed here gives the prefix of the names: "その他", the title of top menu 4, although
  // the list itself stands in the sub-menu "道具". The two entries follow the two items of build(),
  // at indexes 2 and 3.
  list.registerShortcuts(manager->topMenu(4));
  ASSERT_EQ(Window::ShortcutManager::get().shortcuts().size(), 4u);
  EXPECT_EQ(shortcut(2).name, L"その他:一");
  EXPECT_EQ(shortcut(3).code, 0x71);
  EXPECT_EQ(textOf(tools.menu(), list.firstId() + 1), L"二\tF2");
  // Dispatching the key reaches the list's handler with the entry's index, just as choosing the
  // item would.
  EXPECT_TRUE(Window::ShortcutManager::get().dispatchKey(0x71));
  EXPECT_EQ(chosen, std::vector<int32_t>{1});
}

TEST_F(MenuLanguageTest, ABindingStoredUnderTheShownNameOfTheCurrentLanguageIsHonoured) {
  std::ofstream(install / "data" / "keyboard.ini", std::ios::binary)
      << "[shortcut.0]\r\nname=File:Save project\r\ncode=112\r\n";
  // Set before start(), so the translated name is already known when the item registers and looks
  // for its stored binding.
  userFile->getOrAddValue("Translate", "Language").text = "English";
  start();
  EXPECT_EQ(shortcut(0).code, 0x70);
  Window::ShortcutManager::get().save();
  // Saving moves the binding to the built-in name; 112 is 0x70.
  EXPECT_EQ(fileBytes(), "[shortcut.0]\r\nname=ファイル:プロジェクトを保存\r\ncode=112\r\n");
}

TEST_F(MenuLanguageTest, ABindingUnderTheBuiltInNameWinsOverOneUnderTheShownName) {
  // The two entries disagree, 113 against 112, and the built-in name comes second, so the result
  // can't be due to the order in the file.
  std::ofstream(install / "data" / "keyboard.ini", std::ios::binary)
      << "[shortcut.0]\r\nname=File:Save project\r\ncode=113\r\n"
         "[shortcut.1]\r\nname=ファイル:プロジェクトを保存\r\ncode=112\r\n";
  userFile->getOrAddValue("Translate", "Language").text = "English";
  start();
  EXPECT_EQ(shortcut(0).code, 0x70);
  Window::ShortcutManager::get().save();
  EXPECT_EQ(fileBytes(), "[shortcut.0]\r\nname=ファイル:プロジェクトを保存\r\ncode=112\r\n")
      << "the shown name's entry is not kept beside it";
}

}  // namespace
