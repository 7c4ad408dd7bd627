#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "effect/EffectBase.h"
#include "effects/objects/BasicOutput.h"
#include "foundation/Singleton.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"

namespace {

class NoPictureInput final : public Effect::EffectBase {
 public:
  NoPictureInput()
      : EffectBase(L"solid", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<NoPictureInput>(); }
};

// A script that draws an object of the standard output into a 1920 x 1080 frame on the device.
struct DrawRun {
  explicit DrawRun(const std::string& text) : scene(0, 0) {
    scene.width = 1920;
    scene.height = 1080;
    effect = std::make_shared<Effect::ScriptFilter>(L"Bench");
    effect->createResource();
    Effect::ScriptFileParser::setScript(*effect, {L"Bench", text}, L"/scripts", nullptr, nullptr);
    object = std::make_shared<Edit::Object>(nullptr);
    object->end = 59;
    object->layer = 0;
    object->effects = {std::make_shared<NoPictureInput>(), std::make_shared<Effect::VideoOutput>(), effect};
    frame.createTexture2D(1920, 1080);
    context.scene = &scene;
    context.renderKind = Effect::EffectContext::RenderKind::Video;
    context.view.target = &frame;
    context.resourceCache = &cache;
    context.groupList = std::make_shared<std::vector<std::shared_ptr<Edit::Object>>>(1, object);
    context.setCurrentObject(object);
  }
  void run(const std::shared_ptr<Media::ResourceBuffer>& image) {
    effect->runEffectScript(context, image, effect->resource()->info.text);
  }
  Edit::Scene scene;
  std::shared_ptr<Effect::ScriptFilter> effect;
  std::shared_ptr<Edit::Object> object;
  Media::RenderBuffer frame;
  Render::ResourceCache cache{1ull << 26};
  Render::RenderObject context;
};

// The script over a white image (64 x 64 unless given) each iteration, waited for on the device; returns the
// process's CPU time in ms it took per iteration.
double runWaited(benchmark::State& state, const std::string& text, uint32_t width = 64, uint32_t height = 64) {
  Media::Direct3DService& d3d = GpuBench::d3d();
  System::Singleton<Plugin::ScriptService> scripts;
  DrawRun script(text);
  auto image = std::make_shared<Media::ResourceBuffer>(width, height);
  const float white[4] = {1, 1, 1, 1};
  image->clear(white);
  const double start = GpuBench::processCpuMs();
  for (auto _ : state) {
    script.run(image);
    (void)d3d.context->finish();
  }
  return (GpuBench::processCpuMs() - start) /
         static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// 1,000 draws of a 64 x 64 image in one run, waited for on the device; "cpu us/call" is the
// process's CPU time per draw (on lavapipe this includes the rasterising).
void drawThousandTimes(benchmark::State& state) {
  const double cpuMs = runWaited(state, "for i = 1, 1000 do obj.draw(i % 400 - 200, i % 300 - 150) end");
  state.counters["cpu us/call"] = cpuMs;  // ms per 1,000 calls = us per call
}
BENCHMARK(drawThousandTimes)->Unit(benchmark::kMillisecond);

// One drawpoly call of 1,000 textured quads (form 20) from a table built once in the script.
void drawPolyThousandQuads(benchmark::State& state) {
  state.counters["cpu ms"] = runWaited(
      state,
      "if not quads then quads = {} for i = 1, 1000 do local x, y = i % 40 * 40 - 800, math.floor(i / 40) * 40 - 500"
      " quads[i] = {x, y, 0, x + 32, y, 0, x + 32, y + 32, 0, x, y + 32, 0, 0, 0, 64, 0, 64, 64, 0, 64} end end"
      " obj.drawpoly(quads)");
}
BENCHMARK(drawPolyThousandQuads)->Unit(benchmark::kMillisecond);

// A 1920 x 1080 object through the temporary images and back: three whole-image copies.
void copyBufferRoundTrip(benchmark::State& state) {
  state.counters["cpu ms"] =
      runWaited(state, "obj.copybuffer('tmp', 'obj') obj.copybuffer('cache:b', 'tmp') obj.copybuffer('obj', 'cache:b')",
                1920, 1080);
}
BENCHMARK(copyBufferRoundTrip)->Unit(benchmark::kMillisecond);

// A pixel block that multiplies its input by the constant colour.
constexpr const char* kTint =
    "--[[pixelshader@tint:\n"
    "Texture2D source : register(t0);\n"
    "cbuffer constants : register(b0) { float4 colour; };\n"
    "float4 tint(float4 p : SV_Position) : SV_Target { return source.Load(int3(p.xy, 0)) * colour; }\n"
    "]]\n";

// One pass of a script's pixel shader over a 1920 x 1080 object, its input a copy of itself.
void pixelShaderFullFrame(benchmark::State& state) {
  state.counters["cpu ms"] = runWaited(
      state, std::string("obj.pixelshader('tint', 'object', 'object', {1, 0.5, 0.5, 1})\n") + kTint, 1920, 1080);
}
BENCHMARK(pixelShaderFullFrame)->Unit(benchmark::kMillisecond);

// The same pass into another buffer, without the copy of the target.
void pixelShaderIntoTempBuffer(benchmark::State& state) {
  state.counters["cpu ms"] =
      runWaited(state,
                std::string("obj.clearbuffer('tempbuffer', 1920, 1080)\n"
                            "obj.pixelshader('tint', 'tempbuffer', 'object', {1, 0.5, 0.5, 1})\n") +
                    kTint,
                1920, 1080);
}
BENCHMARK(pixelShaderIntoTempBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
