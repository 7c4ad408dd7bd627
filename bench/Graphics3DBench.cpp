// The 3D paths: loading a generated OBJ model of 100,000 triangles on one core, and per 1920x1080
// frame the deferred lighting pass (1 and 8 shadowed lights) and the depth-of-field pair (blur
// radius, then gather), with the GPU work finished inside the timing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/GpuBenchServices.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/ModelLoaderObj.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexBufferCommon.h"

namespace {

namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

using GpuBench::d3d;
using GpuBench::perFrame;

// A grid of 250 x 200 quads, each face of four corners (two triangles): 100,000 triangles.
std::string generatedModel() {
  // Two triangles a quad give 250 * 200 * 2 = 100,000. The corners number one more each way, 251 *
  // 201 = 50,451, which is why the vertex loops run with <= and the face loops with <.
  constexpr int kColumns = 250, kRows = 200;
  std::string text = "# generated\n";
  for (int y = 0; y <= kRows; ++y) {
    for (int x = 0; x <= kColumns; ++x) {
      // The third coordinate cycles through 0 to 0.006, so the grid is slightly uneven rather than
      // flat.
      text += "v " + std::to_string(x * 0.01) + " " + std::to_string(y * 0.01) + " " +
              std::to_string((x * y % 7) * 0.001) + "\n";
      text += "vt " + std::to_string(x / double(kColumns)) + " " + std::to_string(y / double(kRows)) + "\n";
    }
  }
  // One normal and one group serve every face. The benchmark counts the triangles of meshes[0]
  // alone, so splitting the faces into more groups could change its counter.
  text += "vn 0 0 -1\ng grid\n";
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      // OBJ indices start at 1 and a row holds kColumns + 1 vertices. The first quad has a = 1, b
      // = 2, c = 253, d = 252, which goes round its edge; listing c and d the other way would
      // cross it.
      const int a = y * (kColumns + 1) + x + 1;
      const int b = a + 1, c = a + kColumns + 2, d = a + kColumns + 1;
      // Each "v" is written together with its "vt", so one index serves for both; the normal is
      // always number 1.
      text += "f " + std::to_string(a) + "/" + std::to_string(a) + "/1 " + std::to_string(b) + "/" + std::to_string(b) +
              "/1 " + std::to_string(c) + "/" + std::to_string(c) + "/1 " + std::to_string(d) + "/" +
              std::to_string(d) + "/1\n";
    }
  }
  return text;
}

