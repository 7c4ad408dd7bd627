// The timeline window at 1920x1080 over a scene of 100 layers of 100 objects each (names, section
// points, some waveforms): one step of the frame scroll and one zoom step around the cursor, each
// repainting the ruler, the bars, the headers that show and the object rows into the main window's
// back buffer; the whole window at the default zoom and with the whole scene in view; the object
// area's hit test. Needs an X display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "UiBenchWindow.h"
#include "effect/EffectBase.h"
#include "effect/EffectContext.h"
#include "foundation/EventService.h"
#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "graphics/AudioBuffer.h"
#include "graphics/Direct2DService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "project/EffectLookup.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int32_t kLayers = 100, kPerLayer = 100, kObjectFrames = 300;

// An effect of the bench registry: a video or an audio input, or their outputs. The audio input
// has a waveform of one point per frame.
class BenchEffect final : public Effect::EffectBase {
 public:
  BenchEffect(const wchar_t* name, Effect::EffectKind kind, Effect::EffectMedia media)
      : EffectBase(name, kind, media, static_cast<Effect::EffectMenuClass>(media)) {
    if (kind == Effect::EffectKind::Input && media == Effect::EffectMedia::Audio) {
      wave = std::make_shared<Media::WaveformBuffer>();
      constexpr uint32_t points = 30000;
      wave->data.allocMemory(points * 2);
      wave->data.setSize(points * 2);
      auto* bytes = static_cast<uint8_t*>(wave->data.data());
      for (uint32_t i = 0; i < points; ++i) {
        bytes[i * 2] = static_cast<uint8_t>(128 - (i * 7) % 100);
        bytes[i * 2 + 1] = static_cast<uint8_t>(128 + (i * 13) % 100);
      }
      wave->pairCount = static_cast<int32_t>(points);
    }
  }
  std::shared_ptr<Effect::EffectBase> create() const override {
    auto copy = std::make_shared<BenchEffect>(name, kind, media);
    copy->wave = wave;
    return copy;
  }
  std::shared_ptr<Media::WaveformBuffer> getWaveform(Effect::EffectContext&) override { return wave; }
  float getWaveformPosition(Effect::EffectContext& context) override {
    return static_cast<float>(context.time - context.object->start);
  }

  std::shared_ptr<Media::WaveformBuffer> wave;
};

class BenchLookup final : public Edit::EffectLookup {
 public:
  const Effect::EffectBase& findEffect(const std::wstring& name) override {
    const auto it = prototypes_.find(name);
    if (it == prototypes_.end()) throw System::makeException("Effect::EffectService::findEffect", "not found effect.");
    return *it->second;
  }
  const Effect::EffectBase& getOutputEffect(const Effect::EffectBase& input) override {
    return input.media == Effect::EffectMedia::Audio ? audioOut_ : videoOut_;
  }
  const Effect::EffectBase* getRequiredInput(const Effect::EffectBase&) override { return nullptr; }
  const Effect::EffectBase* getDefaultOutput(const Effect::EffectBase&) override { return nullptr; }
  void applyDefaultValues(const Effect::EffectBase&, Effect::EffectBase&) override {}
  void copyItemData(Effect::EffectBase&, const Effect::EffectBase&) override {}

 private:
  BenchEffect figure_{L"図形", Effect::EffectKind::Input, Effect::EffectMedia::Video};
  BenchEffect sound_{L"音声ファイル", Effect::EffectKind::Input, Effect::EffectMedia::Audio};
  BenchEffect videoOut_{L"標準描画", Effect::EffectKind::Output, Effect::EffectMedia::Video};
  BenchEffect audioOut_{L"音声再生", Effect::EffectKind::Output, Effect::EffectMedia::Audio};
  std::map<std::wstring, const Effect::EffectBase*> prototypes_{
      {figure_.name, &figure_}, {sound_.name, &sound_}, {videoOut_.name, &videoOut_}, {audioOut_.name, &audioOut_}};
};

