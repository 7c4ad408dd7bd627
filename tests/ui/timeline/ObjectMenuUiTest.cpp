// The object area's context menus under Xvfb: which menu a right click opens, its items in order
// and which are greyed, read while the menu is shown and closed with Esc.
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "platform/window/Menu.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPlugin.h"
#include "plugin/InputService.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandles.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/MenuTexts.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/timeline/TimelineTestSupport.h"

namespace {

using namespace TimelineTest;

// An item as shown: its text ("" for a separator) and whether it is greyed.
struct Item {
  std::wstring text;
  bool greyed = false;
  bool operator==(const Item& other) const { return text == other.text && greyed == other.greyed; }
};

std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << System::toNarrow(item.text) << (item.greyed ? " (greyed)" : "");
}

const Item kSeparator{L"", false};

class ObjectMenuUiTest : public ObjectAreaFixture {
 protected:
  void SetUp() override {
    ObjectAreaFixture::SetUp();
    ASSERT_TRUE(Input::available());
    pointed = make(1, 100, 299);
    pointed->sectionOffsets = {50};  // a point at frame 150
    other = make(3, 100, 199);
    view().paint();
  }

  // The first `count` items of the menu a right click at (x, y) of the area opens.
  std::vector<Item> openMenu(int32_t x, int32_t y, size_t count) {
    std::vector<Item> items;
    bool read = false, shown = false;
    int32_t passes = 0;
    runUntil([&] {
      if (!shown) {
        shown = true;
        moveTo(kHeader + x, kGauge + y);
        area().onContextMenu(x, y);
        return true;
      }
      const Platform::MenuHandle menu = Window::popupMenuTracked;
      Platform::Rect first{};
      if (!menu || !Platform::getMenuItemRectByPosition(menu, 0, first)) return false;
      if (!read) {
        read = true;
        pointedSelected = pointed->selected;
        guideShown = pixel(kHeader + x, kGauge + 5 * kRow + 10) == kGuide;
        const int32_t n = Platform::getMenuItemCount(menu);
        for (int32_t i = 0; i < n && items.size() < count; ++i) {
          Item item;
          Platform::getMenuItemTextByPosition(menu, i, item.text);
          const int32_t state = Platform::getMenuItemStateByPosition(menu, i);
          item.greyed = !item.text.empty() && state >= 0 && (state & Platform::MenuGrayed);
          if (item.text == L"プラグイン") pluginEntries = TestSupport::menuTexts(Platform::getSubMenu(menu, i));
          items.push_back(item);
        }
      }
      // Esc until the menu goes (the first may come before the menu has the keyboard); Ctrl+Esc
      // does not close it.
      if (++passes % 20 == 1) {
        Input::key(kControlKeysym, false);
        Input::key(0xff1b, true);
        Input::key(0xff1b, false);
      }
      return false;
    });
    EXPECT_FALSE(Window::popupMenuOpen);
    return items;
  }

  std::shared_ptr<Edit::Object> pointed, other;
  // Seen while the last menu was shown.
  bool guideShown = false, pointedSelected = false;
  std::vector<std::wstring> pluginEntries;
};

const std::vector<Item> kEmptyAreaMenu = {
    {L"メディアオブジェクトを追加", true},
    {L"フィルタオブジェクトを追加", true},
    kSeparator,
    {L"フィルタ効果を追加", true},
    kSeparator,
    {L"貼り付け", true},
    {L"空のフレームを挿入", false},
    kSeparator,
    {L"選択範囲を切り取り", true},
    {L"選択範囲を切り取りして詰める", true},
    kSeparator,
    {L"オブジェクト選択", true},
    kSeparator,
    {L"グリッド(BPM)の表示", false},
};

TEST_F(ObjectMenuUiTest, AClickOnAnEmptyPlaceOpensTheEmptyAreaMenuAndMakesItsLayerTheCursorLayer) {
  EXPECT_EQ(openMenu(500, 2 * kRow + 10, kEmptyAreaMenu.size()), kEmptyAreaMenu);
  EXPECT_EQ(scene->cursorLayer, 2);
  EXPECT_TRUE(guideShown) << "the guide line at the clicked frame while open";
  EXPECT_EQ(pixel(kHeader + 500, kGauge + 5 * kRow + 10), kLayer) << "and gone after";
  EXPECT_TRUE(scene->selection.objects.empty());
}

TEST_F(ObjectMenuUiTest, WithCtrlAClickOnAnObjectTakesNoTargetAndTheRangeAndSelectItemsOpen) {
  scene->rangeStart = 10;
  scene->rangeEnd = 20;
  holdKey(kControlKeysym, Platform::VirtualKey::Control);
  std::vector<Item> expected = kEmptyAreaMenu;
  expected[8].greyed = expected[9].greyed = false;  // the range cuts
  expected[11].greyed = false;                      // the selection commands, usable while Ctrl is down
  EXPECT_EQ(openMenu(250, kRow + 20, expected.size()), expected);
  EXPECT_FALSE(pointedSelected);
}

