// The real program's Setting menu driven by XTest: the screen page's choice reaches kinelo2.ini
// only through OK, and a general plug-in whose settings entry faults is shown in the exception box
// while the program goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
  const fs::path plugin = data_ / "Plugin" / "common_config_crash.knx2";
  fs::create_directories(plugin.parent_path());
  fs::copy_file(KINELO_CONFIG_CRASH_PLUGIN, plugin);
  std::string hash;
  ASSERT_EQ(Platform::Checksum::sha256File(plugin.string(), hash), 0);
  std::ofstream(data_ / "module.ini") << "[common_config_crash.knx2]\r\ntrust=1\r\nhash=" << hash << "\r\n";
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
  const std::string caption = Dialog::exceptionCaption();
  // Twice: the program that showed the first fault takes the entry again.
  for (size_t times = 1; times <= 2; ++times) {
    SCOPED_TRACE(times);
    ASSERT_NO_FATAL_FAILURE(chooseEntry());
    Platform::Rect box;
    const bool shown = eventually([&] { return Input::findWindow(caption, pid_, &box) != 0; });
    shoot("box");
    ASSERT_TRUE(shown) << "no exception box; see " << xdg_ << "\n" << log();
    // The box names the fault and the plug-in, without the notice that the program ends.
    ASSERT_TRUE(logged("show exception dialog.\nfunc_config() structured exception", times)) << log();
    const std::string text = log();
    EXPECT_EQ(count(text, "show exception dialog.\nfunc_config() structured exception\n\n[Note]\nCode: 0xC0000005"),
              times)
        << text;
    EXPECT_NE(text.find("[Plugin]\n" + plugin.string()), std::string::npos) << text;
    EXPECT_EQ(text.find("プロジェクトをバックアップしてアプリケーションを終了します"), std::string::npos) << text;
    tap(kReturn);
    ASSERT_TRUE(eventually([&] { return Input::findWindow(caption, pid_, &box) == 0; })) << "the box stays";
  }
  EXPECT_TRUE(fs::is_empty(data_ / "Backup")) << "no exception backup";

  // The program is still there, and ends as any run does.
  const int status = closeProgram();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_FALSE(fs::exists(data_ / "recover.knp2"));
}

}  // namespace
