/*
 * Gives each test a live settings panel: SetUp writes the style and window settings, creates the
 * image, effect, undo and edit services, joins them through global hooks and creates the panel
 * last. TearDown takes these down in reverse, clearing a hook before the object it points to goes.
 * A test places objects in the scene, focuses one to fill the panel with blocks, and drives it
 * with synthetic pointer and key input. That input arrives through the event loop, so the loop has
 * to run before a result is checked.
 */
#pragma once

// The settings panel docked in a real main window under Xvfb over a registry of test effects, with
// the helpers its tests share.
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

namespace SettingTest {

namespace Input = Platform::SyntheticInput;

// Packed as 0xRRGGBB, the form pixel() returns, so a test compares the two directly. SetUp writes
// the first four to the style; the panel background is only expected, not set there.
inline constexpr uint32_t kGrouping = 0x302030, kGroupingSelect = 0x503050, kGroupingHover = 0x404040,
                          kBorderFocus = 0xff00ff, kPanelBackground = 0x103050;
// These repeat the "32" and "20" that SetUp writes as text, so change both together. They do not
// apply when shippedRows is set.
inline constexpr int32_t kHeaderHeight = 32, kItemHeight = 20;
inline constexpr uint32_t kDeleteKeysym = 0xffff;

class SettingPanelFixture : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    folder = TestSupport::makeScratchFolder("settings/install");
    System::FileName::initializeVariableList(folder.wstring());
    System::IniFile& style = (*settings)->styleConf;
    for (const auto& [key, value] : {std::pair{"SettingHeaderHeight", "32"},
                                     {"SettingItemHeight", "20"},
                                     {"SettingItemHeaderWidth", "80"},
                                     {"SettingItemMarginWidth", "4"}}) {
      // Only the layout is left alone by this flag; the colours below are still replaced.
      if (shippedRows) break;
      style.getOrAddValue("Layout", key).text = value;
    }
    for (const auto& [key, rgb] : {std::pair{"Grouping", kGrouping},
                                   {"GroupingSelect", kGroupingSelect},
                                   {"GroupingHover", kGroupingHover},
                                   {"BorderFocus", kBorderFocus}}) {
      // Six hex digits and the terminator take 7 of the 8 bytes. The zero padding keeps six digits
      // for a colour with a small red part: 0x00ff00 becomes "00ff00".
      char text[8];
      std::snprintf(text, sizeof text, "%06x", rgb);
      style.getOrAddValue("Color", key).text = text;
    }
    System::IniFile& user = (*settings)->userSettings();
    for (const auto& [key, value] :
         {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"}, {"area", "4"}}) {
      user.getOrAddValue("Window.setting", key).text = value;
    }
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    // A virtual call, made here and not in a constructor so that a derived fixture's override
    // runs. The table has to be filled before the registry is built from it.
    provideEffects(table);
    registry.emplace(table);
    lookup.emplace(**registry);
    Edit::EffectLookup::install(&*lookup);
    undo.emplace();
    edit.emplace();
    scene = (*edit)->currentScene;
    (*undo)->setCurrentHistory(scene);
    // The hook holds a plain pointer into the optional, so TearDown clears it before the undo
    // service is reset.
    Edit::ScopeHooks::instance().undo = &**undo;
    panelHolder.emplace();
    (*service)->updateLayout();
    // A fatal failure in SetUp makes gtest skip the test body, so no test clicks or reads pixels
    // in a panel too low for its blocks.
    ASSERT_GT(panel().rect().height, 300);
  }
  void TearDown() override {
    // A failed ASSERT can leave a test in the middle of a drag. The key and button state belongs
    // to the X server, so without these releases it would carry over to the next test.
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

  // The effects of the registry; fixtures of rows put effects of their own into some slots.
  virtual void provideEffects(Effect::BuiltinEffectTable& effects) { RegistryTest::provideBuiltins(effects); }

  Component::SettingComponent& panel() { return **panelHolder; }
  // An object of the figure with the filters after its output, placed and focused.
  std::shared_ptr<Edit::Object> place(int32_t layer, std::initializer_list<const wchar_t*> filters) {
    std::shared_ptr<Edit::Object> o = scene->createObject(L"図形", layer, 0, 59);
    // With a null second argument the filter is added at the end of the chain, so the list's order
    // is the order after the output.
    for (const wchar_t* filter : filters) o->replaceEffect(filter, nullptr);
    scene->relayoutObjects();
    objects.push_back(o);
    return o;
  }
  // Null takes the focus away, which empties the panel.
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
  Platform::Point screen(int32_t clientX, int32_t clientY) {
    return Platform::clientToScreen(window, {clientX, clientY});
  }
  // Lets the loop run for about 50 ms, so that synthetic input sent before has arrived.
  void settle() {
    int passes = 0;
    // The condition turns true on its eleventh call.
    runUntil([&] { return ++passes > 10; });
  }
  void moveTo(int32_t clientX, int32_t clientY) {
    const Platform::Point p = screen(clientX, clientY);
    Input::movePointer(p.x, p.y);
    settle();
  }
  // A point on the name of a block's header, in window client coordinates.
  Platform::Point headerPoint(size_t block) {
    // Read afresh on each call, since a rebuild or a move of blocks changes the rectangle; at()
    // throws if the block does not exist.
    const Window::MouseRect& r = panel().effectSettings.at(block)->header.visibleRect;
    return {r.left + 40, r.top + r.height / 2};
  }
  // Reads the back buffer, so it sees what was last painted there. Adding 0.5 rounds to the
  // nearest step: 0x30 is 48, and 48/255 times 255 may come out just under 48, which plain
  // truncation would turn into 47.
  uint32_t pixel(int32_t clientX, int32_t clientY) {
    const Platform::Draw::Color p = Platform::windowSurface(window)->backBuffer().readPixel(clientX, clientY);
    return (static_cast<uint32_t>(p.r * 255 + 0.5f) << 16) | (static_cast<uint32_t>(p.g * 255 + 0.5f) << 8) |
           static_cast<uint32_t>(p.b * 255 + 0.5f);
  }
  // Compares addresses without following the pointer, so a test may ask about a block that has
  // already been retired.
  bool isInMouseService(const Window::WindowMouse* object) {
    const auto& all = (*mouse)->objects;
    return std::find(all.begin(), all.end(), object) != all.end();
  }

  // Set before SetUp: the panel keeps the row sizes of the style.conf beside the program.
  bool shippedRows = false;
  std::filesystem::path folder;
  // Optionals let SetUp decide when each service starts and TearDown when it ends, whatever the
  // order of the members.
  std::optional<System::Singleton<Media::ImageService>> images;
  Effect::BuiltinEffectTable table;
  std::optional<System::Singleton<Effect::EffectService>> registry;
  std::optional<Edit::EffectServiceLookup> lookup;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<System::Singleton<Component::SettingComponent>> panelHolder;
  std::shared_ptr<Edit::Scene> scene;
  // Holds the placed objects until TearDown, even if a test takes one out of the scene.
  std::vector<std::shared_ptr<Edit::Object>> objects;
};

}  // namespace SettingTest
