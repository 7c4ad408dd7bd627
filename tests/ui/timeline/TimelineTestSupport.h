#pragma once

// The timeline window docked in a real main window under Xvfb, with a style of distinct colours
// and a registry of test effects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "platform/draw/Surface.h"
#include "platform/window/Menu.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "render/RenderTaskType.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowMouseKeyState.h"

namespace TimelineTest {

namespace Input = Platform::SyntheticInput;

constexpr uint32_t kLayer = 0x204020, kLayerHeader = 0x402020, kLayerHover = 0x606000, kLayerDisable = 0x800080,
                   kLayerSelect = 0x008080, kRangeSelect = 0x2060c0, kRangeOutside = 0x603000, kCursor = 0xff0000,
                   kCursorWide = 0x00ff00, kTextDisable = 0x909090;
constexpr int32_t kGauge = 32, kHeader = 100, kRow = 32;
constexpr uint32_t kControlKeysym = 0xffe3, kShiftKeysym = 0xffe1;
// The object area's colours, one per object type and mark.
constexpr uint32_t kVideo = 0xc00000, kVideoSelect = 0xff8080, kAudio = 0x00c000, kAudioSelect = 0x80ff80,
                   kControl = 0xc0c000, kControlSelect = 0xffff80, kSection = 0x000040, kGuide = 0xffff00,
                   kPlayer = 0x00ffff, kBorderSelect = 0xff00ff, kHover = 0x4040ff, kWaveDim = 0x808080,
                   kRange = 0x306030, kRangeFrame = 0x60c060;

class TimelineFixture : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    System::IniFile& style = (*settings)->styleConf;
    for (const auto& [key, value] : {std::pair{"TimeGaugeHeight", "32"},
                                     {"LayerHeaderWidth", "100"},
                                     {"LayerHeight", "32"},
                                     {"LayerHeightMenu0", "小,24"},
                                     {"LayerHeightMenu1", "中,32"},
                                     {"LayerHeightMenu2", "大,48"},
                                     {"LayerHeightMenu3", ""}}) {
      style.getOrAddValue("Layout", key).text = value;
    }
    for (const auto& [key, rgb] : {std::pair{"Layer", kLayer},
                                   {"LayerHeader", kLayerHeader},
                                   {"LayerHover", kLayerHover},
                                   {"LayerDisable", kLayerDisable},
                                   {"LayerSelect", kLayerSelect},
                                   {"FrameRangeSelect", kRangeSelect},
                                   {"FrameRangeOutside", kRangeOutside},
                                   {"FrameCursor", kCursor},
                                   {"FrameCursorWide", kCursorWide},
                                   {"TextDisable", kTextDisable},
                                   {"ObjectVideo", kVideo},
                                   {"ObjectVideoSelect", kVideoSelect},
                                   {"ObjectAudio", kAudio},
                                   {"ObjectAudioSelect", kAudioSelect},
                                   {"ObjectControl", kControl},
                                   {"ObjectControlSelect", kControlSelect},
                                   {"ObjectSection", kSection},
                                   {"GuideLine", kGuide},
                                   {"PlayerCursor", kPlayer},
                                   {"BorderSelect", kBorderSelect},
                                   {"ObjectHover", kHover},
                                   {"LayerRange", kRange},
                                   {"LayerRangeFrame", kRangeFrame}}) {
      char text[8];
      std::snprintf(text, sizeof text, "%06x", rgb);
      style.getOrAddValue("Color", key).text = text;
    }
    style.getOrAddValue("Color", "ObjectWaveform").text = "ffffff,808080";
    style.getOrAddValue("Layout", "LayerSectionSize").text = "6";
    System::IniFile& user = (*settings)->userSettings();
    // Options an earlier test changed are written back when its window goes: every test starts
    // from the defaults.
    user.removeSection("Edit");
    for (const auto& [key, value] :
         {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"}, {"area", "4"}}) {
      user.getOrAddValue("Window.edit", key).text = value;
    }
    Edit::EffectLookup::install(&registry);
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    undo.emplace();
    edit.emplace();
    scene = (*edit)->currentScene;
    timeline.emplace();
    (*service)->updateLayout();
    ASSERT_GT(view().rect().width, 400);
  }
  void TearDown() override {
    for (const uint32_t key : {kControlKeysym, kShiftKeysym}) Input::key(key, false);
    timeline.reset();
    scene.reset();
    edit.reset();
    undo.reset();
    Media::ImageService::setResourceFinder(nullptr);
    images.reset();
    Edit::EffectLookup::install(nullptr);
    PopupFixture::TearDown();
  }

