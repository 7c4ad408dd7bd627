#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/WaveImageInput.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"
#include "render/cache/MediaFileHooks.h"

// The sound display of a file at 1920 x 1080, one frame per iteration: the frame's samples from
// the audio cache (the file's blocks stay cached), the data row uploaded and the picture drawn by
// the waveform or the spectrum shader. The file is a stand-in behind the media slots, a stereo
// sine in float; each iteration waits for the GPU, nothing is read back.
namespace {

constexpr int32_t kRate = 48000;

std::shared_ptr<Media::AudioBlockBuffer> sineBlock() {
  std::vector<float> samples(static_cast<size_t>(kRate) * 2);
  for (int32_t i = 0; i < kRate; ++i) {
    samples[2 * static_cast<size_t>(i)] = samples[2 * static_cast<size_t>(i) + 1] =
        0.5f * static_cast<float>(std::sin(i * 2 * 3.14159265358979 * 440 / kRate));
  }
  return std::make_shared<Media::AudioBlockBuffer>(samples.data(), static_cast<uint32_t>(samples.size() * 4), 3, 32, 2);
}

void BM_WaveImageFrame(benchmark::State& state) {
  Media::Direct3DService& d3d = GpuBench::d3d();
  const std::shared_ptr<Media::AudioBlockBuffer> block = sineBlock();
  Cache::MediaFileHooks& hooks = Cache::MediaFileHooks::instance();
  hooks.openInformation = [](const std::wstring&, Cache::MediaFileKind) -> std::optional<Cache::MediaFileInformation> {
    Cache::MediaFileInformation info;
    info.flags = Cache::MediaFileInformation::kHasAudio;
    info.sampleCount = int64_t{kRate} * 600;
    info.audioFormatTag = 3;
    info.bitsPerSample = 32;
    info.channels = 2;
    info.sampleRate = kRate;
    info.audioTrackCount = 1;
    return info;
  };
  hooks.audioSampleRate = [](const std::wstring&) { return kRate; };
  hooks.audioSampleCount = [](const std::wstring&) { return int64_t{kRate} * 600; };
  hooks.readAudio = [block](const std::wstring&, int32_t) { return block; };
  {
    System::Singleton<Cache::CacheService> caches;
    Edit::Scene scene(0, 0);
    scene.width = 1920;
    scene.height = 1080;
    scene.videoRate = 30;
    scene.videoScale = 1;
    scene.audioRate = kRate;
    auto wave = std::make_shared<Effect::WaveImageInput>();
    wave->createResource();
    wave->file.path = L"/bench/sine.wav";
    wave->width.setValue(1920, 0);
    wave->height.setValue(1080, 0);
    wave->spectrum.value = state.range(0) != 0;
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->end = 99;
    object->effects = {wave, std::make_shared<Effect::VideoOutput>()};
    Render::RenderObject context;
    context.scene = &scene;
    context.setCurrentObject(object);
    const double cpu0 = GpuBench::processCpuMs();
    for (auto _ : state) {
      wave->preInputVideo(context);
      std::shared_ptr<Media::ResourceBuffer> picture = wave->inputVideo(context);
      benchmark::DoNotOptimize(picture.get());
      (void)d3d.context->finish();
    }
    GpuBench::cpuPerFrame(state, cpu0);
    GpuBench::perFrame(state);
  }
  hooks = Cache::MediaFileHooks{};
}
BENCHMARK(BM_WaveImageFrame)->Arg(0)->Arg(1)->ArgName("spectrum")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
