/*
 * Drives a text object through the drawing path by hand: the text effect yields a picture, which
 * is then composed into a frame buffer. The drawing services are made once and shared by both
 * variants, while scene, object, effects and frame are made anew for each run. A render context is
 * filled before the loop and copied in each iteration.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/GpuBenchServices.h"
#include "effect/EffectItemReference.h"
#include "effects/objects/BasicOutput.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/TextInput.h"

// The text object of 1,000 characters (20 lines of 50) in a 1920 x 1080 scene, one frame per
// iteration: laid out, drawn and composed into the frame by the standard drawing, as one picture
// or one part per character (each through the object's filters and output). Each iteration waits
// for the GPU; nothing is read back.
namespace {

Effect::EffectItemFontSelect::FontSource benchFonts() { return {{L"DejaVu Sans"}, L"DejaVu Sans"}; }

// The device comes up first, then Direct2D, then the registry. Members are destroyed in reverse
// order, so the registry goes before Direct2D.
struct TextServices {
  TextServices() {
    GpuBench::d3d();
    Effect::EffectItemFontSelect::installFontSource(&benchFonts);
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
  }
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
};

std::wstring thousandCharacters() {
  std::wstring text;
  for (int line = 0; line < 20; ++line) {
    if (line > 0) text += L'\n';
    for (int i = 0; i < 50; ++i) text += static_cast<wchar_t>(L'A' + (line * 50 + i) % 26);
  }
  return text;
}

void BM_TextObjectFrame(benchmark::State& state) {
  static TextServices services;
  Media::Direct3DService& d3d = GpuBench::d3d();
  Edit::Scene scene(0, 0);
  scene.width = 1920;
  scene.height = 1080;
  auto text = std::make_shared<Effect::TextInput>();
  text->createResource();
  text->text.text = thousandCharacters();
  text->size.setValue(30, 0);
  text->perCharacter.value = state.range(0) != 0;
  auto output = std::make_shared<Effect::VideoOutput>();
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->end = 99;
  object->effects = {text, output};
  Media::RenderBuffer frame;
  frame.createTexture2D(1920, 1080);
  Render::RenderObject context;
  context.scene = &scene;
  context.setCurrentObject(object);
  context.groupList = std::make_shared<Render::RenderObject::GroupList>(Render::RenderObject::GroupList{object});
  context.view.target = &frame;
  // Both baselines are read after the set-up, so creating the frame texture and the text is not
  // counted per frame.
  const double cpu0 = GpuBench::processCpuMs();
  const Platform::Gpu::ContextStatistics before = d3d.context->statistics();
  for (auto _ : state) {
    // A fresh copy keeps changes made to the context's own fields during one frame from reaching
    // the next.
    Render::RenderObject c = context;
    std::shared_ptr<Media::ResourceBuffer> picture = text->inputVideo(c);
    if (picture) c.applyPartialFilter(frame, picture);
    benchmark::DoNotOptimize(picture.get());
    (void)d3d.context->finish();
  }
  GpuBench::cpuPerFrame(state, cpu0);
  GpuBench::gpuWorkPerFrame(state, before, d3d.context->statistics());
  GpuBench::perFrame(state);
}
// Wall time is reported because time spent blocked on the GPU would not show up as CPU time.
BENCHMARK(BM_TextObjectFrame)->Arg(0)->Arg(1)->ArgName("perCharacter")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
