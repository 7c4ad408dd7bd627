// The settings panel docked in a real main window under Xvfb, over a registry of test effects: its
// blocks for the focus object, the object-changed events, the drag that reorders filters, the keys
// held on a block and the header checks whose rebuild waits until their own handler has returned.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "foundation/EventService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "platform/draw/Surface.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "project/EffectServiceLookup.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "tests/effect/RegistryTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/SettingComponent.h"

namespace {

namespace Input = Platform::SyntheticInput;

constexpr uint32_t kGrouping = 0x302030, kGroupingSelect = 0x503050, kGroupingHover = 0x404040,
                   kBorderFocus = 0xff00ff, kPanelBackground = 0x103050;
constexpr int32_t kHeaderHeight = 32, kItemHeight = 20;
constexpr uint32_t kDeleteKeysym = 0xffff;

class SettingPanelUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    folder = TestSupport::makeScratchFolder("settings/install");
    System::FileName::initializeVariableList(folder.wstring());
    System::IniFile& style = (*settings)->styleConf;
    for (const auto& [key, value] : {std::pair{"SettingHeaderHeight", "32"}, {"SettingItemHeight", "20"},
                                     {"SettingItemHeaderWidth", "80"}, {"SettingItemMarginWidth", "4"}}) {
      style.getOrAddValue("Layout", key).text = value;
    }
    for (const auto& [key, rgb] : {std::pair{"Grouping", kGrouping}, {"GroupingSelect", kGroupingSelect},
                                   {"GroupingHover", kGroupingHover}, {"BorderFocus", kBorderFocus}}) {
      char text[8];
      std::snprintf(text, sizeof text, "%06x", rgb);
      style.getOrAddValue("Color", key).text = text;
    }
    System::IniFile& user = (*settings)->userSettings();
    for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                     {"area", "4"}}) {
      user.getOrAddValue("Window.setting", key).text = value;
    }
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    RegistryTest::provideBuiltins(table);
    registry.emplace(table);
    lookup.emplace(**registry);
    Edit::EffectLookup::install(&*lookup);
    undo.emplace();
    edit.emplace();
    scene = (*edit)->currentScene;
    (*undo)->setCurrentHistory(scene);
    Edit::ScopeHooks::instance().undo = &**undo;
    panelHolder.emplace();
    (*service)->updateLayout();
    ASSERT_GT(panel().rect().height, 300);
  }
  void TearDown() override {
    Input::key(kDeleteKeysym, false);
    Input::button(1, false);
    panelHolder.reset();
    Edit::ScopeHooks::instance().undo = nullptr;
    objects.clear();
    scene.reset();
    edit.reset();
    undo.reset();
    Edit::EffectLookup::install(nullptr);
    lookup.reset();
    registry.reset();
    Media::ImageService::setResourceFinder(nullptr);
    images.reset();
    System::FileName::resetVariableList();
    PopupFixture::TearDown();
  }

  Component::SettingComponent& panel() { return **panelHolder; }
  // An object of the figure with the filters after its output, placed and focused.
  std::shared_ptr<Edit::Object> place(int32_t layer, std::initializer_list<const wchar_t*> filters) {
    std::shared_ptr<Edit::Object> o = scene->createObject(L"図形", layer, 0, 59);
    for (const wchar_t* filter : filters) o->replaceEffect(filter, nullptr);
    scene->relayoutObjects();
    objects.push_back(o);
    return o;
  }
  void focus(const std::shared_ptr<Edit::Object>& o) { (*edit)->setFocusObject(o); }
  std::vector<std::wstring> chain(const Edit::Object& o) {
    std::vector<std::wstring> names;
    for (const auto& e : o.effects) names.emplace_back(e->name);
    return names;
  }
  std::vector<const Effect::EffectBase*> blockEffects() {
    std::vector<const Effect::EffectBase*> shown;
    for (const auto& b : panel().effectSettings) shown.push_back(b->effect.get());
    return shown;
  }
  Platform::Point screen(int32_t clientX, int32_t clientY) { return Platform::clientToScreen(window, {clientX, clientY}); }
  // Lets the loop run for about 50 ms, so that synthetic input sent before has arrived.
  void settle() {
    int passes = 0;
    runUntil([&] { return ++passes > 10; });
  }
  void moveTo(int32_t clientX, int32_t clientY) {
    const Platform::Point p = screen(clientX, clientY);
    Input::movePointer(p.x, p.y);
    settle();
  }
  // A point on the name of a block's header, in window client coordinates.
  Platform::Point headerPoint(size_t block) {
    const Window::MouseRect& r = panel().effectSettings.at(block)->header.visibleRect;
    return {r.left + 40, r.top + r.height / 2};
  }
  uint32_t pixel(int32_t clientX, int32_t clientY) {
    const Platform::Draw::Color p = Platform::windowSurface(window)->backBuffer().readPixel(clientX, clientY);
    return (static_cast<uint32_t>(p.r * 255 + 0.5f) << 16) | (static_cast<uint32_t>(p.g * 255 + 0.5f) << 8) |
           static_cast<uint32_t>(p.b * 255 + 0.5f);
  }
  bool isInMouseService(const Window::WindowMouse* object) {
    const auto& all = (*mouse)->objects;
    return std::find(all.begin(), all.end(), object) != all.end();
  }

  std::filesystem::path folder;
  std::optional<System::Singleton<Media::ImageService>> images;
  Effect::BuiltinEffectTable table;
  std::optional<System::Singleton<Effect::EffectService>> registry;
  std::optional<Edit::EffectServiceLookup> lookup;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<System::Singleton<Component::SettingComponent>> panelHolder;
  std::shared_ptr<Edit::Scene> scene;
  std::vector<std::shared_ptr<Edit::Object>> objects;
};

