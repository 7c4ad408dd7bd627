// The popup menus built from menu definitions, on real toolkit menus: the category sub-menus,
// the order and hide settings (as the definition dialog stores them), the radio marks, the switch
// menus' candidates and the commands the entries carry to the effect framework's edit host.
#include "ui/menu/EffectMenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"
#include "graphics/Direct2DService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Menu.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "project/Object.h"
#include "tests/effect/RegistryTestSupport.h"
#include "tests/support/MenuRowInk.h"
#include "tests/support/TestSupport.h"
#include "ui/dialog/MenuDefineDialog.h"

namespace {

using Names = std::vector<std::wstring>;

constexpr int32_t kChecked = Platform::MenuChecked, kRadio = Platform::MenuRadio;

// The texts of a menu's entries: "[text]" for a sub-menu, "-" for a separator.
Names entries(Platform::MenuHandle menu) {
  Names names;
  for (int32_t i = 0; i < Platform::getMenuItemCount(menu); ++i) {
    std::wstring text;
    Platform::getMenuItemTextByPosition(menu, i, text);
    if (Platform::getSubMenu(menu, i)) {
      names.push_back(L"[" + text + L"]");
    } else {
      names.push_back(text.empty() ? L"-" : text);
    }
  }
  return names;
}

int32_t positionOf(Platform::MenuHandle menu, const std::wstring& entry) {
  const Names names = entries(menu);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == entry) return static_cast<int32_t>(i);
  }
  ADD_FAILURE() << "no entry " << testing::PrintToString(entry);
  return -1;
}

// The radio and check flags of an entry.
int32_t marks(Platform::MenuHandle menu, const std::wstring& entry) {
  return Platform::getMenuItemStateByPosition(menu, positionOf(menu, entry)) & (kChecked | kRadio);
}

class EffectMenusUiTest : public RegistryTest::RegistryFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(toolkit);
    RegistryFixture::SetUp();
    registry.emplace(table);
    // Only the definitions a test lists show: every other one is hidden.
    for (const auto& [name, define] : registry->get().effects()) hidden.push_back(name);
    for (const std::wstring& name : hidden) registry->get().findEffect(name).hide = 1;
  }
  void TearDown() override {
    registry.reset();
    RegistryFixture::TearDown();
  }

  struct Shown {
    const wchar_t* name;
    const wchar_t* label;
    int32_t order;
  };
  void show(std::initializer_list<Shown> list) {
    for (const Shown& s : list) {
      Effect::EffectDefine& define = registry->get().findEffect(s.name);
      define.hide = 0;
      define.label = s.label;
      define.order = s.order;
    }
  }
  std::shared_ptr<Edit::Object> object(std::initializer_list<const wchar_t*> names) {
    auto o = std::make_shared<Edit::Object>();
    for (const wchar_t* name : names) o->effects.push_back(registry->get().getEffect(name));
    return o;
  }
  // Runs the entry's command as a choice of it does.
  void choose(Platform::MenuHandle menu, const std::wstring& entry) { choose(popup, menu, entry); }
  static void choose(Window::PopupMenu& root, Platform::MenuHandle menu, const std::wstring& entry) {
    const uint32_t id = Platform::getMenuItemIdByPosition(menu, positionOf(menu, entry));
    ASSERT_NE(id, 0u);
    root.runCommand(static_cast<int32_t>(id));
  }
  Platform::MenuHandle sub(Platform::MenuHandle menu, const std::wstring& entry) {
    return Platform::getSubMenu(menu, positionOf(menu, entry));
  }

  std::optional<System::Singleton<Effect::EffectService>> registry;
  RegistryTest::TestEditHost host;
  // The menus need the toolkit before the fixture's popup is made.
  const bool toolkit = Platform::MainLoop::initializeToolkit(nullptr, nullptr);
  Window::PopupMenu popup;
  Names hidden;
};

