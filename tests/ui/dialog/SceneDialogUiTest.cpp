// The scene settings dialog on a real X server, opened by the edit service's scene settings
// command: XTest clicks and typing fill it, the screen shows its swatch, a refused value keeps it
// open with the tooltip below the field, Enter and OK submit, Escape writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "project/EditCommandAttributes.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/control/LineInkSupport.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/EditDialogs.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace DialogTest;
namespace fs = std::filesystem;

class SceneDialogUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    undo.emplace();
    edit.emplace();
    Dialog::installEditDialogs();
    scene = (*edit)->project.findOrCreateScene(0);
    scene->width = 1920;
    scene->height = 1080;
    // Not in the "FrameRate" list of the program's settings.
    scene->videoRate = 60000;
    scene->videoScale = 1003;
    scene->audioRate = 44100;
    folder = TestSupport::makeScratchFolder("scene-dialog");
  }
  void TearDown() override {
    Dialog::removeEditDialogs();
    scene.reset();
    edit.reset();
    undo.reset();
    PopupFixture::TearDown();
  }

  static Dialog::DialogTemplate& dialog() { return current(); }
  bool drive(const std::function<void()>& command, std::vector<std::function<bool()>> steps) {
    return DialogTest::drive(command, std::move(steps), [this] { shoot("timeout"); });
  }
  void shoot(const std::string& name) { Input::saveScreenPng({0, 0, 1600, 1000}, (folder / (name + ".png")).string()); }

  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::shared_ptr<Edit::Scene> scene;
  fs::path folder;
};

// Rows of the dialog with a name: name, size, rate, sampling rate, colour, separator, output size,
// output audio.
enum Row { Name, Size, Rate, Sample, Colour, Separator, OutputSize, OutputAudio };

