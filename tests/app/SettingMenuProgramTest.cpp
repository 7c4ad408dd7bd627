// The real program's Setting menu driven by XTest: the screen page's choice reaches kinelo2.ini
// only through OK, and a general plug-in whose settings entry faults (in the Setting menu or in its
// own window's menu) is shown in the exception box while the program goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/MessageBox.h"
#include "platform/system/Checksum.h"
#include "tests/app/ProgramDriver.h"

namespace fs = std::filesystem;
using namespace AppTest;

namespace {

constexpr uint32_t kF7 = 0xffc4;
constexpr Rgb kTextSelect{0xff, 0x00, 0xff}, kButton{0x40, 0xc0, 0x40};
// What the GTK test plug-in paints into its widget.
constexpr Rgb kWidget{0x20, 0xc0, 0x40};

class SettingMenuProgramTest : public ProgramFixture {
 protected:
  std::string scratchName() const override { return "setting-menu"; }
  std::string extraSettings() const override { return "[Direct3D]\r\nHighDpiMode=1\r\n"; }
  // The popup list marks its current row, and buttons have their body, in colours of their own.
  std::string extraStyle() const override { return "TextSelect=ff00ff\nButtonBody=40c040\nButtonBodyHover=40c040\n"; }

  int32_t storedHighDpiMode() const {
    System::IniFile ini;
    ini.loadFile((data_ / "kinelo2.ini").wstring());
    return ini.getSection("Direct3D").getValue("HighDpiMode").toInt(-1);
  }

  // Opens "画面の設定" by the key bound to it and picks "固定サイズ表示" (the first row) in its list,
  // whose current row is found by its colour below the list's button.
  bool pickFixedSize() {
    Input::raiseWindow(window_);
    Input::movePointer(rect_.left + rect_.width() / 2, rect_.top + rect_.height() / 2);
    tap(kF7);
    if (!settled("画面の設定", pid_, dialog_)) {
      shoot("no-page");
      ADD_FAILURE() << "no screen page";
      return false;
    }
    // The list's button takes the first row right of its label, up to 12 pixels from the edge;
    // the OK button ends at the same place, lower down.
    column_ = {dialog_.right - 30, dialog_.top, dialog_.right - 29, dialog_.bottom + 120};
    click(column_.left, dialog_.top + 18);
    std::vector<std::pair<int32_t, int32_t>> current;
    const bool found = eventually([&] { return !(current = bandsOf(column_, kTextSelect)).empty(); });
    shoot("list");
    if (!found) {
      ADD_FAILURE() << "no list with its current row; see " << xdg_;
      return false;
    }
    // The current row is the stored "拡大サイズ表示", the second; the first is right above it.
    const auto [top, bottom] = current.front();
    std::vector<uint8_t> open;
    if (!Input::captureScreen(column_, open)) return false;
    click(column_.left, top - (bottom - top) / 2);
    // The list closes on the click and the page draws the new choice.
    const bool closed = changes(column_, open);
    shoot("picked");
    if (!closed) ADD_FAILURE() << "the list stays open; see " << xdg_;
    return closed;
  }
  bool pageGone() {
    return eventually([&] { return Input::findWindow("画面の設定", pid_, &dialog_) == 0; }, 20);
  }
  // Esc again until the page goes: the first may come while the list's grab is still on its way.
  bool cancelPage() {
    for (int i = 0; i < 5; ++i) {
      tap(kEscape);
      if (pageGone()) return true;
    }
    return false;
  }
  bool pressOk() {
    const std::vector<std::pair<int32_t, int32_t>> buttons = bandsOf(column_, kButton);
    if (buttons.size() < 2) {
      ADD_FAILURE() << "no OK button below the list's; see " << xdg_;
      return false;
    }
    click(column_.left, (buttons.back().first + buttons.back().second) / 2);
    return pageGone();
  }

  // Copies the plug-in into the data folder's Plugin folder and trusts it by its hash.
  fs::path installTrusted(const fs::path& source) {
    const fs::path plugin = data_ / "Plugin" / source.filename();
    fs::create_directories(plugin.parent_path());
    fs::copy_file(source, plugin);
    std::string hash;
    EXPECT_EQ(Platform::Checksum::sha256File(plugin.string(), hash), 0);
    std::ofstream(data_ / "module.ini") << "[" << plugin.filename().string() << "]\r\ntrust=1\r\nhash=" << hash
                                        << "\r\n";
    return plugin;
  }

