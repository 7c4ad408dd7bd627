// The main menus in the program's own process on a real X server: the File menu's rows and keys,
// its project lists, the save question before the commands that drop the project, the defaults
// of a new project, and the bar after a language change; the keys, greying and checks of the other
// four menus against the model, an edit undone and redone through the menu compared as saved
// files, and a folder item reaching the desktop's folder handler.
#include "ui/menu/MainMenus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/FileName.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "graphics/Direct2DService.h"
#include "platform/window/KeyTranslation.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "plugin/OutputService.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

namespace fs = std::filesystem;

// A separator has no text.
std::wstring textAt(Platform::MenuHandle menu, int32_t position) {
  std::wstring text;
  return Platform::getMenuItemTextByPosition(menu, position, text) ? text : L"<none>";
}

// Builds the program's services around real menus afresh for each test. The services are
// singletons held in optionals, so SetUp and TearDown decide when each one exists and in what
// order. Tests work on them through the pointers and run commands by item id, while the scene
// dialog is replaced by a hook that records what it was given.
class MainMenusUiTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs; resetting
    // the optionals that are still empty does nothing.
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    install = TestSupport::makeScratchFolder("main-menus");
    fs::create_directories(install / "data" / "Language");
    settings.emplace();
    // The settings come from the program's own files; the language files from the test's folder.
    System::FileName::initializeVariableList(install.wstring());
    // The window's place, size and zoom are written before the window service is built further
    // down, so an earlier run's values in the user settings do not carry over into this test.
    System::IniFile& user = (*settings)->userSettings();
    for (const auto& [key, value] : {std::pair{"x", 120}, {"y", 90}, {"w", 700}, {"h", 500}, {"zoom", 0}}) {
      user.getOrAddValue("Window", key).text = std::to_string(value);
    }
    user.getOrAddValue("Translate", "Language").text = "";
    translate.emplace();
    events.emplace();
    direct2D.emplace();
    shortcuts.emplace();
    (*shortcuts)->filePath = (install / "keyboard.ini").wstring();
    (*shortcuts)->load();
    // The hook passes key codes to the shortcut manager. It can be set only once the mouse service
    // exists, and the keys sent to the main window in the language test reach their items through
    // it.
    mouse.emplace();
    (*mouse)->hooks.dispatchKey = [](uint32_t key) { return Window::ShortcutManager::get().dispatchKey(key); };
    windows.emplace();
    output.emplace();
    // The lookup keeps a pointer to this fixture's registry. It is installed before the undo and
    // edit services are built, and TearDown takes it out after they are gone and before the
    // registry is destroyed.
    Edit::EffectLookup::install(&registry);
    undo.emplace();
    edit.emplace();
    // Stands in for the scene dialog. The title and size are recorded before the values are
    // overwritten, so shownSizes holds what the dialog started from, also when it then refuses. An
    // accepted dialog answers 1280x720.
    Edit::EditHooks::instance().sceneDialog = [this](const wchar_t* title, Edit::SceneDialogValues& values) {
      dialogs.push_back(title);
      shownSizes.emplace_back(values.video.width, values.video.height);
      if (!acceptScene) return false;
      values.video.width = 1280;
      values.video.height = 720;
      return true;
    };
    menus.emplace();
  }
  // Takes the services down in the exact reverse of SetUp. This is spelled out instead of left to
  // the members' destructors because the dialog hook and the effect lookup, which point into the
  // fixture, have to be removed at their own places in between.
  void TearDown() override {
    menus.reset();
    Edit::EditHooks::instance().sceneDialog = nullptr;
    edit.reset();
    undo.reset();
    Edit::EffectLookup::install(nullptr);
    output.reset();
    windows.reset();
    mouse.reset();
    shortcuts.reset();
    direct2D.reset();
    events.reset();
    translate.reset();
    settings.reset();
    System::FileName::resetVariableList();
  }

  // Reads the handle anew on each call, so a test that rebuilds the bar looks at the new File menu
  // and not at a handle from before the rebuild.
  Platform::MenuHandle fileMenu() { return (*windows)->topMenu(0).menu(); }
  // Finds an entry by its full name, the menu and the item joined by a colon, as in "ファイル:終了".
  // These names stay Japanese after a language change. Returns null when no entry has the name;
  // the pointer refers to the manager's own entry, so look it up again after the menus are
  // rebuilt.
  const Window::Shortcut* shortcut(const std::wstring& name) {
    for (const Window::Shortcut& s : (*shortcuts)->shortcuts()) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
  // Runs the File menu's item as a click on it does.
  void run(const wchar_t* item) {
    const Window::Shortcut* s = shortcut(std::wstring(L"ファイル:") + item);
    // ASSERT_NE leaves only this helper, not the calling test, which goes on and then fails at its
    // own checks.
    ASSERT_NE(s, nullptr) << "no item " << testing::PrintToString(std::wstring(item));
    (*windows)->runCommand(s->menuItemId);
  }

  // The scratch folder plays the program's install folder: the variable list is set up from it,
  // and the language files and keyboard.ini are found in it.
  fs::path install;
  ProjectTest::FakeRegistry registry;
  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Translate::TranslateService>> translate;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Window::ShortcutManager>> shortcuts;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<Window::WindowService>> windows;
  std::optional<System::Singleton<Plugin::OutputService>> output;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<System::Singleton<Menu::MainMenus>> menus;
  std::vector<std::wstring> dialogs;
  std::vector<std::pair<int32_t, int32_t>> shownSizes;
  // When false the dialog hook still records the title and size but answers as if the dialog was
  // cancelled.
  bool acceptScene = true;
};