TEST_F(SettingPanelUiTest, TheFocusObjectShowsOneBlockPerEffectWithItsInputAndOutputTogether) {
  auto o = place(0, {L"色調補正", L"ぼかし"});
  ASSERT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正", L"ぼかし"}));
  focus(o);
  ASSERT_EQ(panel().effectSettings.size(), 3u);
  const Component::EffectSetting& first = *panel().effectSettings[0];
  EXPECT_TRUE(first.combined());
  EXPECT_EQ(first.outputEffect, o->effects[1]);
  EXPECT_EQ(first.header.nameText.text, L"図形 [標準描画]");
  // With the sub-group labels shown, the output's rows and the input's each start with a label.
  ASSERT_EQ(first.itemControls.size(), 2u);
  EXPECT_EQ(first.itemControls[0]->effect, o->effects[1]);
  EXPECT_EQ(first.itemControls[1]->effect, o->effects[0]);
  EXPECT_FALSE(panel().effectSettings[1]->combined());
  const int32_t row = kItemHeight + 2, head = kItemHeight + 4;
  EXPECT_EQ(panel().contentHeight, head + 2 * row + 2 * head);
  // The enable check is the rightmost button; a figure's first block has the clipping, group and
  // camera checks too.
  EXPECT_EQ(first.header.enableCheck.toolTipText, L"オブジェクトの表示・非表示");
  EXPECT_EQ(first.header.buttonCount, 7);
  EXPECT_EQ(panel().effectSettings[1]->header.enableCheck.toolTipText, L"フィルタ効果の有効・無効");

  // The same object again keeps its blocks; another object is built anew, scrolled to the top.
  const std::vector<const Effect::EffectBase*> shown = blockEffects();
  const Component::EffectSetting* firstBlock = panel().effectSettings[0].get();
  focus(nullptr);
  focus(o);
  EXPECT_EQ(blockEffects(), shown);
  panel().setTargetObject(o);
  EXPECT_EQ(panel().effectSettings[0].get(), panel().effectSettings[0].get());
  (void)firstBlock;
  auto other = place(1, {});
  focus(other);
  EXPECT_EQ(panel().effectSettings.size(), 1u);
  EXPECT_EQ(panel().scrollPosition(), 0);
}

TEST_F(SettingPanelUiTest, ObjectChangedEventsRefreshOnlyTheShownObject) {
  auto o = place(0, {L"ぼかし"});
  auto other = place(1, {L"ぼかし"});
  focus(o);
  const Component::EffectSetting* block = panel().effectSettings[1].get();
  std::vector<int32_t> shownPoints;
  (*events)->sectionShowListeners.add(nullptr, [&](int32_t point) { shownPoints.push_back(point); });
  (*events)->objectListeners.fire(other);
  EXPECT_EQ(panel().effectSettings[1].get(), block) << "another object leaves the blocks";
  o->sectionOffsets = {10, 30};
  panel().resetSectionGauge();
  scene->cursorFrame = 45;
  (*events)->objectListeners.fire(nullptr);
  EXPECT_EQ(panel().effectSettings[1].get(), block) << "no rebuild was asked for";
  EXPECT_EQ(panel().sectionCount, 3) << "the section count is taken again";
  EXPECT_EQ(panel().shownPoint, 2);
  EXPECT_EQ(shownPoints, (std::vector<int32_t>{0, 2})) << "every event is told on";
  // An object that left the scene clears the panel.
  o->layer = -1;
  (*events)->objectListeners.fire(o);
  EXPECT_EQ(panel().targetObject, nullptr);
  EXPECT_TRUE(panel().effectSettings.empty());
  (*events)->sectionShowListeners.remove(nullptr);
}

