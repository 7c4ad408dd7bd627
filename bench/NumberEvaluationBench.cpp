// Evaluating number items is the hottest path of rendering: every parameter of every object on
// every frame. Each run evaluates 1,000,000 items (100 objects with 100 items each, over 100
// frames) on one movement; the threaded runs share the items as the render workers do.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "foundation/Text.h"

namespace {

constexpr int kObjects = 100;
constexpr int kItemsPerObject = 99;  // 33 X/Y/Z groups
constexpr int kFrames = 100;

struct ObjectItems {
  std::shared_ptr<Effect::TimelineObject> object = std::make_shared<Effect::TimelineObject>();
  Effect::EffectItemList owner;
  std::vector<std::unique_ptr<Effect::EffectItemNumber>> items;
  std::vector<std::unique_ptr<Effect::EffectItemNumberGroup>> groups;
};

// Built once per movement and then only read, as the model is during a render.
struct Workload {
  std::vector<ObjectItems> objects;

  explicit Workload(const Effect::MovementBase& movement) : objects(kObjects) {
    uint32_t seed = 12345;
    for (int o = 0; o < kObjects; ++o) {
      ObjectItems& entry = objects[o];
      entry.object->start = o * 10;
      entry.object->end = o * 10 + kFrames;
      entry.object->sectionOffsets = {20, 45, 70};
      entry.object->layer = o % 20;
      for (int g = 0; g < kItemsPerObject / 3; ++g) {
        std::vector<Effect::EffectItemNumber*> members;
        for (const wchar_t* label : {L"X", L"Y", L"Z"}) {
          auto item = std::make_unique<Effect::EffectItemNumber>(entry.owner, label, 0, -10000, 10000, 0.1);
          item->movement = &movement;
          if (movement.singleSectionSetting == 2) item->flags = Effect::EffectItemNumber::kIgnoreSections;
          item->resizeValues(static_cast<int32_t>(entry.object->sectionOffsets.size()) + 2);
          for (int32_t& v : item->values)
            v = static_cast<int32_t>((seed = seed * 1664525u + 1013904223u) >> 16) - 32768;
          members.push_back(item.get());
          entry.items.push_back(std::move(item));
        }
        entry.groups.push_back(std::make_unique<Effect::EffectItemNumberGroup>(entry.owner, L"XYZ", members));
      }
    }
  }
};

void evaluate(benchmark::State& state, const Effect::MovementBase* movement) {
  static std::unique_ptr<Workload> workload;
  static const Effect::MovementBase* built = nullptr;
  if (state.thread_index() == 0 && built != movement) {
    workload = std::make_unique<Workload>(*movement);
    built = movement;
  }
  // Threads wait at the start of the loop until the first thread has built the workload.
  for (auto _ : state) {
    double sum = 0;
    for (const ObjectItems& entry : workload->objects) {
      Effect::EffectContext context;
      context.object = entry.object;
      context.layer = entry.object->layer;
      for (int f = 0; f <= kFrames - 1; ++f) {
        context.frame = entry.object->start + f;
        context.time = context.frame;
        context.position = Effect::EffectTimePosition::atTime(*entry.object, context.frame, context.time);
        for (const auto& item : entry.items) sum += item->getValue(context);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kObjects * kItemsPerObject * kFrames);
}

int registerAll() {
  for (const auto& movement : Effect::builtinMovements()) {
    const std::string name = "BM_EvaluateNumber/" + System::toNarrow(movement->name);
    benchmark::RegisterBenchmark(name.c_str(), evaluate, movement.get())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/threads").c_str(), evaluate, movement.get())
        ->Unit(benchmark::kMillisecond)
        ->Threads(4)
        ->UseRealTime();
  }
  return 0;
}
const int registered = registerAll();

}  // namespace
