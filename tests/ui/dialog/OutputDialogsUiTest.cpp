// The writers' settings pages on a real X server, opened by the buttons of the save picker's panel
// while the desktop's chooser is open: XTest clicks and typing reach the page (and its list) above
// the chooser, OK stores the values in the writer or the scene and the panel's text beside the
// button follows; Cancel changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "platform/window/FileChooser.h"
#include "platform/window/Menu.h"
#include "plugin/OutputService.h"
#include "plugin/OutputWriters.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/OutputDialogs.h"
#include "ui/window/ListBox.h"

namespace {

using namespace DialogTest;
namespace fs = std::filesystem;
using Panel = std::map<int32_t, std::wstring>;

// The button ids go to pressPanelButton. The text ids are keys of the Panel map that pressAndDrive
// answers, and each is its button's id plus 2, so 1002 is read back at 1004.
constexpr int32_t kFormatButton = 1001, kSettingButton = 1002, kFormatText = 1003, kSettingText = 1004;

// Tests run through pressAndDrive, which blocks inside the real save picker while a timer works on
// the page. The services are held in optionals so that SetUp and TearDown fix the order in which
// they come and go.
class OutputDialogsUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    undo.emplace();
    edit.emplace();
    output.emplace();
    // Runs before trackPopupMenu is assigned below, so the test's own version of that hook is the
    // one left in place.
    Dialog::installOutputDialogs((*output)->hooks);
    (*output)->hooks.trackPopupMenu = [this](Platform::MenuHandle menu, Platform::Point screen) {
      // The menu loops inside the button's handler, so nothing after the press runs until it
      // closes. Each pass has the service process one message and then hands the menu to onPopup,
      // which is where a test can click an entry.
      return Platform::trackPopupMenu(menu, screen, [this, menu] {
        (*service)->processOneMessage();
        if (onPopup) onPopup(menu);
      });
    };
    scene = (*edit)->currentScene;
    ASSERT_TRUE(scene);
    scene->width = 640;
    scene->height = 480;
    scene->videoRate = 30;
    scene->videoScale = 1;
    // Frames 0 to 89 are 90 frames, and at 30/1 per second they last 3 seconds: the 00:03.00 that
    // the format text ends with.
    scene->lastFrame = 89;
    scene->outputAudio = true;
    folder = TestSupport::makeScratchFolder("output-dialogs");
    (*edit)->project.path = (folder / "film.knp2").wstring();
  }
  void TearDown() override {
    // The hooks live in the output service, so they are removed while it still exists. The
    // services then go in the reverse order of SetUp, with the scene released before the edit
    // service it came from.
    Dialog::removeOutputDialogs((*output)->hooks);
    scene.reset();
    output.reset();
    edit.reset();
    undo.reset();
    PopupFixture::TearDown();
  }

  template <class Writer>
  Writer& writer() {
    // The first plug-in of the wanted type is taken. The reference belongs to the output service
    // and ends with output.reset().
    for (const auto& w : (*output)->plugins()) {
      if (auto* found = dynamic_cast<Writer*>(w.get())) return *found;
    }
    // A reference leaves no null to answer with; the exception makes the test fail at once.
    throw std::runtime_error("no such writer");
  }

  // Opens the writer's save picker; once its panel shows, presses the button and drives the page
  // it opens with the steps (none: only presses it), then cancels the picker. Answers the panel's texts after the page
  // closed; drove tells whether every step ran.
  Panel pressAndDrive(Plugin::OutputPlugin& w, int32_t button, std::vector<std::function<bool()>> steps, bool& drove) {
    Panel texts;
    bool pressed = false;
    drove = false;
    System::Timer tick;
    // createOutputFile below does not return while the picker is open, so the work on the panel is
    // done from this timer, which fires inside that call.
    tick.set(40, [&] {
      // Driving a page takes many ticks, and the timer can fire again meanwhile. The flag is set
      // before the button is pressed, so a later tick neither presses it again nor starts a second
      // drive.
      if (pressed) return;
      const auto open = Platform::FileChooser::openChoosers();
      // The chooser may be open before its panel has texts; such a tick does nothing and the next
      // one looks again.
      if (open.empty() || open.back().panelTexts.empty()) return;
      pressed = true;
      if (steps.empty()) {
        // For a button that opens a popup menu rather than a page: onPopup does the clicking, and
        // the answer is whether the button could be pressed.
        drove = Platform::FileChooser::pressPanelButton(button);
      } else {
        drove = DialogTest::drive([&] { Platform::FileChooser::pressPanelButton(button); }, std::move(steps),
                                  [this] { shoot("timeout"); });
      }
      // Read after the page has closed, so the texts show what it stored, and before the cancel,
      // which takes the panel away with the picker.
      const auto after = Platform::FileChooser::openChoosers();
      if (!after.empty()) texts.insert(after.back().panelTexts.begin(), after.back().panelTexts.end());
      // Runs whether or not the steps succeeded. Without it createOutputFile would keep waiting
      // and the test would hang.
      Platform::FileChooser::cancel();
    });
    EXPECT_EQ(w.createOutputFile(), nullptr) << "the picker was cancelled";
    // The callback refers to locals of this function, so no tick may come once they are gone.
    tick.clear();
    EXPECT_TRUE(pressed) << "the picker's panel never showed";
    return texts;
  }

  void shoot(const std::string& name) { Input::saveScreenPng({0, 0, 1600, 1000}, (folder / (name + ".png")).string()); }

  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<System::Singleton<Plugin::OutputService>> output;
  std::shared_ptr<Edit::Scene> scene;
  fs::path folder;
  // Called on every pass of an open popup menu's loop.
  std::function<void(Platform::MenuHandle)> onPopup;
};

