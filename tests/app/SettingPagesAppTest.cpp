// The real program's Setting menu pages opened from the menu bar by XTest in a private data folder,
// typed into and confirmed, checked by the settings file the exit writes, the log and the screen;
// Escape and the close box leave the settings files as a run without the pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/image/ImageCodec.h"
#include "tests/app/ProgramDriver.h"
#include "tests/support/SyntheticTyping.h"

namespace fs = std::filesystem;
using namespace AppTest;

namespace {

// The Setting menu's pages as Up presses from its top (the list wraps round to its last enabled
// item; the greyed plug-in settings entry is skipped).
enum Page { Language = 1, General = 4, Output = 5, InputPlugins = 8 };
constexpr const char* kPageTitles[] = {"", "言語の設定",          "", "", "共通操作の設定", "ファイル出力の設定", "",
                                       "", "入力プラグインの設定"};

std::string sectionValue(const fs::path& ini, const char* section, const char* key) {
  System::IniFile file;
  file.loadFile(ini.wstring());
  return file.getSection(section).findValue(key).text;
}

// The rows of a page painted in the button colour (list boxes, buttons, list headers), top to
// bottom, as screen rows.
struct Band {
  int32_t top, bottom;
  int32_t middle() const { return (top + bottom) / 2; }
  int32_t height() const { return bottom - top; }
};
std::vector<Band> buttonRows(const Platform::Rect& dialog) {
  std::vector<uint8_t> rgb;
  std::vector<Band> runs;
  if (!Input::captureScreen(dialog, rgb)) return runs;
  const int32_t w = dialog.width();
  for (int32_t y = 0; y < dialog.height(); ++y) {
    int32_t inButton = 0;
    for (int32_t x = 0; x < w; ++x) inButton += near(rgb, w, x, y, Rgb{0xff, 0, 0}) ? 1 : 0;
    // Texts on the buttons leave enough of a row in the colour.
    if (inButton < 20) continue;
    if (!runs.empty() && runs.back().bottom >= dialog.top + y - 2) {
      runs.back().bottom = dialog.top + y + 1;
    } else {
      runs.push_back({dialog.top + y, dialog.top + y + 1});
    }
  }
  return runs;
}

// The OK button: the right end of the last button row.
void pressOk(const Platform::Rect& dialog) {
  const std::vector<Band> runs = buttonRows(dialog);
  ASSERT_FALSE(runs.empty());
  click(dialog.right - 40, runs.back().middle());
}

// The field with the focus replaced by typing.
void retype(const std::string& text) {
  tap(kEnd);
  Input::key(kShift, true);
  tap(kHome);
  Input::key(kShift, false);
  TestSupport::typeAscii(text, 15);
}

// A list box's drop-down: it opens below the box, and its rows are two pixels lower than the box,
// below a frame of two. The area it covers down to the entry at index.
Platform::Rect listRows(const Platform::Rect& dialog, const Band& box, int32_t index) {
  const int32_t item = box.height() - 2;
  return {dialog.right - 90, box.bottom + 2, dialog.right - 30, box.bottom + 2 + (index + 1) * item};
}

// Opens the list box's drop-down with a click, then closes it by a click on the entry at index or,
// with index -1, by Escape. Back when the page shows again under the list as it did before: the
// list covers the rows below the box (the OK button among them), and a change of the list's pixels
// alone can be its own repaint (the entry under the pointer lit by the move before the press is
// handled), after which a click aimed at the OK button would still land on the list.
void pickChoice(const Platform::Rect& dialog, const Band& box, int32_t index) {
  const Platform::Rect rows = listRows(dialog, box, std::max(index, 0));
  std::vector<uint8_t> before, open;
  ASSERT_TRUE(Input::captureScreen(rows, before));
  click(dialog.right - 60, box.middle());
  ASSERT_TRUE(changes(rows, before)) << "no list below the box";
  ASSERT_TRUE(Input::captureScreen(rows, open));
  if (index >= 0) {
    const int32_t item = box.height() - 2;
    click(dialog.right - 60, box.bottom + 2 + index * item + item / 2);
  } else {
    tap(kEscape);
  }
  ASSERT_TRUE(changes(rows, open)) << "the list stays";
  std::vector<uint8_t> now;
  ASSERT_TRUE(eventually([&] { return Input::captureScreen(rows, now) && now == before; }))
      << "the page is not drawn again under the list";
}

class SettingPagesAppTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    fs::create_directories(data_ / "Language");
    std::ofstream(data_ / "Language" / "Test.knl2") << "[Menu]\nファイル=XXXXXXXXXXXXXXXX\n編集=YYYYYYYYYYYYYYYY\n";
  }
  std::string scratchName() const override { return "setting-pages"; }
  // The built-in texts, whatever the desktop language of the test machine.
  std::string extraSettings() const override { return "[Translate]\r\nLanguage=\r\n"; }
  // Buttons, list boxes and list headers in one colour the rows are found by.
  std::string extraStyle() const override {
    return "ButtonBody=ff0000\nButtonBodyHover=ff0000\nButtonBodyPress=ff0000\n";
  }

  void exitAndWait() {
    const int status = closeProgram();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  // The bar's first titles as they look now.
  std::vector<uint8_t> menuBar() {
    std::vector<uint8_t> rgb;
    Input::captureScreen({rect_.left, rect_.top, rect_.left + 300, rect_.top + 20}, rgb);
    return rgb;
  }

  // Opens a page from the Setting menu (the bar's fourth title) and waits for it to settle.
  void openPage(Page page, Platform::Rect& dialog) {
    ASSERT_NO_FATAL_FAILURE(openMenu(3));
    for (int i = 0; i < page; ++i) tap(kUp);
    tap(kReturn);
    const bool shown = settled(kPageTitles[page], pid_, dialog);
    if (!shown) shoot("no-page");
    ASSERT_TRUE(shown) << kPageTitles[page] << "; see " << xdg_;
  }
  bool pageGone(Page page) {
    Platform::Rect r;
    return eventually([&] { return Input::findWindow(kPageTitles[page], pid_, &r) == 0; });
  }
  // Whether the page is still open after the input sent before: the page's first list box is then
  // opened and closed again, and input is handled in order, so a close that the earlier input
  // caused has come before the list shows.
  bool pageStays(Page page, const Platform::Rect& dialog) {
    const std::vector<Band> rows = buttonRows(dialog);
    if (rows.empty()) return false;
    pickChoice(dialog, rows.front(), -1);
    Platform::Rect r;
    return !testing::Test::HasFatalFailure() && Input::findWindow(kPageTitles[page], pid_, &r) != 0;
  }
};

