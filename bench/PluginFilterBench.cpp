// The picture round trip of a filter plug-in's host functions: the current image read as straight
// 8-bit rows and written back, as get_image_data and set_image_data do it, at 1920 x 1080.
#include <vector>

#include "bench/GpuBenchServices.h"
#include "graphics/GpuCall.h"
#include "graphics/ResourceBuffer.h"
#include "plugin/FilterPluginImage.h"

namespace {

void BM_ImageDataRoundTrip1080p(benchmark::State& state) {
  Media::Direct3DService& direct3D = GpuBench::d3d();
  Media::ResourceBuffer image(1920, 1080);
  const float color[4] = {0.5f, 0.25f, 0.125f, 0.5f};
  image.clear(color);
  std::vector<uint8_t> rows(size_t{1920} * 1080 * 4);
  for (auto _ : state) {
    Plugin::readStraightRows(image, rows.data());
    Plugin::writeStraightRows(image, rows.data());
    // The upload and its conversion finish within the call as well.
    Media::checkGpuCall(direct3D.context->finish(), "finish", "BM_ImageDataRoundTrip1080p");
    benchmark::DoNotOptimize(rows.data());
  }
  GpuBench::perFrame(state);
}
BENCHMARK(BM_ImageDataRoundTrip1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
