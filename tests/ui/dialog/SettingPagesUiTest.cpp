// The grid and AVI pages on a real X server: a grid text with a bad piece is refused under its
// field and a good one reaches the scene and the defaults of new scenes; an AVI type the list does
// not hold shows the first format and is replaced on OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileName.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/SettingPages.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace DialogTest;

// Brings up the undo and edit services on top of the popup fixture, runs a page through drive and
// keeps the page's own answer in result. Tests assert the two separately: the return value of
// drive tells how the steps went, result tells what show() returned.
class SettingPagesUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    // The undo service is created before the edit service and destroyed after it, so it is there
    // for the edit service's whole life. TearDown mirrors this order and ends both before the base
    // fixture goes down.
    undo.emplace();
    edit.emplace();
  }
  void TearDown() override {
    edit.reset();
    undo.reset();
    PopupFixture::TearDown();
  }

  static Dialog::DialogTemplate& dialog() { return current(); }
  bool drive(const std::function<bool()>& run, std::vector<std::function<bool()>> steps) {
    // The wrapper lambda stores the value of run, which would otherwise be lost, since the caller
    // gets only what DialogTest::drive returns.
    return DialogTest::drive([&] { result = run(); }, std::move(steps));
  }

  // Optional, so that the service is constructed in SetUp, after the base fixture's own set-up,
  // and not together with the fixture object.
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  bool result = false;
};

TEST_F(SettingPagesUiTest, ABadGridPieceIsRefusedAndAGoodListReachesTheScene) {
  // Holding the shared pointer keeps this scene alive, so the values checked after the page closes
  // are read from the same scene that was current before it opened.
  const std::shared_ptr<Edit::Scene> scene = (*edit)->currentScene;
  ASSERT_TRUE(scene);
  const bool ran = drive([] { return Dialog::GridDialog().show(); },
                         {settle(),
                          [] {
                            // Text item 2 is the horizontal grid list and item 3 the vertical one,
                            // as the checks on gridX and gridY at the end show.
                            replace(*item<Dialog::DialogItemText>(2).edit(), "16,-16,x,32");
                            return true;
                          },
                          [] { return item<Dialog::DialogItemText>(2).edit()->text == L"16,-16,x,32"; },
                          [] {
                            click(*dialog().okButton());
                            return true;
                          },
                          [] {
                            // The tip may not be up yet when this step runs; false reports that,
                            // so the text is compared only once a tip is shown.
                            if (!Window::ToolTips::isShown()) return false;
                            EXPECT_EQ(Window::ToolTips::text(), L"値が不正です");
                            return true;
                          },
                          [] {
                            // The same fields are edited again, which works only because the
                            // refused OK left the page open. The empty vertical list is a valid
                            // entry and must end as an empty gridY, not as a refusal.
                            replace(*item<Dialog::DialogItemText>(2).edit(), "16,-16");
                            replace(*item<Dialog::DialogItemText>(3).edit(), "");
                            replace(*item<Dialog::DialogItemInteger>(0).edit(), "64");
                            return true;
                          },
                          [] { return item<Dialog::DialogItemInteger>(0).edit()->text == L"64"; },
                          [] {
                            click(*dialog().okButton());
                            return true;
                          }});
  ASSERT_TRUE(ran);
  EXPECT_TRUE(result);
  EXPECT_EQ(scene->gridX, (std::vector<int32_t>{16, -16}));
  EXPECT_TRUE(scene->gridY.empty());
  EXPECT_EQ(scene->gridWidth, 64);
  // The settings keep the grid as the typed text, while the scene holds the parsed integers; one
  // OK must update both.
  EXPECT_EQ((*settings)->GridX, L"16,-16");
  EXPECT_EQ((*settings)->GridY, L"");
  EXPECT_EQ((*settings)->GridWidth, 64);
}

