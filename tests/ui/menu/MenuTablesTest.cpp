// The pure parts of the Display and Etc menus: the zoom presets and steps, and the rows of the
// information lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/menu/MainMenus.h"

namespace {

using Menu::DisplayMenu;
using Menu::EtcMenu;

TEST(DisplayMenuTest, ZoomPresetsKeepTheirOrderAndSkipWhatIsNoZoom) {
  struct Case {
    const char* text;
    std::vector<int32_t> zooms;
  };
  // Pieces that are negative, empty or no number are dropped rather than read as 0, while a
  // written 0 stays, so ",,-1" gives an empty list.
  for (const Case& c : {Case{"0,50,x,-5,200", {0, 50, 200}},
                        {"0,50,100,200", {0, 50, 100, 200}},
                        {"", {}},
                        {"75", {75}},
                        {",,-1", {}}}) {
    System::IniFile ini;
    // The value is set through the returned reference, and the second call with the same names has
    // to find that entry again.
    ini.getOrAddValue("Config", "PreviewZoom").text = c.text;
    EXPECT_EQ(DisplayMenu::parseZoomList(ini.getOrAddValue("Config", "PreviewZoom")), c.zooms) << c.text;
  }
}

TEST(DisplayMenuTest, ZoomStepsRoundAndStayInRange) {
  struct Case {
    int32_t zoom;
    int32_t in, out;
  };
  // A step is a tenth of the zoom, rounded and then clamped to 10..4000: 37 gives 40.7 and 33.3,
  // so 41 and 33; 10 would fall to 9 and stays 10; 3900 would reach 4290 and stops at 4000.
  for (const Case& c : {Case{37, 41, 33}, {100, 110, 90}, {10, 11, 10}, {4000, 4000, 3600}, {3900, 4000, 3510}}) {
    EXPECT_EQ(DisplayMenu::zoomStep(c.zoom, true), c.in) << c.zoom;
    EXPECT_EQ(DisplayMenu::zoomStep(c.zoom, false), c.out) << c.zoom;
  }
}

TEST(EtcMenuTest, PluginRowsGoByKindAndLeaveOutThoseWithoutInformation) {
  EtcMenu::PluginGroups groups;
  groups.common = {{L"汎用A", L"情報A", L"", L"", 9}};
  // The second input plugin has an empty information text, so it gets no row below.
  groups.input = {{L"入力A", L"情報B", L"", L"", 6}, {L"入力B", L"", L"", L"", 6}};
  groups.scriptModule = {{L"モジュール", L"情報C", L"", L"", 5}};
  groups.output = {{L"出力A", L"情報D", L"", L"", 7}};
  groups.filter = {{L"フィルタA", L"情報E", L"", L"", 8}};
  // The kinds come in a fixed order, whatever order the groups were filled in.
  const EtcMenu::Rows expected = {
      {L"入力A", L"情報B", L"入力プラグイン"},         {L"出力A", L"情報D", L"出力プラグイン"},
      {L"フィルタA", L"情報E", L"フィルタプラグイン"}, {L"モジュール", L"情報C", L"スクリプトモジュール"},
      {L"汎用A", L"情報A", L"汎用プラグイン"},
  };
  EXPECT_EQ(EtcMenu::pluginRows(groups), expected);
}

TEST(EtcMenuTest, ScriptRowsTakeTheirKindFromTheCategory) {
  // Unlike a plugin, a script with empty information keeps its row; a category without a name,
  // here 12, gives an empty kind.
  const std::vector<Effect::EffectService::ScriptFileInfo> scripts = {
      {L"波", L"揺らす", L"", L"", 1}, {L"動き", L"", L"", L"", 4}, {L"謎", L"?", L"", L"", 12}};
  const EtcMenu::Rows expected = {
      {L"波", L"揺らす", L"フィルタ効果"}, {L"動き", L"", L"トラックバー"}, {L"謎", L"?", L""}};
  EXPECT_EQ(EtcMenu::scriptRows(scripts), expected);
}

}  // namespace
