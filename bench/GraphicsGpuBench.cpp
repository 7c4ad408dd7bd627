// The hot paths of GPU drawing, each timed per frame with the GPU work finished inside the timing:
// a full-screen textured "over" draw into a 1920x1080 half-float frame, a 9-tap compute blur of
// such a frame, the read-back of a frame, and the CPU cost of many small draws.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/GpuBenchServices.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ComputeShader.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/Direct3DService.h"
#include "graphics/ImageBuffer.h"
#include "graphics/PixelShader.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"

namespace {

namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

using GpuBench::d3d;
using GpuBench::perFrame;

// The target is not cleared between iterations, so each draw blends over the result of the one
// before. That leaves the work unchanged, as the same pixels are sampled and blended whatever the
// target holds.
void BM_FullScreenOverDraw(benchmark::State& state) {
  Media::Direct3DService& service = d3d();
  Media::RenderBuffer frame;
  frame.createTexture2D(kWidth, kHeight);
  Media::ResourceBuffer source(kWidth, kHeight);
  // The colour is premultiplied: red at full strength with alpha 0.5 is stored as 0.5, which is
  // what the One source factor below expects.
  const float halfRed[4] = {0.5f, 0, 0, 0.5f};
  source.clear(halfRed);
  Media::PixelShader shader;
  shader.compileFromMemory("bench",
                           "Texture2D texture0 : register(t0);\n"
                           "SamplerState sampler0 : register(s0);\n"
                           "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD) : SV_Target {\n"
                           "  return texture0.Sample(sampler0, uv);\n"
                           "}\n",
                           "main");
  // Premultiplied "over": result = source + destination * (1 - source alpha). A destination red of
  // 0.5 becomes 0.5 + 0.5 * 0.5 = 0.75. The draw takes the state by pointer, so it has to live
  // until the loop ends.
  Gpu::BlendDesc over{};
  over.renderTarget.blendEnable = 1;
  over.renderTarget.srcBlend = over.renderTarget.srcBlendAlpha = Gpu::Blend::One;
  over.renderTarget.destBlend = over.renderTarget.destBlendAlpha = Gpu::Blend::InvSrcAlpha;
  Gpu::BlendStatePtr blend;
  (void)service.device->createBlendState(over, blend);
  Gpu::SamplerDesc linear{};
  Gpu::SamplerStatePtr sampler;
  (void)service.device->createSamplerState(linear, sampler);
  // The draw call has no sampler argument, so the sampler is bound on the context here. Slot 0
  // matches register s0 in the shader.
  Gpu::SamplerState* samplers[] = {sampler.get()};
  service.context->setSamplers(Gpu::ShaderStage::Pixel, 0, 1, samplers);
  for (auto _ : state) {
    shader.drawRenderFromResource(frame, source, nullptr, blend.get());
    if (service.context->finish() != Platform::Gpu::kOk) state.SkipWithError("GPU failure");
  }
  perFrame(state);
}
// Wall time is what counts: while finish() waits for the GPU, the thread uses little CPU time, and
// a CPU-based figure would miss most of the work.
BENCHMARK(BM_FullScreenOverDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeBlur9(benchmark::State& state) {
  Media::Direct3DService& service = d3d();
  Media::ResourceBuffer input(kWidth, kHeight);
  Media::ResourceBuffer output(kWidth, kHeight);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  input.clear(grey);
  // taps[k] holds the pixel at x0 + k - 4, so pixel x0 + p sums taps p to p + 8 with itself in the
  // middle, at p + 4. At the left edge x0 is 0 and the clamp makes taps 0 to 4 all read pixel 0.
  // The weights add up to 1, so a flat picture keeps its colour.
  Media::ComputeShader blur;
  // Four neighbouring pixels per thread share their taps: 12 reads for 4 pixels instead of 36.
  blur.compileFromMemory(
      "bench",
      "Texture2D<float4> source : register(t0);\n"
      "[[spv::format_rgba16f]] RWTexture2D<float4> destination : register(u0);\n"
      "cbuffer constant0 : register(b0) { int2 size; };\n"
      "static const float kWeights[9] = {0.05, 0.09, 0.12, 0.15, 0.18, 0.15, 0.12, 0.09, 0.05};\n"
      "[numthreads(8, 8, 1)]\n"
      "void main(uint3 id : SV_DispatchThreadID) {\n"
      "  const int x0 = int(id.x) * 4;\n"
      "  const int y = int(id.y);\n"
      "  if (x0 >= size.x || y >= size.y) return;\n"
      "  float4 taps[12];\n"
      "  [unroll] for (int k = 0; k < 12; ++k) taps[k] = source.Load(int3(clamp(x0 + k - 4, 0, size.x - 1), y, 0));\n"
      "  [unroll] for (int p = 0; p < 4; ++p) {\n"
      "    float4 sum = 0;\n"
      "    [unroll] for (int k = 0; k < 9; ++k) sum += taps[p + k] * kWeights[k];\n"
      "    if (x0 + p < size.x) destination[int2(x0 + p, y)] = sum;\n"
      "  }\n"
      "}\n",
      "main");
  // The shader reads only the first two values, as size.x and size.y. The two zeros fill the
  // buffer up to 16 bytes, the step in which constant buffers are sized.
  const int32_t size[4] = {kWidth, kHeight, 0, 0};
  Gpu::BufferPtr constant;
  Media::ConstantBufferCommon::create(constant, size, sizeof(size));
  Gpu::Buffer* constants[] = {constant.get()};
  service.context->setConstantBuffers(Gpu::ShaderStage::Compute, 0, 1, constants);
  Gpu::ShaderResourceView* inputs[] = {input.getShaderResourceView()};
  service.context->setShaderResources(Gpu::ShaderStage::Compute, 0, 1, inputs);
  service.setComputeUav(0, output);
  for (auto _ : state) {
    // A thread writes 4 pixels of a row, so an 8x8 group covers 32x8 pixels: 1920 / 4 = 480
    // threads make 60 groups across, and 1080 rows make 135 down. The division by 4 rounds down,
    // so a width that is not a multiple of 4 could lose its last pixels.
    blur.dispatch((kWidth / 4 + 7) / 8, (kHeight + 7) / 8, 1);
    if (service.context->finish() != Platform::Gpu::kOk) state.SkipWithError("GPU failure");
  }
  // The context outlives this function but the input does not, so its view is taken out of the
  // slot before it is destroyed.
  Gpu::ShaderResourceView* none[] = {nullptr};
  service.context->setShaderResources(Gpu::ShaderStage::Compute, 0, 1, none);
  perFrame(state);
}
BENCHMARK(BM_ComputeBlur9)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBackFrame(benchmark::State& state) {
  d3d();
  Media::RenderBuffer frame;
  frame.createTexture2D(kWidth, kHeight);
  const float color[4] = {0.25f, 0.5f, 0.75f, 1};
  // Filled once, ahead of the loop, so that the timing holds the read-back and not the clear.
  d3d().context->clearRenderTargetView(frame.createRenderTargetView(), color);
  for (auto _ : state) {
    std::shared_ptr<Media::ImageBuffer> image = frame.readToImageBuffer();
    benchmark::DoNotOptimize(image->data());
  }
  perFrame(state);
}
BENCHMARK(BM_ReadBackFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// 256 full-screen draws into a small target: what binding, recording and submitting cost on the CPU.
void BM_SmallDraws(benchmark::State& state) {
  d3d();
  // 64x64 is 4,096 pixels, so 256 draws fill about a million, half of one 1920x1080 frame. The
  // small area keeps pixel work from hiding the cost per draw.
  Media::ResourceBuffer target(64, 64);
  Media::ResourceBuffer source(64, 64);
  Media::PixelShader& copy = Media::BuiltinShaders::get().shaders->copy;
  for (auto _ : state) {
    for (int i = 0; i < 256; ++i) copy.drawResourceFromResource(target, source, nullptr, nullptr);
    // One wait for the whole batch of 256, so its cost is spread over the draws.
    if (d3d().context->finish() != Platform::Gpu::kOk) state.SkipWithError("GPU failure");
  }
  // Items are draws, not frames, so the reported rate is draws per second.
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_SmallDraws)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