  // The exception box of a fault in the plug-in's settings call (named call, the plug-in named as
  // pluginText) shown for the times-th time, its text without the notice that the program ends,
  // then closed with Return.
  void expectConfigFaultShown(const std::string& pluginText, const std::string& call, size_t times) {
    const std::string caption = Dialog::exceptionCaption();
    Platform::Rect box;
    const bool shown = eventually([&] { return Input::findWindow(caption, pid_, &box) != 0; });
    shoot("box");
    ASSERT_TRUE(shown) << "no exception box; see " << xdg_ << "\n" << log();
    const std::string shownLine = "show exception dialog.\n" + call + "() structured exception";
    ASSERT_TRUE(logged(shownLine, times)) << log();
    const std::string text = log();
    EXPECT_EQ(count(text, shownLine + "\n\n[Note]\nCode: 0xC0000005"), times) << text;
    EXPECT_NE(text.find("[Plugin]\n" + pluginText + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("プロジェクトをバックアップしてアプリケーションを終了します"), std::string::npos) << text;
    tap(kReturn);
    ASSERT_TRUE(eventually([&] { return Input::findWindow(caption, pid_, &box) == 0; })) << "the box stays";
  }

  // The entry chosen twice (the program that showed the first fault takes it again), the box shown
  // each time; then no backup was written, and the program ends as any run does.
  void expectFaultsShownAndANormalEnd(const std::function<void()>& chooseEntry, const std::string& pluginText,
                                      const std::string& call) {
    for (size_t times = 1; times <= 2; ++times) {
      SCOPED_TRACE(times);
      ASSERT_NO_FATAL_FAILURE(chooseEntry());
      ASSERT_NO_FATAL_FAILURE(expectConfigFaultShown(pluginText, call, times));
    }
    EXPECT_TRUE(fs::is_empty(data_ / "Backup")) << "no exception backup";
    const int status = closeProgram();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(fs::exists(data_ / "recover.knp2"));
  }

  Platform::Rect dialog_, column_;
};

TEST_F(SettingMenuProgramTest, TheScreenPageWritesItsChoiceOnOkAndCancelKeepsTheStoredOne) {
  std::ofstream(data_ / "keyboard.ini") << "[shortcut.0]\r\nname=設定:画面の設定\r\ncode=118\r\n";  // F7

  // The choice changed and the page left with Esc: nothing of it is kept.
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(pickFixedSize());
  ASSERT_TRUE(cancelPage()) << "the page stays";
  int status = closeProgram();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(storedHighDpiMode(), 1) << AppTest::readAll(data_ / "kinelo2.ini");

  // The same choice taken with OK is in the file after the exit.
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(pickFixedSize());
  ASSERT_TRUE(pressOk()) << "the page stays";
  status = closeProgram();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(storedHighDpiMode(), 0) << AppTest::readAll(data_ / "kinelo2.ini");
}

TEST_F(SettingMenuProgramTest, APlugInSettingsEntryThatFaultsIsShownAndTheProgramGoesOn) {
  const fs::path plugin = installTrusted(KINELO_CONFIG_CRASH_PLUGIN);
  ASSERT_NO_FATAL_FAILURE(start());

  // "設定" is the bar's fourth title; "プラグイン設定" is its last row (Up from no row wraps round
  // to it), and the plug-in's entry the first of that.
  const auto chooseEntry = [&] {
    ASSERT_NO_FATAL_FAILURE(openMenu(3));
    shoot("setting-menu");
    for (uint32_t key : {kUp, kRight}) {
      tap(key);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    shoot("entry");
    tap(kReturn);
  };
  expectFaultsShownAndANormalEnd(chooseEntry, plugin.string(), "func_config");
}

TEST_F(SettingMenuProgramTest, TheSettingsEntryOfAPlugInsOwnWindowThatFaultsIsShownAndTheProgramGoesOn) {
  const fs::path plugin = installTrusted(fs::path(KINELO_TEST_PLUGIN_DIR) / "gtk_window_config_crash.knx2");
  ASSERT_NO_FATAL_FAILURE(start());

  // The plug-in's widget is the band of its colour in the main window; its window's header is right
  // above it, with the window-menu button at the header's left end.
  Platform::Rect widget;
  const bool found = eventually([&] {
    std::vector<uint8_t> rgb;
    if (!Input::captureScreen(rect_, rgb)) return false;
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1;
    for (int32_t y = 0; y < rect_.height(); ++y) {
      for (int32_t x = 0; x < rect_.width(); ++x) {
        if (!near(rgb, rect_.width(), x, y, kWidget)) continue;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
      }
    }
    widget = {rect_.left + left, rect_.top + top, rect_.left + right + 1, rect_.top + top + 1};
    return right - left > 40 && top > 30;
  });
  shoot("window");
  ASSERT_TRUE(found) << "the plug-in's widget is not shown; see " << xdg_;
  const int32_t header = 22 + 2;  // the style's TitleHeaderHeight and the header's border
  const int32_t buttonX = widget.left + header / 2, buttonY = widget.top - header / 2;

  // The window menu's last row (Up from no row wraps round to it) is "設定".
  const auto chooseEntry = [&] {
    Input::raiseWindow(window_);
    const Platform::Rect beside{buttonX + 4, buttonY + 8, buttonX + 80, buttonY + 40};
    std::vector<uint8_t> before;
    ASSERT_TRUE(Input::captureScreen(beside, before));
    click(buttonX, buttonY);
    const bool shown = changes(beside, before);
    shoot("window-menu");
    ASSERT_TRUE(shown) << "no window menu; see " << xdg_;
    tap(kUp);
    tap(kReturn);
  };
  // The guard names the plug-in by its module's file name here.
  expectFaultsShownAndANormalEnd(chooseEntry, plugin.filename().string(), "callback");
}

}  // namespace