// Positions in the File menu.
enum Position { New, Open, Recent = 3, Output = 9 };
// Also the title that the scene dialog hook records when this command runs.
constexpr wchar_t kNew[] = L"プロジェクトを新規作成";

TEST_F(MainMenusUiTest, TheFileMenuHasItsRowsInOrderWithTheirKeys) {
  struct Row {
    const wchar_t* text;  // null: a separator
    int32_t key;          // -1: a sub-menu, not a command of its own
  };
  // A code joins 0x4000 with the letter's own code: 0x404E is 0x4000 + 0x4E ('N') and is shown as
  // Ctrl+N, 0x404F as Ctrl+O. A key of 0 means the item has none.
  const Row rows[] = {
      {L"プロジェクトを新規作成", 0x404E},
      {L"プロジェクトを開く", 0x404F},
      {L"プロジェクトを閉じる", 0},
      {L"最近使ったプロジェクト", -1},
      {L"バックアップしたプロジェクト", -1},
      {nullptr, 0},
      {L"プロジェクトを保存", 0x4053},
      {L"プロジェクトを別名で保存", 0x6053},
      {nullptr, 0},
      {L"ファイル出力", -1},
      {nullptr, 0},
      {L"プロジェクトを保存して終了", 0},
      {L"終了", 0},
  };
  // Fatal, because the loop below reads the menu by the table's index; with a row more or less
  // each later comparison would be off by one.
  ASSERT_EQ(Platform::getMenuItemCount(fileMenu()), static_cast<int32_t>(std::size(rows))) << "no import or export";
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(rows)); ++i) {
    const Row& row = rows[i];
    if (!row.text) {
      EXPECT_EQ(textAt(fileMenu(), i), L"") << i;
      EXPECT_EQ(Platform::getSubMenu(fileMenu(), i), nullptr) << i;
      continue;
    }
    const std::wstring shown = textAt(fileMenu(), i);
    // The shown text is the label, a tab and the key text. Without a tab find() gives npos, and
    // substr then keeps the whole text.
    EXPECT_EQ(shown.substr(0, shown.find(L'\t')), row.text) << i;
    if (row.key < 0) {
      EXPECT_NE(Platform::getSubMenu(fileMenu(), i), nullptr) << i;
      continue;
    }
    const Window::Shortcut* s = shortcut(std::wstring(L"ファイル:") + row.text);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->defaultCode, row.key) << i;
    // The code in force equals the default as long as no other item took the key first. An item
    // that lost its key keeps defaultCode but has a code of 0, as the zoom items of the Display
    // menu do.
    EXPECT_EQ(s->code, row.key) << i;
    EXPECT_EQ(shown.find(L'\t') != std::wstring::npos, row.key != 0) << "the key text shows: " << i;
  }
  // One entry per writer, in the service's order, each with a shortcut of its own and no key.
  Platform::MenuHandle writers = Platform::getSubMenu(fileMenu(), Output);
  const std::vector<std::wstring> names = (*output)->getPluginNames();
  // Without this an empty list of writers would match an empty sub-menu and the loop would check
  // nothing.
  ASSERT_FALSE(names.empty());
  ASSERT_EQ(Platform::getMenuItemCount(writers), static_cast<int32_t>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(textAt(writers, static_cast<int32_t>(k)), names[k]);
    // The writers' names follow "ファイル:" directly, without the name of the sub-menu they are in.
    const Window::Shortcut* s = shortcut(L"ファイル:" + names[k]);
    ASSERT_NE(s, nullptr) << k;
    EXPECT_EQ(s->defaultCode, 0);
  }
}

TEST_F(MainMenusUiTest, TheRecentListIsNumberedNewestFirstAndAnEntryGoneIsRefused) {
  // The folder "R&D" is there for its ampersand: in a menu text a single & marks the access key,
  // so it has to be doubled to be shown, while the & of "&1" has to stay single.
  const fs::path first = install / "a.knp2", second = install / "R&D" / "b.knp2";
  Edit::ProjectHistory& history = (*edit)->projectHistory;
  history.addPath(first.wstring());
  history.addPath(second.wstring());
  (*windows)->onInitMenuPopup();
  // The list is filled when a menu opens, so the sub-menu is read only after onInitMenuPopup()
  // ran.
  Platform::MenuHandle recent = Platform::getSubMenu(fileMenu(), Recent);
  ASSERT_EQ(Platform::getMenuItemCount(recent), 2);
  EXPECT_EQ(textAt(recent, 0), L"&1 " + (install / "R&&D" / "b.knp2").wstring()) << "newest first, & kept";
  EXPECT_EQ(textAt(recent, 1), L"&2 " + first.wstring());

  // The second entry's id, run after the list lost it: an empty path, which loading refuses.
  const int32_t secondId = (*windows)->itemLists.at(0)->firstId() + 1;
  TestSupport::MessageBoxRecorder boxes;
  (*edit)->project.path = L"/kept.knp2";
  // Trimming to one entry keeps b.knp2, the newer one, and drops a.knp2. The menu is not opened
  // again, so the id of the second entry now points one past the end of the list.
  history.max = 1;
  history.trim();
  (*windows)->runCommand(secondId);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("指定のファイルが存在しません"), std::string::npos) << boxes.requests[0].text;
  EXPECT_EQ((*edit)->project.path, L"/kept.knp2") << "the project is kept";
}

