/*
 * Runs small scripts that read and write an object's pixels on a GPU image, and times each run.
 * PixelRun does the preparation once per benchmark: it ties scene, object and render context
 * together and parses the script into a filter, so that the loop pays for execution alone. Each
 * benchmark brings up the device and the script service first, and its declaration order destroys
 * the PixelRun before the service.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/GpuBenchServices.h"
#include "foundation/Singleton.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"

namespace {

// A script run over an object's image of that size on the device.
struct PixelRun {
  explicit PixelRun(const std::string& text) : scene(0, 0) {
    object = std::make_shared<Edit::Object>(nullptr);
    object->end = 59;
    context.scene = &scene;
    context.renderKind = Effect::EffectContext::RenderKind::Video;
    context.setCurrentObject(object);
    effect = std::make_shared<Effect::ScriptFilter>(L"Bench");
    // run() dereferences this resource to get the script text, so it is created before the script
    // is set.
    effect->createResource();
    Effect::ScriptFileParser::setScript(*effect, {L"Bench", text}, L"/scripts", nullptr, nullptr);
  }
  void run(const std::shared_ptr<Media::ResourceBuffer>& image) {
    effect->runEffectScript(context, image, effect->resource()->info.text);
  }
  Edit::Scene scene;
  std::shared_ptr<Edit::Object> object;
  Render::RenderObject context;
  std::shared_ptr<Effect::ScriptFilter> effect;
};

// The whole object out of the device and back in: two transfers of 1920 x 1080.
void pixelDataRoundTrip(benchmark::State& state) {
  GpuBench::d3d();
  System::Singleton<Plugin::ScriptService> scripts;
  PixelRun script("local d, w, h = obj.getpixeldata('object') obj.putpixeldata('object', d, w, h)");
  auto image = std::make_shared<Media::ResourceBuffer>(1920, 1080);
  for (auto _ : state) {
    script.run(image);
  }
}
BENCHMARK(pixelDataRoundTrip)->Unit(benchmark::kMillisecond);

// Every pixel of 256 x 256 read after the one read-back.
void getPixelEveryPixel(benchmark::State& state) {
  GpuBench::d3d();
  System::Singleton<Plugin::ScriptService> scripts;
  // Both loops include their end value, so one iteration makes 256 x 256 = 65,536 getpixel calls,
  // with coordinates that stay inside the image made below.
  PixelRun script("local s = 0 for y = 0, 255 do for x = 0, 255 do local c, a = obj.getpixel(x, y) s = s + a end end");
  auto image = std::make_shared<Media::ResourceBuffer>(256, 256);
  for (auto _ : state) {
    script.run(image);
  }
}
BENCHMARK(getPixelEveryPixel)->Unit(benchmark::kMillisecond);

}  // namespace