// Installed before the services come and removed after they go.
struct InstalledLookup {
  InstalledLookup() { Edit::EffectLookup::install(&lookup); }
  ~InstalledLookup() { Edit::EffectLookup::install(nullptr); }
  InstalledLookup(const InstalledLookup&) = delete;
  InstalledLookup& operator=(const InstalledLookup&) = delete;
  BenchLookup lookup;
};

struct TimelineWindow : InstalledLookup, UiBenchServices {
  TimelineWindow()
      : UiBenchServices("Window.edit", {{"TimeGaugeHeight", "32"}, {"LayerHeaderWidth", "100"}, {"LayerHeight", "32"}},
                        kWidth, kHeight) {
    if (!edit) return;
    Window::WindowService& s = **service;
    Edit::Scene& scene = *(*edit)->currentScene;
    for (int32_t layer = 0; layer < kLayers; ++layer) {
      const wchar_t* effect = layer % 10 == 4 ? L"音声ファイル" : L"図形";
      for (int32_t i = 0; i < kPerLayer; ++i) {
        const int32_t start = i * kObjectFrames;
        const std::shared_ptr<Edit::Object> object =
            scene.createObject(effect, layer, start, start + kObjectFrames - 11);
        if (i % 3 == 0) object->name = L"オブジェクト " + std::to_wstring(layer) + L"-" + std::to_wstring(i);
        if (i % 4 == 0) object->sectionOffsets = {50, 120, 200};
      }
      if (layer % 7 == 3) scene.layers[static_cast<size_t>(layer)]->layer->lock = true;
      if (layer % 5 == 2) scene.layers[static_cast<size_t>(layer)]->layer->hide = true;
    }
    scene.relayoutObjects();
    timeline.emplace();
    s.updateLayout();
    (*timeline)->refreshAll();
  }
  ~TimelineWindow() { timeline.reset(); }
  bool ready() const { return timeline.has_value(); }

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

// The object area alone with the whole scene in view: at most one object per pixel and row.
void BM_ObjectAreaWholeScenePaint(benchmark::State& state) {
  TimelineWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::EditComponent& t = **w.timeline;
  Window::WindowService& s = **w.service;
  t.setZoomAtFrame(Edit::FrameZoom(600), 0, true);
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  for (auto _ : state) t.layerObjects.paint();
}
BENCHMARK(BM_ObjectAreaWholeScenePaint)->Unit(benchmark::kMicrosecond);

// One frame step of a press moving 1,000 selected objects (ten whole layers): the collision search,
// the model change in its scope and the repaint of the rows.
void BM_ObjectAreaMoveSelectionStep(benchmark::State& state) {
  TimelineWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::EditComponent& t = **w.timeline;
  Window::WindowService& s = **w.service;
  Edit::Scene& scene = *t.scene();
  // Ten unlocked layers from layer 1 on (locked ones cannot be selected).
  for (int32_t layer = 1; scene.selection.objects.size() < 1000 && layer < kLayers; ++layer) {
    for (const auto& o : scene.layers[static_cast<size_t>(layer)]->objects) scene.selection.add(scene, o);
  }
  Component::EditLayerObjectControl& area = t.layerObjects;
  const int32_t y = (1 - scene.displayLayer) * area.rowHeight() + area.rowHeight() / 2;
  area.onMouseMove(150, y);
  area.onLeftDown(150, y);
  state.counters["objects"] = static_cast<double>(scene.selection.objects.size());
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  int32_t step = 1;
  for (auto _ : state) {
    area.moveSelection(0, step);
    step = -step;
  }
  area.onPressCancelled();
}
BENCHMARK(BM_ObjectAreaMoveSelectionStep)->Unit(benchmark::kMicrosecond);

// The hover's hit test: the object and its part under points across the rows.
void BM_ObjectAreaHitTest(benchmark::State& state) {
  TimelineWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::EditComponent& t = **w.timeline;
  int32_t x = 0, y = 0, found = 0;
  for (auto _ : state) {
    if (const std::shared_ptr<Edit::Object> o = t.layerObjects.hitObject(x, y)) {
      found += t.layerObjects.hitPart(*o, x).part;
    }
    x = (x + 37) % 1800;
    y = (y + 13) % 1000;
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_ObjectAreaHitTest)->Unit(benchmark::kNanosecond);

}  // namespace