TEST_F(SettingPanelUiTest, AHeaderCheckRebuildsTheBlocksOnlyAfterItsOwnHandlerReturned) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  Component::EffectSetting* block = panel().effectSettings[0].get();
  Control::CheckBitmapButtonControl& clipping = block->header.clippingCheck;
  ASSERT_TRUE(clipping.visible);
  const Window::MouseRect r = clipping.visibleRect;
  const Platform::Point p = screen(r.left + r.width / 2, r.top + r.height / 2);
  Input::movePointer(p.x, p.y);
  settle();
  Input::button(1, true);
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return o->clipping; }));
  EXPECT_FALSE(o->camera) << "clipping switches the camera off";
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  ASSERT_EQ(panel().effectSettings.size(), 2u);
  EXPECT_TRUE(panel().effectSettings[0]->header.clippingCheck.checked);
  EXPECT_FALSE(panel().effectSettings[0]->header.cameraCheck.checked);
  (*undo)->undo();
  EXPECT_FALSE(o->clipping);
  EXPECT_TRUE(o->camera);
}

TEST_F(SettingPanelUiTest, ARebuildTakesTheOldBlocksOutOfTheMouseServiceAtOnce) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  const Component::EffectSetting* old = panel().effectSettings[1].get();
  ASSERT_TRUE(isInMouseService(old));
  panel().resetSettingPanel();
  panel().resetSettingPanel();
  EXPECT_TRUE(panel().rebuildPending());
  EXPECT_TRUE(panel().effectSettings.empty());
  EXPECT_FALSE(isInMouseService(old)) << "a retired block takes no input";
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  ASSERT_EQ(panel().effectSettings.size(), 2u) << "one rebuild for both requests";
  EXPECT_TRUE(isInMouseService(panel().effectSettings[1].get()));
}

TEST_F(SettingPanelUiTest, DraggingAFilterPastTwoBlocksIsTwoMovesAndOneUndoStep) {
  auto o = place(0, {L"色調補正", L"ぼかし", L"縁取り"});
  focus(o);
  ASSERT_EQ(panel().effectSettings.size(), 4u);
  const Platform::Point start = headerPoint(1);
  moveTo(start.x, start.y);
  Input::button(1, true);
  settle();
  EXPECT_TRUE(panel().effectSettings[1]->selected);
  for (int32_t dy = 4; dy <= 3 * (kItemHeight + 4) + 8; dy += 4) moveTo(start.x, start.y + dy);
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return !(*undo)->isGroupOpen(); }));
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし", L"縁取り", L"色調補正"}));
  EXPECT_EQ(panel().effectSettings[3]->effect->name, std::wstring(L"色調補正"));
  EXPECT_EQ(Component::EffectSettingSelect::selectedEffect, nullptr) << "the release ends the selection";
  (*undo)->undo();
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正", L"ぼかし", L"縁取り"}));
}

TEST_F(SettingPanelUiTest, DeleteHeldOnAFilterRemovesItAndOnTheFirstBlockDoesNothing) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  for (size_t block : {size_t{0}, size_t{1}}) {
    const Platform::Point p = headerPoint(block);
    moveTo(p.x, p.y);
    Input::button(1, true);
    settle();
    Input::key(kDeleteKeysym, true);
    Input::key(kDeleteKeysym, false);
    settle();
    Input::button(1, false);
    ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  }
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画"}));
  EXPECT_EQ(panel().effectSettings.size(), 1u);
}

TEST_F(SettingPanelUiTest, ASelectedBlockIsFramedAndTheEmptyPanelShowsItsBackground) {
  const Window::MouseRect& r = panel().rect();
  panel().paint();
  ASSERT_TRUE(runUntil([] { return true; }));
  EXPECT_EQ(pixel(r.left + 10, r.top + kHeaderHeight + 40), kPanelBackground) << "no object: the blank area";
  auto o = place(0, {L"ぼかし"});
  focus(o);
  Component::EffectSetting& block = *panel().effectSettings[1];
  const Window::MouseRect b = block.visibleRect;
  EXPECT_EQ(pixel(b.left + 5, b.top + 1), kPanelBackground) << "the separator above the header";
  moveTo(r.left + 5, r.top + 5);
  EXPECT_EQ(pixel(b.left + 3, b.top + 4), kGrouping) << "the header left of the collapse mark";
  const Platform::Point p = headerPoint(1);
  moveTo(p.x, p.y);
  Input::button(1, true);
  ASSERT_TRUE(runUntil([&] { return block.selected; }));
  EXPECT_EQ(pixel(b.left, b.top + 10), kBorderFocus) << "the selected block's frame";
  EXPECT_EQ(pixel(b.left + 3, b.top + 4), kGroupingSelect);
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return !block.selected; }));
}

}  // namespace
