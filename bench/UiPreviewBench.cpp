// The edit preview's picture: a 1920 x 1080 frame record taken, painted and presented in the main
// window, fitted into 1280 x 720 and at 100 %; the hit test over 1,000 mixed anchors; and the level
// meter's and the time counter's repaints, which every playback frame asks for, and all a playback
// frame asks of the controls besides the picture (the strip and the meter).
// Needs an X display (run under xvfb-run); without one the benchmarks report an error.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <random>

#include "effect/EffectBase.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "graphics/ResourceStrokeStyle.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "ui/preview/LevelMeterControl.h"
#include "ui/preview/PlayerNavigateControl.h"
#include "ui/preview/PreviewControl.h"
#include "ui/preview/TimeCounterControl.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

class Publisher final : public Effect::EffectBase {
 public:
  Publisher()
      : EffectBase(L"bench", Effect::EffectKind::Output, Effect::EffectMedia::Video, Effect::EffectMenuClass{}) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<Publisher>(); }
};

class Client final : public Window::WindowClientRenderTarget {
 public:
  Client(int32_t w, int32_t h)
      : WindowClientRenderTarget(L"Preview bench", "Window.bench.preview", {0, 0, 1, 1, 4, true},
                                 Window::WindowKind::Docked),
        list(*this),
        picture(list, &zoom, 0, 0, w, h, Edit::EditService::get(), Undo::UndoService::get()),
        meter(list, nullptr, Render::RenderTaskType::EditPlayback, -40, 0, h),
        counter(list, 0),
        strip(picture, list, h, 30, nullptr) {}
  void paint() override {
    picture.paint();
    meter.paint();
    strip.paint();
  }
  void resize() override { Window::WindowControl::layoutChildren(list); }
  void recreateClient() override {}
  int32_t zoom = 0;
  Window::WindowControlList list;
  Component::PreviewControl picture;
  Component::LevelMeterControl meter;
  Component::TimeCounterControl counter;
  Component::PlayerNavigateControl strip;
};

struct MainWindow {
  MainWindow(int32_t w, int32_t h) {
    if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr)) return;
    settings.emplace();
    (*settings)->userSettings().removeSection("Window.bench.preview");
    events.emplace();
    direct2D.emplace();
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    Resource::StrokeStyleResource::setList(&strokes);
    undo.emplace();
    edit.emplace();
    mouse.emplace();
    service.emplace();
    Window::WindowService& s = **service;
    Platform::moveWindow(s.mainWindow(), 0, 0, kWidth, kHeight);
    for (int i = 0; i < 1000 && Platform::getClientRect(s.mainWindow()).width() != kWidth; ++i) {
      Platform::MainLoop::iterate(false);
    }
    client = std::make_unique<Client>(w, h);
    s.updateLayout();
  }
  ~MainWindow() {
    client.reset();
    service.reset();
    Media::ImageService::setResourceFinder(nullptr);
    Resource::StrokeStyleResource::setList(nullptr);
    Platform::MainLoop::cancelQuit();
  }
  bool ready() const { return service.has_value(); }

  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Media::ImageService>> images;
  Resource::StrokeStyleList strokes;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<Window::WindowService>> service;
  std::unique_ptr<Client> client;
};

void presentFrame(benchmark::State& state, int32_t zoom) {
  MainWindow w(1280, 720);
  if (!w.ready()) return state.SkipWithError("no display");
  w.client->zoom = zoom;
  Component::FrameImage frame;
  frame.image.format = 28;
  frame.image.resize(kWidth, kHeight, 0);
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = frame.image.data() + static_cast<size_t>(y) * frame.image.pitch;
    for (int32_t x = 0; x < kWidth; ++x) {
      row[x * 4] = static_cast<uint8_t>(x);
      row[x * 4 + 1] = static_cast<uint8_t>(y);
      row[x * 4 + 2] = 128;
      row[x * 4 + 3] = 255;
    }
  }
  // Each step takes the frame, paints the picture and presents the back buffer.
  for (auto _ : state) w.client->picture.updateFrame(frame, nullptr);
}

