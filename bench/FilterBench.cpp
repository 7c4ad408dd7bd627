#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <type_traits>

#include "bench/FilterBenchSupport.h"
#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effect/MovementCatalog.h"
#include "effect/ReferenceImageSource.h"
#include "effects/filters/BasicTransform.h"
#include "effects/filters/BlurFilter.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/ClipFilter.h"
#include "effects/filters/ColorFilters.h"
#include "effects/filters/CompositeFilter.h"
#include "effects/filters/DisplacementFilter.h"
#include "effects/filters/DistortFilter.h"
#include "effects/filters/EdgeFilter.h"
#include "effects/filters/KeyFilters.h"
#include "effects/filters/LightFilter.h"
#include "effects/filters/LoopFilter.h"
#include "effects/filters/MaskFilter.h"
#include "effects/filters/MosaicFilters.h"
#include "effects/filters/NoiseFilters.h"
#include "effects/filters/RasterFilter.h"
#include "effects/filters/ResizeFilter.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/MotionBlurFilter.h"
#include "foundation/Singleton.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"
#include "render/RenderVideoWorker.h"

// The filters on a 1920 x 1080 opaque picture, one row a filter at its default items (further
// filters add their rows), and the blur's paths. Each iteration waits for the GPU to finish;
// nothing is read back.
namespace {

using FilterBench::FilterRun;
using FilterBench::kHeight;
using FilterBench::kWidth;

// What the filters that blur, wipe or mask reach: the registered blur and clipping filters, the
// transition list and the mask pictures; made once for the run.
struct FilterServices {
  FilterServices() {
    // The 2D service first, as the program makes them: the GPU service hands it its image factory.
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    GpuBench::d3d();
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
    table.provide<Effect::BokashiFilter>(L"ぼかし");
    table.provide<Effect::BlurFilter>(L"放射ブラー");
    table.provide<Effect::LineClipFilter>(L"斜めクリッピング");
    table.provide<Effect::AngleClipFilter>(L"扇クリッピング");
    table.provide<Effect::ChromaKeyFilter>(L"クロマキー");
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
    Effect::ReferenceImageSource::install(&masks);
  }
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
  FilterBench::WhiteMasks masks;
};

void filterServices() { static FilterServices services; }

template <typename T>
void BM_FilterAtDefaults(benchmark::State& state) {
  filterServices();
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
  filterServices();
  FilterRun run;
  T filter;
  filter.createResource();
  setKeyColour(filter);
  filter.border.setValue(static_cast<double>(state.range(0)), 0);
  run.run(state, filter);
}
BENCHMARK_TEMPLATE(BM_KeyWithColour, Effect::ChromaKeyFilter)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_KeyWithColour, Effect::ColorChangeFilter)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_KeyWithColour, Effect::ColorKeyFilter)
    ->Arg(1)
    ->Arg(80)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "ノイズ" at its defaults reads the registry's noise tables.