TEST_F(SettingPagesUiTest, AnUnknownAviTypeShowsTheFirstFormatAndIsReplacedOnOk) {
  // Only the video type is unknown. The audio type is the second entry of its list, so its shown
  // index of 1 proves a real lookup and not the fallback to 0.
  std::wstring video = L"XYZ", audio = L"PCM(float)32bit";
  // Both strings are passed by name and read again after the run, because show() writes the chosen
  // types back into them.
  const bool ran = drive([&] { return Dialog::AviFileSaveDialog(L"AVI").show(nullptr, video, audio); },
                         {settle(), [] {
                            EXPECT_EQ(item<Dialog::DialogItemListBox>(0).shown, 0);
                            EXPECT_EQ(item<Dialog::DialogItemListBox>(1).shown, 1);
                            click(*dialog().okButton());
                            return true;
                          }});
  ASSERT_TRUE(ran);
  EXPECT_TRUE(result);
  EXPECT_EQ(video, L"RGB24bit");
  EXPECT_EQ(audio, L"PCM(float)32bit");
}

// The wheel over a closed drop-down steps its choice by one entry a turn (towards the user to the
// next entry) without opening the list, and holds at the ends; OK keeps what the wheel chose.
TEST_F(SettingPagesUiTest, TheWheelOverAClosedDropDownStepsItsChoiceAndHoldsAtTheEnds) {
  // X reports a wheel turn as a press and release of button 4 or 5, so each turn below sends both
  // events.
  constexpr uint32_t kWheelUp = 4, kWheelDown = 5;
  // All the turns given in one call are sent in a single step, so only the entry reached after the
  // last one is checked. The list is captured by value because the step runs after this helper has
  // returned.
  const auto turns = [](std::vector<uint32_t> buttons) {
    return act([buttons] {
      for (const uint32_t button : buttons) {
        Input::button(button, true);
        Input::button(button, false);
      }
    });
  };
  // The video list shows the entry, on its button too, and no list opened.
  const auto videoShows = [](int32_t index, std::wstring text) {
    return [index, text] {
      const auto& list = item<Dialog::DialogItemListBox>(0);
      // The item's index and the text on its button are separate state, and both must have
      // followed the wheel.
      return list.shown == index && dynamic_cast<const Control::TextButtonControl&>(*list.hwnd).text == text &&
             !Window::ListBox::isOpen();
    };
  };
  std::wstring video = L"RGB24bit", audio = L"PCM(float)32bit";
  // The video index goes 0, 1, 2, stays at 2 on the extra turn down, then 1, 0, stays at 0 on the
  // extra turn up, and ends at 1. If the upper end wrapped, that last pair would go from 0 to 2
  // and back to 0, and the check for RGBA32bit would fail.
  const bool ran = drive([&] { return Dialog::AviFileSaveDialog(L"AVI").show(nullptr, video, audio); },
                         {settle(), act([] {
                            const Window::WindowControl& button = *item<Dialog::DialogItemListBox>(0).hwnd;
                            const Window::MouseRect& r = button.controlRect;
                            // The control's rectangle is relative to its window, while the pointer
                            // is moved in screen coordinates, so the centre is converted first.
                            const Platform::Point p =
                                Platform::clientToScreen(button.window, {r.left + r.width / 2, r.top + r.height / 2});
                            Input::movePointer(p.x, p.y);
                          }),
                          turns({kWheelDown}), videoShows(1, L"RGBA32bit"), turns({kWheelDown}), videoShows(2, L"YUY2"),
                          // Past the last entry the choice holds (a wrap would end on the first).
                          turns({kWheelDown, kWheelUp}), videoShows(1, L"RGBA32bit"), turns({kWheelUp}),
                          videoShows(0, L"RGB24bit"), turns({kWheelUp, kWheelDown}), videoShows(1, L"RGBA32bit"), [] {
                            EXPECT_EQ(item<Dialog::DialogItemListBox>(1).shown, 1) << "the other list kept its choice";
                            click(*dialog().okButton());
                            return true;
                          }});
  ASSERT_TRUE(ran);
  EXPECT_TRUE(result);
  EXPECT_EQ(video, L"RGBA32bit");
  EXPECT_EQ(audio, L"PCM(float)32bit");
}

