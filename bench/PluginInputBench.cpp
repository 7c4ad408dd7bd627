// The AVI reader's hot paths with the files in the page cache: opening a file with a 100,000-entry
// index (16x16 RGB24 frames), and reading 1080p RGB24 and YUY2 frames in order (items: frames).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/ImageBuffer.h"
#include "plugin/AviFileReader.h"
#include "tests/support/RiffBuilder.h"

namespace {

using TestSupport::RiffBuilder;

// An uncompressed AVI of frames width × height at bits per pixel (compression: 0 or "YUY2") with an
// "idx1" index, written once per process under the temporary folder and removed when it ends.
std::filesystem::path makeAvi(const char* name, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                              uint32_t frames) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  const uint32_t frameBytes = (static_cast<uint32_t>(width) * bits / 8 + 3) / 4 * 4 * static_cast<uint32_t>(height);
  RiffBuilder riff;
  riff.begin("RIFF", "AVI ");
  riff.begin("LIST", "hdrl");
  riff.chunk("avih", std::string(56, '\0'));
  riff.begin("LIST", "strl");
  riff.chunk("strh", RiffBuilder::streamHeader("vids", compression, 1, 30, frames, 0));
  riff.chunk("strf", RiffBuilder::bitmapInfo(width, -height, bits, compression));
  riff.end();
  riff.end();
  riff.begin("LIST", "movi");
  const size_t moviType = riff.size() - 4;
  std::string idx1;
  idx1.reserve(size_t{frames} * 16);
  std::string picture(frameBytes, '\0');
  for (uint32_t i = 0; i < frameBytes; ++i) picture[i] = static_cast<char>(i * 13 + i / 977);
  for (uint32_t f = 0; f < frames; ++f) {
    const size_t data = riff.chunk("00db", picture);
    idx1 += "00db" + RiffBuilder::u32(0x10) + RiffBuilder::u32(static_cast<uint32_t>(data - 8 - moviType)) +
            RiffBuilder::u32(frameBytes);
  }
  riff.end();
  riff.chunk("idx1", idx1);
  riff.end();
  std::ofstream(path, std::ios::binary).write(riff.bytes().data(), static_cast<std::streamsize>(riff.size()));
  static std::vector<std::filesystem::path> written;
  if (written.empty()) {
    std::atexit([] {
      std::error_code ec;
      for (const auto& p : written) std::filesystem::remove(p, ec);
    });
  }
  written.push_back(path);
  return path;
}

void BM_OpenAviWith100kIndex(benchmark::State& state) {
  static const auto path = makeAvi("kinelo2-bench-index.avi", 16, 16, 24, 0, 100000);
  Plugin::AviFileReader reader;
  for (auto _ : state) {
    auto file = reader.open(path.wstring(), 0);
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