void BM_NoiseAtDefaults(benchmark::State& state) {
  filterServices();
  FilterRun run;
  Effect::NoiseFilter filter;
  filter.createResource();
  run.run(state, filter);
}
BENCHMARK(BM_NoiseAtDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();

// "放射ブラー" across "範囲" up to its largest value 80, where the picture grows five times each
// way (a stress row there, not a frame budget): the one-pass and the stepped cost side by side.
void BM_RadialBlurRange(benchmark::State& state) {
  filterServices();
  FilterRun run;
  Effect::BlurFilter filter;
  filter.createResource();
  filter.range.setValue(static_cast<double>(state.range(0)), 0);
  run.run(state, filter);
}
BENCHMARK(BM_RadialBlurRange)
    ->ArgName("range")
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(30)
    ->Arg(40)
    ->Arg(60)
    ->Arg(80)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "ノイズ" changing through time ("変化速度" 10): every frame interpolates its lattice anew.
void BM_NoiseChanging(benchmark::State& state) {
  filterServices();
  FilterRun run;
  Effect::NoiseFilter filter;
  filter.createResource();
  filter.changeSpeed.setValue(10, 0);
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  const double cpu0 = GpuBench::processCpuMs();
  double frame = 0;
  for (auto _ : state) {
    Render::RenderObject c = run.context;
    c.time = frame;
    c.frame = static_cast<int32_t>(frame);
    frame = frame >= 98 ? 0 : frame + 1;
    std::shared_ptr<Media::ResourceBuffer> result = filter.filterVideo(c, run.picture);
    benchmark::DoNotOptimize(result.get());
    (void)d3d.context->finish();
  }
  GpuBench::cpuPerFrame(state, cpu0);
  GpuBench::perFrame(state);
}
BENCHMARK(BM_NoiseChanging)->Unit(benchmark::kMillisecond)->UseRealTime();

// "ノイズ除去" at "範囲" 8: 289 taps a pixel (no target; the taps grow with the item).
void BM_NoiseReductionRange8(benchmark::State& state) {
  filterServices();
  FilterRun run;
  Effect::NoiseReductionFilter filter;
  filter.createResource();
  filter.range.setValue(8, 0);
  run.run(state, filter);
}
BENCHMARK(BM_NoiseReductionRange8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::RippleFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::PolarFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::ResizeFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::RasterFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::QuakeFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::ImageLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
// The map is the installed white figure at its 200-pixel size, blurred by the registered blur.
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::DisplacementFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The second picture of the frame and composite filters: a 1920 x 1080 image (what the image cache
// hands out for a 1080p PNG, decoded once).
class HeldSource final : public Effect::ReferenceImageSource {
 public:
  explicit HeldSource(std::shared_ptr<Media::ResourceBuffer> held) : image(std::move(held)) {}
  std::shared_ptr<Media::ResourceBuffer> getMaskImage(const Effect::EffectItemMaskSelect&, const Effect::EffectContext&,
                                                      int32_t, int32_t) override {
    return image->clone();
  }
  void requestMaskImage(const Effect::EffectItemMaskSelect&, const Effect::EffectContext&) override {}
  std::shared_ptr<Media::ResourceBuffer> getMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&,
                                                       bool) override {
    return image;
  }
  void requestMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&, bool) override {}
  std::shared_ptr<Media::ResourceBuffer> image;
};

template <typename T>
void BM_FilterWithSource(benchmark::State& state) {
  filterServices();
  FilterRun run;
  auto source = std::make_shared<Media::ResourceBuffer>(kWidth, kHeight);
  const float color[4] = {0.5f, 0.25f, 0.5f, 1};
  source->clear(color);
  HeldSource held(source);
  Effect::ReferenceImageSource* const previous = Effect::ReferenceImageSource::current();
  Effect::ReferenceImageSource::install(&held);
  T filter;
  filter.createResource();
  if constexpr (std::is_same_v<T, Effect::FrameLineFilter>) {
    filter.pattern.path = L"/pattern.png";
  } else {
    filter.image.path = L"/source.png";
  }
  run.run(state, filter);
  Effect::ReferenceImageSource::install(previous);
}
BENCHMARK_TEMPLATE(BM_FilterWithSource, Effect::FrameLineFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterWithSource, Effect::ImageComposite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filters that draw parts of the object themselves, with their part draws through the
// standard drawing into a frame: the loop's individual tiles (2 x 2 of the picture) and the
// divide at its defaults (10 x 10 pieces).
template <typename T>
void BM_PartsDrawn(benchmark::State& state) {
  filterServices();
  FilterRun run;
  Media::RenderBuffer frame;
  auto filter = std::make_shared<T>();
  filter->createResource();
  if constexpr (std::is_same_v<T, Effect::ImageLoop>) {
    filter->individual.value = true;
    filter->across.setValue(2, 0);
    filter->down.setValue(2, 0);
  }
  run.drawPartsInto(frame, filter);
  run.run(state, *filter);
}
BENCHMARK_TEMPLATE(BM_PartsDrawn, Effect::ImageLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_PartsDrawn, Effect::ObjectDivide)->Unit(benchmark::kMillisecond)->UseRealTime();

// "リサイズ" scaling up and down along both axes (the resampling of a frame for the video output
// takes the same passes).
void BM_ResizeScale(benchmark::State& state) {
  FilterRun run;
  Effect::ResizeFilter filter;
  filter.zoom.setValue(static_cast<double>(state.range(0)), 0);
  run.run(state, filter);
}
BENCHMARK(BM_ResizeScale)->ArgName("zoom")->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

// "ラスター" where its span is widest: up to 2 A + 1 taps a pixel at amplitude 2000 and a
// wavelength of 4 (a stress row, not a frame budget).
void BM_RasterWide(benchmark::State& state) {
  FilterRun run;
  Effect::RasterFilter filter;
  filter.createResource();
  filter.amplitude.setValue(2000, 0);
  filter.wavelength.setValue(4, 0);
  run.run(state, filter);
}
BENCHMARK(BM_RasterWide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// "モーションブラー" in whole frame renders of a 1080p scene with one object of a 1080p picture
// moving across it, frame after frame (no restart): "分解能" n re-renders the object's chain n
// times a frame, each with an offscreen draw and a blend into the accumulation image, then draws
// that image. Not held to a frame's time by its algorithm; n 1 shows the fixed cost.
void BM_MotionBlurFrame(benchmark::State& state) {
  GpuBench::d3d();
  System::Singleton<Cache::CacheService> caches;
  Edit::Project project;
  Edit::ModelLock lock;
  Edit::Scene& scene = *project.findOrCreateScene(0);
  scene.width = kWidth;
  scene.height = kHeight;
  auto picture = std::make_shared<Media::ResourceBuffer>(kWidth, kHeight);
  const float color[4] = {0.25f, 0.5f, 0.75f, 1};
  picture->clear(color);
  auto output = std::make_shared<Effect::VideoOutput>();
  auto blur = std::make_shared<Effect::MotionBlurFilter>();
  blur->resolution.setValue(static_cast<double>(state.range(0)), 0);
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->end = 25000;
  object->effects = {std::make_shared<GpuBench::PictureInput>(picture), output, blur};
  scene.ensureLayer(0);
  scene.layers[0]->objects.push_back(object);
  scene.layers[0]->orderDirty = scene.layers[0]->rangesDirty = true;
  scene.relayoutObjects();
  output->x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *object);
  output->x.setValue(0, 0);
  output->x.setValue(100000, 1);  // 4 pixels a frame
  {
    FilterBench::FrameRender frames(project, lock);
    int32_t frame = 0;
    for (; frame < 2; ++frame) frames.render(frame);
    const double cpu0 = GpuBench::processCpuMs();
    for (auto _ : state) frames.render(frame++);
    GpuBench::cpuPerFrame(state, cpu0);
    GpuBench::perFrame(state);
  }
  project.clear();
}
BENCHMARK(BM_MotionBlurFrame)->ArgName("n")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::ClipFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::LineClipFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::AngleClipFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::MaskFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::FadeFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::EdgeFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BevelFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::DropShadowFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::ShapeFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
// By its algorithm "縁取り" takes (2 size + 1)^2 = 121 alpha loads a pixel at the default size:
// printed without a target.
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BorderFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::DiffusionFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::LightFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
// By their algorithms these cannot keep to a frame's time and are printed without a target: "発光"
// runs four blurs and adds on a canvas grown 250 px a side, "閃光" a radial blur of about 2,200
// samples a pixel (four stepped passes of up to 8) on a canvas four times the size each way,
// "グロー" up to 2 "拡散" samples a pixel for each streak.
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::BloomFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
// One frame takes seconds here: one iteration.
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::FlashFilter)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_FilterAtDefaults, Effect::GlowFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// "ワイプ" half way through its fade-in (0.25 s at 30 fps), which builds and applies the mask.
void BM_WipeMidProgress(benchmark::State& state) {
  filterServices();
  FilterRun run;
  run.context.time = 7.5;
  run.context.frame = 7;
  Effect::WipeFilter filter;
  run.run(state, filter);
}
BENCHMARK(BM_WipeMidProgress)->Unit(benchmark::kMillisecond)->UseRealTime();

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
