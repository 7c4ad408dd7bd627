#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/FileName.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "platform/window/DesktopMetrics.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "ui/window/OneShotTimer.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace PopupTest {

// The colours the popups are painted in, distinct from each other and from the main window's.
constexpr uint32_t kBackground = 0x103050, kBorder = 0xc08000, kText = 0x40e040, kTextSelect = 0xe02060;

// A timer stepped by the test: what is armed, and firing it by hand.
class StandInTimer final : public Window::OneShotTimer {
 public:
  struct State {
    uint32_t armedMs = 0;  // 0: not armed
    std::function<void()> elapsed;
  };
  explicit StandInTimer(State& state) : state_(state) {}
  void set(uint32_t intervalMs, std::function<void()> elapsed) override {
    state_.armedMs = intervalMs;
    state_.elapsed = std::move(elapsed);
  }
  void clear() override {
    state_.armedMs = 0;
    state_.elapsed = nullptr;
  }
  static void fire(State& state) {
    if (state.armedMs == 0) return;
    state.armedMs = 0;
    const std::function<void()> elapsed = std::move(state.elapsed);
    elapsed();
  }

 private:
  State& state_;
};

// The services a popup needs, with the main window at (x, y, w, h) and the popup colours above.
class PopupFixture : public testing::Test {
 protected:
  static constexpr int32_t kX = 60, kY = 80, kW = 800, kH = 600;

  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    if (screenDpi > 0) {
      // The user settings are read by the setting service's construction, before any fixture value.
      userSettingsFile = std::filesystem::path(System::FileName::expandedPath(L"%AppData%/kinelo2.ini"));
      std::ofstream(userSettingsFile, std::ios::binary) << "[Direct3D]\r\nHighDpiMode=1\r\n";
      Setting::SettingService::setDesktopQuery([dpi = screenDpi] {
        Platform::DesktopMetrics::Metrics m = Platform::DesktopMetrics::query();
        m.dpi = dpi;
        return m;
      });
    }
    settings.emplace();
    System::IniFile& user = (*settings)->userSettings();
    for (const auto& [key, value] : {std::pair{"x", kX}, {"y", kY}, {"w", kW}, {"h", kH}, {"zoom", 0}}) {
      user.getOrAddValue("Window", key).text = std::to_string(value);
    }
    for (const auto& [key, rgb] :
         {std::pair{"Background", kBackground}, {"Border", kBorder}, {"Text", kText}, {"TextSelect", kTextSelect}}) {
      if (shippedColours) break;
      char text[8];
      std::snprintf(text, sizeof text, "%06x", rgb);
      (*settings)->styleConf.getOrAddValue("Color", key).text = text;
    }
    events.emplace();
    direct2D.emplace();
    mouse.emplace();
    service.emplace();
    window = (*service)->mainWindow();
    Platform::showWindow(window, Platform::ShowCommand::Show);
    Platform::setForegroundWindow(window);
  }
  void TearDown() override {
    service.reset();
    mouse.reset();
    direct2D.reset();
    events.reset();
    settings.reset();
    if (screenDpi > 0) {
      Setting::SettingService::setDesktopQuery(nullptr);
      std::filesystem::remove(userSettingsFile);
    }
  }

  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(**service, done); }

  // The screen's colour at a point as 0xRRGGBB.
  static uint32_t screenPixel(int32_t x, int32_t y) {
    std::vector<uint8_t> rgb;
    if (!Platform::SyntheticInput::captureScreen({x, y, x + 1, y + 1}, rgb) || rgb.size() < 3) return 0xFFFFFFFFu;
    return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  }
  // Waits until the screen shows the colour at the point.
  bool screenShows(int32_t x, int32_t y, uint32_t rgb) {
    return runUntil([&] { return screenPixel(x, y) == rgb; });
  }

  // Set before SetUp: the window keeps the colours of the style.conf beside the program.
  bool shippedColours = false;
  // Set before SetUp: a screen of that DPI, with "HighDpiMode" on.
  double screenDpi = 0;
  std::filesystem::path userSettingsFile;
  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<Window::WindowService>> service;
  Platform::WindowHandle window = nullptr;
};

}  // namespace PopupTest
