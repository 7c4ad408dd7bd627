// The editing paths that walk whole layers: closing the gaps after a cut (every object behind the
// cut moves, each with its undo record) and finding where a pasted list fits on busy layers.
#include <benchmark/benchmark.h>

#include "project/Object.h"
#include "project/ObjectList.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"

namespace {

constexpr int32_t kLayers = 100;
constexpr int32_t kPerLayer = 100;

// 100 layers of 100 objects, each 9 frames long with a gap of one.
std::shared_ptr<Edit::Scene> makeScene() {
  auto scene = std::make_shared<Edit::Scene>(0, 0);
  for (int32_t layer = 0; layer < kLayers; ++layer) {
    for (int32_t i = 0; i < kPerLayer; ++i) scene->cloneObject(layer, i * 10, i * 10 + 8);
  }
  scene->relayoutObjects();
  return scene;
}

// A close-gaps cut of the first frame of every layer: all 10,000 objects move left, each with its
// update record, and the scope's relayout sorts nothing new.
void BM_CloseGapsOnEveryLayer(benchmark::State& state) {
  System::Singleton<Undo::UndoService> undo;
  const std::shared_ptr<Edit::Scene> scene = makeScene();
  Edit::UpdateSection::FrameRangeList ranges;
  for (int32_t layer = 0; layer < kLayers; ++layer) ranges[layer] = {{-1, -1}};
  for (auto _ : state) {
    Edit::UpdateSection scope(scene, nullptr);
    scope.relayout = true;
    scope.beginUndo();
    scope.removeFrameRanges(ranges);
  }
  state.SetItemsProcessed(state.iterations() * kLayers * kPerLayer);
}
BENCHMARK(BM_CloseGapsOnEveryLayer)->Unit(benchmark::kMillisecond);

// A list of one object per layer over ten layers, pasted at frame 0 of a scene whose layers are
// full: each attempt moves the offset behind one object, until it lies behind the last ones.
void BM_PastePlacementSearch(benchmark::State& state) {
  const std::shared_ptr<Edit::Scene> scene = makeScene();
  Edit::ObjectList list;
  for (int32_t layer = 0; layer < 10; ++layer) {
    auto copy = std::make_shared<Edit::Object>(nullptr);
    copy->layer = layer;
    copy->end = 20;
    list.objects.push_back(std::move(copy));
  }
  for (auto _ : state) {
    list.getBounds();
    int64_t frameOffset = 0;
    int32_t attempts = 0;
    while (!list.canPlaceAt(*scene, 0, frameOffset)) ++attempts;
    list.layerExtents.clear();
    benchmark::DoNotOptimize(attempts);
  }
}
BENCHMARK(BM_PastePlacementSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