TEST_F(EffectMenusUiTest, LabelsNestCategoriesOncePerPathAndEntriesInterleaveInOrder) {
  show({{L"グロー", L"C", 0},
        {L"ぼかし", L"A\\B", 1},
        {L"発光", L"", 2},
        {L"境界ぼかし", L"A", 3},
        {L"閃光", L"A\\B", 4}});
  Menu::buildObjectAddMenu(popup, 3, 40, 202);
  ASSERT_EQ(entries(popup.menu()), (Names{L"[C]", L"[A]", L"発光"})) << "each sub-menu before its first entry";
  const Platform::MenuHandle a = sub(popup.menu(), L"[A]");
  ASSERT_EQ(entries(a), (Names{L"[B]", L"境界ぼかし"})) << "one sub-menu A for both labels";
  EXPECT_EQ(entries(sub(a, L"[B]")), (Names{L"ぼかし", L"閃光"}));
  EXPECT_EQ(entries(sub(popup.menu(), L"[C]")), Names{L"グロー"});
  for (const wchar_t* entry : {L"[C]", L"[A]", L"発光"}) EXPECT_EQ(marks(popup.menu(), entry), 0) << "no radio mark";

  // A filter object at the layer and frame; the plain filter list makes ordinary objects.
  choose(a, L"境界ぼかし");
  choose(popup.menu(), L"発光");
  EXPECT_EQ(host.commands, (Names{L"createObject フィルタオブジェクト 3 40 境界ぼかし",
                                  L"createObject フィルタオブジェクト 3 40 発光"}))
      << "every entry of the filter-object list";
  Window::PopupMenu filters;
  Menu::buildObjectAddMenu(filters, 0, 7, 201);
  choose(filters, filters.menu(), L"発光");
  EXPECT_EQ(host.commands.back(), L"createObject 発光 0 7 -");
}

// What the definition dialog's OK stores is what the next add menu shows: a line moved to the
// top comes first, an unticked one has gone, a new label is a category.
TEST_F(EffectMenusUiTest, TheNextAddMenuFollowsTheDefinitionDialogsOk) {
  show({{L"グロー", L"", 0}, {L"ぼかし", L"", 1}, {L"発光", L"", 2}, {L"閃光", L"", 3}});
  Menu::buildObjectAddMenu(popup, 0, 0, 201);
  ASSERT_EQ(entries(popup.menu()), (Names{L"グロー", L"ぼかし", L"発光", L"閃光"}));

  Dialog::EffectMenuDialog dialog(L"オブジェクト追加メニューの設定");
  dialog.buildList().createListViewItem();
  Dialog::EffectMenuDialog::ListView& list = *dialog.listView;
  const auto row = [&](const wchar_t* name) {
    for (Dialog::EffectMenuDialog::MenuDefineItem* r : list.getItemList()) {
      if (r->define == &registry->get().findEffect(name)) return r;
    }
    ADD_FAILURE() << "no line for " << testing::PrintToString(std::wstring(name));
    return list.getItemList().front();
  };
  list.moveItem(list.getItemLine(row(L"発光")), 0);
  row(L"ぼかし")->setChecked(false);
  row(L"閃光")->label = L"光";
  dialog.apply();

  Window::PopupMenu next;
  Menu::buildObjectAddMenu(next, 0, 0, 201);
  EXPECT_EQ(entries(next.menu()), (Names{L"発光", L"グロー", L"[光]"}));
  EXPECT_EQ(entries(sub(next.menu(), L"[光]")), Names{L"閃光"});
}

TEST_F(EffectMenusUiTest, TheCurrentInputIsMarkedWithItsCategoryOnlyWhenThatIsADirectChild) {
  const auto video = object({L"動画ファイル", L"標準描画"});
  struct Case {
    const wchar_t* label;  // of both inputs
    int32_t hide;          // of the current one
    int32_t topMarks;      // of the first top-level entry
    int32_t currentMarks;  // of the current input's entry
  };
  const Case cases[] = {
      {L"メディア", 0, kRadio | kChecked, kRadio | kChecked},
      {L"上\\メディア", 0, 0, kRadio | kChecked},      // the category two levels down: its parent stays plain
      {L"", 0, kRadio | kChecked, kRadio | kChecked},  // no category: the entry itself is first
      {L"メディア", 1, 0, -1},                         // hidden: marked nowhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.label)) + " hide " + std::to_string(c.hide));
    show({{L"動画ファイル", c.label, 0}, {L"画像ファイル", c.label, 1}});
    registry->get().findEffect(L"動画ファイル").hide = c.hide;
    Window::PopupMenu menu;
    Menu::buildFilterEffectMenu(menu, video, 1, 1, nullptr);
    EXPECT_EQ(Platform::getMenuItemStateByPosition(menu.menu(), 0) & (kChecked | kRadio), c.topMarks);
    Platform::MenuHandle inner = menu.menu();
    while (Platform::getSubMenu(inner, 0)) inner = Platform::getSubMenu(inner, 0);
    const Names shown = entries(inner);
    if (c.currentMarks < 0) {
      EXPECT_EQ(shown, Names{L"画像ファイル"});
      EXPECT_EQ(marks(inner, L"画像ファイル"), 0);
      continue;
    }
    ASSERT_EQ(shown, (Names{L"動画ファイル", L"画像ファイル"}));
    EXPECT_EQ(marks(inner, L"動画ファイル"), c.currentMarks);
    EXPECT_EQ(marks(inner, L"画像ファイル"), 0);
  }

  // The output list marks the output after the input; a choice adds without replacing.
  show({{L"標準描画", L"", 0}, {L"映像再生", L"", 1}});
  Menu::buildFilterEffectMenu(popup, video, 2, 1, nullptr);
  EXPECT_EQ(marks(popup.menu(), L"標準描画"), kRadio | kChecked);
  choose(popup.menu(), L"映像再生");
  EXPECT_EQ(host.commands, Names{L"setEffect 映像再生 0"});
}

