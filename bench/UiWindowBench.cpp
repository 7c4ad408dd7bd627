// A full repaint of the main window at 1920x1080 (the empty docking area, its border and the footer
// with both status texts): into the back buffer alone, and with the buffer shown on the screen.
// Needs an X display (run under xvfb-run); without one the benchmarks report an error.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

struct MainWindow {
  MainWindow() {
    if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr)) return;
    settings.emplace();
    events.emplace();
    direct2D.emplace();
    mouse.emplace();
    service.emplace();
    WindowService& s = **service;
    Platform::moveWindow(s.mainWindow(), 0, 0, kWidth, kHeight);
    for (int i = 0; i < 1000 && Platform::getClientRect(s.mainWindow()).width() != kWidth; ++i) {
      Platform::MainLoop::iterate(false);
    }
    const std::wstring left = L"project.knp2 [Root] 1920x1080 30fps 48000Hz";
    const std::wstring right = L"00:01:23.45 / 00:05:00.00 [2503/9000]";
    s.footer().setStatusText(&left, &right);
  }
  ~MainWindow() { Platform::MainLoop::cancelQuit(); }
  bool ready() const { return service.has_value(); }

  using WindowService = Window::WindowService;
  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<WindowService>> service;
};

void BM_MainWindowRepaintBackBuffer(benchmark::State& state) {
  MainWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Window::WindowService& s = **w.service;
  // One drawing open around all of them: nothing is shown until it closes.
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  for (auto _ : state) s.paint();
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MainWindowRepaintBackBuffer)->Unit(benchmark::kMicrosecond);

void BM_MainWindowRepaintAndPresent(benchmark::State& state) {
  MainWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Window::WindowService& s = **w.service;
  for (auto _ : state) s.paint();
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MainWindowRepaintAndPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
