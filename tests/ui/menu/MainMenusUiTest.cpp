// The main menus in the program's own process on a real X server: the File menu's rows and keys,
// its project lists, the save question before the commands that drop the project, the defaults
// of a new project, and the bar after a language change.
#include "ui/menu/MainMenus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/FileName.h"
#include "foundation/SettingService.h"
#include "foundation/TranslateService.h"
#include "graphics/Direct2DService.h"
#include "platform/window/KeyTranslation.h"
#include "platform/window/MainLoop.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Menu.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "plugin/OutputService.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/UndoService.h"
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

class MainMenusUiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    install = TestSupport::makeScratchFolder("main-menus");
    fs::create_directories(install / "data" / "Language");
    settings.emplace();
    // The settings come from the program's own files; the language files from the test's folder.
    System::FileName::initializeVariableList(install.wstring());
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
    mouse.emplace();
    (*mouse)->hooks.dispatchKey = [](uint32_t key) { return Window::ShortcutManager::get().dispatchKey(key); };
    windows.emplace();
    output.emplace();
    undo.emplace();
    edit.emplace();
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
  void TearDown() override {
    menus.reset();
    Edit::EditHooks::instance().sceneDialog = nullptr;
    edit.reset();
    undo.reset();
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

  Platform::MenuHandle fileMenu() { return (*windows)->topMenu(0).menu(); }
  const Window::Shortcut* shortcut(const std::wstring& name) {
    for (const Window::Shortcut& s : (*shortcuts)->shortcuts()) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
  // Runs the File menu's item as a click on it does.
  void run(const wchar_t* item) {
    const Window::Shortcut* s = shortcut(std::wstring(L"ファイル:") + item);
    ASSERT_NE(s, nullptr) << "no item " << testing::PrintToString(std::wstring(item));
    (*windows)->runCommand(s->menuItemId);
  }

  fs::path install;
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
  bool acceptScene = true;
};

// Positions in the File menu.
enum Position { New, Open, Recent = 3, Output = 9 };
constexpr wchar_t kNew[] = L"プロジェクトを新規作成";

TEST_F(MainMenusUiTest, TheFileMenuHasItsRowsInOrderWithTheirKeys) {
  struct Row {
    const wchar_t* text;  // null: a separator
    int32_t key;          // -1: a sub-menu, not a command of its own
  };
  const Row rows[] = {
      {L"プロジェクトを新規作成", 0x404E}, {L"プロジェクトを開く", 0x404F}, {L"プロジェクトを閉じる", 0},
      {L"最近使ったプロジェクト", -1},     {L"バックアップしたプロジェクト", -1}, {nullptr, 0},
      {L"プロジェクトを保存", 0x4053},     {L"プロジェクトを別名で保存", 0x6053}, {nullptr, 0},
      {L"ファイル出力", -1},               {nullptr, 0},
      {L"プロジェクトを保存して終了", 0},  {L"終了", 0},
  };
  ASSERT_EQ(Platform::getMenuItemCount(fileMenu()), static_cast<int32_t>(std::size(rows))) << "no import or export";
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(rows)); ++i) {
    const Row& row = rows[i];
    if (!row.text) {
      EXPECT_EQ(textAt(fileMenu(), i), L"") << i;
      EXPECT_EQ(Platform::getSubMenu(fileMenu(), i), nullptr) << i;
      continue;
    }
    const std::wstring shown = textAt(fileMenu(), i);
    EXPECT_EQ(shown.substr(0, shown.find(L'\t')), row.text) << i;
    if (row.key < 0) {
      EXPECT_NE(Platform::getSubMenu(fileMenu(), i), nullptr) << i;
      continue;
    }
    const Window::Shortcut* s = shortcut(std::wstring(L"ファイル:") + row.text);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->defaultCode, row.key) << i;
    EXPECT_EQ(s->code, row.key) << i;
    EXPECT_EQ(shown.find(L'\t') != std::wstring::npos, row.key != 0) << "the key text shows: " << i;
  }
  // One entry per writer, in the service's order, each with a shortcut of its own and no key.
  Platform::MenuHandle writers = Platform::getSubMenu(fileMenu(), Output);
  const std::vector<std::wstring> names = (*output)->getPluginNames();
  ASSERT_FALSE(names.empty());
  ASSERT_EQ(Platform::getMenuItemCount(writers), static_cast<int32_t>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(textAt(writers, static_cast<int32_t>(k)), names[k]);
    const Window::Shortcut* s = shortcut(L"ファイル:" + names[k]);
    ASSERT_NE(s, nullptr) << k;
    EXPECT_EQ(s->defaultCode, 0);
  }
}

