// The object list docked over a 1920x1080 main window with an object on each of 100 layers: the
// refresh of a cursor step (the rows re-bound to the objects at the new frame, laid out and
// painted) and the rebuild when the number of listed objects changes. Needs an X display (run
// under xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "UiBenchWindow.h"
#include "effect/EffectBase.h"
#include "platform/window/MainLoop.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/tools/ObjectListComponent.h"

namespace {

constexpr int32_t kWidth = 400, kHeight = 360, kLayers = 100;

class BenchEffect final : public Effect::EffectBase {
 public:
  BenchEffect(const wchar_t* name, Effect::EffectKind kind, Effect::EffectMedia media)
      : EffectBase(name, kind, media, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override {
    return std::make_shared<BenchEffect>(name, kind, media);
  }
};

struct ObjectListWindow : UiBenchServices {
  ObjectListWindow() : UiBenchServices("Window.object.list", {{"ListItemHeight", "24"}}, kWidth, kHeight) {
    if (!edit) return;
    Edit::Scene& scene = *(*edit)->currentScene;
    // Two objects a layer, frames 0-9 and 10-19: each cursor step between them re-binds every row.
    for (int32_t layer = 0; layer < kLayers; ++layer) {
      for (int32_t start : {0, 10}) {
        auto object = scene.cloneObject(layer, start, start + 9);
        const bool filter = layer % 4 == 3;
        object->effects.push_back(std::make_shared<BenchEffect>(
            filter ? L"ぼかし" : L"図形", filter ? Effect::EffectKind::Filter : Effect::EffectKind::Input,
            Effect::EffectMedia::Video));
        if (!filter) {
          object->effects.push_back(
              std::make_shared<BenchEffect>(L"標準描画", Effect::EffectKind::Output, Effect::EffectMedia::Video));
        }
      }
    }
    scene.relayoutObjects();
    list.emplace();
    (*service)->updateLayout();
  }
  ~ObjectListWindow() { list.reset(); }
  bool ready() const { return list.has_value() && !(*list)->hidden(); }

  std::optional<System::Singleton<Component::ObjectListComponent>> list;
};

// A cursor step of playback: the same number of rows, each showing the object at the new frame.
void BM_ObjectListCursorStep(benchmark::State& state) {
  ObjectListWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Edit::Scene& scene = *(*w.edit)->currentScene;
  Window::WindowService& s = **w.service;
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  int32_t frame = 0;
  for (auto _ : state) {
    frame = frame == 5 ? 15 : 5;
    scene.cursorFrame = frame;
    (*w.list)->refresh();
  }
  state.counters["rows"] = static_cast<double>((*w.list)->list.items.size());
}
BENCHMARK(BM_ObjectListCursorStep)->Unit(benchmark::kMicrosecond);

// The filter objects switched off and on: the rows are built anew each time, and the replaced
// ones freed by the task that follows.
void BM_ObjectListRebuild(benchmark::State& state) {
  ObjectListWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::ObjectListComponent& list = **w.list;
  Window::WindowService& s = **w.service;
  for (auto _ : state) {
    {
      Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
      list.DisplayFilterObject = list.DisplayFilterObject != 0 ? 0 : 1;
      list.refresh();
    }
    Platform::MainLoop::iterate(false);
  }
}
BENCHMARK(BM_ObjectListRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