TEST_F(ObjectMenuUiTest, TheObjectMenuActsOnTheClickedObjectAndItsPoint) {
  struct Case {
    const char* what;
    int32_t x;
    bool selectBoth, splitByCursor;
    // Greyed or not: 分割, 整列, 中間点を追加, 中間点を削除, グループ化.
    bool split, align, addPoint, deletePoint, group;
  };
  const Case cases[] = {
      // The clicked frame 152 snaps to the point at 150: a split and a point are possible there.
      {"at the point", 152, false, false, false, true, false, false, true},
      {"away from the point", 250, false, false, false, true, false, true, true},
      // The cursor frame 100 is the object's start: no split there; a point can go there (the
      // first section is long), and no point was clicked.
      {"split by the cursor", 250, false, true, true, true, false, true, true},
      {"two selected", 250, true, false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->selection.clear();
    (*edit)->AddSectionSplitByCursorFrame = c.splitByCursor;
    scene->cursorFrame = 100;
    if (c.selectBoth) {
      scene->selection.add(*scene, pointed);
      scene->selection.add(*scene, other);
    }
    const std::vector<Item> expected = {
        {L"切り取り", false},
        {L"コピー", false},
        {L"貼り付け", true},
        {L"削除", false},
        {L"複製", false},
        {L"分割", c.split},
        kSeparator,
        {L"左側に詰める", false},
        {L"切り取りして詰める", false},
        {L"切り出し", true},
        {L"長さを変更", false},
        kSeparator,
        {L"整列", c.align},
        kSeparator,
        {L"オブジェクト名を変更", false},
        kSeparator,
        {L"中間点を追加", c.addPoint},
        {L"中間点を削除", c.deletePoint},
        kSeparator,
        {L"グループ化", c.group},
        {L"グループ解除", true},
        kSeparator,
        {L"エイリアスを作成", false},
    };
    EXPECT_EQ(openMenu(c.x, kRow + 20, expected.size() + 1), expected);
    EXPECT_TRUE(pointedSelected) << "a right click selects the object it is on";
    // A selection the click made ends with the menu; one made before stays.
    EXPECT_EQ(pointed->selected, c.selectBoth);
  }
}

// With a general plug-in that registers entries for the empty area and for objects, both menus
// list them under "プラグイン", in registration order, after their last command.
class ObjectMenuPluginUiTest : public ObjectMenuUiTest {
 protected:
  void SetUp() override {
    ObjectMenuUiTest::SetUp();
    root = TestSupport::makeScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::filesystem::path plugin = root / "install" / "data" / "Plugin" / "common_plugin.knx2";
    std::filesystem::create_directories(plugin.parent_path());
    std::filesystem::copy_file(std::filesystem::path(KINELO_TEST_PLUGIN_DIR) / "common_plugin.knx2", plugin);
    System::FileName::resetVariableList();
    System::FileName::initializeVariableList((root / "install").wstring());
    logHandles.emplace();
    configHandles.emplace();
    modules.emplace();
    (*modules)->setTrustQuestions(std::make_unique<PluginTest::RecordingQuestions>(asked, true));
    input.emplace();
    filters.emplace();
    common.emplace();
    for (const auto& r : boxes.requests) ADD_FAILURE() << r.text;
  }
  void TearDown() override {
    common.reset();
    filters.reset();
    input.reset();
    modules.reset();
    configHandles.reset();
    logHandles.reset();
    System::FileName::resetVariableList();
    ObjectMenuUiTest::TearDown();
  }

  std::filesystem::path root;
  std::vector<PluginTest::RecordingQuestions::Asked> asked;
  std::optional<System::Singleton<Plugin::LogHandleRegistry>> logHandles;
  std::optional<System::Singleton<Plugin::ConfigHandleRegistry>> configHandles;
  std::optional<System::Singleton<Plugin::ModuleService>> modules;
  std::optional<System::Singleton<Plugin::InputService>> input;
  std::optional<System::Singleton<Plugin::FilterPluginService>> filters;
  std::optional<System::Singleton<Plugin::CommonPluginService>> common;
  TestSupport::MessageBoxRecorder boxes;
};

TEST_F(ObjectMenuPluginUiTest, BothMenusListThePluginsEntriesForThem) {
  ASSERT_EQ((*common)->layerMenus().size(), 2u) << "the plug-in did not register";
  std::vector<Item> empty = kEmptyAreaMenu;
  empty.insert(empty.begin() + 12, Item{L"プラグイン", false});
  EXPECT_EQ(openMenu(500, 2 * kRow + 10, empty.size()), empty);
  EXPECT_EQ(pluginEntries, (std::vector<std::wstring>{L"layer plain", L"layer param"}));

  pluginEntries.clear();
  const std::vector<Item> objectTail = {{L"オブジェクト名を変更", false}, {L"プラグイン", false}, kSeparator};
  const std::vector<Item> items = openMenu(250, kRow + 20, 17);
  ASSERT_EQ(items.size(), 17u);
  EXPECT_EQ(std::vector<Item>(items.begin() + 14, items.end()), objectTail);
  EXPECT_EQ(pluginEntries, (std::vector<std::wstring>{L"object plain", L"object param"}));
}

}  // namespace