TEST_F(SceneDialogUiTest, TypedValuesReachTheSceneAndTheFile) {
  (*settings)->EnableEnterSubmit = 1;
  // An untouched OK keeps an unlisted rate exactly, and an empty output size shows the scene's.
  const bool untouched = drive([&] { (*edit)->openSceneSetting(0); },
                               {settle(),
                                [&] {
                                  EXPECT_EQ(item<Dialog::DialogItemNumber>(Rate).edit()->text, L"59.820538");
                                  auto& output = item<Dialog::DialogItemImageSize>(OutputSize);
                                  EXPECT_TRUE(output.widthEdit->text.empty());
                                  EXPECT_EQ(output.widthEdit->cueBanner, L"1920");
                                  EXPECT_EQ(output.heightEdit->cueBanner, L"1080");
                                  return true;
                                },
                                act([&] { click(*dialog().okButton()); })});
  ASSERT_TRUE(untouched);
  EXPECT_EQ(scene->videoRate, 60000);
  EXPECT_EQ(scene->videoScale, 1003);

  Platform::Point swatch{};
  int32_t side = 0;
  const bool typed = drive(
      [&] { (*edit)->openSceneSetting(0); },
      {settle(), act([&] {
         auto& size = item<Dialog::DialogItemImageSize>(Size);
         replace(*size.widthEdit, "1280");
         replace(*size.heightEdit, "720");
         replace(*item<Dialog::DialogItemNumber>(Rate).edit(), "29.97");
         replace(*item<Dialog::DialogItemInteger>(Sample).edit(), "48000");
         replace(*item<Dialog::DialogItemColor>(Colour).edit(), "ff8000");
       }),
       [&] { return item<Dialog::DialogItemColor>(Colour).edit()->text == L"ff8000"; },
       [&] {
         const Control::RectControl& s = *item<Dialog::DialogItemColor>(Colour).swatch;
         side = s.controlRect.width;
         swatch = Platform::clientToScreen(s.window, {s.controlRect.left, s.controlRect.top});
         // The typed width is the output size's hint at once.
         EXPECT_EQ(item<Dialog::DialogItemImageSize>(OutputSize).widthEdit->cueBanner, L"1280");
         return screenPixel(swatch.x + side / 2, swatch.y + side / 4) == 0xff8000;
       },
       act([&] { replace(*item<Dialog::DialogItemColor>(Colour).edit(), ""); }),
       [&] {
         // Grey 240 away from the diagonal, black on it.
         if (screenPixel(swatch.x + side * 3 / 4, swatch.y + side / 4) != 0xf0f0f0) return false;
         const uint32_t onLine = screenPixel(swatch.x + side / 2, swatch.y + side / 2);
         shoot("cleared");
         EXPECT_LT((onLine >> 16) & 0xff, 0x80u) << std::hex << onLine;
         EXPECT_LT(onLine & 0xff, 0x80u) << std::hex << onLine;
         return true;
       },
       act([&] { replace(*item<Dialog::DialogItemColor>(Colour).edit(), "ff8000"); }),
       act([&] { replace(*item<Dialog::DialogItemImageSize>(Size).widthEdit, "10"); }),
       [&] { return item<Dialog::DialogItemImageSize>(Size).widthEdit->text == L"10"; },
       act([&] { click(*dialog().okButton()); }),
       [&] {
         if (!Window::ToolTips::isShown()) return false;
         EXPECT_EQ(Window::ToolTips::text(), L"値が不正です (32 - 16384)");
         const Window::MouseRect& r = item<Dialog::DialogItemImageSize>(Size).widthEdit->controlRect;
         const Platform::Point below = Platform::clientToScreen(dialog().window(), {r.left, r.top + r.height + 1});
         const Platform::Rect tip = Platform::getWindowRect(Window::ToolTips::window());
         EXPECT_EQ(tip.top, below.y);
         EXPECT_EQ(tip.left, below.x);
         return true;
       },
       act([&] { replace(*item<Dialog::DialogItemImageSize>(Size).widthEdit, "1280"); }),
       [&] { return item<Dialog::DialogItemImageSize>(Size).widthEdit->text == L"1280"; }, act([&] { tap(kReturn); })});
  // The last step's Enter ends the dialog; the loop is over when drive returns.
  ASSERT_TRUE(typed);
  EXPECT_EQ(scene->width, 1280);
  EXPECT_EQ(scene->height, 720);
  // 29.97 is listed: the exact pair of the list.
  EXPECT_EQ(scene->videoRate, 30000);
  EXPECT_EQ(scene->videoScale, 1001);
  EXPECT_EQ(scene->audioRate, 48000);
  EXPECT_EQ(Dialog::DialogItemColor::colorText(scene->background), L"ff8000");

  const fs::path file = folder / "scene.knp2";
  Edit::Project::writeProjectFile((*edit)->project, file.wstring());
  Edit::Project read;
  Edit::Project::readProjectFile(read, file.wstring());
  const auto stored = read.findOrCreateScene(0);
  EXPECT_EQ(stored->width, 1280);
  EXPECT_EQ(stored->height, 720);
  EXPECT_EQ(stored->videoRate, 30000);
  EXPECT_EQ(stored->videoScale, 1001);
  EXPECT_EQ(stored->audioRate, 48000);

  // Escape writes nothing.
  const bool escaped = drive(
      [&] { (*edit)->openSceneSetting(0); },
      {settle(), act([&] { replace(*item<Dialog::DialogItemImageSize>(Size).widthEdit, "640"); }),
       [&] { return item<Dialog::DialogItemImageSize>(Size).widthEdit->text == L"640"; }, act([&] { tap(kEscape); })});
  ASSERT_TRUE(escaped);
  EXPECT_EQ(scene->width, 1280);
}