TEST_F(MainMenusUiTest, TheRecentListIsNumberedNewestFirstAndAnEntryGoneIsRefused) {
  const fs::path first = install / "a.knp2", second = install / "R&D" / "b.knp2";
  Edit::ProjectHistory& history = (*edit)->projectHistory;
  history.addPath(first.wstring());
  history.addPath(second.wstring());
  (*windows)->onInitMenuPopup();
  Platform::MenuHandle recent = Platform::getSubMenu(fileMenu(), Recent);
  ASSERT_EQ(Platform::getMenuItemCount(recent), 2);
  EXPECT_EQ(textAt(recent, 0), L"&1 " + (install / "R&&D" / "b.knp2").wstring()) << "newest first, & kept";
  EXPECT_EQ(textAt(recent, 1), L"&2 " + first.wstring());

  // The second entry's id, run after the list lost it: an empty path, which loading refuses.
  const int32_t secondId = (*windows)->itemLists.at(0)->firstId() + 1;
  TestSupport::MessageBoxRecorder boxes;
  (*edit)->project.path = L"/kept.knp2";
  history.max = 1;
  history.trim();
  (*windows)->runCommand(secondId);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("指定のファイルが存在しません"), std::string::npos) << boxes.requests[0].text;
  EXPECT_EQ((*edit)->project.path, L"/kept.knp2") << "the project is kept";
}

TEST_F(MainMenusUiTest, CommandsThatDropAModifiedProjectAskFirstAndCancelStopsThem) {
  for (const wchar_t* item : {kNew, L"プロジェクトを開く", L"プロジェクトを閉じる", L"終了"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(item)));
    (*edit)->project.path = L"/work.knp2";
    (*undo)->setModified(true);
    dialogs.clear();
    TestSupport::MessageBoxRecorder boxes(Platform::MessageBox::ResultCancel);
    run(item);
    // Exit posts the main window's close, which asks once it is handled.
    for (int pass = 0; pass < 20 && boxes.requests.empty(); ++pass) Platform::MainLoop::iterate(false);
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_NE(boxes.requests[0].text.find("プロジェクトを保存しますか"), std::string::npos);
    EXPECT_TRUE(dialogs.empty()) << "no scene dialog after Cancel";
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
  EXPECT_EQ(shownSizes.back(), (std::pair{1920, 1080}));
  EXPECT_EQ((*edit)->currentScene->width, 1280);
  EXPECT_EQ((*settings)->ProjectWidth, 1280);
  EXPECT_EQ((*settings)->ProjectHeight, 720);

  acceptScene = false;
  run(kNew);
  EXPECT_EQ(shownSizes.back(), (std::pair{1280, 720})) << "the next one starts from the accepted size";
}

TEST_F(MainMenusUiTest, ALanguageChangeRetitlesTheBarAndItsKeysStillRunTheItems) {
  std::ofstream(install / "data" / "Language" / "English.knl2", std::ios::binary)
      << "[Menu]\nファイル=File\nプロジェクトを新規作成=New project\n最近使ったプロジェクト=Recent projects\n";
  (*translate)->setRetranslateHandler([this] { (*menus)->rebuild(); });
  (*translate)->Language = L"English";
  (*translate)->loadLanguageFile();
  (*translate)->retranslateMenus();
  ASSERT_TRUE(Translate::TranslateService::isActive());
  EXPECT_EQ(textAt((*windows)->menuBar(), 0), L"File");
  EXPECT_EQ(textAt((*windows)->menuBar(), 1), L"編集") << "no translation given";
  EXPECT_EQ(textAt(fileMenu(), New), L"New project\tCtrl+N");
  EXPECT_EQ(textAt(fileMenu(), Recent), L"Recent projects");
  EXPECT_EQ(textAt(fileMenu(), Open), L"プロジェクトを開く\tCtrl+O");
  EXPECT_EQ(Platform::getMenuItemCount(fileMenu()), 13) << "built once, not twice";

  // Ctrl+N as the keyboard sends it runs the rebuilt item.
  const Window::Shortcut* s = shortcut(L"ファイル:プロジェクトを新規作成");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->shownName, L"File:New project");

  Platform::SyntheticInput::sendKey((*windows)->mainWindow(), 0xffe3, true, 0);
  Platform::SyntheticInput::sendKey((*windows)->mainWindow(), 'n', true, Platform::KeyTranslation::ModControl);
  Platform::SyntheticInput::sendKey((*windows)->mainWindow(), 'n', false, Platform::KeyTranslation::ModControl);
  Platform::SyntheticInput::sendKey((*windows)->mainWindow(), 0xffe3, false, 0);
  EXPECT_EQ(dialogs, std::vector<std::wstring>{L"プロジェクトを新規作成"});
  (*translate)->setRetranslateHandler(nullptr);
}

}  // namespace
