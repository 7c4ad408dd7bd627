// The real program's shortcut key, menu definition and input plug-in pages, opened from the
// Setting menu and driven by XTest: a key bound in the list is in keyboard.ini at once, runs its command instead of
// the old key and stays bound after a restart; hiding every entry of the effect and font lists
// reaches kinelo2.ini; pages and the preset creation dialog left with Esc or the close box leave
// both files as a run without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/IniFile.h"
#include "tests/app/ProgramDriver.h"

namespace fs = std::filesystem;
using namespace AppTest;

namespace {

constexpr uint32_t kF7 = 0xffc4;
// The search hits' rows.
constexpr Rgb kHit{0xff, 0x00, 0xff};
constexpr const char* kShortcutPage = "ショートカットキーの設定";
constexpr const char* kEffectPage = "オブジェクト追加メニューの設定";
constexpr const char* kFontPage = "フォントメニューの設定";
constexpr const char* kPresetDialog = "プリセットを作成 - 図形";

// One figure object over frames 0 to 99, focused, with the cursor at frame 50.
constexpr const char* kProject =
    "[project]\r\n"
    "[scene.0]\r\nscene=0\r\nvideo.width=640\r\nvideo.height=480\r\nvideo.rate=30\r\nvideo.scale=1\r\n"
    "audio.rate=48000\r\ncursor.frame=50\r\n"
    "[0]\r\nlayer=0\r\nframe=0,99\r\nfocus=1\r\n[0.0]\r\neffect.name=図形\r\n";

class SettingDialogsProgramTest : public ProgramFixture {
 protected:
  std::string scratchName() const override { return "setting-dialogs"; }
  std::string extraStyle() const override { return "ButtonBodySelect=ff00ff\n"; }

