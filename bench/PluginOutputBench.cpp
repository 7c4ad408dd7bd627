// The AVI writer's per-frame path: 1080p frames already rendered (BGRX in memory) turned into
// bottom-up DIB rows and written with their sound blocks to a file under the temporary folder
// (items: frames). Each iteration writes one 30-frame file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "graphics/ImageBuffer.h"
#include "plugin/AviFileSave.h"

namespace {

void writeAvi(benchmark::State& state, const wchar_t* videoType, int32_t format) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench-output.avi";
  auto frame = Media::ImageBuffer::create(format, 1920, 1080, 0);
  for (uint32_t i = 0; i < frame->pixels.size(); ++i) frame->data()[i] = static_cast<uint8_t>(i * 7 + i / 4093);
  const int32_t frames = 30;
  for (auto _ : state) {
    Plugin::OutputFrameSource source;
    source.width = 1920;
    source.height = 1080;
    source.rate = 30;
    source.scale = 1;
    source.frameCount = frames;
    source.sampleRate = 48000;
    source.audio = true;
    source.getVideoFrame = [&](int32_t, int32_t) { return frame; };
    source.getAudioBlock = [](int32_t, uint32_t, std::vector<uint8_t>& bytes) {
      bytes.assign(1600 * 4, 0);
      return true;
    };
    Plugin::AviFileSaveFile writer(path.wstring(), videoType, L"PCM16bit", std::move(source));
    benchmark::DoNotOptimize(writer.save());
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * frames);
}

void BM_AviWriteRgb24(benchmark::State& state) { writeAvi(state, L"RGB24bit", 88); }
void BM_AviWriteYuy2(benchmark::State& state) { writeAvi(state, L"YUY2", 107); }

}  // namespace

BENCHMARK(BM_AviWriteRgb24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AviWriteYuy2)->Unit(benchmark::kMillisecond);
