// The caches' hit paths: a get of a stored key through the image cache's store (one hash look-up
// and a list splice under the mutex, no allocation), the same through getImage with a full path
// (which builds its key), a hit while other threads hit other keys, and an audio frame of 16
// objects resampled from cached blocks and mixed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "render/cache/AudioCache.h"
#include "render/cache/ImageCache.h"
#include "render/cache/MediaFileHooks.h"

namespace {

const std::wstring kPath = L"/home/user/videos/project/footage/clip-0001.png";

struct Filled {
  Filled() {
    for (int32_t i = 0; i < 256; ++i) {
      cache.store().put(Cache::ImageCacheKey{kPath, i}, Media::ImageBuffer::create(88, 16, 16, 0), 1024);
    }
  }
  Cache::ImageCache cache;
};

Filled& filled() {
  static Filled f;
  return f;
}

void BM_ImageCacheStoreHit(benchmark::State& state) {
  Cache::ImageCache::Store& store = filled().cache.store();
  const Cache::ImageCacheKey key{kPath, static_cast<int32_t>(17 + state.thread_index())};
  const Cache::ImageCache::Store::Loader none;
  for (auto _ : state) benchmark::DoNotOptimize(store.get(key, none));
}
BENCHMARK(BM_ImageCacheStoreHit)->Threads(1)->Threads(4);

void BM_ImageCacheGetImageHit(benchmark::State& state) {
  Cache::ImageCache& cache = filled().cache;
  for (auto _ : state) benchmark::DoNotOptimize(cache.getImage(kPath));
}
BENCHMARK(BM_ImageCacheGetImageHit);

}  // namespace

namespace {

// One audio frame (1600 samples at 48 kHz, 30 fps) of 16 objects reading the same 48 kHz file
// through the audio cache at a speed (the argument, in percent) and adding into the mix: the
// mixing path of the audio walk; the time per iteration is the time per frame.
struct ToneFile {
  ToneFile() {
    std::vector<float> interleaved(2 * 48000);
    for (size_t i = 0; i < interleaved.size(); ++i) interleaved[i] = static_cast<float>(i % 977) / 977.0f;
    block = std::make_shared<Media::AudioBlockBuffer>(
        interleaved.data(), static_cast<uint32_t>(interleaved.size() * sizeof(float)), 3, 32, 2);
    Cache::MediaFileHooks& hooks = Cache::MediaFileHooks::instance();
    hooks.audioSampleRate = [](const std::wstring&) { return 48000; };
    hooks.readAudio = [this](const std::wstring&, int32_t) { return block; };
  }
  std::shared_ptr<Media::AudioBlockBuffer> block;
  Cache::AudioCache cache;
};

void BM_AudioFrameOf16Objects(benchmark::State& state) {
  static ToneFile file;
  const double speed = state.range(0) / 100.0;
  Media::AudioBuffer mix, sound;
  mix.resize(1600, 2);
  int64_t frame = 0;
  for (auto _ : state) {
    mix.clear();
    for (int object = 0; object < 16; ++object) {
      const Cache::AudioSamplePosition at{(frame % 20) * 1600, 48000};
      file.cache.readAudio(sound, kPath, 0, at, 1600, 0, speed);
      mix.addScaled(sound, 0.5f, 0.5f);
    }
    ++frame;
    benchmark::DoNotOptimize(mix.getChannel(0)[0]);
  }
}
BENCHMARK(BM_AudioFrameOf16Objects)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
