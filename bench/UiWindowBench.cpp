// A full repaint of the main window at 1920x1080 (the empty docking area, its border and the footer
// with both status texts): into the back buffer alone, and with the buffer shown on the screen. And
// one move of a separator drag over 13 docked clients: the relayout and repaint of all of them.
// Needs an X display (run under xvfb-run); without one the benchmarks report an error.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "platform/draw/Brush.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "ui/window/WindowClient.h"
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

// A docked stand-in component that fills its rectangle.
class Filled : public Window::WindowClientRenderTarget {
 public:
  Filled(const wchar_t* title, const char* section, const Window::DefaultLayout& layout, float shade)
      : WindowClientRenderTarget(title, section, layout, Window::WindowKind::Detachable),
        brush_({shade, 0.3f, 1 - shade, 1}) {}
  void paint() override {
    const Window::MouseRect& r = rect();
    DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
    fillArea(brush_);
  }
  void recreateClient() override {}

 private:
  Platform::Draw::SolidColorBrush brush_;
};

void BM_SeparatorDragMove(benchmark::State& state) {
  MainWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Window::WindowService& s = **w.service;
  static const wchar_t* const kTitles[] = {L"c0", L"c1", L"c2", L"c3",  L"c4",  L"c5", L"c6",
                                           L"c7", L"c8", L"c9", L"c10", L"c11", L"c12"};
  static const char* const kSections[] = {"Window.b0",  "Window.b1",  "Window.b2", "Window.b3", "Window.b4",
                                          "Window.b5",  "Window.b6",  "Window.b7", "Window.b8", "Window.b9",
                                          "Window.b10", "Window.b11", "Window.b12"};
  // Three stacked on the left, two on the right, two side by side at the top and at the bottom,
  // four in the centre.
  const Window::DefaultLayout layouts[] = {
      {0, 0, 0.2f, 0.3f, 0, true},        {0, 0.3f, 0.2f, 0.6f, 0, true},     {0, 0.6f, 0.2f, 1, 0, true},
      {0.8f, 0, 1, 0.5f, 1, true},        {0.8f, 0.5f, 1, 1, 1, true},        {0.2f, 0, 0.5f, 0.2f, 2, true},
      {0.5f, 0, 0.8f, 0.2f, 2, true},     {0.2f, 0.8f, 0.5f, 1, 3, true},     {0.5f, 0.8f, 0.8f, 1, 3, true},
      {0.2f, 0.2f, 0.35f, 0.8f, 4, true}, {0.35f, 0.2f, 0.5f, 0.8f, 4, true}, {0.5f, 0.2f, 0.65f, 0.8f, 4, true},
      {0.65f, 0.2f, 0.8f, 0.8f, 4, true}};
  std::vector<std::unique_ptr<Filled>> clients;
  for (int i = 0; i < 13; ++i) {
    clients.push_back(std::make_unique<Filled>(kTitles[i], kSections[i], layouts[i], static_cast<float>(i) / 13));
  }
  s.updateLayout();
  // The line between the left column and everything right of it.
  const Window::MouseRect& r = clients[0]->rect();
  if (!s.findSeparator(r.left + r.width + 2, r.top + r.height / 2) || !s.collectSeparatorChain()) {
    return state.SkipWithError("no separator");
  }
  int32_t offset = 10;
  for (auto _ : state) {
    s.dragSeparator(offset);
    offset = offset == 10 ? 20 : 10;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeparatorDragMove)->Unit(benchmark::kMicrosecond);

}  // namespace
