// The audio filters on one frame's block (1600 samples of 48 kHz stereo at 30 fps), as the audio
// walk runs them per object and frame: the fade's gain ramp and the mono mix-down. Each iteration
// first copies a fresh block in (as the input hands one over per frame), so the gains never wear
// the samples down to denormals.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "effects/filters/AudioFilters.h"
#include "graphics/AudioBuffer.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"

namespace {

constexpr uint32_t kSamples = 1600;

struct FilterRun {
  FilterRun() : scene(project.findOrCreateScene(0)), object(std::make_shared<Edit::Object>(nullptr)) {
    object->start = 0;
    object->end = 299;
    context.scene = scene.get();
    context.object = object;
    context.frame = 10;
    context.time = 10;
    context.position = Effect::EffectTimePosition::atTime(*object, 10, 10);
    source.resize(kSamples, 2);
    for (uint32_t i = 0; i < kSamples; ++i) {
      source.getChannel(0)[i] = 0.8f * std::sin(static_cast<float>(i) * 0.0575f);
      source.getChannel(1)[i] = 0.6f * std::sin(static_cast<float>(i) * 0.0862f);
    }
    sound = std::make_shared<Media::AudioBuffer>();
    sound->resize(kSamples, 2);
  }
  void refill() { sound->copyFrom(0, source, 0, kSamples); }
  Edit::Project project;
  std::shared_ptr<Edit::Scene> scene;
  std::shared_ptr<Edit::Object> object;
  Render::RenderObjectAudio context;
  Media::AudioBuffer source;
  std::shared_ptr<Media::AudioBuffer> sound;
};

void BM_FadeBlock(benchmark::State& state) {
  FilterRun run;
  Effect::AudioFadeFilter fade;
  fade.fadeIn.setValue(1.0, 0);  // frame 10 lies inside the fade-in
  for (auto _ : state) {
    run.refill();
    run.sound = fade.filterAudio(run.context, std::move(run.sound));
    benchmark::DoNotOptimize(run.sound->getChannel(0)[kSamples - 1]);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_FadeBlock);

void BM_MonoBlock(benchmark::State& state) {
  FilterRun run;
  Effect::AudioMonoFilter mono;
  mono.ratio.setValue(25, 0);
  for (auto _ : state) {
    run.refill();
    run.sound = mono.filterAudio(run.context, std::move(run.sound));
    benchmark::DoNotOptimize(run.sound->getChannel(0)[kSamples - 1]);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_MonoBlock);

}  // namespace