  Component::EditComponent& view() { return **timeline; }
  // A point of the client in screen coordinates.
  Platform::Point screen(int32_t x, int32_t y) {
    const Window::MouseRect& r = view().rect();
    return Platform::clientToScreen(window, {r.left + x, r.top + y});
  }
  // The back buffer's colour at a client point of the timeline, as 0xRRGGBB.
  uint32_t pixel(int32_t x, int32_t y) {
    const Window::MouseRect& r = view().rect();
    const Platform::Draw::Color p = Platform::windowSurface(window)->backBuffer().readPixel(r.left + x, r.top + y);
    return (static_cast<uint32_t>(p.r * 255 + 0.5f) << 16) | (static_cast<uint32_t>(p.g * 255 + 0.5f) << 8) |
           static_cast<uint32_t>(p.b * 255 + 0.5f);
  }
  // The screen's colour at a client point of the timeline.
  uint32_t shown(int32_t x, int32_t y) {
    const Platform::Point p = screen(x, y);
    return screenPixel(p.x, p.y);
  }
  // A point inside header row `row` (of the view), left of names and locks, below its frame.
  static Platform::Point headerPoint(int32_t row) { return {60, kGauge + row * kRow + 4}; }
  void moveTo(int32_t x, int32_t y) {
    const Platform::Point p = screen(x, y);
    Input::movePointer(p.x, p.y);
  }
  // Waits until the mouse service has handled the pointer's move to the client point of the
  // timeline; the input sent before that move has been handled too.
  bool pointerSeenAt(int32_t x, int32_t y) {
    const Window::MouseRect& r = view().rect();
    return runUntil([&] {
      const intptr_t at = (*mouse)->lastMoveLParam;
      return Platform::pointX(at) == r.left + x && Platform::pointY(at) == r.top + y;
    });
  }
  // The pointer moved onto the point (and a pixel on, so that a move is reported wherever it was)
  // and pressed there once the control under it has heard of it.
  void click(Platform::Point client) {
    moveTo(client.x, client.y);
    moveTo(client.x + 1, client.y);
    ASSERT_TRUE(pointerSeenAt(client.x + 1, client.y));
    Input::button(1, true);
    Input::button(1, false);
  }
  std::shared_ptr<Edit::Object> place(int32_t layer, int32_t start, int32_t end) {
    std::shared_ptr<Edit::Object> object = scene->createObject(L"図形", layer, start, end);
    scene->relayoutObjects();
    return object;
  }
  // Makes the scene long and deep enough to scroll both ways.
  void fillScene() {
    place(0, 0, 2999);
    place(60, 0, 9);
    view().refreshAll();
  }

  ProjectTest::FakeRegistry registry;
  std::optional<System::Singleton<Media::ImageService>> images;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<System::Singleton<Component::EditComponent>> timeline;
  std::shared_ptr<Edit::Scene> scene;
};

// The object area at zoom 10000 (one pixel a frame) from frame 0, over a scene long enough to
// scroll (an object on layer 90, far below the rows the tests use), with the selection's key hold
// served by the mouse service as in the program.
class ObjectAreaFixture : public TimelineFixture {
 protected:
  void SetUp() override {
    TimelineFixture::SetUp();
    keyState.emplace(**mouse);
    Edit::EditHooks::instance().mouse = &*keyState;
    make(90, 0, 99999);
    view().refreshAll();
    view().setZoomAtFrame(Edit::FrameZoom(10000), 0, true);
    view().paint();
  }
  void TearDown() override {
    Edit::EditHooks::instance().mouse = nullptr;
    TimelineFixture::TearDown();
    keyState.reset();
  }

  Component::EditLayerObjectControl& area() { return view().layerObjects; }
  std::shared_ptr<Edit::Object> make(int32_t layer, int32_t start, int32_t end, const wchar_t* effect = L"図形") {
    std::shared_ptr<Edit::Object> object = scene->createObject(effect, layer, start, end);
    scene->relayoutObjects();
    return object;
  }
  // A point of the object area in client coordinates of the timeline.
  static Platform::Point areaPoint(int32_t x, int32_t y) { return {kHeader + x, kGauge + y}; }
  // Lets the pending pointer and key events arrive (about 50 ms of the loop).
  void settle() {
    int32_t passes = 0;
    runUntil([&] { return ++passes > 10; });
  }
  void hoverAt(int32_t x, int32_t y) {
    const Platform::Point p = areaPoint(x, y);
    moveTo(p.x - 1, p.y);
    moveTo(p.x, p.y);
    settle();
  }
  // A left press on the area as the mouse service hands it over after a hover there (no real
  // button): the drag state is set up and the steps can be called.
  void pressAt(int32_t x, int32_t y) {
    area().onMouseMove(x, y);
    area().onLeftDown(x, y);
  }
  uint32_t screenAt(int32_t x, int32_t y) {
    const Platform::Point p = areaPoint(x, y);
    return shown(p.x, p.y);
  }
  bool screenShows(int32_t x, int32_t y, uint32_t rgb) {
    return runUntil([&] { return screenAt(x, y) == rgb; });
  }
  // Holds a key (XTest) until the mouse service sees it down.
  void holdKey(uint32_t keysym, uint32_t virtualKey) {
    Input::key(keysym, true);
    ASSERT_TRUE(runUntil([&] { return (*mouse)->system().isKeyDown(virtualKey); }));
  }

  std::optional<Window::WindowMouseKeyState> keyState;
};

// The command id of the item with the text in a popup menu or its sub-menus, 0 when none has it.
inline uint32_t findMenuItem(Platform::MenuHandle menu, const std::wstring& text) {
  std::wstring shown;
  for (uint32_t id = Window::PopupMenu::kFirstCommandId; id < Window::PopupMenu::kFirstCommandId + 200; ++id) {
    if (Platform::getMenuItemText(menu, id, shown) && shown == text) return id;
  }
  return 0;
}

}  // namespace TimelineTest
