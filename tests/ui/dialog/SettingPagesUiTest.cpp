// The grid and AVI pages on a real X server: a grid text with a bad piece is refused under its
// field and a good one reaches the scene and the defaults of new scenes; an AVI type the list does
// not hold shows the first format and is replaced on OK.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "project/EditService.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/SettingPages.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace DialogTest;

class SettingPagesUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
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
    return DialogTest::drive([&] { result = run(); }, std::move(steps));
  }

  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  bool result = false;
};

TEST_F(SettingPagesUiTest, ABadGridPieceIsRefusedAndAGoodListReachesTheScene) {
  const std::shared_ptr<Edit::Scene> scene = (*edit)->currentScene;
  ASSERT_TRUE(scene);
  const bool ran = drive([] { return Dialog::GridDialog().show(); },
                         {settle(),
                          [] {
                            replace(*item<Dialog::DialogItemText>(2).edit(), "16,-16,x,32");
                            return true;
                          },
                          [] { return item<Dialog::DialogItemText>(2).edit()->text == L"16,-16,x,32"; },
                          [] {
                            click(*dialog().okButton());
                            return true;
                          },
                          [] {
                            if (!Window::ToolTips::isShown()) return false;
                            EXPECT_EQ(Window::ToolTips::text(), L"値が不正です");
                            return true;
                          },
                          [] {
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
  EXPECT_EQ((*settings)->GridX, L"16,-16");
  EXPECT_EQ((*settings)->GridY, L"");
  EXPECT_EQ((*settings)->GridWidth, 64);
}

TEST_F(SettingPagesUiTest, AnUnknownAviTypeShowsTheFirstFormatAndIsReplacedOnOk) {
  std::wstring video = L"XYZ", audio = L"PCM(float)32bit";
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

}  // namespace
