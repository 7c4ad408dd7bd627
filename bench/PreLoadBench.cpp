// Pre-loading keeps a 1080p30 video ahead of playback: a generated 1080p YUY2 AVI is read by
// sequential frame requests paced at 30 fps through the image cache. Each frame slot first runs
// the pre-input pass of the frame two ahead (as the walk runs ahead of the player), then the input
// pass of its own frame. Reported: the input pass's wait per frame ("wait_us", about 0 when the
// loads keep ahead) and the frames not yet stored when their input pass came ("misses", after the
// first frames).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchAvi.h"
#include "graphics/ImageBuffer.h"
#include "plugin/AviFileReader.h"
#include "render/cache/ImageCache.h"
#include "render/cache/MediaFileHooks.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr uint32_t kFrames = 48;
constexpr int32_t kLookAhead = 2;

void BM_PreLoad1080p30Playback(benchmark::State& state) {
  const std::filesystem::path path = BenchAvi::makeAvi("kinelo2-bench-preload.avi", kWidth, kHeight, 16,
                                                       Platform::Media::makeFourcc('Y', 'U', 'Y', '2'), kFrames);
  Plugin::AviFileReader reader;
  const std::shared_ptr<Plugin::InputFile> file = reader.open(path.wstring(), 0);
  if (!file) {
    state.SkipWithError("the file did not open");
    return;
  }
  Cache::MediaFileHooks& hooks = Cache::MediaFileHooks::instance();
  hooks.videoFrameAt = [&](const std::wstring&, double time) -> std::optional<int32_t> {
    return file->timeToFrame(time);
  };
  hooks.readVideo = [&](const std::wstring&, int32_t frame) { return file->readVideo(frame); };
  Cache::ImageCache cache;
  cache.setCacheSize(64);  // a few frames: every frame is decoded when it comes round again
  const std::wstring source = path.wstring();
  double waited = 0;
  int64_t misses = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    Clock::time_point slot = Clock::now();
    for (int32_t f = 0; f < static_cast<int32_t>(kFrames); ++f) {
      cache.preLoadFrame(source, 0, (f + kLookAhead) % kFrames / 30.0);
      if (f < kLookAhead) cache.preLoadFrame(source, 0, f / 30.0);
      const bool stored = cache.store().find(Cache::ImageCacheKey{source, f}) != nullptr;
      const Clock::time_point asked = Clock::now();
      benchmark::DoNotOptimize(cache.getFrame(source, 0, f / 30.0));
      waited += std::chrono::duration<double, std::micro>(Clock::now() - asked).count();
      if (!stored && frames > kLookAhead) ++misses;
      ++frames;
      slot += std::chrono::microseconds(33333);
      std::this_thread::sleep_until(slot);
    }
  }
  state.counters["wait_us"] = waited / static_cast<double>(frames);
  state.counters["misses"] = static_cast<double>(misses);
  hooks = Cache::MediaFileHooks{};
}
BENCHMARK(BM_PreLoad1080p30Playback)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