TEST_F(SettingPagesAppTest, ThePagesWriteTheirKeysAndTheLanguageRetranslatesTheBarAtOnce) {
  ASSERT_NO_FATAL_FAILURE(start());
  Platform::Rect dialog;

  // General: fourteen rows of one line, the first three list boxes; the drag scroll speed is row
  // 3, A and B rows 9 and 10.
  ASSERT_NO_FATAL_FAILURE(openPage(General, dialog));
  const std::vector<Band> lists = buttonRows(dialog);
  ASSERT_GE(lists.size(), 4u) << "three list boxes and OK";
  const auto generalRow = [&](int32_t row) {
    click(dialog.right - 60, lists[0].middle() + row * (lists[1].top - lists[0].top));
  };
  generalRow(3);
  retype("120");
  generalRow(9);
  retype("45 f");
  ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
  ASSERT_TRUE(pageStays(General, dialog)) << "a bad amount keeps the page open";
  generalRow(9);
  retype("1.5");
  generalRow(10);
  retype("45f");
  ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
  ASSERT_TRUE(pageGone(General));

  // Output: the sound path typed into its field, then the next colour space and range.
  ASSERT_NO_FATAL_FAILURE(openPage(Output, dialog));
  const fs::path sound = xdg_ / "done.wav";
  const std::vector<Band> rows = buttonRows(dialog);
  ASSERT_EQ(rows.size(), 4u) << "the browse button, two list boxes and OK";
  click(dialog.right - 130, rows[0].middle());
  retype(sound.string());
  ASSERT_NO_FATAL_FAILURE(pickChoice(dialog, rows[1], 1));
  ASSERT_NO_FATAL_FAILURE(pickChoice(dialog, rows[2], 1));
  shoot("output-page");
  ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
  ASSERT_TRUE(pageGone(Output));

  // Language: "Test" after "Default"; the bar shows the new texts before the exit.
  const std::vector<uint8_t> before = menuBar();
  ASSERT_NO_FATAL_FAILURE(openPage(Language, dialog));
  ASSERT_NO_FATAL_FAILURE(pickChoice(dialog, buttonRows(dialog).at(0), 1));
  ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
  ASSERT_TRUE(pageGone(Language));
  EXPECT_TRUE(eventually([&] { return menuBar() != before; })) << "the bar was not retranslated";
  shoot("retranslated");

  // Input plug-ins: the first reader moved to the end by its context menu ("最後に移動"), below
  // the list's header.
  const auto rebuilds = [&] { return count(log(), "[Video] avi"); };
  const size_t builtBefore = rebuilds();
  ASSERT_GE(builtBefore, 1u);
  ASSERT_NO_FATAL_FAILURE(openPage(InputPlugins, dialog));
  const Band header = buttonRows(dialog).at(0);
  ASSERT_NO_FATAL_FAILURE(chooseInContextMenu(dialog.left + 100, header.bottom + header.height() / 2, {kDown, kDown}));
  shoot("input-plugins");
  ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
  ASSERT_TRUE(pageGone(InputPlugins));
  EXPECT_TRUE(eventually([&] { return rebuilds() > builtBefore; })) << "the extension tables were not rebuilt";

  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  const fs::path ini = data_ / "kinelo2.ini";
  const std::string text = readAll(ini);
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

// A 64 x 48 picture of one colour.
void writePicture(const fs::path& path, Rgb colour) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 64 * 48; ++i) {
    pixels.insert(pixels.end(),
                  {static_cast<uint8_t>(colour.r), static_cast<uint8_t>(colour.g), static_cast<uint8_t>(colour.b)});
  }
  Platform::Image::EncodeRequest request;
  request.path = path.string();
  request.pixels = pixels.data();
  request.width = 64;
  request.height = 48;
  request.stride = 64 * 3;
  ASSERT_TRUE(Platform::Image::encodeFile(request).ok()) << path;
}