void BM_PresentFrameAtFit(benchmark::State& state) { presentFrame(state, 0); }
BENCHMARK(BM_PresentFrameAtFit)->Unit(benchmark::kMillisecond);

void BM_PresentFrameAtOneHundredPercent(benchmark::State& state) { presentFrame(state, 100); }
BENCHMARK(BM_PresentFrameAtOneHundredPercent)->Unit(benchmark::kMillisecond);

// The meter 40 pixels wide beside the picture, its levels changing every frame as in playback.
void BM_LevelMeterRepaint(benchmark::State& state) {
  MainWindow w(1280, 720);
  if (!w.ready()) return state.SkipWithError("no display");
  Component::LevelMeterControl& meter = w.client->meter;
  int32_t n = 0;
  for (auto _ : state) {
    const float level = -60.0f + static_cast<float>(n++ % 60);
    meter.level.channels[0] = {level, level - 3, level + 1, level};
    meter.level.channels[1] = {level - 1, level - 4, level, level};
    meter.paint();
  }
}
BENCHMARK(BM_LevelMeterRepaint)->Unit(benchmark::kMicrosecond);

// The counter advancing a frame of 30 fps per step, as in playback.
void BM_TimeCounterRepaint(benchmark::State& state) {
  MainWindow w(1280, 720);
  if (!w.ready()) return state.SkipWithError("no display");
  Component::TimeCounterControl& counter = w.client->counter;
  int32_t frame = 0;
  counter.setTimeSource([&frame] { return frame / 30.0; });
  for (auto _ : state) {
    ++frame;
    counter.paint();
  }
}
BENCHMARK(BM_TimeCounterRepaint)->Unit(benchmark::kMicrosecond);

// One playback frame of the controls beside the picture: the strip follows the next frame (its
// track bar and counter repaint) and the meter shows new levels.
void BM_PlaybackFrameControls(benchmark::State& state) {
  MainWindow w(1280, 720);
  if (!w.ready()) return state.SkipWithError("no display");
  Edit::Scene& scene = *Edit::EditService::get().currentScene;
  scene.lastFrame = 100000;
  Component::PlayerNavigateControl& strip = w.client->strip;
  Component::LevelMeterControl& meter = w.client->meter;
  int32_t n = 0;
  for (auto _ : state) {
    scene.cursorFrame = ++n % 100000;
    strip.updateFrame();
    const float level = -60.0f + static_cast<float>(n % 60);
    meter.level.channels[0] = {level, level - 3, level + 1, level};
    meter.level.channels[1] = {level - 1, level - 4, level, level};
    meter.paint();
  }
}
BENCHMARK(BM_PlaybackFrameControls)->Unit(benchmark::kMicrosecond);

// Points, polygons and corner handles spread over the picture, all with an effect.
void BM_FindAnchorAtOverAThousandAnchors(benchmark::State& state) {
  MainWindow w(1280, 720);
  if (!w.ready()) return state.SkipWithError("no display");
  Component::PreviewVideoControl& video = w.client->picture.video;
  video.imageRect = {0, 0, 1280, 720};
  const auto effect = std::make_shared<Publisher>();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-1, 1);
  constexpr int32_t kinds[] = {4, 5, 6, 7, 8, 9};
  for (int32_t i = 0; i < 1000; ++i) {
    const int32_t kind = kinds[i % 6];
    Anchor::AnchorItem& item = video.items.emplace_back(kind, 0x8000, nullptr, effect, static_cast<uint32_t>(i));
    const float x = place(random), y = place(random);
    if (kind == 9) {
      item.points = {{x, y}, {x + 0.05f, y}, {x + 0.05f, y + 0.05f}, {x, y + 0.05f}};
    } else if (kind == 4 || kind == 5) {
      item.points = {{x, y}, {x + 0.05f, y}, {x, y + 0.05f}};
    } else {
      item.points = {{x, y}};
    }
  }
  video.layoutAnchors();
  int32_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(video.findAnchorAt(640 + (n % 64), 360 + (n % 32)));
    ++n;
  }
}
BENCHMARK(BM_FindAnchorAtOverAThousandAnchors)->Unit(benchmark::kMicrosecond);

}  // namespace