// The input switch shown on the screen: the bullet stands before the current input and before the
// category entry that holds it, and nowhere else.
TEST_F(EffectMenusUiTest, TheInputSwitchShowsBulletsOnTheCurrentInputAndItsCategory) {
  namespace Input = Platform::SyntheticInput;
  ASSERT_TRUE(Input::available());
  show({{L"動画ファイル", L"メディア", 0}, {L"画像ファイル", L"メディア", 1}, {L"図形", L"", 2}});
  const auto video = object({L"動画ファイル", L"標準描画"});
  Window::PopupMenu menu;
  Menu::buildFilterEffectMenu(menu, video, 1, 1, nullptr);
  ASSERT_EQ(entries(menu.menu()), (Names{L"[メディア]", L"図形"}));
  const Platform::MenuHandle media = sub(menu.menu(), L"[メディア]");
  ASSERT_EQ(entries(media), (Names{L"動画ファイル", L"画像ファイル"}));

  // A plain window of this process for the menu to open over.
  ASSERT_TRUE(Platform::registerWindowClass("EffectMenusUiTest", &Platform::defWindowProc, nullptr, 0));
  const Platform::WindowHandle window = Platform::createWindow("EffectMenusUiTest", L"EffectMenusUiTest",
                                                               Platform::StyleOverlapped, 100, 300, 400, 300, nullptr);
  ASSERT_NE(window, nullptr);
  Platform::showWindow(window, Platform::ShowCommand::Show);
  const Platform::Point origin = Platform::clientToScreen(window, {0, 0});
  Input::movePointer(origin.x + 380, origin.y + 280);  // away from the rows: none is highlighted

  // The two top rows first; then the category row is pointed at and the rows of its sub-menu
  // are read once it shows.
  std::vector<TestSupport::RowInk> top(2), inner(2);
  int stage = 0, passes = 0;
  Platform::trackPopupMenu(menu.menu(), {origin.x + 10, origin.y + 10}, [&] {
    Platform::MainLoop::iterate(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Platform::Rect r;
    const auto captured = [&](Platform::MenuHandle m, std::vector<TestSupport::RowInk>& rows) {
      for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
        if (!Platform::getMenuItemRectByPosition(m, i, r) || !TestSupport::captureInk(r, rows[static_cast<size_t>(i)]))
          return false;
      }
      return true;
    };
    if (++passes > 2000) stage = 3;
    if (stage == 0 && captured(menu.menu(), top)) {
      Platform::getMenuItemRectByPosition(menu.menu(), 0, r);
      Input::movePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      stage = 1;
    } else if (stage == 1 && captured(media, inner)) {
      Input::saveScreenPng({origin.x, origin.y, origin.x + 400, origin.y + 300},
                           (TestSupport::makeScratchFolder("input-switch") / "bullets.png").string());
      stage = 2;
    }
    if (stage >= 2) {
      Input::key(0xff1b, true);
      Input::key(0xff1b, false);
    }
  });
  Platform::destroyWindow(window);
  Platform::unregisterWindowClass("EffectMenusUiTest");
  ASSERT_EQ(stage, 2) << "the rows were not shown";

  // The marks stand before the labels, which begin where the unmarked rows' ink begins.
  const int32_t labels = std::min(top[1].leftmost(0, top[1].width), inner[1].leftmost(0, inner[1].width));
  ASSERT_GT(labels, 8);
  EXPECT_TRUE(top[1].mark(labels - 2).empty()) << "図形 is not the current input";
  EXPECT_TRUE(inner[1].mark(labels - 2).empty()) << "画像ファイル is not the current input";
  const std::vector<std::string> category = top[0].mark(labels - 2), current = inner[0].mark(labels - 2);
  ASSERT_FALSE(category.empty()) << "no bullet on the category entry";
  ASSERT_FALSE(current.empty()) << "no bullet on the current input";
  EXPECT_LE(TestSupport::differences(category, current), 3u) << "the same mark on both";
  // A bullet is round: it looks the same mirrored, which a check mark does not.
  std::vector<std::string> mirrored = current;
  for (std::string& line : mirrored) std::reverse(line.begin(), line.end());
  EXPECT_LE(TestSupport::differences(current, mirrored), 3u) << testing::PrintToString(current);
}