TEST_F(MainMenusUiTest, AnEmptyProjectListShowsOneGreyedNoneEntry) {
  // The "none" entry appears only for an empty list, so both histories have to start empty for the
  // check to mean something.
  ASSERT_TRUE((*edit)->projectHistory.getPathList().empty());
  ASSERT_TRUE((*edit)->backupHistory.getPathList().empty());
  (*windows)->onInitMenuPopup();
  // Position 3 is the list of recent projects and position 4 the list of backups right below it;
  // both follow the same rule.
  for (const int32_t position : {static_cast<int32_t>(Recent), Recent + 1}) {
    SCOPED_TRACE(position);
    Platform::MenuHandle list = Platform::getSubMenu(fileMenu(), position);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Platform::getMenuItemCount(list), 1);
    EXPECT_EQ(textAt(list, 0), L"(なし)");
    EXPECT_TRUE(Platform::getMenuItemStateByPosition(list, 0) & Platform::MenuGrayed);
    EXPECT_EQ(Platform::getMenuItemIdByPosition(list, 0), 0u) << "no command behind it";
  }
  // With an entry the list shows it alone.
  (*edit)->projectHistory.addPath((install / "a.knp2").wstring());
  (*windows)->onInitMenuPopup();
  Platform::MenuHandle recent = Platform::getSubMenu(fileMenu(), Recent);
  ASSERT_EQ(Platform::getMenuItemCount(recent), 1);
  EXPECT_EQ(textAt(recent, 0), L"&1 " + (install / "a.knp2").wstring());
  EXPECT_FALSE(Platform::getMenuItemStateByPosition(recent, 0) & Platform::MenuGrayed);
}

TEST_F(MainMenusUiTest, CommandsThatDropAModifiedProjectAskFirstAndCancelStopsThem) {
  for (const wchar_t* item : {kNew, L"プロジェクトを開く", L"プロジェクトを閉じる", L"終了"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(item)));
    (*edit)->project.path = L"/work.knp2";
    (*undo)->setModified(true);
    // The loop shares one fixture, so titles recorded for an earlier item are dropped before the
    // next one runs.
    dialogs.clear();
    // Answers Cancel to the boxes it records. A new recorder per item starts with no requests, so
    // the count of one below belongs to this item alone.
    TestSupport::MessageBoxRecorder boxes(Platform::MessageBox::ResultCancel);
    run(item);
    // Exit posts the main window's close, which asks once it is handled.
    for (int pass = 0; pass < 20 && boxes.requests.empty(); ++pass) Platform::MainLoop::iterate(false);
    // The wait ends with the first box. Its limit of 20 passes turns a command that never asks
    // into a failure here instead of an endless loop.
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_NE(boxes.requests[0].text.find("プロジェクトを保存しますか"), std::string::npos);
    EXPECT_TRUE(dialogs.empty()) << "no scene dialog after Cancel";
    // After Cancel the project has to count as modified still; otherwise the next command would
    // drop it without a question.
    EXPECT_TRUE((*undo)->isModified());
    EXPECT_EQ((*edit)->project.path, L"/work.knp2");
    EXPECT_TRUE(Platform::isWindow((*windows)->mainWindow()));
  }
}

TEST_F(MainMenusUiTest, ANewProjectAcceptedAt1280x720MakesTheNextOneStartThere) {
  (*settings)->ProjectWidth = 1920;
  (*settings)->ProjectHeight = 1080;
  run(kNew);
  ASSERT_EQ(dialogs, std::vector<std::wstring>{L"プロジェクトを新規作成"});
  // The size travels from the settings into the dialog, where the hook records 1920x1080 and
  // answers 1280x720. That answer then has to arrive in the new scene and back in the settings.
  EXPECT_EQ(shownSizes.back(), (std::pair{1920, 1080}));
  EXPECT_EQ((*edit)->currentScene->width, 1280);
  EXPECT_EQ((*settings)->ProjectWidth, 1280);
  EXPECT_EQ((*settings)->ProjectHeight, 720);

  // The second dialog is refused, which is enough here because the hook records the size it starts
  // from before it answers.
  acceptScene = false;
  run(kNew);
  EXPECT_EQ(shownSizes.back(), (std::pair{1280, 720})) << "the next one starts from the accepted size";
}