TEST_F(SettingPagesAppTest, TheInputPluginPageStoresTheSortedOrderAndTheExtensionsAndReopensAPicture) {
  // A project showing a picture at its cursor, and from the next frame on a magenta square beside
  // it: the square tells which of the two frames the preview shows.
  const fs::path picture = xdg_ / "shown.png", project = xdg_ / "picture.knp2";
  ASSERT_NO_FATAL_FAILURE(writePicture(picture, {0x10, 0xe0, 0x10}));
  std::ofstream(project, std::ios::binary)
      << "[project]\r\n[scene.0]\r\nscene=0\r\nvideo.width=640\r\nvideo.height=480\r\nvideo.rate=30\r\n"
      << "video.scale=1\r\naudio.rate=48000\r\ncursor.frame=0\r\n[0]\r\nlayer=0\r\nframe=0,99\r\n[0.0]\r\n"
      << "effect.name=画像ファイル\r\nファイル=" << picture.string() << "\r\n"
      << "[1]\r\nlayer=1\r\nframe=1,99\r\n[1.0]\r\neffect.name=図形\r\nサイズ=80\r\n色=ff00ff\r\n"
      << "[1.1]\r\neffect.name=標準描画\r\nX=200\r\n";
  ASSERT_NO_FATAL_FAILURE(start({project.string()}, "picture.knp2"));
  const std::string opened = "open media file [" + picture.string() + "]";
  ASSERT_TRUE(logged(opened)) << log();
  // The main window's pixels of the picture's green and of the square's magenta.
  const auto shown = [&](Rgb colour) {
    std::vector<uint8_t> rgb;
    if (!Input::captureScreen(rect_, rgb)) return 0;
    int n = 0;
    for (int32_t y = 0; y < rect_.height(); ++y) {
      for (int32_t x = 0; x < rect_.width(); ++x) n += near(rgb, rect_.width(), x, y, colour) ? 1 : 0;
    }
    return n;
  };
  constexpr Rgb kGreen{0x10, 0xe0, 0x10}, kMagenta{0xff, 0x00, 0xff};
  ASSERT_TRUE(eventually([&] { return shown(kGreen) > 100; })) << "no picture in the preview";
  ASSERT_EQ(shown(kMagenta), 0) << "the first frame has no square";
  // The cursor moved a frame by an arrow key; back when the preview shows that frame.
  const auto stepTo = [&](uint32_t arrow, bool square) {
    Input::raiseWindow(window_);
    Input::movePointer(rect_.left + rect_.width() / 2, rect_.top + rect_.height() / 2);
    tap(arrow);
    const bool drawn = eventually([&] { return (shown(kMagenta) > 100) == square && shown(kGreen) > 100; });
    if (!drawn) shoot("preview");
    return drawn;
  };
  // The next frame's preview takes the picture from the caches.
  ASSERT_TRUE(stepTo(kRight, true)) << "the preview does not show the next frame; see " << xdg_;
  const size_t opensBefore = count(log(), opened);
  EXPECT_EQ(opensBefore, 1u) << log();

  Platform::Rect dialog;
  ASSERT_NO_FATAL_FAILURE(openPage(InputPlugins, dialog));
  const Band header = buttonRows(dialog).at(0);
  const auto line = [&](int32_t l) { return header.bottom + l * header.height() + header.height() / 2; };
  // The name header sorts by name: "AVI/AVI2 File Reader", "Uncompressed Image File Reader",
  // "Wave File Reader", "WIC image file reader".
  click(dialog.left + 100, header.middle());
  // The sound reader's extensions, typed into its cell and stored by Enter.
  click(dialog.right - 150, line(2));
  retype("WAV, bwf");
  tap(kReturn);
  Platform::Rect drawn;
  settled(kPageTitles[InputPlugins], pid_, drawn);
  shoot("input-plugins-sorted");
  ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
  ASSERT_TRUE(pageGone(InputPlugins));
  // The picture is read again for the next preview.
  ASSERT_TRUE(stepTo(kLeft, false)) << "the preview does not show the first frame again; see " << xdg_;
  EXPECT_TRUE(eventually([&] { return count(log(), opened) > opensBefore; })) << log();

  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  const fs::path ini = data_ / "kinelo2.ini";
  const std::string text = readAll(ini);
  const char* const sorted[] = {"AVI/AVI2 File Reader", "Uncompressed Image File Reader", "Wave File Reader",
                                "WIC image file reader"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sectionValue(ini, (std::string("Input.") + sorted[i]).c_str(), "priority"), std::to_string(i)) << text;
  }
  EXPECT_EQ(sectionValue(ini, "Input.Wave File Reader", "ext"), "wav,bwf") << text;
  EXPECT_EQ(sectionValue(ini, "Input.AVI/AVI2 File Reader", "ext"), "") << "the reader's own list stores nothing";
}

