// The real program's Setting menu pages opened from the menu bar by XTest in a private data folder,
// typed into and confirmed, checked by the settings file the exit writes, the log and the screen;
// Escape and the close box leave the settings files as a run without the pages.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/SyntheticTyping.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace Input = Platform::SyntheticInput;
using AppTest::eventually;
using TestSupport::tapKey;

namespace {

constexpr const char* kTitle = "Kinelo Cutlay2";
constexpr uint32_t kDown = 0xff54, kUp = 0xff52, kRight = 0xff53, kReturn = 0xff0d, kHome = 0xff50, kEnd = 0xff57,
                   kEscape = 0xff1b, kShift = 0xffe1;

// The Setting menu's pages as Up presses from its top (the list wraps round to its last enabled
// item; the greyed plug-in settings entry is skipped).
enum Page { Language = 1, General = 4, Output = 5, InputPlugins = 8 };
constexpr const char* kPageTitles[] = {"", "言語の設定", "", "", "共通操作の設定", "ファイル出力の設定", "", "",
                                       "入力プラグインの設定"};

std::string sectionValue(const fs::path& ini, const char* section, const char* key) {
  System::IniFile file;
  file.loadFile(ini.wstring());
  return file.getSection(section).findValue(key).text;
}

class SettingPagesAppTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    xdg_ = TestSupport::makeScratchFolder("setting-pages");
    data_ = xdg_ / "kinelo2";
    prepare(data_);
  }
  void TearDown() override {
    int status = 0;
    if (pid_ != 0 && ::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }

  // The data folder of a fresh user with one language file.
  static void prepare(const fs::path& data) {
    fs::create_directories(data / "Language");
    std::ofstream(data / "kinelo2.ini") << "[Window]\r\nx=100\r\ny=60\r\nw=900\r\nh=640\r\nzoom=0\r\n"
                                        << "[Logger]\r\nFileLogLevel=2\r\n"
                                        // The built-in texts, whatever the desktop language of the test machine.
                                        << "[Translate]\r\nLanguage=\r\n";
    // Buttons, list boxes and list headers in one colour the tests find the rows by.
    std::ofstream(data / "style.conf") << "[Color]\nButtonBody=ff0000\nButtonBodyHover=ff0000\nButtonBodyPress=ff0000\n";
    std::ofstream(data / "Language" / "Test.knl2") << "[Menu]\nファイル=XXXXXXXXXXXXXXXX\n編集=YYYYYYYYYYYYYYYY\n";
  }

  void start(const fs::path& xdg) {
    pid_ = AppTest::startProgram(xdg);
    ASSERT_NE(pid_, 0);
    ASSERT_TRUE(eventually([&] { return (window_ = Input::findWindow(kTitle, pid_, &rect_)) != 0; }));
    ASSERT_TRUE(eventually([&] { return !AppTest::findLogFile(xdg / "kinelo2" / "Log").empty(); }));
    // The windows settle before the menu bar takes clicks.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  void exitAndWait() {
    ASSERT_TRUE(Input::requestClose(window_));
    const int status = AppTest::waitForExit(pid_);
    pid_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  void shoot(const std::string& name) { Input::saveScreenPng({0, 0, 1920, 1080}, (xdg_ / (name + ".png")).string()); }

  // The bar's first titles as they look now.
  std::vector<uint8_t> menuBar() {
    std::vector<uint8_t> rgb;
    Input::captureScreen({rect_.left, rect_.top, rect_.left + 300, rect_.top + 20}, rgb);
    return rgb;
  }

  // Opens a page from the Setting menu (File, then three menus to the right) and waits for it.
  void openPage(Page page, Platform::Rect& dialog) {
    Input::raiseWindow(window_);
    Input::movePointer(rect_.left + 24, rect_.top + 12);
    Input::button(1, true);
    Input::button(1, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    for (int i = 0; i < 3; ++i) {
      tapKey(kRight);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    for (int i = 0; i < page; ++i) tapKey(kUp);
    tapKey(kReturn);
    const bool shown = eventually([&] { return Input::findWindow(kPageTitles[page], pid_, &dialog) != 0; });
    if (!shown) shoot("no-page");
    ASSERT_TRUE(shown) << kPageTitles[page] << "; see " << xdg_;
    // Typing goes to the page once it has settled where it stays.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Input::findWindow(kPageTitles[page], pid_, &dialog);
  }
  bool pageGone(Page page) {
    Platform::Rect r;
    return eventually([&] { return Input::findWindow(kPageTitles[page], pid_, &r) == 0; });
  }
  bool pageStays(Page page) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Platform::Rect r;
    return Input::findWindow(kPageTitles[page], pid_, &r) != 0;
  }

  static void click(int32_t x, int32_t y, int button = 1) {
    Input::movePointer(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Input::button(button, true);
    Input::button(button, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // The rows of a page painted in the button colour (list boxes, buttons, list headers), top to
  // bottom, as screen rows.
  struct Run {
    int32_t top, bottom;
    int32_t middle() const { return (top + bottom) / 2; }
    int32_t height() const { return bottom - top; }
  };
  static std::vector<Run> buttonRows(const Platform::Rect& dialog) {
    std::vector<uint8_t> rgb;
    std::vector<Run> runs;
    if (!Input::captureScreen(dialog, rgb)) return runs;
    const int32_t w = dialog.width();
    for (int32_t y = 0; y < dialog.height(); ++y) {
      int32_t red = 0;
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        if (p[0] >= 250 && p[1] <= 5 && p[2] <= 5) ++red;
      }
      if (red < 20) continue;
      if (!runs.empty() && runs.back().bottom >= dialog.top + y - 2) {
        runs.back().bottom = dialog.top + y + 1;
      } else {
        runs.push_back({dialog.top + y, dialog.top + y + 1});
      }
    }
    return runs;
  }
  // The OK button: the right end of the last button row.
  static void pressOk(const Platform::Rect& dialog) {
    const std::vector<Run> runs = buttonRows(dialog);
    ASSERT_FALSE(runs.empty());
    click(dialog.right - 40, runs.back().middle());
  }
  // The field with the focus replaced by typing.
  static void retype(const std::string& text) {
    tapKey(kEnd);
    Input::key(kShift, true);
    tapKey(kHome);
    Input::key(kShift, false);
    TestSupport::typeAscii(text, 15);
  }
  // A list box: its drop-down list opens below it, and a click takes the entry at index (the
  // list's rows are two pixels lower than the box, below a frame of two).
  static void pickChoice(const Platform::Rect& dialog, const Run& box, int32_t index) {
    click(dialog.right - 60, box.middle());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int32_t item = box.height() - 2;
    click(dialog.right - 60, box.bottom + 2 + index * item + item / 2);
  }

  fs::path xdg_, data_;
  pid_t pid_ = 0;
  uint64_t window_ = 0;
  Platform::Rect rect_;
};

TEST_F(SettingPagesAppTest, ThePagesWriteTheirKeysAndTheLanguageRetranslatesTheBarAtOnce) {
  ASSERT_NO_FATAL_FAILURE(start(xdg_));
  Platform::Rect dialog;

  // General: fourteen rows of one line; the drag scroll speed is row 3, A and B rows 9 and 10.
  ASSERT_NO_FATAL_FAILURE(openPage(General, dialog));
  const std::vector<Run> lists = buttonRows(dialog);
  ASSERT_GE(lists.size(), 4u) << "three list boxes and OK";
  const auto generalRow = [&](int32_t row) {
    click(dialog.right - 60, lists[0].middle() + row * (lists[1].top - lists[0].top));
  };
  generalRow(3);
  retype("120");
  generalRow(9);
  retype("45 f");
  pressOk(dialog);
  ASSERT_TRUE(pageStays(General)) << "a bad amount keeps the page open";
  generalRow(9);
  retype("1.5");
  generalRow(10);
  retype("45f");
  pressOk(dialog);
  ASSERT_TRUE(pageGone(General));

  // Output: the sound path typed into its field, then the next colour space and range. The rows
  // are the sound, a margin of 2, the two lists and the note; then the button row.
  ASSERT_NO_FATAL_FAILURE(openPage(Output, dialog));
  const fs::path sound = xdg_ / "done.wav";
  std::vector<Run> rows = buttonRows(dialog);
  ASSERT_EQ(rows.size(), 4u) << "the browse button, two list boxes and OK";
  click(dialog.right - 130, rows[0].middle());
  retype(sound.string());
  pickChoice(dialog, rows[1], 1);
  pickChoice(dialog, rows[2], 1);
  shoot("output-page");
  pressOk(dialog);
  ASSERT_TRUE(pageGone(Output));

  // Language: "Test" after "Default"; the bar shows the new texts before the exit.
  const std::vector<uint8_t> before = menuBar();
  ASSERT_NO_FATAL_FAILURE(openPage(Language, dialog));
  pickChoice(dialog, buttonRows(dialog).at(0), 1);
  pressOk(dialog);
  ASSERT_TRUE(pageGone(Language));
  EXPECT_TRUE(eventually([&] { return menuBar() != before; })) << "the bar was not retranslated";
  shoot("retranslated");

  // Input plug-ins: the first reader moved to the end by its context menu ("最後に移動"). The list
  // is 400 pixels high below its header, then the button row.
  const std::string logPath = AppTest::findLogFile(data_ / "Log").string();
  const auto rebuilds = [&] {
    const std::string log = AppTest::readAll(logPath);
    size_t n = 0;
    for (size_t at = log.find("[Video] avi"); at != std::string::npos; at = log.find("[Video] avi", at + 1)) ++n;
    return n;
  };
  const size_t builtBefore = rebuilds();
  ASSERT_GE(builtBefore, 1u);
  ASSERT_NO_FATAL_FAILURE(openPage(InputPlugins, dialog));
  const Run header = buttonRows(dialog).at(0);
  click(dialog.left + 100, header.bottom + header.height() / 2, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  tapKey(kDown);
  tapKey(kDown);
  tapKey(kReturn);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  shoot("input-plugins");
  pressOk(dialog);
  ASSERT_TRUE(pageGone(InputPlugins));
  EXPECT_TRUE(eventually([&] { return rebuilds() > builtBefore; })) << "the extension tables were not rebuilt";

  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  const fs::path ini = data_ / "kinelo2.ini";
  const std::string text = AppTest::readAll(ini);
  EXPECT_EQ(sectionValue(ini, "Edit", "DragAutoScrollRatio"), "120") << text;
  EXPECT_EQ(sectionValue(ini, "Edit", "CustomMoveFrameA"), "1.5") << text;
  EXPECT_EQ(sectionValue(ini, "Edit", "CustomMoveFrameB"), "45f") << text;
  EXPECT_EQ(sectionValue(ini, "Edit", "EnableEnterSubmit"), "0") << "both owners of the section keep their keys";
  EXPECT_EQ(sectionValue(ini, "Edit", "OutputCompleteSoundFile"), sound.string()) << text;
  EXPECT_EQ(sectionValue(ini, "Translate", "Language"), "Test") << text;
  EXPECT_NE(text.find("OutputYUVColorSpace=BT.601"), std::string::npos) << text;
  EXPECT_NE(text.find("OutputYUVColorRange=1"), std::string::npos) << text;
  // The first reader registered went behind the three others.
  EXPECT_EQ(sectionValue(ini, "Input.Uncompressed Image File Reader", "priority"), "3") << text;
  EXPECT_EQ(sectionValue(ini, "Input.WIC image file reader", "priority"), "0") << text;
}

TEST_F(SettingPagesAppTest, EscapeAndTheCloseBoxLeaveTheSettingsFilesAsARunWithoutThePages) {
  const fs::path plainXdg = TestSupport::makeScratchFolder("setting-pages-plain");
  prepare(plainXdg / "kinelo2");
  ASSERT_NO_FATAL_FAILURE(start(plainXdg));
  ASSERT_NO_FATAL_FAILURE(exitAndWait());

  ASSERT_NO_FATAL_FAILURE(start(xdg_));
  Platform::Rect dialog;
  ASSERT_NO_FATAL_FAILURE(openPage(General, dialog));
  retype("120");
  tapKey(kEscape);
  ASSERT_TRUE(pageGone(General));
  ASSERT_NO_FATAL_FAILURE(openPage(Language, dialog));
  pickChoice(dialog, buttonRows(dialog).at(0), 1);
  shoot("language-chosen");
  const uint64_t page = Input::findWindow(kPageTitles[Language], pid_, &dialog);
  ASSERT_TRUE(Input::requestClose(page));
  ASSERT_TRUE(pageGone(Language));
  ASSERT_NO_FATAL_FAILURE(openPage(Output, dialog));
  retype("/nowhere.wav");
  tapKey(kEscape);
  ASSERT_TRUE(pageGone(Output));
  ASSERT_NO_FATAL_FAILURE(exitAndWait());

  for (const char* name : {"kinelo2.ini", "keyboard.ini"}) {
    EXPECT_EQ(AppTest::readAll(data_ / name), AppTest::readAll(plainXdg / "kinelo2" / name)) << name;
  }
}

}  // namespace