TEST_F(MainMenusUiTest, ALanguageChangeRetitlesTheBarAndItsKeysStillRunTheItems) {
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before it is loaded.
  std::ofstream(install / "data" / "Language" / "English.knl2", std::ios::binary)
      << "[Menu]\nファイル=File\nプロジェクトを新規作成=New project\n最近使ったプロジェクト=Recent projects\n";
  (*translate)->setRetranslateHandler([this] { (*menus)->rebuild(); });
  (*translate)->Language = L"English";
  (*translate)->loadLanguageFile();
  (*translate)->retranslateMenus();
  // The steps above depend on their order: the language is named, its file loaded, and only then
  // are the menus retranslated, which rebuilds the bar through the handler. Until then the bar
  // keeps the texts it was built with.
  ASSERT_TRUE(Translate::TranslateService::isActive());
  EXPECT_EQ(textAt((*windows)->menuBar(), 0), L"File");
  EXPECT_EQ(textAt((*windows)->menuBar(), 1), L"編集") << "no translation given";
  // The language file gives only the label; the key text behind the tab is added by the menu.
  EXPECT_EQ(textAt(fileMenu(), New), L"New project\tCtrl+N");
  EXPECT_EQ(textAt(fileMenu(), Recent), L"Recent projects");
  EXPECT_EQ(textAt(fileMenu(), Open), L"プロジェクトを開く\tCtrl+O");
  EXPECT_EQ(Platform::getMenuItemCount(fileMenu()), 13) << "built once, not twice";

  // Ctrl+N as the keyboard sends it runs the rebuilt item.
  const Window::Shortcut* s = shortcut(L"ファイル:プロジェクトを新規作成");
  ASSERT_NE(s, nullptr);
  // The entry keeps its Japanese name as its identity, by which it was found just above, and
  // carries the translated menu and item name beside it for display.
  EXPECT_EQ(s->shownName, L"File:New project");

  // 0xffe3 is the X11 keysym of the left Control key. The N events between its press and release
  // carry the Control modifier themselves.
  Platform::SyntheticInput::sendKey((*windows)->mainWindow(), 0xffe3, true, 0);
  Platform::SyntheticInput::sendKey((*windows)->mainWindow(), 'n', true, Platform::KeyTranslation::ModControl);
  Platform::SyntheticInput::sendKey((*windows)->mainWindow(), 'n', false, Platform::KeyTranslation::ModControl);
  Platform::SyntheticInput::sendKey((*windows)->mainWindow(), 0xffe3, false, 0);
  // Exactly one title: the press runs the command once and the release adds nothing. The title
  // handed to the hook stays Japanese even though the menu item is translated.
  EXPECT_EQ(dialogs, std::vector<std::wstring>{L"プロジェクトを新規作成"});
  (*translate)->setRetranslateHandler(nullptr);
}

// ---- the Edit, Display, Setting and Etc menus ----