TEST_F(OutputDialogsUiTest, ThePngPopupOpensAboveThePickerAndItsItemApplies) {
  ASSERT_TRUE(Input::available());
  Plugin::PngFileSave& png = writer<Plugin::PngFileSave>();
  // The starting value matters: entry 0 is checked for it, and choosing entry 1 has to change it
  // to 0.
  ASSERT_EQ(png.transparent, 1);
  bool clicked = false;
  onPopup = [&](Platform::MenuHandle menu) {
    Platform::Rect item;
    // Called on every pass of the menu's loop. The entry's rectangle is not to be had until the
    // menu is laid out, so early passes just return, and clicked limits the test to one click.
    if (clicked || !Platform::getMenuItemRectByPosition(menu, 1, item)) return;
    EXPECT_TRUE(Platform::getMenuItemStateByPosition(menu, 0) & Platform::MenuChecked);
    Input::movePointer((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    Input::button(1, true);
    Input::button(1, false);
    clicked = true;
  };
  bool pressed = false;
  const Panel panel = pressAndDrive(png, kSettingButton, {}, pressed);
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(png.transparent, 0);
  EXPECT_EQ(panel.at(kSettingText), L"PNGファイル(透過無し)");
}

TEST_F(OutputDialogsUiTest, TheAviPageTakesAListChoiceAboveThePicker) {
  ASSERT_TRUE(Input::available());
  Plugin::AviFileSave& avi = writer<Plugin::AviFileSave>();
  bool drove = false;
  const Panel panel = pressAndDrive(avi, kSettingButton,
                                    {settle(),
                                     [] {
                                       EXPECT_EQ(current().title, std::wstring(L"AVIファイル出力"));
                                       // Both lists start at choice 0, so the values expected
                                       // below, from choice 2 of the first and choice 1 of the
                                       // second, can't be left over from before.
                                       EXPECT_EQ(item<Dialog::DialogItemListBox>(0).shown, 0);
                                       EXPECT_EQ(item<Dialog::DialogItemListBox>(1).shown, 0);
                                       return true;
                                     },
                                     pickFromList(0, 2), shows(0, 2), pickFromList(1, 1), shows(1, 1), pressOk()},
                                    drove);
  ASSERT_TRUE(drove);
  EXPECT_EQ(avi.videoType, L"YUY2");
  EXPECT_EQ(avi.audioType, L"PCM(float)32bit");
  EXPECT_EQ(panel.at(kSettingText), L"Video: YUY2 / Audio: PCM(float)32bit");
}

TEST_F(OutputDialogsUiTest, TheJpegPageStoresATypedQualityAndEscapeKeepsIt) {
  ASSERT_TRUE(Input::available());
  Plugin::JpgFileSave& jpeg = writer<Plugin::JpgFileSave>();
  bool drove = false;
  Panel panel = pressAndDrive(jpeg, kSettingButton,
                              {settle(),
                               [] {
                                 EXPECT_EQ(item<Dialog::DialogItemInteger>(0).edit()->text, L"90");
                                 return true;
                               },
                               act([] { replace(*item<Dialog::DialogItemInteger>(0).edit(), "75"); }),
                               [] { return item<Dialog::DialogItemInteger>(0).edit()->text == L"75"; }, pressOk()},
                              drove);
  ASSERT_TRUE(drove);
  EXPECT_EQ(jpeg.quality, 75);
  EXPECT_EQ(panel.at(kSettingText), L"JPEG品質:75");

  // The same writer is opened again, now holding 75. The step before Escape waits until the field
  // reads 20, so there is a typed value to throw away.
  panel = pressAndDrive(
      jpeg, kSettingButton,
      {settle(), act([] { replace(*item<Dialog::DialogItemInteger>(0).edit(), "20"); }),
       [] { return item<Dialog::DialogItemInteger>(0).edit()->text == L"20"; }, act([] { tap(kEscape); })},
      drove);
  ASSERT_TRUE(drove);
  EXPECT_EQ(jpeg.quality, 75);
  EXPECT_EQ(panel.at(kSettingText), L"JPEG品質:75");
}

TEST_F(OutputDialogsUiTest, TheSequencePageStoresTransparencyAndQuality) {
  ASSERT_TRUE(Input::available());
  Plugin::SequentialFileSave& sequence = writer<Plugin::SequentialFileSave>();
  // The first list shows choice 1 for this value and choice 0 stores 0, so here the index of the
  // choice equals the stored number.
  ASSERT_EQ(sequence.transparent, 1);
  bool drove = false;
  const Panel panel =
      pressAndDrive(sequence, kSettingButton,
                    {settle(), shows(0, 1), pickFromList(0, 0), shows(0, 0),
                     act([] { replace(*item<Dialog::DialogItemInteger>(1).edit(), "55"); }),
                     [] { return item<Dialog::DialogItemInteger>(1).edit()->text == L"55"; }, pressOk()},
                    drove);
  ASSERT_TRUE(drove);
  EXPECT_EQ(sequence.transparent, 0);
  EXPECT_EQ(sequence.quality, 55);
  EXPECT_EQ(panel.at(kSettingText), L"PNG透明色なし / JPEG品質:55");
}

TEST_F(OutputDialogsUiTest, TheSceneButtonEditsOnlyTheOutputSettings) {
  ASSERT_TRUE(Input::available());
  // Has to exist before the drive, since the log line counted at the end is written while the page
  // is open.
  TestSupport::LogCapture log;
  // Rows without a name: size, rate, sampling rate, colour, separator, output size, output audio.
  enum Row { Size, Rate, Sample, Colour, Separator, OutputSize, OutputAudio };
  bool drove = false;
  const Panel panel =
      pressAndDrive(writer<Plugin::AviFileSave>(), kFormatButton,
                    {settle(),
                     [] {
                       EXPECT_EQ(current().title, std::wstring(L"シーンの設定"));
                       // From this button the scene's own size, rate, sampling rate and colour can
                       // be seen but not edited.
                       for (const Row row : {Size, Rate, Sample, Colour})
                         EXPECT_FALSE(current().items.at(row)->enabled) << row;
                       EXPECT_TRUE(current().items.at(OutputSize)->enabled);
                       EXPECT_EQ(item<Dialog::DialogItemImageSize>(Size).widthEdit->text, L"640");
                       // The output width's hint is the scene's width, here the same 640 as in the
                       // row above.
                       EXPECT_EQ(item<Dialog::DialogItemImageSize>(OutputSize).widthEdit->cueBanner, L"640");
                       return true;
                     },
                     act([] {
                       // Width is typed before height, so the next step needs to wait for the
                       // height alone: once it reads 240, both are in.
                       replace(*item<Dialog::DialogItemImageSize>(OutputSize).widthEdit, "320");
                       replace(*item<Dialog::DialogItemImageSize>(OutputSize).heightEdit, "240");
                     }),
                     [] { return item<Dialog::DialogItemImageSize>(OutputSize).heightEdit->text == L"240"; },
                     pickFromList(OutputAudio, 0), shows(OutputAudio, 0), pressOk()},
                    drove);
  ASSERT_TRUE(drove);
  EXPECT_EQ(scene->outputWidth, 320);
  EXPECT_EQ(scene->outputHeight, 240);
  EXPECT_FALSE(scene->outputAudio);
  // The scene keeps its own size and rate; the 320x240 went to the output size alone.
  EXPECT_EQ(scene->width, 640);
  EXPECT_EQ(scene->videoRate, 30);
  // The size is the new output size, while the rate and the 3 seconds still come from the scene.
  EXPECT_EQ(panel.at(kFormatText), L"320x240 / 30fps / 00:03.00");
  EXPECT_EQ(log.count("INFO", "Plugin::OutputPlugin::showOutputFormatSetting", "update scnene output setting"), 1u);
}

}  // namespace