  // Opens the Setting menu's page at that row (from 1) and waits for it.
  bool openPage(int row, const char* title) {
    openMenu(3);
    if (HasFatalFailure()) return false;
    for (int i = 0; i < row; ++i) {
      tap(kDown);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    tap(kReturn);
    if (!eventually([&] { return (page_ = Input::findWindow(title, pid_, &dialog_)) != 0; }) ||
        !settled(title, pid_, dialog_)) {
      shoot("no-page");
      ADD_FAILURE() << "no page " << title << "; see " << xdg_;
      return false;
    }
    return true;
  }
  // The preset creation dialog of the focused figure: the list button at the right end of the
  // settings panel's object header, then the last entry of its menu.
  bool openPresetDialog() {
    Input::raiseWindow(window_);
    const Platform::Rect below{rect_.right - 80, rect_.top + 305, rect_.right - 20, rect_.top + 345};
    std::vector<uint8_t> before;
    if (!Input::captureScreen(below, before)) return false;
    click(rect_.right - 48, rect_.top + 295);
    if (!changes(below, before)) {
      shoot("no-list-menu");
      ADD_FAILURE() << "no menu below the list button; see " << xdg_;
      return false;
    }
    tap(kUp);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    tap(kReturn);
    if (!eventually([&] { return (page_ = Input::findWindow(kPresetDialog, pid_, &dialog_)) != 0; }) ||
        !settled(kPresetDialog, pid_, dialog_)) {
      shoot("no-preset-dialog");
      ADD_FAILURE() << "no preset dialog; see " << xdg_;
      return false;
    }
    return true;
  }
  bool pageGone(const char* title) {
    Platform::Rect r;
    return eventually([&] { return Input::findWindow(title, pid_, &r) == 0; }, 30);
  }
  // The OK button: the bottom-right corner of the page, 12 pixels in.
  bool pressOk(const char* title) {
    click(dialog_.right - 22, dialog_.bottom - 17);
    return pageGone(title);
  }
  // The list's context menu opened inside its first lines, its last entry chosen ("Up" from no
  // entry wraps round to it).
  void chooseLastContextEntry() {
    ASSERT_NO_FATAL_FAILURE(chooseInContextMenu(dialog_.left + 120, dialog_.top + 110, {kUp}));
  }
  // The rows the search marks, as [top, bottom) screen rows down the list's left edge.
  std::vector<std::pair<int32_t, int32_t>> hitRows() {
    return bandsOf({dialog_.left + 14, dialog_.top, dialog_.left + 15, dialog_.bottom}, kHit);
  }
  void pressOnMain(uint32_t keysym) {
    Input::raiseWindow(window_);
    Input::movePointer(rect_.left + rect_.width() / 2, rect_.top + rect_.height() / 2);
    tap(keysym);
  }
  size_t splits() const { return count(log(), "split object num=1 frame=50"); }
  void restart(const std::vector<std::string>& arguments, const std::string& title) {
    fs::remove_all(data_ / "Log");
    logFile_.clear();
    start(arguments, title);
  }
  void expectExit() {
    const int status = closeProgram();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  Platform::Rect dialog_;
  uint64_t page_ = 0;
};

TEST_F(SettingDialogsProgramTest, AKeyBoundInTheListIsSavedAtOnceRunsItsCommandAndSurvivesARestart) {
  const fs::path project = xdg_ / "split.knp2";
  std::ofstream(project, std::ios::binary) << kProject;
  ASSERT_NO_FATAL_FAILURE(start({project.string()}, "split.knp2"));
  ASSERT_TRUE(logged("load project file : " + project.string())) << log();
  pressOnMain('s');
  ASSERT_TRUE(eventually([&] { return splits() == 1; })) << "S splits by default\n" << log();

  ASSERT_TRUE(openPage(1, kShortcutPage));
  click(dialog_.left + 40, dialog_.top + 20);  // the search box
  ASSERT_TRUE(Input::typeText("オブジェクトを分割"));
  std::vector<std::pair<int32_t, int32_t>> rows;
  const bool found = eventually([&] { return (rows = hitRows()).size() == 1; }, 50);
  shoot("search");
  ASSERT_TRUE(found) << rows.size() << " marked rows; see " << xdg_;
  // The key column is the right third of the list.
  click(dialog_.right - 60, (rows[0].first + rows[0].second) / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tap(kF7);
  tap(kEscape);  // ends the capture, not the page
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  shoot("bound");
  ASSERT_TRUE(pressOk(kShortcutPage)) << "the page stays; see " << xdg_;
  // The program writes the file after the page has gone; waiting for it keeps a busy machine from
  // reading it first.
  std::string keyboard;
  EXPECT_TRUE(eventually([&] {
    keyboard = readAll(data_ / "keyboard.ini");
    return keyboard.find("name=編集:オブジェクトを分割\r\ncode=118\r\n") != std::string::npos;
  })) << keyboard;

  // S no longer splits, F7 does. The program takes the keys in turn: once the save that Ctrl+S
  // asks for after S is in the log, S has had its turn.
  const std::string saved = "save project file : " + project.string();
  pressOnMain('s');
  chord(kControl, 's');
  ASSERT_TRUE(logged(saved)) << log();
  EXPECT_EQ(splits(), 1u);
  pressOnMain(kF7);
  EXPECT_TRUE(eventually([&] { return splits() == 2; })) << log();
  // Saved again, so that the end asks nothing.
  chord(kControl, 's');
  ASSERT_TRUE(logged(saved, 2)) << log();
  expectExit();

  // The next run binds F7 from keyboard.ini.
  std::ofstream(project, std::ios::binary | std::ios::trunc) << kProject;
  ASSERT_NO_FATAL_FAILURE(restart({project.string()}, "split.knp2"));
  ASSERT_TRUE(logged("load project file : " + project.string())) << log();
  pressOnMain('s');
  chord(kControl, 's');
  ASSERT_TRUE(logged(saved)) << log();
  EXPECT_EQ(splits(), 0u);
  pressOnMain(kF7);
  EXPECT_TRUE(eventually([&] { return splits() == 1; })) << log();
}

TEST_F(SettingDialogsProgramTest, HidingEveryEffectAndFontReachesTheUserSettings) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(openPage(2, kEffectPage));
  chooseLastContextEntry();  // "全ての項目の表示を無効にする"
  ASSERT_TRUE(pressOk(kEffectPage)) << "the page stays; see " << xdg_;
  ASSERT_TRUE(openPage(6, kFontPage));
  chooseLastContextEntry();
  ASSERT_TRUE(pressOk(kFontPage)) << "the page stays; see " << xdg_;
  expectExit();

  System::IniFile ini;
  ini.loadFile((data_ / "kinelo2.ini").wstring());
  size_t effects = 0, fonts = 0;
  for (const auto* entry : ini.sections().entries()) {
    const std::string& name = entry->first;
    const auto& keys = entry->second;
    const bool effect = name.rfind("Effect.", 0) == 0, font = name.rfind("Font.", 0) == 0;
    if (!effect && !font) continue;
    const System::IniFile::VALUE* hide = keys.find("hide");
    ASSERT_NE(hide, nullptr) << name;
    // The filter object's own definition is not listed, so it keeps its value.
    const std::string expected = name == "Effect.フィルタオブジェクト" ? "0" : "1";
    EXPECT_EQ(hide->text, expected) << name;
    EXPECT_NE(keys.find("order"), nullptr) << name;
    EXPECT_NE(keys.find("label"), nullptr) << name;
    ++(effect ? effects : fonts);
  }
  EXPECT_GT(effects, 20u);
  EXPECT_GT(fonts, 0u);
}

TEST_F(SettingDialogsProgramTest, PagesLeftWithEscapeOrTheCloseBoxLeaveTheFilesAsARunWithoutThem) {
  // Both runs open the project, so that the settings panel shows its object.
  const fs::path project = xdg_ / "split.knp2";
  std::ofstream(project, std::ios::binary) << kProject;
  const std::string initial = readAll(data_ / "kinelo2.ini");
  ASSERT_NO_FATAL_FAILURE(start({project.string()}, "split.knp2"));
  expectExit();
  const std::string without = readAll(data_ / "kinelo2.ini");

  std::ofstream(data_ / "kinelo2.ini", std::ios::binary | std::ios::trunc) << initial;
  ASSERT_NO_FATAL_FAILURE(restart({project.string()}, "split.knp2"));
  // Each page changed, then left without OK.
  const std::function<void()> bindF7 = [&] {
    // A key pressed in the first line; the first Esc ends the capture, not the page.
    click(dialog_.right - 60, dialog_.top + 90);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tap(kF7);
    tap(kEscape);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  const std::function<void()> hideEvery = [&] { chooseLastContextEntry(); };
  const std::function<void()> moveFirstReaderLast = [&] {
    chooseInContextMenu(dialog_.left + 100, dialog_.top + 60, {kDown, kDown});  // "最後に移動"
  };
  const std::function<void()> typeName = [&] { ASSERT_TRUE(Input::typeText("soft")); };
  struct Case {
    int row;  // 0: the preset creation dialog
    const char* title;
    const std::function<void()>& change;
    bool closeBox;  // else Esc
  };
  const Case cases[] = {
      {1, kShortcutPage, bindF7, false},
      {2, kEffectPage, hideEvery, true},
      {3, "トラックバー移動メニューの設定", hideEvery, false},
      {4, "時間制御メニューの設定", hideEvery, true},
      {5, "プリセット色メニューの設定", hideEvery, false},
      {6, kFontPage, hideEvery, true},
      {7, "入力プラグインの設定", moveFirstReaderLast, false},
      {7, "入力プラグインの設定", moveFirstReaderLast, true},
      {0, kPresetDialog, typeName, false},
      {0, kPresetDialog, typeName, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(c.row == 0 ? openPresetDialog() : openPage(c.row, c.title));
    c.change();
    if (c.closeBox) {
      Input::requestClose(page_);
    } else {
      tap(kEscape);
    }
    ASSERT_TRUE(pageGone(c.title)) << "the page stays; see " << xdg_;
  }
  expectExit();

  EXPECT_EQ(readAll(data_ / "kinelo2.ini"), without);
  EXPECT_FALSE(fs::exists(data_ / "keyboard.ini"));
  EXPECT_FALSE(fs::exists(data_ / "Preset" / "図形.soft.preset"));
}

}  // namespace
