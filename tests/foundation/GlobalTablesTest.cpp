/*
 * Pins the constant tables and expressions by their sizes, ends, order and a few entries picked by
 * position. Everything here is only read, so the tests do not influence each other. A deliberate
 * change to a table has to be repeated in the numbers below.
 */
#include "foundation/GlobalTables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(GlobalTablesTest, ZoomStepsAscendBetweenTheirEnds) {
  EXPECT_EQ(Global::FrameZoomSteps.size(), 27u);
  EXPECT_EQ(Global::FrameZoomSteps.front(), 20);
  EXPECT_EQ(Global::FrameZoomSteps.back(), 100000);
  EXPECT_TRUE(std::is_sorted(Global::FrameZoomSteps.begin(), Global::FrameZoomSteps.end()));
  // The size, ends and order do not tell which steps lie between, so this one is asked for by
  // value.
  EXPECT_NE(std::find(Global::FrameZoomSteps.begin(), Global::FrameZoomSteps.end(), 10000),
            Global::FrameZoomSteps.end());
  EXPECT_EQ(Global::PreviewZoomSteps.size(), 18u);
  EXPECT_EQ(Global::PreviewZoomSteps.front(), 10);
  EXPECT_EQ(Global::PreviewZoomSteps.back(), 4000);
  EXPECT_TRUE(std::is_sorted(Global::PreviewZoomSteps.begin(), Global::PreviewZoomSteps.end()));
}

TEST(GlobalTablesTest, ModuleKindsAndColourNames) {
  // Entries are addressed by position, so inserting one in the middle would shift the labels after
  // it. Position 0 holds an empty label.
  EXPECT_STREQ(Global::ModuleKindLabels[0], L"");
  EXPECT_STREQ(Global::ModuleKindLabels[5], L"スクリプトモジュール");
  EXPECT_STREQ(Global::ModuleKindLabels[9], L"汎用プラグイン");
  EXPECT_STREQ(Global::ColorNames[0].name, L"white");
  EXPECT_STREQ(Global::ColorNames[7].name, L"black");
  for (const auto& c : Global::ColorNames) EXPECT_EQ(c.alpha, 1.0f) << c.name;
  EXPECT_EQ(Global::ColorNames[4].red, 0.0f);  // aqua
  EXPECT_EQ(Global::ColorNames[4].blue, 1.0f);
}

TEST(GlobalTablesTest, PlacementsCoverTheirAreas) {
  // Written out by hand: a new placement is checked only once it is added here.
  const Global::WindowPlacement all[] = {
      Global::Placement::FirstExplorer, Global::Placement::FurtherExplorer, Global::Placement::SceneList,
      Global::Placement::ObjectList,    Global::Placement::ObjectSettings,  Global::Placement::ColorSetting,
      Global::Placement::EditPreview,   Global::Placement::Timeline,        Global::Placement::TimeSetting,
      Global::Placement::TextSetting,   Global::Placement::LayerSetting,    Global::Placement::Log,
      Global::Placement::Tool};
  for (const auto& p : all) {
    // Strict comparison, so an empty rectangle fails as well.
    EXPECT_LT(p.left, p.right);
    EXPECT_LT(p.top, p.bottom);
    EXPECT_GE(p.area, 0);
    EXPECT_LE(p.area, 4);
  }
  EXPECT_TRUE(Global::Placement::FirstExplorer.shown);
  EXPECT_FALSE(Global::Placement::FurtherExplorer.shown);
  EXPECT_EQ(Global::Placement::Timeline.area, 3);
}

TEST(GlobalTablesTest, ExpressionsMatchWhatTheirUsersExpect) {
  std::wsmatch m;
  // The first block contains a line break and a second block follows. The match must cross the
  // break yet stop at the first "?>".
  const std::wstring text = L"a<?x=1\n?>b<?y?>";
  // The match results point into the searched string, so it has to be a named variable and not a
  // temporary.
  ASSERT_TRUE(std::regex_search(text, m, Global::ScriptBlockPattern));
  EXPECT_EQ(m[1].str(), L"x=1\n");
  EXPECT_TRUE(std::regex_match(std::wstring(L"_"), Global::InputCharacterPattern));
  EXPECT_TRUE(std::regex_match(std::wstring(L"Z"), Global::InputCharacterPattern));
  EXPECT_FALSE(std::regex_match(std::wstring(L" "), Global::InputCharacterPattern));
  EXPECT_FALSE(std::regex_match(std::wstring(L"あ"), Global::InputCharacterPattern));
}

}  // namespace
