#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "bench/PictureInput.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/SceneChange.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/ResourceBuffer.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/RenderVideoWorker.h"

// One 1920 x 1080 frame of three layers of 960 x 540 pictures through the standard output: plain,
// and in the middle of a cross-fade from the three layers as they were before the transition began
// (other pictures) to the three now. Each iteration is one frame through the video worker, waiting
// for the GPU. The counters give the context's draws and submissions a frame: the before picture
// stays on the device, so the transition adds draws and no submission of its own.
namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

std::shared_ptr<Media::ResourceBuffer> makePicture(uint16_t green) {
  auto picture = std::make_shared<Media::ResourceBuffer>(kWidth / 2, kHeight / 2);
  std::vector<uint16_t> texels(static_cast<size_t>(picture->width) * picture->height * 4);
  for (size_t i = 0; i < texels.size() / 4; ++i) {
    texels[i * 4 + 0] = static_cast<uint16_t>(0x3800 + (i % 256));
    texels[i * 4 + 1] = green;
    texels[i * 4 + 2] = static_cast<uint16_t>(0x3400 + (i % 512));
    texels[i * 4 + 3] = 0x3C00;
  }
  GpuBench::d3d().context->updateTexture(picture->texture.get(), nullptr, texels.data(), picture->width * 8);
  return picture;
}

void addObject(Edit::Scene& scene, int32_t layer, int32_t start, int32_t end,
               std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->start = start;
  object->end = end;
  object->layer = layer;
  object->effects = std::move(effects);
  scene.ensureLayer(layer);
  Edit::LayerEntry& entry = *scene.layers[layer];
  entry.objects.push_back(object);
  entry.orderDirty = true;
  entry.rangesDirty = true;
}

void addStack(Edit::Scene& scene, const std::shared_ptr<Media::ResourceBuffer>& picture, int32_t start, int32_t end) {
  for (int32_t i = 0; i < 3; ++i) {
    auto output = std::make_shared<Effect::VideoOutput>();
    output->x.setValue(-300 + 300 * i, 0);
    output->y.setValue(-100 + 100 * i, 0);
    addObject(scene, i, start, end, {std::make_shared<GpuBench::PictureInput>(picture), output});
  }
}

void BM_SceneChangeFrame(benchmark::State& state) {
  const bool transition = state.range(0) != 0;
  Media::Direct3DService& d3d = GpuBench::d3d();
  System::Singleton<Media::Direct2DService> direct2D;
  System::Singleton<Media::GraphicsResourceRegistry> registry;
  Edit::Project project;
  Edit::ModelLock lock;
  Edit::Scene& scene = *project.findOrCreateScene(0);
  scene.width = kWidth;
  scene.height = kHeight;
  addStack(scene, makePicture(0x3C00), 0, 9);
  addStack(scene, makePicture(0x3000), 10, 99);
  auto change = std::make_shared<Effect::SceneChange>();
  change->createResource();
  addObject(scene, 3, 10, 19, {change});
  scene.relayoutObjects();
  // Frame 15 lies in the middle of the cross-fade; frame 30 after it.
  const int32_t frame = transition ? 15 : 30;
  {
    Render::RenderVideoWorker worker(Render::RenderVideoWorker::Model{&project, &lock});
    const auto render = [&] {
      worker.requestRenderingFrame(
          Render::RenderTaskType::OneOff, 0, frame,
          [&d3d](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { (void)d3d.context->finish(); });
      worker.renderThread().waitTasks();
      worker.objectThread().waitTasks();
    };
    render();  // pipelines and scratch images made outside the measurement
    const Platform::Gpu::ContextStatistics before = d3d.context->statistics();
    const double cpu0 = GpuBench::processCpuMs();
    for (auto _ : state) render();
    GpuBench::cpuPerFrame(state, cpu0);
    const Platform::Gpu::ContextStatistics after = d3d.context->statistics();
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["draws"] = static_cast<double>(after.draws - before.draws) / frames;
    state.counters["submissions"] = static_cast<double>(after.submissions - before.submissions) / frames;
  }
  project.clear();
  GpuBench::perFrame(state);
}
BENCHMARK(BM_SceneChangeFrame)->ArgName("crossfade")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