TEST_F(EffectMenusUiTest, TheInputSwitchListsItsLabelThenASeparatorAndTheOutputsOfTheirLabel) {
  const auto video = object({L"動画ファイル", L"標準描画"});
  struct Case {
    const char* what;
    std::shared_ptr<Edit::Object> target;
    bool withOutput;
    Names expected;
  };
  show({{L"動画ファイル", L"素材", 0},
        {L"画像ファイル", L"素材", 1},
        {L"図形", L"その他", 2},
        {L"標準描画", L"描画", 0},
        {L"映像再生", L"描画", 1},
        {L"音声再生", L"音", 2}});
  const Case cases[] = {
      {"with its output", video, true, {L"動画ファイル", L"画像ファイル", L"-", L"標準描画", L"映像再生"}},
      {"without an output", video, false, {L"動画ファイル", L"画像ファイル"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window::PopupMenu menu;
    Menu::buildEffectKindMenu(menu, c.target, c.target->effects[0], c.withOutput ? c.target->effects[1] : nullptr);
    ASSERT_EQ(entries(menu.menu()), c.expected);
    EXPECT_EQ(marks(menu.menu(), L"動画ファイル"), kRadio | kChecked);
    EXPECT_EQ(marks(menu.menu(), L"画像ファイル"), kRadio);
    if (c.withOutput) {
      EXPECT_EQ(marks(menu.menu(), L"標準描画"), kRadio | kChecked);
    }
  }
  // A switch adds the input without a reference and without replacing.
  Window::PopupMenu menu;
  Menu::buildEffectKindMenu(menu, video, video->effects[0], video->effects[1]);
  choose(menu, menu.menu(), L"画像ファイル");
  EXPECT_EQ(host.commands, Names{L"setEffect 画像ファイル 0"});

  // The current input hidden and alone in its label: no input entry, but the separator stays.
  registry->get().findEffect(L"動画ファイル").hide = 1;
  registry->get().findEffect(L"画像ファイル").label = L"別";
  Window::PopupMenu lone;
  Menu::buildEffectKindMenu(lone, video, video->effects[0], video->effects[1]);
  EXPECT_EQ(entries(lone.menu()), (Names{L"-", L"標準描画", L"映像再生"}));

  // A media code of 5 passes nothing: no entry, no separator.
  const auto odd = object({L"動画ファイル", L"標準描画"});
  odd->effects[0]->media = static_cast<Effect::EffectMedia>(5);
  Window::PopupMenu none;
  Menu::buildEffectKindMenu(none, odd, odd->effects[0], odd->effects[1]);
  EXPECT_EQ(Platform::getMenuItemCount(none.menu()), 0);
}

TEST_F(EffectMenusUiTest, AnObjectActingOnTheLayersBelowKeepsItsInput) {
  show({{L"画像合成(オブジェクト)", L"合成", 0}, {L"画像ファイル", L"合成", 1}, {L"標準描画", L"", 0}});
  const auto composite = object({L"画像合成(オブジェクト)", L"標準描画"});
  Menu::buildEffectKindMenu(popup, composite, composite->effects[0], composite->effects[1]);
  EXPECT_EQ(entries(popup.menu()), (Names{L"画像合成(オブジェクト)", L"-", L"標準描画"}));
}

TEST_F(EffectMenusUiTest, TheFilterSwitchReplacesTheCurrentFilterWithOneOfItsLabel) {
  show({{L"ぼかし", L"ぼかし", 0}, {L"境界ぼかし", L"ぼかし", 1}, {L"発光", L"光", 2}});
  const auto shape = object({L"図形", L"標準描画", L"ぼかし"});
  Menu::buildObjectKindMenu(popup, shape, shape->effects[2]);
  ASSERT_EQ(entries(popup.menu()), (Names{L"ぼかし", L"境界ぼかし"}));
  EXPECT_EQ(marks(popup.menu(), L"ぼかし"), kRadio | kChecked);
  EXPECT_EQ(marks(popup.menu(), L"境界ぼかし"), kRadio);
  choose(popup.menu(), L"境界ぼかし");
  EXPECT_EQ(host.commands, Names{L"setEffect 境界ぼかし 1"});

  // An unregistered current effect is the registry's error, passed on.
  const auto stray = object({L"図形", L"標準描画", L"ぼかし"});
  stray->effects[2]->name = L"未登録";
  Window::PopupMenu menu;
  EXPECT_THROW(Menu::buildObjectKindMenu(menu, stray, stray->effects[2]), std::exception);
}

TEST_F(EffectMenusUiTest, TheMovementMenuMarksTheItemsMovementAndHandsTheChoiceBack) {
  Effect::EffectService& s = registry->get();
  Effect::EffectItemList items;
  Effect::EffectItemNumber number(items, L"X", 0, -100, 100, 1);
  std::vector<Effect::MovementDefine*> movements = s.getMovementList();
  ASSERT_GE(movements.size(), 3u);
  number.setMovementDefine(*movements[1]->movement());
  movements[2]->hide = 1;
  for (Effect::MovementDefine* m : movements) m->label.clear();
  std::vector<std::wstring> chosen;
  Menu::buildMovementMenu(popup, number, [&](Effect::MovementDefine& d) { chosen.push_back(d.getName()); });
  Platform::MenuHandle menu = popup.menu();
  // Movements carry no label here: every entry is on the menu itself, the hidden one left out.
  ASSERT_EQ(Platform::getMenuItemCount(menu), static_cast<int32_t>(movements.size()) - 1);
  const std::wstring second = movements[1]->getDisplayName();
  EXPECT_EQ(marks(menu, second), kRadio | kChecked);
  EXPECT_EQ(marks(menu, movements[0]->getDisplayName()), 0);
  const Names shown = entries(menu);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), movements[2]->getDisplayName()), 0);
  choose(menu, second);
  EXPECT_EQ(chosen, Names{movements[1]->getName()});
}