// The backup page over a data folder holding ten automatic backups.
class BackupPageUiTest : public SettingPagesUiTest {
 protected:
  // The folder, its backups and the settings files must be in place, and the variable list must
  // point at them, before the base SetUp creates the services.
  void SetUp() override {
    install = TestSupport::makeScratchFolder("backup-page");
    backups = install / "data" / "Backup";
    std::filesystem::create_directories(backups);
    for (int day = 1; day <= 10; ++day) {
      char name[64];
      // The day is padded to two digits, so sorting the names as text also sorts them by date, the
      // oldest first.
      std::snprintf(name, sizeof name, "AutoBackup_2024-01-%02d_10-00-00-000.knp2", day);
      // The temporary stream closes at the end of the statement, so each file is complete on disk
      // before the next is made.
      std::ofstream(backups / name) << "[project]\n";
    }
    // The program's own settings files, found beside the install folder as at a real start.
    for (const char* file : {"style.conf", "effect.conf", "system.conf"}) {
      std::filesystem::copy_file(std::filesystem::path(KINELO_SOURCE_DATA_DIR) / file, install / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    System::FileName::initializeVariableList(install.wstring());
    SettingPagesUiTest::SetUp();
  }
  void TearDown() override {
    SettingPagesUiTest::TearDown();
    // The paths are reset only after the services are gone, so they keep the scratch folder for
    // their whole life.
    System::FileName::resetVariableList();
  }
  std::vector<std::string> onDisk() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(backups)) names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no particular order, so they are sorted to compare
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path install, backups;
};

TEST_F(BackupPageUiTest, LoweringTheMaximumFrom20To3DeletesTheSevenOldestAndReArmsTheTimer) {
  Edit::EditService& e = **edit;
  // A limit of 20 is above the ten files present, so applying it must delete nothing; the
  // assertion below confirms that before the page is opened.
  e.AutoBackupFileMax = 20;
  e.applyHistoryLimits();
  ASSERT_EQ(onDisk().size(), 10u);
  // With the timer stopped here, finding it set after OK shows that the page started it again.
  e.backupHistory.stopTimer();
  const bool ran = drive([] { return Dialog::BackupDialog(L"バックアップ履歴の設定").show(); },
                         {settle(),
                          [] {
                            // Integer item 3 is the maximum number of automatic backups, as the
                            // check on AutoBackupFileMax shows.
                            replace(*item<Dialog::DialogItemInteger>(3).edit(), "3");
                            return true;
                          },
                          [] { return item<Dialog::DialogItemInteger>(3).edit()->text == L"3"; },
                          [] {
                            click(*dialog().okButton());
                            return true;
                          }});
  ASSERT_TRUE(ran);
  EXPECT_TRUE(result);
  EXPECT_EQ(e.AutoBackupFileMax, 3);
  // Ten files less the three allowed leaves seven to delete, those of days 01 to 07; the newest
  // three stay.
  EXPECT_EQ(onDisk(), (std::vector<std::string>{"AutoBackup_2024-01-08_10-00-00-000.knp2",
                                                "AutoBackup_2024-01-09_10-00-00-000.knp2",
                                                "AutoBackup_2024-01-10_10-00-00-000.knp2"}));
  EXPECT_TRUE(e.backupHistory.timer.isSet()) << "automatic backups on: the timer runs again";

  // Cancel changes nothing, also with the field edited.
  const bool cancelled = drive([] { return Dialog::BackupDialog(L"バックアップ履歴の設定").show(); },
                               {settle(),
                                [] {
                                  // If this value were applied in spite of the cancel, the maximum
                                  // would become 1 and two of the three remaining files would go.
                                  replace(*item<Dialog::DialogItemInteger>(3).edit(), "1");
                                  return true;
                                },
                                [] {
                                  tap(0xff1b);  // Escape
                                  return true;
                                }});
  ASSERT_TRUE(cancelled);
  // The first run left result true, so false here can only come from the cancelled page.
  EXPECT_FALSE(result);
  EXPECT_EQ(e.AutoBackupFileMax, 3);
  EXPECT_EQ(onDisk().size(), 3u);
}

}  // namespace
