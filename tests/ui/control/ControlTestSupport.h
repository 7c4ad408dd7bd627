#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <utility>

#include "foundation/SettingService.h"
#include "graphics/ResourceText.h"
#include "platform/window/Window.h"
#include "tests/graphics/DrawTestSupport.h"
#include "tests/ui/window/MouseTestSupport.h"
#include "ui/window/WindowControl.h"
#include "ui/window/WindowMouseService.h"

namespace ControlTest {

using Platform::Draw::Color;

inline Color rgb(uint32_t value) {
  return {static_cast<float>((value >> 16) & 0xff) / 255, static_cast<float>((value >> 8) & 0xff) / 255,
          static_cast<float>(value & 0xff) / 255, 1};
}

// Style colours the tests read back: every state of a button and each brush a control fills with
// differs from the others.
constexpr uint32_t kBackground = 0x101010, kButtonBody = 0x204080, kButtonHover = 0x40a040, kButtonPress = 0xc02020,
                   kButtonDisable = 0x606060, kText = 0xf0f0f0, kTextDisable = 0x909090, kBorder = 0xe0e000,
                   kGrouping = 0x302030, kGroupingSelect = 0x503050, kTitleHeader = 0x003366, kTrackBarRange = 0x336600,
                   kFrameRangeSelect = 0x00aaaa, kZoomGauge = 0xffaa00, kZoomGaugeHover = 0xffcc44,
                   kZoomGaugeOff = 0x442200, kZoomGaugeOffHover = 0x664422;

// A window handle the stand-in desktop takes; no window of the toolkit has it.
inline const auto kWindow = reinterpret_cast<Platform::WindowHandle>(uintptr_t{0x1000});

// Controls in a 320 x 240 back buffer of a window double, with the mouse service on a stand-in
// desktop, the style colours above and the interface's text formats.
class ControlFixture : public DrawTest::ServiceTest {
 protected:
  ControlFixture() : window(320, 240), list(kWindow, target, 100, &source, &source) {
    for (const auto& [key, value] : {std::pair{"Background", kBackground},
                                     {"ButtonBody", kButtonBody},
                                     {"ButtonBodyHover", kButtonHover},
                                     {"ButtonBodyPress", kButtonPress},
                                     {"ButtonBodyDisable", kButtonDisable},
                                     {"Text", kText},
                                     {"TextDisable", kTextDisable},
                                     {"Border", kBorder},
                                     {"Grouping", kGrouping},
                                     {"GroupingSelect", kGroupingSelect},
                                     {"TitleHeader", kTitleHeader},
                                     {"TrackBarRange", kTrackBarRange},
                                     {"FrameRangeSelect", kFrameRangeSelect},
                                     {"ZoomGauge", kZoomGauge},
                                     {"ZoomGaugeHover", kZoomGaugeHover},
                                     {"ZoomGaugeOff", kZoomGaugeOff},
                                     {"ZoomGaugeOffHover", kZoomGaugeOffHover}}) {
      char text[8];
      std::snprintf(text, sizeof text, "%06x", value);
      settings->styleConf.getOrAddValue("Color", key).text = text;
    }
    settings->dragWidth = 4;
    settings->dragHeight = 4;
    settings->doubleClickTime = 500;
    auto fake = std::make_unique<MouseTest::FakeMouseSystem>(*mouse);
    desktop = fake.get();
    mouse->setSystem(std::move(fake));
    Resource::SharedTextFormats::setList(&fonts);
    target.createRenderTarget(window);
    Window::WindowControl::layoutChildren(list);
  }
  ~ControlFixture() override {
    Resource::SharedTextFormats::setList(nullptr);
    mouse->setSystem(nullptr);
  }

  Color at(int32_t x, int32_t y) { return window.buffer->readPixel(x, y); }
  void expectPixel(int32_t x, int32_t y, uint32_t expected, const char* where) {
    DrawTest::expectColor(at(x, y), rgb(expected), 1.0f / 255, where);
  }

  // Mouse messages at client points, as the window layer hands them to the service.
  bool send(uint32_t message, int32_t x, int32_t y, uintptr_t wParam = 0) {
    return mouse->dispatchMessage(kWindow, message, wParam, Platform::makeLParam(x, y));
  }
  void move(int32_t x, int32_t y) { send(Platform::Message::MouseMove, x, y); }
  void down(int32_t x, int32_t y) { send(Platform::Message::LButtonDown, x, y, Platform::MouseKey::Left); }
  void up(int32_t x, int32_t y) { send(Platform::Message::LButtonUp, x, y); }
  void wheel(int32_t x, int32_t y, int32_t delta) {
    const uintptr_t wParam = static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16;
    // The wheel carries screen coordinates.
    send(Platform::Message::MouseWheel, x + desktop->origin.x, y + desktop->origin.y, wParam);
    desktop->now += 1000;
  }
  // Lets the double-click time pass, so that the next move starts a drag.
  void later() { desktop->now += 1000; }

  System::Singleton<Setting::SettingService> settings;
  System::Singleton<Window::WindowMouseService> mouse;
  MouseTest::FakeMouseSystem* desktop;
  Resource::TextFormatList fonts;
  DrawTest::TestWindow window;
  Media::RenderTargetWindow target;
  Window::MouseRect source{0, 0, 320, 240};
  Window::WindowControlList list;
};

}  // namespace ControlTest
