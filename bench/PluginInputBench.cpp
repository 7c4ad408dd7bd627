// The AVI reader's hot paths with the files in the page cache: opening a file with a 100,000-entry
// index (16x16 RGB24 frames), and reading 1080p RGB24 and YUY2 frames in order (items: frames).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchAvi.h"
#include "graphics/ImageBuffer.h"
#include "plugin/AviFileReader.h"

namespace {

using BenchAvi::makeAvi;

// Each benchmark keeps its path in a function-local static, so makeAvi runs once even when the
// library calls the function again to settle the iteration count. The open benchmark times
// reader.open together with the release of the returned file at the end of each pass. The two
// 1080p benchmarks hand their path to readFrames, which opens the file once before the loop and
// times only readVideo.
void BM_OpenAviWith100kIndex(benchmark::State& state) {
  static const auto path = makeAvi("kinelo2-bench-index.avi", 16, 16, 24, 0, 100000);
  Plugin::AviFileReader reader;
  for (auto _ : state) {
    auto file = reader.open(path.wstring(), 0);
    // SkipWithError does not leave the loop body, so the next line still runs; get() on an empty
    // pointer just gives null.
    if (!file || file->frameCount != 100000) state.SkipWithError("the file did not open");
    benchmark::DoNotOptimize(file.get());
  }
}
BENCHMARK(BM_OpenAviWith100kIndex)->Unit(benchmark::kMillisecond);

void readFrames(benchmark::State& state, const std::filesystem::path& path) {
  Plugin::AviFileReader reader;
  const auto file = reader.open(path.wstring(), 0);
  if (!file) {
    state.SkipWithError("the file did not open");
    return;
  }
  int32_t frame = 0;
  for (auto _ : state) {
    auto image = file->readVideo(frame);
    benchmark::DoNotOptimize(image->data());
    // Wraps to the start, so the iteration count may exceed the file's length: with 24 frames, 23
    // is followed by 0. A frameCount of 0 would divide by zero.
    frame = (frame + 1) % file->frameCount;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ReadVideo1080pRgb24(benchmark::State& state) {
  static const auto path = makeAvi("kinelo2-bench-rgb24.avi", 1920, 1080, 24, 0, 24);
  readFrames(state, path);
}
BENCHMARK(BM_ReadVideo1080pRgb24)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadVideo1080pYuy2(benchmark::State& state) {
  static const auto path =
      makeAvi("kinelo2-bench-yuy2.avi", 1920, 1080, 16, Platform::Media::makeFourcc('Y', 'U', 'Y', '2'), 24);
  readFrames(state, path);
}
BENCHMARK(BM_ReadVideo1080pYuy2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
