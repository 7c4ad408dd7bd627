// The timeline window at 1920x1080 over a scene of 100 layers: one step of the frame scroll and one
// zoom step around the cursor, each repainting the ruler, the bars, the headers that show and the
// rows' backgrounds into the main window's back buffer. Needs an X display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

struct TimelineWindow {
  TimelineWindow() {
    if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr)) return;
    settings.emplace();
    System::IniFile& style = (*settings)->styleConf;
    for (const auto& [key, value] : {std::pair{"TimeGaugeHeight", "32"}, {"LayerHeaderWidth", "100"},
                                     {"LayerHeight", "32"}}) {
      if (style.getOrAddValue("Layout", key).text.empty()) style.getOrAddValue("Layout", key).text = value;
    }
    System::IniFile& user = (*settings)->userSettings();
    user.removeSection("Window.edit");
    for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                     {"area", "4"}}) {
      user.getOrAddValue("Window.edit", key).text = value;
    }
    events.emplace();
    direct2D.emplace();
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    mouse.emplace();
    service.emplace();
    Window::WindowService& s = **service;
    Platform::moveWindow(s.mainWindow(), 0, 0, kWidth, kHeight);
    for (int i = 0; i < 1000 && Platform::getClientRect(s.mainWindow()).width() != kWidth; ++i) {
      Platform::MainLoop::iterate(false);
    }
    undo.emplace();
    edit.emplace();
    Edit::Scene& scene = *(*edit)->currentScene;
    for (int32_t layer = 0; layer < 100; ++layer) {
      scene.cloneObject(layer, 0, 30000);
      if (layer % 7 == 3) scene.layers[static_cast<size_t>(layer)]->layer->lock = true;
      if (layer % 5 == 2) scene.layers[static_cast<size_t>(layer)]->layer->hide = true;
    }
    scene.relayoutObjects();
    timeline.emplace();
    s.updateLayout();
    (*timeline)->refreshAll();
  }
  ~TimelineWindow() {
    timeline.reset();
    edit.reset();
    undo.reset();
    service.reset();
    Media::ImageService::setResourceFinder(nullptr);
    Platform::MainLoop::cancelQuit();
  }
  bool ready() const { return timeline.has_value(); }

  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Media::ImageService>> images;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<Window::WindowService>> service;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<System::Singleton<Component::EditComponent>> timeline;
};

// One scroll bar step back and forth: the ruler, the horizontal bar and the object area's rows.
void BM_TimelineFrameScrollStep(benchmark::State& state) {
  TimelineWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::EditComponent& t = **w.timeline;
  Window::WindowService& s = **w.service;
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  int32_t step = 100;
  for (auto _ : state) {
    t.setScrollPosition(t.scene()->displayLayer, t.scene()->displayFrame + step);
    step = -step;
  }
}
BENCHMARK(BM_TimelineFrameScrollStep)->Unit(benchmark::kMicrosecond);

// One zoom step in and out around the cursor: the zoom gauge joins the repaint.
void BM_TimelineZoomAtFrameStep(benchmark::State& state) {
  TimelineWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::EditComponent& t = **w.timeline;
  Window::WindowService& s = **w.service;
  t.scene()->cursorFrame = 5000;
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  bool in = true;
  for (auto _ : state) {
    const int32_t zoom = Edit::FrameZoom::stepZoom(t.scene()->zoom.value, in ? 1 : -1);
    t.setZoomAtFrame(Edit::FrameZoom(zoom), t.scene()->cursorFrame, false);
    in = !in;
  }
}
BENCHMARK(BM_TimelineZoomAtFrameStep)->Unit(benchmark::kMicrosecond);

// The whole window: every header of the 33 rows that show, with their names and locks.
void BM_TimelineFullRepaint(benchmark::State& state) {
  TimelineWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::EditComponent& t = **w.timeline;
  Window::WindowService& s = **w.service;
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  for (auto _ : state) t.paint();
}
BENCHMARK(BM_TimelineFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
