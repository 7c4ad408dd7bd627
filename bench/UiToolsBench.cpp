// The tool windows' hot paths: counting the four histogram bands of a 1920 x 1080 frame (the
// worker's part of every edit-preview frame), and shortening the log lines one paint draws.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/tools/HistogramComponent.h"
#include "ui/tools/LogComponent.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

void BM_HistogramFourBands(benchmark::State& state) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  uint32_t seed = 1;
  for (uint8_t& p : pixels) {
    seed = seed * 1664525u + 1013904223u;
    p = static_cast<uint8_t>(seed >> 24);
  }
  const std::array<std::array<uint8_t, 3>, 4> selectors = {{{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
  Component::HistogramCounts counts;
  for (auto _ : state) {
    for (const auto& selector : selectors) {
      Component::computeHistogram(pixels.data(), kWidth, kHeight, static_cast<int32_t>(kWidth * 4), selector, counts);
      benchmark::DoNotOptimize(counts.bins.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_HistogramFourBands)->Unit(benchmark::kMillisecond);

// 40 lines, the most a tall log window shows; one in four names a lambda.
void BM_LogLinesShortened(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    lines.push_back(i % 4 == 0 ? "[12/28 03:00:00] [INFO] [Edit::EditService::load::<lambda_1>::operator ()] loaded"
                               : "[12/28 03:00:00] [INFO] [Render::RenderService::render] frame " + std::to_string(i));
  }
  for (auto _ : state) {
    for (const std::string& line : lines) benchmark::DoNotOptimize(Component::LogComponent::shortenLambdaName(line));
  }
}
BENCHMARK(BM_LogLinesShortened)->Unit(benchmark::kMicrosecond);

}  // namespace