class ProgramMenusUiTest : public MainMenusUiTest {
 protected:
  // Asks the edit service for the current scene on each call. Do not hold the reference across
  // loadProject(), which brings in another project.
  Edit::Scene& scene() { return *(*edit)->currentScene; }
  // Puts an object straight into the scene, without a menu command, on the frames from start to
  // end, both included. The scene is laid out again afterwards.
  std::shared_ptr<Edit::Object> place(int32_t layer, int32_t start, int32_t end) {
    std::shared_ptr<Edit::Object> object = scene().createObject(L"図形", layer, start, end);
    scene().relayoutObjects();
    return object;
  }
  // The item's state flags after a menu of the bar opened; -1 when it has no shortcut entry.
  int32_t state(const std::wstring& name) {
    const Window::Shortcut* s = shortcut(name);
    if (!s) return -1;
    (*windows)->onInitMenuPopup();
    return Platform::getMenuItemState((*windows)->menuBar(), static_cast<uint32_t>(s->menuItemId));
  }
  // A name without an entry gives a state of -1, which has all bits set, so it counts as greyed
  // and a misspelt name fails a check that expects the item to be enabled.
  bool enabled(const std::wstring& name) { return (state(name) & Platform::MenuGrayed) == 0; }
  // Takes the full name with its menu, unlike run(), which puts the File menu in front.
  void runItem(const std::wstring& name) {
    const Window::Shortcut* s = shortcut(name);
    ASSERT_NE(s, nullptr) << testing::PrintToString(name);
    (*windows)->runCommand(s->menuItemId);
  }
  // Returns the project as the bytes of a saved file, so two states can be compared whole. Each
  // call writes over the same file; earlier results are copies and stay valid.
  std::string saved() {
    const fs::path path = install / "state.knp2";
    EXPECT_TRUE((*edit)->saveProject(path.wstring(), true));
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
};

TEST_F(ProgramMenusUiTest, KeysGoToTheEarlierMenuAndTheEtcMenuRegistersNone) {
  struct Row {
    const wchar_t* name;
    int32_t defaultCode, code;
  };
  // The Edit and Display menus both ask for 0x6B and 0x6D. The Edit items keep them, and the
  // Display items are left with a code of 0 but still remember their default.
  for (const Row& r : {Row{L"編集:メディアを拡大", 0x6B, 0x6B},
                       {L"編集:メディアを縮小", 0x6D, 0x6D},
                       {L"表示:ズームイン", 0x6B, 0},
                       {L"表示:ズームアウト", 0x6D, 0},
                       {L"編集:オブジェクトを削除", 0x2E, 0x2E},
                       {L"編集:次のシーンに進む(表示履歴)", 0x10BE, 0x10BE},
                       {L"表示:プレビュー再生・停止", 0x20, 0x20},
                       {L"設定:ログの設定", 0, 0},
                       {L"編集:選択開始フレームに移動", 0, 0}}) {
    const Window::Shortcut* s = shortcut(r.name);
    ASSERT_NE(s, nullptr) << testing::PrintToString(std::wstring(r.name));
    EXPECT_EQ(s->defaultCode, r.defaultCode) << testing::PrintToString(std::wstring(r.name));
    EXPECT_EQ(s->code, r.code) << testing::PrintToString(std::wstring(r.name));
  }
  // These items have no shortcut entry, so shortcut() cannot find them; the tests that run them
  // read their ids from the menu by position.
  for (const wchar_t* name : {L"その他:プラグイン情報", L"その他:バージョン情報", L"その他:スクリプトフォルダ"}) {
    EXPECT_EQ(shortcut(name), nullptr) << testing::PrintToString(std::wstring(name));
  }
  // Without plug-in entries the separator before "元に戻す" follows "シーン操作".
  const Platform::MenuHandle editMenu = (*windows)->topMenu(1).menu();
  const int32_t count = Platform::getMenuItemCount(editMenu);
  std::vector<std::wstring> tail;
  // Counts back from the end, so the number of items further up in the menu does not matter.
  for (int32_t i = count - 6; i < count; ++i)
    tail.push_back(textAt(editMenu, i).substr(0, textAt(editMenu, i).find(L'\t')));
  EXPECT_EQ(tail, (std::vector<std::wstring>{L"シーン操作", L"", L"元に戻す", L"やり直し", L"", L"キャッシュを破棄"}));
  // Every page opens; only the empty plug-in sub-menu is greyed.
  const Platform::MenuHandle settingMenu = (*windows)->topMenu(3).menu();
  int32_t greyed = 0;
  for (int32_t i = 0; i < Platform::getMenuItemCount(settingMenu); ++i) {
    if (Platform::getMenuItemStateByPosition(settingMenu, i) & Platform::MenuGrayed) ++greyed;
  }
  EXPECT_EQ(greyed, 1);
  EXPECT_TRUE(enabled(L"設定:バックアップ履歴の設定"));
  EXPECT_TRUE(enabled(L"設定:ショートカットキーの設定"));
  EXPECT_TRUE(enabled(L"設定:フォントメニューの設定"));
  EXPECT_TRUE(enabled(L"設定:言語の設定"));
}

// Walks the model through a series of states and, after each, compares the greying of each listed
// item with a rule computed here from the scene itself.
TEST_F(ProgramMenusUiTest, GreyingAndChecksFollowTheModel) {
  const auto a = place(0, 0, 99), b = place(1, 50, 149);
  // What each item's state is, read from the model.
  const auto targets = [&] {
    // A command has a target when objects are selected or, failing that, when the focus object
    // lies on a layer; a negative layer does not count.
    return !scene().selection.objects.empty() || (scene().focusObject() && scene().focusObject()->layer >= 0);
  };
  const auto range = [&] { return scene().rangeStart >= 0 && scene().rangeEnd >= 0; };
  // True when the test holds for at least one target. A selection hides the focus object
  // completely, which is asked only when nothing is selected; targets() in front also guards
  // against a null focus.
  const auto forTargets = [&](const std::function<bool(const Edit::Object&)>& test) {
    if (!scene().selection.objects.empty()) {
      return std::any_of(scene().selection.objects.begin(), scene().selection.objects.end(),
                         [&](const auto& o) { return test(*o); });
    }
    return targets() && test(*scene().focusObject());
  };
  struct Item {
    const wchar_t* name;
    std::function<bool()> oracle;
  };
  // The rules run anew at each step. Ungrouping needs all targets grouped, so it asks for one
  // without a group and negates the answer; targets() is needed as well, since the negation is
  // also true with no target. For undo, redoCount is the undone part of undoGroups: with one group
  // undone, 1 < 1 is false and only redo is offered.
  const std::vector<Item> items = {
      {L"編集:オブジェクトを切り取り", targets},
      {L"編集:オブジェクトを貼り付け", [&] { return !(*edit)->objectClipboard.objects.empty(); }},
      {L"編集:オブジェクトを分割",
       [&] {
         // The start frame is excluded, since a cut there would leave an empty first part. The
         // object on frames 0 to 99 can be split at 60 but not at 0, and both positions occur in
         // the steps.
         return forTargets(
             [&](const Edit::Object& o) { return o.start < scene().cursorFrame && scene().cursorFrame <= o.end; });
       }},
      {L"編集:オブジェクトを切り出し", [&] { return targets() && range(); }},
      {L"編集:選択範囲を切り取りして詰める", range},
      {L"編集:フレーム範囲選択を解除", range},
      {L"編集:オブジェクトのグループ化", [&] { return scene().selection.objects.size() >= 2; }},
      {L"編集:オブジェクトのグループ解除",
       [&] { return targets() && !forTargets([](const Edit::Object& o) { return o.group == nullptr; }); }},
      {L"編集:オブジェクトの開始点を揃える", [&] { return scene().selection.objects.size() >= 2; }},
      {L"編集:メディアを上に移動", [&] { return scene().focusObject() != nullptr; }},
      {L"編集:元に戻す", [&] { return scene().redoCount < scene().undoGroups.size(); }},
      {L"編集:やり直し", [&] { return scene().redoCount > 0; }},
      {L"編集:クリップボードにイメージをコピー", [] { return true; }},
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // Each step builds on the state the steps before it left, so their order matters: the undo at
  // the end, for example, needs the duplicate made just before it.
  const Step steps[] = {
      {"nothing", [] {}},
      {"focus, cursor inside",
       [&] {
         (*edit)->setFocusObject(a);
         (*edit)->setCursorFrame(60);
       }},
      {"cursor on the start", [&] { (*edit)->setCursorFrame(0); }},
      {"a range",
       [&] {
         // Written directly into the scene. Both ends have to be zero or more for a range to count
         // as set.
         scene().rangeStart = 10;
         scene().rangeEnd = 20;
       }},
      {"one selected with a focus", [&] { (*edit)->selectObject(b, false); }},
      {"two selected and grouped",
       [&] {
         (*edit)->selectObject(a, false);
         // Once both selected objects share a group, no target is left without one and ungrouping
         // becomes available.
         auto group = std::make_shared<Edit::Group>();
         a->joinGroup(group);
         b->joinGroup(group);
       }},
      {"copied", [&] { runItem(L"編集:オブジェクトをコピー"); }},
      {"an edit", [&] { runItem(L"編集:オブジェクトを複製"); }},
      {"undone", [&] { runItem(L"編集:元に戻す"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    for (const Item& item : items) {
      // Not fatal, so one run lists each item that disagrees with the model at each step.
      EXPECT_EQ(enabled(item.name), item.oracle()) << testing::PrintToString(std::wstring(item.name));
    }
  }
  // A display aid shows its switch as a check mark; without the timeline it stays clear.
  EXPECT_EQ(state(L"表示:グリッド(BPM)の表示") & Platform::MenuChecked, 0);
}

TEST_F(ProgramMenusUiTest, AnEditUndoneLeavesTheSavedProjectAsBeforeAndKeysRunTheItems) {
  const auto a = place(0, 0, 99);
  place(2, 0, 49);
  (*edit)->setFocusObject(a);
  const std::string before = saved();
  TestSupport::LogCapture log;
  runItem(L"編集:オブジェクトを複製");
  const std::string after = saved();
  // Fatal because of what follows: if duplicating left the file unchanged, finding it unchanged
  // after the undo would prove nothing.
  ASSERT_NE(after, before);
  runItem(L"編集:元に戻す");
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(log.texts("INFO", "Undo::UndoService::undo").size(), 1u) << "one INFO line per click";
  runItem(L"編集:やり直し");
  EXPECT_EQ(saved(), after);

  // Entries that are no edit add no undo group.
  const size_t groups = scene().undoGroups.size();
  for (const wchar_t* name : {L"編集:次のフレームに移動", L"編集:現在のフレームを選択開始フレームにする",
                              L"編集:現在のフレームのオブジェクトを選択", L"編集:オブジェクトをコピー"}) {
    runItem(name);
    EXPECT_EQ(scene().undoGroups.size(), groups) << testing::PrintToString(std::wstring(name));
  }
  // The default key of "オブジェクトを削除" runs the same command as the item.
  scene().selection.clear();
  (*edit)->setFocusObject(a);
  // Deleting prefers a selection to the focus, and an item run above selects objects, so the
  // selection is cleared first. Only the focus object on layer 0 may go, as one undo group.
  const size_t objects = scene().layerEntry(0).objects.size();
  EXPECT_TRUE((*shortcuts)->dispatchKey(0x2E));
  EXPECT_EQ(scene().layerEntry(0).objects.size(), objects - 1);
  EXPECT_EQ(scene().undoGroups.size(), groups + 1);
}

// Every default key of the Edit and Display menus runs what its item runs: from the same start,
// the key and a choice of the item leave the same project, cursor, range, selection, focus,
// object clipboard, undo history and message boxes behind.
TEST_F(ProgramMenusUiTest, EveryDefaultKeyDoesWhatItsItemDoes) {
  const fs::path start = install / "start.knp2";
  place(0, 0, 39);
  // Section offsets count from the object's start: 50 + 10 is frame 60, where arrange() puts the
  // cursor.
  place(0, 50, 99)->sectionOffsets = {10};  // a point at the cursor frame
  place(0, 200, 249);
  place(1, 50, 149);
  place(2, 120, 199);
  place(4, 300, 309);
  // The name dialog answers with a name of its own.
  Edit::EditHooks::instance().nameDialog = [](const wchar_t*, std::wstring& text) {
    text = L"named";
    return true;
  };
  // Removes the name dialog's hook on each way out of the test, including an early return from a
  // failed ASSERT; the fixture's TearDown clears only the scene dialog.
  struct Unhook {
    ~Unhook() { Edit::EditHooks::instance().nameDialog = nullptr; }
  } unhook;
  ASSERT_TRUE((*edit)->saveProject(start.wstring(), true));
  // Two starts, each with an edit to undo and one to redo and two objects on the clipboard: the
  // focus alone as the target (between two objects of its layer), and two grouped objects
  // selected over a frame range.
  const auto arrange = [&](bool wide) {
    (*undo)->setModified(false);
    // Each run loads the same saved file, so nothing done by the item before it carries over. The
    // modified flag is cleared first because dropping a modified project brings up the save
    // question.
    ASSERT_TRUE((*edit)->loadProject(start.wstring(), {}));
    const auto on = [&](int32_t layer) { return scene().layerEntry(layer).objects.at(0); };
    (*edit)->selectObject(on(1), false);
    (*edit)->selectObject(on(2), false);
    runItem(L"編集:オブジェクトをコピー");
    // Two edits followed by one undo leave the first duplicate to be undone and the second to be
    // redone.
    runItem(L"編集:オブジェクトを複製");
    runItem(L"編集:オブジェクトを複製");
    runItem(L"編集:元に戻す");
    // The selection was needed only for copying and duplicating. It has to go here, because with a
    // selection the focus object would not be the target.
    scene().selection.clear();
    (*edit)->setCursorFrame(60);
    (*edit)->setCursorLayer(1);
    if (!wide) {
      (*edit)->setFocusObject(scene().layerEntry(0).objects.at(1));
      return;
    }
    (*edit)->selectObject(on(1), false);
    (*edit)->selectObject(on(2), false);
    auto group = std::make_shared<Edit::Group>();
    on(1)->joinGroup(group);
    on(2)->joinGroup(group);
    (*edit)->setFocusObject(on(1));
    // Frames 55 to 130 overlap both selected objects as placed, 50 to 149 and 120 to 199, but
    // cover neither completely, so commands on a range have parts to cut.
    scene().rangeStart = 55;
    scene().rangeEnd = 130;
  };
  // Describes an object by its layer and frames instead of its address, since each load creates
  // new objects.
  const auto where = [](const std::shared_ptr<Edit::Object>& o) {
    return o ? std::to_string(o->layer) + "@" + std::to_string(o->start) + "-" + std::to_string(o->end) : "-";
  };
  // Puts the saved file and the editing state around it into one string. Message texts are part of
  // it, so an item that only shows a box still counts as having done something.
  const auto snapshot = [&](const TestSupport::MessageBoxRecorder& boxes) {
    std::string out = saved();
    const Edit::Scene& s = scene();
    out += "\ncursor " + std::to_string(s.cursorFrame) + " layer " + std::to_string(s.cursorLayer);
    out += "\nrange " + std::to_string(s.rangeStart) + " " + std::to_string(s.rangeEnd);
    out += "\nfocus " + where(scene().focusObject()) + "\nselected";
    for (const auto& o : s.selection.objects) out += " " + where(o);
    out += "\nclipboard " + std::to_string((*edit)->objectClipboard.objects.size());
    out += "\nundo " + std::to_string(s.undoGroups.size()) + " " + std::to_string(s.redoCount);
    for (const auto& r : boxes.requests) out += "\nbox " + r.text;
    return out;
  };
  // What acts on what these starts lack: the timeline, the previews and the player, the outputs'
  // position, zoom and rotation, the scenes' history, the text window, the caches.
  const std::vector<std::wstring> withoutTargetHere = {L"編集:メディアを上に移動",
                                                       L"編集:メディアを下に移動",
                                                       L"編集:メディアを左に移動",
                                                       L"編集:メディアを右に移動",
                                                       L"編集:メディアを拡大",
                                                       L"編集:メディアを縮小",
                                                       L"編集:メディアを左回転",
                                                       L"編集:メディアを右回転",
                                                       L"編集:次のシーンに進む(表示履歴)",
                                                       L"編集:前のシーンに戻る(表示履歴)",
                                                       L"編集:テキストを編集",
                                                       L"編集:キャッシュを破棄",
                                                       L"表示:ズームイン(レイヤー)",
                                                       L"表示:ズームアウト(レイヤー)",
                                                       L"表示:レイヤーの縦幅を大きく",
                                                       L"表示:レイヤーの縦幅を小さく",
                                                       L"表示:プレビュー再生・停止",
                                                       L"表示:プレビュー再生・一時停止",
                                                       L"表示:再生バッファの最大まで取得して再生"};
  // Holds copies of the entries, so the loop does not depend on the manager's list while commands
  // run.
  std::vector<Window::Shortcut> keyed;
  for (const Window::Shortcut& s : (*shortcuts)->shortcuts()) {
    const bool ours = s.name.rfind(L"編集:", 0) == 0 || s.name.rfind(L"表示:", 0) == 0;
    // An item that lost its default to an earlier menu is left out: pressing 0x6B would run the
    // Edit menu's item and not the zoom of the Display menu.
    if (ours && s.defaultCode != 0 && s.code == s.defaultCode && s.menuItemId != 0) keyed.push_back(s);
  }
  ASSERT_FALSE(keyed.empty());
  for (const Window::Shortcut& s : keyed) {
    SCOPED_TRACE(testing::PrintToString(s.name));
    bool changed = false;
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(wide ? "selection and range" : "focus");
      std::string byItem, byKey;
      {
        // An ASSERT inside arrange() leaves only the lambda; this wrapper ends the test too, so no
        // command runs on a start that is half set up.
        ASSERT_NO_FATAL_FAILURE(arrange(wide));
        const std::string before = snapshot(TestSupport::MessageBoxRecorder());
        // Created after the first snapshot, so it holds only the command's own boxes, and it is
        // gone before the next arrange().
        TestSupport::MessageBoxRecorder boxes;
        (*windows)->runCommand(s.menuItemId);
        byItem = snapshot(boxes);
        // One start is enough: an item that needs a frame range changes nothing in the first pass
        // but does in the second.
        changed = changed || byItem != before;
      }
      {
        ASSERT_NO_FATAL_FAILURE(arrange(wide));
        TestSupport::MessageBoxRecorder boxes;
        EXPECT_TRUE((*shortcuts)->dispatchKey(static_cast<uint32_t>(s.code)));
        byKey = snapshot(boxes);
      }
      EXPECT_EQ(byKey, byItem);
    }
    // A key on the wrong item shows only where the item does something.
    const bool targetless =
        std::find(withoutTargetHere.begin(), withoutTargetHere.end(), s.name) != withoutTargetHere.end();
    // Works in both directions: an item with a key that does nothing fails unless it is listed
    // above, and a listed item fails as soon as it does something.
    EXPECT_EQ(changed, !targetless) << "changed nothing from either start";
  }
}

// A desktop of the test's own: one application, the default for folders, that writes what it was
// given. The toolkit reads the desktop's folders once per process, so they are set before it starts.
class FolderItemUiTest : public ProgramMenusUiTest {
 protected:
  void SetUp() override {
    // Has to be read before the base SetUp, which starts the toolkit itself; afterwards the answer
    // would not tell whether an earlier test had done so.
    readBefore = Platform::MainLoop::toolkitReady();
    desktop = TestSupport::makeScratchFolder("folder-item-desktop");
    out = desktop / "opened.txt";
    fs::create_directories(desktop / "applications");
    const fs::path opener = desktop / "opener.sh";
    // The script appends its first argument to opened.txt. Both the stream and the file are closed
    // at the end of this statement, before the script can be run.
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << out.string() << "'\n";
    // The script needs the execute right, since the Exec line starts it directly.
    fs::permissions(opener, fs::perms::owner_all);
    std::ofstream(desktop / "applications" / "kinelo-test-folder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Folder test\nExec=" << opener.string()
        << " %u\nMimeType=inode/directory;\n";
    // The entry above declares that it can open folders; this list makes it the default. It is
    // looked for in the applications folder below XDG_DATA_HOME.
    std::ofstream(desktop / "applications" / "mimeapps.list")
        << "[Default Applications]\ninode/directory=kinelo-test-folder.desktop\n";
    // All three point at the test's folder, so applications and defaults installed on the machine
    // are not taken into account.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) {
      setenv(variable, desktop.c_str(), 1);
    }
    ProgramMenusUiTest::SetUp();
  }

  bool readBefore = false;
  fs::path desktop, out;
};

TEST_F(FolderItemUiTest, AFolderItemReachesTheDesktopsHandlerOfFolders) {
  if (readBefore) GTEST_SKIP() << "an earlier test of this process started the toolkit with other folders";
  const Platform::MenuHandle etc = (*windows)->topMenu(4).menu();
  // The items are run by position, so their labels are checked first; a moved item stops the test
  // here instead of running another command.
  ASSERT_EQ(textAt(etc, 4), L"アプリケーションデータ");
  const Platform::MenuHandle folders = Platform::getSubMenu(etc, 4);
  ASSERT_EQ(Platform::getMenuItemCount(folders), 11);
  ASSERT_EQ(textAt(folders, 1), L"スクリプトフォルダ");
  (*windows)->runCommand(static_cast<int32_t>(Platform::getMenuItemIdByPosition(folders, 1)));
  std::string opened;
  // The handler is a process of its own, so its file turns up some time after the command. The
  // loop keeps the toolkit running and looks again up to 250 times with 20 ms between, about five
  // seconds at most.
  for (int i = 0; i < 250 && opened.empty(); ++i) {
    Platform::MainLoop::iterate(false);
    // Opened anew on each pass. While the file does not exist getline() reads nothing and the loop
    // goes on.
    std::ifstream in(out);
    std::getline(in, opened);
    if (opened.empty()) usleep(20000);
  }
  // The desktop hands a local folder over as its path.
  std::wstring script = L"%Script%";
  System::FileName::expandVariable(script);
  // Both sides are normalized, so a doubled slash or a "." in one of the paths makes no
  // difference.
  EXPECT_EQ(fs::path(opened).lexically_normal().string(),
            fs::path(System::toNarrow(script)).lexically_normal().string());
}

// A desktop that knows no application for folders or web pages.
class NoHandlerUiTest : public ProgramMenusUiTest {
 protected:
  void SetUp() override {
    readBefore = Platform::MainLoop::toolkitReady();
    const fs::path desktop = TestSupport::makeScratchFolder("no-handler-desktop");
    // The folder stays empty: with the three variables pointing here the toolkit finds no
    // application at all.
    fs::create_directories(desktop / "applications");
    // setenv() copies the value, so the local path may go out of scope after SetUp.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
      setenv(variable, desktop.c_str(), 1);
    ProgramMenusUiTest::SetUp();
  }
  bool readBefore = false;
};

TEST_F(NoHandlerUiTest, FolderAndSiteItemsNameWhatTheyCouldNotOpen) {
  if (readBefore) GTEST_SKIP() << "an earlier test of this process started the toolkit with other folders";
  const Platform::MenuHandle etc = (*windows)->topMenu(4).menu();
  ASSERT_EQ(textAt(etc, 4), L"アプリケーションデータ");
  ASSERT_EQ(textAt(etc, 5), L"ウェブサイト");
  TestSupport::MessageBoxRecorder boxes;
  const Platform::MenuHandle folders = Platform::getSubMenu(etc, 4);
  ASSERT_EQ(textAt(folders, 1), L"スクリプトフォルダ");
  (*windows)->runCommand(static_cast<int32_t>(Platform::getMenuItemIdByPosition(folders, 1)));
  // With a trailing slash, because the message names the folder in that form.
  std::wstring script = L"%Script%/";
  System::FileName::expandVariable(script);
  // No pass of the main loop comes in between: the box has to be there when the command returns.
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, "フォルダを開けませんでした\n" + System::toNarrow(script));
  (*windows)->runCommand(static_cast<int32_t>(Platform::getMenuItemIdByPosition(Platform::getSubMenu(etc, 5), 0)));
  // The recorder keeps the first box, so the website's message is the second request.
  ASSERT_EQ(boxes.requests.size(), 2u);
  // Only the beginning up to "http" is compared, so the test does not depend on which address the
  // item opens.
  EXPECT_TRUE(boxes.requests[1].text.starts_with("ウェブサイトを開けませんでした\nhttp")) << boxes.requests[1].text;
}

}  // namespace