TEST_F(EffectMenusUiTest, TheFontMenuMarksOnlyTheExactName) {
  System::Singleton<Media::Direct2DService> direct2D;
  std::vector<Media::FontDefine*> fonts = direct2D.get().fontManager.getFontMenuDefineList();
  Media::FontDefine* lettered = nullptr;
  for (Media::FontDefine* f : fonts) {
    if (std::any_of(f->name.begin(), f->name.end(), [](wchar_t c) { return std::iswlower(c); })) lettered = f;
  }
  ASSERT_NE(lettered, nullptr) << "a font with a lower-case letter";
  std::wstring upper = lettered->name;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  // Every font in the menu itself, so that the marks are read in one place.
  for (Media::FontDefine* f : fonts) f->label.clear();
  for (const auto& [current, expected] : {std::pair{lettered->name, 1}, {upper, 0}}) {
    Window::PopupMenu menu;
    std::wstring chosen;
    Menu::buildFontMenu(
        menu, [&](Media::FontDefine& d) { chosen = d.name; }, current);
    int checked = 0;
    for (int32_t i = 0; i < Platform::getMenuItemCount(menu.menu()); ++i) {
      if (Platform::getMenuItemStateByPosition(menu.menu(), i) & kChecked) ++checked;
    }
    EXPECT_EQ(checked, expected) << testing::PrintToString(current);
    if (expected) {
      EXPECT_EQ(marks(menu.menu(), lettered->name), kRadio | kChecked);
      choose(menu, menu.menu(), lettered->name);
      EXPECT_EQ(chosen, lettered->name);
    }
  }
}

TEST_F(EffectMenusUiTest, ThePresetPopupGroupsItsPresetsAndEndsWithTheCreateItem) {
  Effect::EffectPresetMenu presets;
  presets.groups = {L"柔らか"};
  presets.entries = {{L"/p/a", L"弱", L""}, {L"/p/b", L"ふんわり", L"柔らか"}, {L"/p/c", L"強", L""}};
  presets.createLabel = L"現在の設定でプリセットを作成";
  Menu::EffectPresetPopup ui;
  ui.fillPresetMenu(popup, presets);
  ASSERT_EQ(entries(popup.menu()), (Names{L"[柔らか]", L"弱", L"強", L"-", L"現在の設定でプリセットを作成"}));
  choose(sub(popup.menu(), L"[柔らか]"), L"ふんわり");
  EXPECT_EQ(ui.choice.kind, Effect::EffectPresetUi::Choice::Kind::preset);
  EXPECT_EQ(ui.choice.entry, 1u);
  choose(popup.menu(), L"現在の設定でプリセットを作成");
  EXPECT_EQ(ui.choice.kind, Effect::EffectPresetUi::Choice::Kind::create);
}

}  // namespace
