// The caches' hit paths: a get of a stored key through the image cache's store (one hash look-up
// and a list splice under the mutex, no allocation), the same through getImage with a full path
// (which builds its key), and a hit while other threads hit other keys.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/ImageBuffer.h"
#include "render/cache/ImageCache.h"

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
