// The picture paths of the CPU images at 1920x1080, each timed per frame with the GPU work finished
// inside the timing: an RGBA8 picture uploaded into a half-float frame, a YUY2 picture converted
// into one, a frame encoded to YUY2 and read back, and a 24-bit DIB taken into an image.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"

namespace {

namespace Gpu = Platform::Gpu;
using GpuBench::d3d;
using GpuBench::perFrame;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

std::shared_ptr<Media::ImageBuffer> makeImage(int32_t format) {
  auto image = Media::ImageBuffer::create(format, kWidth, kHeight, 0);
  for (uint32_t i = 0; i < image->pixels.size(); ++i) image->data()[i] = static_cast<uint8_t>(i * 7 + i / 4093);
  return image;
}

void uploadFrames(benchmark::State& state, int32_t format) {
  Media::Direct3DService& service = d3d();
  const std::shared_ptr<Media::ImageBuffer> image = makeImage(format);
  for (auto _ : state) {
    Media::ResourceBuffer frame(*image, Media::YUVParameters{});
    if (service.context->finish() != Platform::Gpu::kOk) state.SkipWithError("GPU failure");
    benchmark::DoNotOptimize(frame.texture.get());
  }
  perFrame(state);
}

void BM_Rgba8ToFrame(benchmark::State& state) { uploadFrames(state, 28); }
BENCHMARK(BM_Rgba8ToFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Yuy2ToFrame(benchmark::State& state) { uploadFrames(state, 107); }
BENCHMARK(BM_Yuy2ToFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameToYuy2(benchmark::State& state) {
  d3d();
  Media::RenderBuffer frame;
  frame.createTexture2D(kWidth, kHeight);
  const float grey[4] = {0.25f, 0.5f, 0.75f, 1};
  frame.Direct3D.context->clearRenderTargetView(frame.createRenderTargetView(), grey);
  for (auto _ : state) {
    const std::shared_ptr<Media::ImageBuffer> image = frame.readImage(Gpu::Format(107), false);
    benchmark::DoNotOptimize(image->data());
  }
  perFrame(state);
}
BENCHMARK(BM_FrameToYuy2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Dib24ToImage(benchmark::State& state) {
  Platform::Media::BitmapInfoHeader header{};
  header.biWidth = kWidth;
  header.biHeight = kHeight;
  header.biBitCount = 24;
  const std::vector<uint8_t> bits(size_t{kWidth} * 3 * kHeight, 0x5A);
  auto image = Media::ImageBuffer::create(88, kWidth, kHeight, 0);
  for (auto _ : state) {
    image->convertFrom(header, bits.data(), bits.size());
    benchmark::DoNotOptimize(image->data());
  }
  perFrame(state);
}
BENCHMARK(BM_Dib24ToImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
