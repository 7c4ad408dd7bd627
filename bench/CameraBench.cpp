#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "bench/PictureInput.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/CameraControl.h"
#include "effects/objects/CameraLights.h"
#include "graphics/ResourceBuffer.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/RenderVideoWorker.h"

// One 1920 x 1080 frame of three textured 960 x 540 pictures at different depths: drawn flat, in a
// camera scope without lights, with one shadowed light, with the light bloom, and as an edit preview
// with the camera's ground grid and handles. Each iteration is
// one frame through the video worker, waiting for the GPU; nothing is read back.
namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

enum Mode { kFlat, kCamera, kShadowedLight, kBloom, kGuides };

std::shared_ptr<Media::ResourceBuffer> makePicture() {
  // A gradient, so that the pictures are sampled texture, not a constant.
  auto picture = std::make_shared<Media::ResourceBuffer>(kWidth / 2, kHeight / 2);
  std::vector<uint16_t> texels(static_cast<size_t>(picture->width) * picture->height * 4);
  for (size_t i = 0; i < texels.size() / 4; ++i) {
    texels[i * 4 + 0] = static_cast<uint16_t>(0x3800 + (i % 256));  // about 0.5
    texels[i * 4 + 1] = 0x3C00;                                     // 1.0
    texels[i * 4 + 2] = static_cast<uint16_t>(0x3400 + (i % 512));
    texels[i * 4 + 3] = 0x3C00;
  }
  GpuBench::d3d().context->updateTexture(picture->texture.get(), nullptr, texels.data(), picture->width * 8);
  return picture;
}

void addObject(Edit::Scene& scene, int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->end = 99;
  object->layer = layer;
  object->effects = std::move(effects);
  object->layerRange = object->effects.front()->kind == Effect::EffectKind::Control;
  scene.ensureLayer(layer);
  Edit::LayerEntry& entry = *scene.layers[layer];
  entry.objects.push_back(object);
  entry.orderDirty = true;
  entry.rangesDirty = true;
}

void BM_CameraScopeFrame(benchmark::State& state) {
  const auto mode = static_cast<Mode>(state.range(0));
  Media::Direct3DService& d3d = GpuBench::d3d();
  const std::shared_ptr<Media::ResourceBuffer> picture = makePicture();
  Edit::Project project;
  Edit::ModelLock lock;
  Edit::Scene& scene = *project.findOrCreateScene(0);
  scene.width = kWidth;
  scene.height = kHeight;
  int32_t layer = 0;
  if (mode != kFlat) {
    auto camera = std::make_shared<Effect::CameraControl>();
    if (mode == kGuides) {
      // The edit preview's grid of 101 x 101 lines through the default grid settings.
      camera->createResource();
      camera->y.setValue(-600, 0);
    }
    std::vector<std::shared_ptr<Effect::EffectBase>> chain = {camera};
    if (mode == kShadowedLight) {
      auto light = std::make_shared<Effect::CameraLight>();
      light->latitude.setValue(30, 0);
      light->shadowRange.value = 4000;
      chain.push_back(light);
    } else if (mode == kBloom) {
      auto bloom = std::make_shared<Effect::CameraLightBloom>();
      bloom->createResource();
      chain.push_back(bloom);
    }
    addObject(scene, layer++, chain);
  }
  for (int i = 0; i < 3; ++i) {
    auto output = std::make_shared<Effect::VideoOutput>();
    output->x.setValue(-300 + 300 * i, 0);
    output->z.setValue(200 * i, 0);
    output->rotationY.setValue(20, 0);
    addObject(scene, layer++, {std::make_shared<GpuBench::PictureInput>(picture), output});
  }
  scene.relayoutObjects();
  {
    Render::RenderVideoWorker worker(Render::RenderVideoWorker::Model{&project, &lock});
    const double cpu0 = GpuBench::processCpuMs();
    worker.settings.values.CameraGrid = 1;
    worker.settings.values.CameraFreeView = 0;
    const Render::RenderTaskType type =
        mode == kGuides ? Render::RenderTaskType::EditPreview : Render::RenderTaskType::OneOff;
    for (auto _ : state) {
      worker.requestRenderingFrame(
          type, 0, 0, [&d3d](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { (void)d3d.context->finish(); });
      worker.renderThread().waitTasks();
      worker.objectThread().waitTasks();
    }
    GpuBench::cpuPerFrame(state, cpu0);
  }
  project.clear();
  GpuBench::perFrame(state);
}
BENCHMARK(BM_CameraScopeFrame)
    ->ArgName("flat0_camera1_shadow2_bloom3_guides4")
    ->DenseRange(kFlat, kGuides)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
