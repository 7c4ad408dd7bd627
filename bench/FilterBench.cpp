#include <benchmark/benchmark.h>

#include <functional>
#include <type_traits>
#include <memory>

#include "bench/GpuBenchServices.h"
#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effects/filters/BasicTransform.h"
#include "effects/filters/BlurFilter.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/ColorFilters.h"
#include "effects/filters/KeyFilters.h"
#include "effects/filters/MosaicFilters.h"
#include "effects/filters/NoiseFilters.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"

// The filters on a 1920 x 1080 opaque picture, one row a filter at its default items (further
// filters add their rows), and the blur's paths. Each iteration waits for the GPU to finish;
// nothing is read back.
namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

struct FilterRun {
  FilterRun() {
    GpuBench::d3d();
    scene.width = kWidth;
    scene.height = kHeight;
    object->end = 99;
    context.scene = &scene;
    context.setCurrentObject(object);
    picture = std::make_shared<Media::ResourceBuffer>(kWidth, kHeight);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    picture->clear(color);
  }
  void run(benchmark::State& state, Effect::EffectBase& filter) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    const double cpu0 = GpuBench::processCpuMs();
    for (auto _ : state) {
      Render::RenderObject c = context;
      std::shared_ptr<Media::ResourceBuffer> result = filter.filterVideo(c, picture);
      benchmark::DoNotOptimize(result.get());
      (void)d3d.context->finish();
    }
    GpuBench::cpuPerFrame(state, cpu0);
    GpuBench::perFrame(state);
  }
  Edit::Scene scene{0, 0};
  std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(nullptr);
  Render::RenderObject context;
  std::shared_ptr<Media::ResourceBuffer> picture;
};

template <typename T>
void BM_FilterAtDefaults(benchmark::State& state) {
  FilterRun run;
  T filter;
  filter.createResource();
  run.run(state, filter);
}
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BokashiFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BokehFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BlurFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BlurDirectionFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BorderBlurFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BasicMove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BasicScale)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BasicAlpha)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BasicAngle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BasicExpand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BasicRotate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BasicInvert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::ColorFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::GradationFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::MonochromeFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::ExpandedColorFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::LuminanceKeyFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::ColorShiftFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::MosaicFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::NoiseReductionFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::DeinterlaceFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The keys and the conversion at their defaults with a colour set (green, the conversion to white);
// "境界補正" as given: the stress rows (no target) are the chroma key at 8 (289 taps) and the colour
// key at 80 (161 x 161).
template <typename T>
void setKeyColour(T& filter) {
  if constexpr (std::is_same_v<T, Effect::ColorChangeFilter>) {
    filter.before.none = false;
    filter.before.green = 255;
  } else {
    filter.keyColor.none = false;
    filter.keyColor.green = 255;
  }
}

template <typename T>
void BM_KeyWithColour(benchmark::State& state) {
  FilterRun run;
  Effect::BuiltinEffectTable table;
  table.provide<Effect::ChromaKeyFilter>(L"クロマキー");
  System::Singleton<Effect::EffectService> effects(table);
  T filter;
  filter.createResource();
  setKeyColour(filter);
  filter.border.setValue(static_cast<double>(state.range(0)), 0);
  run.run(state, filter);
}
BENCHMARK_TEMPLATE(BM_KeyWithColour, Effect::ChromaKeyFilter)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_KeyWithColour, Effect::ColorChangeFilter)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_KeyWithColour, Effect::ColorKeyFilter)->Arg(1)->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime();

// "ノイズ" at its defaults reads the registry's noise tables.
void BM_NoiseAtDefaults(benchmark::State& state) {
  FilterRun run;
  System::Singleton<Media::Direct2DService> direct2D;
  System::Singleton<Media::GraphicsResourceRegistry> registry;
  Effect::NoiseFilter filter;
  filter.createResource();
  run.run(state, filter);
}
BENCHMARK(BM_NoiseAtDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();

// "ノイズ除去" at "範囲" 8: 289 taps a pixel (no target; the taps grow with the item).
void BM_NoiseReductionRange8(benchmark::State& state) {
  FilterRun run;
  Effect::NoiseReductionFilter filter;
  filter.createResource();
  filter.range.setValue(8, 0);
  run.run(state, filter);
}
BENCHMARK(BM_NoiseReductionRange8)->Unit(benchmark::kMillisecond)->UseRealTime();

// "ぼかし" keeping the size: range 5 and 99 on the pixel passes, 100 and 1000 on the running sums
// (about equal: their cost does not depend on the radius), and the light blur.
void BM_BlurFixed(benchmark::State& state) {
  FilterRun run;
  Effect::BokashiFilter filter;
  filter.createResource();
  filter.fixedSize.value = true;
  filter.range.setValue(static_cast<double>(state.range(0)), 0);
  filter.light.setValue(static_cast<double>(state.range(1)), 0);
  run.run(state, filter);
}
BENCHMARK(BM_BlurFixed)
    ->ArgNames({"range", "light"})
    ->Args({5, 0})
    ->Args({99, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({5, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