// The time jump's OK is its default button: Enter moves the cursor to the typed frame also with
// the setting that leaves Enter to dialogs without OK.
TEST_F(SceneDialogUiTest, EnterInTheTimeJumpDialogMovesTheCursor) {
  (*settings)->EnableEnterSubmit = 0;
  scene->lastFrame = 299;
  scene->cursorFrame = 10;
  // Enter ignored would leave the dialog open until the drive gives up and cancels it.
  const bool ran = drive(
      [&] { Edit::EditCommand::jumpToTime(); },
      {settle(),
       [] {
         EXPECT_EQ(std::wstring(current().title), L"指定時間に移動");
         return true;
       },
       act([] { replace(*item<Dialog::DialogItemInteger>(1).edit(), "120"); }), settle(), act([] { tap(kReturn); })});
  EXPECT_TRUE(ran) << "Enter closed the dialog";
  EXPECT_EQ(scene->cursorFrame, 120);
}

// A dialog of one row opened at the pointer near the bottom of the screen: its window is as tall
// as its rows and lies inside the work area.
TEST_F(SceneDialogUiTest, AOneRowDialogIsAsTallAsItsRowsAndOpensInsideTheScreen) {
  const Platform::Rect work = Platform::getWorkArea({600, 1070});
  // The owner reaches the bottom of the work area: only the work area holds the dialog there.
  Platform::moveWindow(window, work.left, work.top, work.width(), work.height());
  ASSERT_TRUE(runUntil([&] { return Platform::getWindowRect(window).bottom >= work.bottom - 1; }));
  Input::movePointer(600, work.bottom - 10);
  Platform::Rect frame, client;
  int32_t rows = 0;
  const bool ran = drive(
      [&] {
        std::wstring text = L"name";
        Edit::EditHooks::instance().nameDialog(L"名前の変更", text);
      },
      {settle(),
       [&] {
         frame = Platform::getWindowRect(current().window());
         client = Platform::getClientRect(current().window());
         rows = current().height;
         return true;
       },
       act([] { tap(kEscape); })});
  EXPECT_TRUE(ran);
  ASSERT_GT(rows, 0);
  EXPECT_LT(rows, 100) << "one row and the margins";
  EXPECT_EQ(client.height(), rows) << "the window is as tall as its rows";
  EXPECT_LE(frame.bottom, work.bottom) << "inside the work area";
  EXPECT_GE(frame.top, work.top);
}

// The dialogs with the fonts of the shipped style.conf on a 96 DPI screen and on a 144 DPI screen
// with "HighDpiMode" on.
class ShippedDialogRowsUiTest : public SceneDialogUiTest, public testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    screenDpi = GetParam();
    ASSERT_NO_FATAL_FAILURE(SceneDialogUiTest::SetUp());
  }
};

// "0.5" typed into the time jump's seconds field shows whole inside the field's border: its three
// glyphs, no ink in the first or last row of the inner area.
TEST_P(ShippedDialogRowsUiTest, ATypedNumberShowsItsWholeLineInADialogField) {
  ASSERT_FLOAT_EQ((*settings)->uiScale, static_cast<float>(GetParam() / 96));
  scene->lastFrame = 299;
  LineInkTest::LineInk ink;
  const bool ran =
      drive([&] { Edit::EditCommand::jumpToTime(); },
            {settle(), act([] { replace(*item<Dialog::DialogItemNumber>(0).edit(), "0.5"); }),
             [&] {
               const Dialog::DialogEditControl& e = *item<Dialog::DialogItemNumber>(0).edit();
               return e.text == L"0.5" && e.cursor == 3 && e.scrollY == 0 && LineInkTest::readLineInk(e, ink);
             },
             act([] { tap(kEscape); })});
  ASSERT_TRUE(ran) << "typed and read";
  EXPECT_EQ(ink.glyphs, 3) << "glyphs side by side";
  EXPECT_GT(ink.firstRow, 0) << "ink at the inner area's top edge";
  EXPECT_LT(ink.lastRow, ink.rows - 1) << "ink at the inner area's bottom edge: the line is cut";
}

INSTANTIATE_TEST_SUITE_P(Scales, ShippedDialogRowsUiTest, LineInkTest::kScreenDpis, LineInkTest::scaleName);

}  // namespace
