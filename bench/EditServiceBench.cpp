// What the edit service does on every key press and click: a custom cursor move by its text (held
// down, it repeats at the keyboard rate while the previews follow), and selecting and clearing many
// objects (a rubber-band selection over a full timeline).
#include <benchmark/benchmark.h>

#include "foundation/EventService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace {

void fillScene(Edit::Scene& scene, int32_t layers, int32_t perLayer) {
  for (int32_t layer = 0; layer < layers; ++layer) {
    for (int32_t i = 0; i < perLayer; ++i) scene.cloneObject(layer, i * 10, i * 10 + 8);
  }
  scene.relayoutObjects();
}

void BM_MoveCursorByText(benchmark::State& state) {
  System::Singleton<Event::EventService> events;
  Edit::EditService service;
  fillScene(*service.currentScene, 10, 1000);
  const std::wstring text = state.range(0) == 0 ? L"5f" : L"1.5";
  int32_t direction = 1;
  for (auto _ : state) {
    service.moveCursorByText(text, direction);
    direction = -direction;
    benchmark::DoNotOptimize(service.currentScene->cursorFrame);
  }
}
BENCHMARK(BM_MoveCursorByText)->Arg(0)->Arg(1);

void BM_SelectAndClearEveryObject(benchmark::State& state) {
  System::Singleton<Event::EventService> events;
  Edit::EditService service;
  Edit::Scene& scene = *service.currentScene;
  fillScene(scene, 100, 100);
  std::vector<std::shared_ptr<Edit::Object>> objects;
  for (const auto& entry : scene.layers) objects.insert(objects.end(), entry->objects.begin(), entry->objects.end());
  for (auto _ : state) {
    for (const auto& o : objects) service.selectObject(o, false);
    service.clearSelection(true);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}
BENCHMARK(BM_SelectAndClearEveryObject)->Unit(benchmark::kMicrosecond);

}  // namespace