TEST_F(SettingPagesAppTest, EscapeAndTheCloseBoxLeaveTheSettingsFilesAsARunWithoutThePages) {
  // A run that opens nothing, from the same fresh folder.
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(exitAndWait());
  const std::string plainSettings = readAll(data_ / "kinelo2.ini"), plainKeys = readAll(data_ / "keyboard.ini");
  SetUp();

  ASSERT_NO_FATAL_FAILURE(start());
  Platform::Rect dialog;
  ASSERT_NO_FATAL_FAILURE(openPage(General, dialog));
  retype("120");
  tap(kEscape);
  ASSERT_TRUE(pageGone(General));
  ASSERT_NO_FATAL_FAILURE(openPage(Language, dialog));
  ASSERT_NO_FATAL_FAILURE(pickChoice(dialog, buttonRows(dialog).at(0), 1));
  const uint64_t page = Input::findWindow(kPageTitles[Language], pid_, &dialog);
  ASSERT_TRUE(Input::requestClose(page));
  ASSERT_TRUE(pageGone(Language));
  ASSERT_NO_FATAL_FAILURE(openPage(Output, dialog));
  retype("/nowhere.wav");
  tap(kEscape);
  ASSERT_TRUE(pageGone(Output));
  ASSERT_NO_FATAL_FAILURE(exitAndWait());

  EXPECT_EQ(readAll(data_ / "kinelo2.ini"), plainSettings);
  EXPECT_EQ(readAll(data_ / "keyboard.ini"), plainKeys);
}

}  // namespace