void BM_LoadObjModel100kTriangles(benchmark::State& state) {
  // Called for its effect alone: the first call builds the services, which keeps that cost out of
  // the timed loop.
  d3d();
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "kinelo2-bench-grid.obj";
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before the first load reads it.
  std::ofstream(path) << generatedModel();
  size_t triangles = 0;
  for (auto _ : state) {
    const auto model = Media::loadModelFile(path.wstring(), false);
    // Three vertices are counted as one triangle. A null model gives 0, so a failed load shows in
    // the counter.
    triangles = model ? model->meshes[0].vertices.size() / 3 : 0;
    benchmark::DoNotOptimize(model.get());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadObjModel100kTriangles)->Unit(benchmark::kMillisecond);

// The lighting pass over a frame whose every pixel holds a surface, each light of type 2 with a
// shadow map of the service's shadow size.
void BM_LightingPass(benchmark::State& state) {
  // Comes before the use of BuiltinShaders, since the first d3d() call also makes the built-in
  // shader set.
  Media::Direct3DService& service = d3d();
  const int lights = static_cast<int>(state.range(0));
  Shader::ShaderList& list = *Media::BuiltinShaders::get().shaders;
  Media::RenderBuffer frame;
  frame.createTexture2D(kWidth, kHeight);
  const float normal[4] = {0.3f, 0.1f, -0.9f, 0.5f};
  frame.getFloatBuffer().clear(normal);
  const float depth[4] = {0.05f, 0, 0, 0};
  frame.getDepthBuffer().clear(depth);
  std::vector<Gpu::ShaderResourceView*> views = {frame.getFloatBuffer().getShaderResourceView(),
                                                 frame.getDepthBuffer().getShaderResourceView()};
  // Byte layout: eight 64-byte matrices (0 to 511), eight 48-byte light records (512 to 895), then
  // the light count at 896. The last 12 bytes pad the size to a multiple of 16.
  std::array<uint8_t, 912> constant{};
  // All eight lights are filled in whatever the argument is. Runs with 1 and 8 lights thus bind
  // the same ten views (two of the surface, eight shadow maps) and differ only in the count at
  // 896.
  for (int i = 0; i < 8; ++i) {
    frame.addLight(Media::RenderBuffer::LightRecord{});
    Media::ResourceBuffer& map = frame.getShadowBuffer(i);
    views.push_back(map.getShaderResourceView());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(constant.data() + i * 64, identity, 64);
    const int32_t type = 2;
    const float direction[3] = {0.6f, 0, -0.8f};
    const float color[4] = {1, 0.9f, 0.8f, 1};
    // Within a record the type is at 0, the direction at 4 and the colour at 16; the other 16
    // bytes stay zero. Record 7 starts at 848 and ends at 896, just where the count begins.
    std::memcpy(constant.data() + 512 + i * 48, &type, 4);
    std::memcpy(constant.data() + 512 + i * 48 + 4, direction, 12);
    std::memcpy(constant.data() + 512 + i * 48 + 16, color, 16);
  }
  std::memcpy(constant.data() + 896, &lights, 4);
  Gpu::BufferPtr buffer;
  Media::ConstantBufferCommon::create(buffer, constant.data(), constant.size());

  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  // The corners span -1 to 1 in x and y, the extent of clip space, in the zigzag order of a
  // triangle strip.
  const Media::XYZ_UV_NORM corners[4] = {{-1, -1, 0, 0, 0, -1, 0, 0, 1, 0},
                                         {1, -1, 0, 0, 0, -1, 0, 0, 1, 0},
                                         {-1, 1, 0, 0, 0, -1, 0, 0, 1, 0},
                                         {1, 1, 0, 0, 0, -1, 0, 0, 1, 0}};
  std::memcpy(list.quadWideBuffer.cpuData.data(), corners, sizeof(corners));
  list.quadWideBuffer.update();
  // Sets every binding again on each call, so an iteration covers the state changes as well as the
  // draw.
  auto pass = [&] {
    service.setRenderTarget(frame);
    service.context->setBlendState((*builtins.blends)[11].createResource(), nullptr, 0xFFFFFFFFu);
    service.context->setRasterizerState((*builtins.rasterizers)[0].createResource());
    Gpu::SamplerState* sampler = (*builtins.samplers)[7].createResource();
    service.context->setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    service.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, static_cast<uint32_t>(views.size()), views.data());
    Gpu::Buffer* constants = buffer.get();
    service.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &constants);
    service.context->setVertexShader(list.lightingVS.shader.get());
    service.context->setInputLayout(list.lightingVS.inputLayout.get());
    service.context->setPixelShader(list.lighting.shader.get());
    service.clearBoundStates();
    service.drawVertexBuffer(list.quadWideBuffer);
    if (service.context->finish() != Platform::Gpu::kOk) state.SkipWithError("GPU failure");
  };
  pass();  // makes the pipeline, untimed
  for (auto _ : state) pass();
  // The context outlives this function but the frame and its maps do not, so their slots are
  // emptied before they go.
  const std::vector<Gpu::ShaderResourceView*> none(views.size(), nullptr);
  service.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, static_cast<uint32_t>(none.size()), none.data());
  perFrame(state);
}
// Wall time decides the iteration count, because work done by the GPU need not appear in the
// calling thread's CPU time.
BENCHMARK(BM_LightingPass)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// focusRadius from a depth ramp, then focusBlur of the frame by that radius map.
void BM_DepthOfField(benchmark::State& state) {
  Media::Direct3DService& service = d3d();
  Shader::ShaderList& list = *Media::BuiltinShaders::get().shaders;
  Media::RenderBuffer frame;
  frame.createTexture2D(kWidth, kHeight);
  // Depth varies along x only, from 0.02 at the left edge through 0.05 at x = 960 to just under
  // 0.08.
  std::vector<float> ramp(size_t{kWidth} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) ramp[size_t{y} * kWidth + x] = 0.02f + 0.06f * x / kWidth;
  }
  Media::ResourceBuffer& depth = frame.getDepthBuffer();
  // The row pitch is in bytes: one 4-byte float a pixel.
  service.context->updateTexture(depth.texture.get(), nullptr, ramp.data(), kWidth * 4);
  Media::ResourceBuffer radius(kWidth, kHeight, Gpu::Format::R32_FLOAT);
  Media::ResourceBuffer picture(kWidth, kHeight);
  const float gray[4] = {0.5f, 0.5f, 0.5f, 1};
  picture.clear(gray);
  Media::ResourceBuffer blurred(kWidth, kHeight);
  const float focus[4] = {1024, 16, 0, 0};
  // Filled and uploaded once, ahead of the timing; pair() just binds the buffer.
  std::memcpy(list.constant16.data.data(), focus, sizeof(focus));
  list.constant16.upload();
  Gpu::SamplerState* sampler = (*Media::BuiltinShaders::get().samplers)[1].createResource();
  auto pair = [&] {
    service.setRenderTarget(radius);
    Gpu::ShaderResourceView* depths[] = {depth.getShaderResourceView(), frame.getDepthBuffer2().getShaderResourceView(),
                                         frame.getWorkBuffer().getShaderResourceView()};
    service.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, 3, depths);
    Gpu::Buffer* constants = list.constant16.buffer.get();
    service.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &constants);
    list.focusRadius.drawFunction(list.focusRadius, nullptr, nullptr);
    Gpu::ShaderResourceView* none[3] = {};
    service.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, 3, none);

    // The target moves from radius to blurred before radius is bound as an input, because a
    // texture cannot be written and sampled in the same draw.
    service.setRenderTarget(blurred);
    service.context->setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    service.clearBoundStates();
    Gpu::ShaderResourceView* inputs[] = {picture.getShaderResourceView(), radius.getShaderResourceView()};
    service.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, 2, inputs);
    list.focusBlur.drawFunction(list.focusBlur, nullptr, nullptr);
    // Releases radius from slot 1, since the next call starts by making it the render target
    // again.
    service.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, 2, none);
    // A single finish covers both draws, so the time reported is that of the pair and cannot be
    // split between them.
    if (service.context->finish() != Platform::Gpu::kOk) state.SkipWithError("GPU failure");
  };
  pair();  // makes the pipelines, untimed
  for (auto _ : state) pair();
  perFrame(state);
}
BENCHMARK(BM_DepthOfField)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
