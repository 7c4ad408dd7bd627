// The model paths every edit and every rendered frame takes: the relayout that closes an update
// scope on a scene of 10,000 objects, the object lookup at a frame, and opening a read scope.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace {

constexpr int32_t kLayers = 100;
constexpr int32_t kPerLayer = 100;

// 100 layers of 100 objects, each 9 frames long with a gap of one.
std::unique_ptr<Edit::Scene> makeScene(int32_t layers, int32_t perLayer) {
  auto scene = std::make_unique<Edit::Scene>(0, 0);
  for (int32_t layer = 0; layer < layers; ++layer) {
    for (int32_t i = 0; i < perLayer; ++i) scene->cloneObject(layer, i * 10, i * 10 + 8);
  }
  scene->relayoutObjects();
  return scene;
}

// Every list out of order, as after a command that moved every object.
void BM_RelayoutEveryLayerShuffled(benchmark::State& state) {
  auto scene = makeScene(kLayers, kPerLayer);
  std::mt19937 random(1);
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& entry : scene->layers) {
      std::shuffle(entry->objects.begin(), entry->objects.end(), random);
      entry->orderDirty = entry->rangesDirty = true;
    }
    state.ResumeTiming();
    scene->relayoutObjects();
    benchmark::DoNotOptimize(scene->lastFrame);
  }
  state.SetItemsProcessed(state.iterations() * kLayers * kPerLayer);
}
BENCHMARK(BM_RelayoutEveryLayerShuffled)->Unit(benchmark::kMicrosecond);

// The common edit: one object moved to another layer.
void BM_RelayoutOneObjectMoved(benchmark::State& state) {
  auto scene = makeScene(kLayers, kPerLayer);
  int32_t from = 0;
  for (auto _ : state) {
    const std::shared_ptr<Edit::Object> object = scene->layers[from]->objects.back();
    const int32_t to = (from + 1) % kLayers;
    scene->moveObjectToLayer(object, to);
    object->start = object->end = 2000 + from;  // past every other object of its new layer
    scene->relayoutObjects();
    from = to;
  }
}
BENCHMARK(BM_RelayoutOneObjectMoved)->Unit(benchmark::kMicrosecond);

void BM_ObjectAtFrame(benchmark::State& state) {
  auto scene = makeScene(1, static_cast<int32_t>(state.range(0)));
  const Edit::LayerEntry& entry = scene->layerEntry(0);
  std::mt19937 random(2);
  std::vector<int32_t> frames(4096);
  for (int32_t& f : frames) f = static_cast<int32_t>(random() % (state.range(0) * 10));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(entry.objectAtFrame(frames[i++ & 4095]).get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectAtFrame)->Arg(100)->Arg(10000);

void BM_ReadSectionOpenClose(benchmark::State& state) {
  Edit::EditService service;
  service.currentScene = std::make_shared<Edit::Scene>(0, 0);
  for (auto _ : state) {
    Edit::ReadSection read = service.getReadSection();
    benchmark::DoNotOptimize(read.scene.get());
  }
}
BENCHMARK(BM_ReadSectionOpenClose);

}  // namespace
