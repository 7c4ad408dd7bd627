/*
 * Measures the same drawing at two depths, plus one heavy effect on its own. The first benchmark
 * calls the output effects directly with contexts prepared in advance; the second puts equal
 * objects into a project and asks a render worker for the frame, so the difference between them
 * shows what the worker's path adds. The third calls the particle effect directly. Pictures,
 * scenes and objects are all built before the loops, which leaves only drawing and waiting in the
 * timing.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "bench/PictureInput.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ParticleOutput.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "render/RenderVideoWorker.h"

// Five full-frame 1920 x 1080 pictures at half opacity drawn by the standard drawing into one
// frame, and the particle output's full stream. Frames stay on the device: each iteration waits for
// the GPU to finish, nothing is read back.
namespace {

constexpr int kObjects = 5;
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// The picture itself is opaque, with alpha 1; the half opacity comes from the output effect.
std::shared_ptr<Media::ResourceBuffer> makePicture() {
  auto picture = std::make_shared<Media::ResourceBuffer>(kWidth, kHeight);
  const float color[4] = {0.25f, 0.5f, 0.75f, 1};
  picture->clear(color);
  return picture;
}

std::shared_ptr<Effect::VideoOutput> halfOpaqueOutput() {
  auto output = std::make_shared<Effect::VideoOutput>();
  output->transparency.setValue(50, 0);
  return output;
}

void BM_StandardDrawingDraws(benchmark::State& state) {
  Media::Direct3DService& d3d = GpuBench::d3d();
  const std::shared_ptr<Media::ResourceBuffer> picture = makePicture();
  Edit::Scene scene(0, 0);
  scene.width = kWidth;
  scene.height = kHeight;
  std::vector<std::shared_ptr<Edit::Object>> objects;
  for (int i = 0; i < kObjects; ++i) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->end = 99;
    object->layer = i;
    // The drawing effect has to stay second, because the loop calls effects[1]. The input effect
    // is not called there: the picture is passed straight to the output.
    object->effects = {std::make_shared<GpuBench::PictureInput>(picture), halfOpaqueOutput()};
    objects.push_back(std::move(object));
  }
  Media::RenderBuffer frame;
  frame.createTexture2D(kWidth, kHeight);
  // One context per object, set up once and reused by every iteration, so the setup is not part of
  // the timing.
  std::vector<Render::RenderObject> contexts(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    Render::RenderObject& c = contexts[i];
    c.scene = &scene;
    c.layer = i;
    c.view.target = &frame;
    c.setCurrentObject(objects[i]);
  }
  const float clear[4] = {0, 0, 0, 0};
  // Read right before the loop, so that the CPU figure leaves out the setup above.
  const double cpu0 = GpuBench::processCpuMs();
  for (auto _ : state) {
    // Without the clear, the half-transparent pictures would pile up on those of the previous
    // iteration.
    d3d.context->clearRenderTargetView(frame.createRenderTargetView(), clear);
    for (int i = 0; i < kObjects; ++i) objects[i]->effects[1]->outputVideo(contexts[i], frame, picture);
    (void)d3d.context->finish();
  }
  GpuBench::cpuPerFrame(state, cpu0);
  GpuBench::perFrame(state);
}
BENCHMARK(BM_StandardDrawingDraws)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StandardDrawingFrameTask(benchmark::State& state) {
  Media::Direct3DService& d3d = GpuBench::d3d();
  const std::shared_ptr<Media::ResourceBuffer> picture = makePicture();
  Edit::Project project;
  Edit::ModelLock lock;
  Edit::Scene& scene = *project.findOrCreateScene(0);
  scene.width = kWidth;
  scene.height = kHeight;
  for (int i = 0; i < kObjects; ++i) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->end = 99;
    object->layer = i;
    object->effects = {std::make_shared<GpuBench::PictureInput>(picture), halfOpaqueOutput()};
    // The layer has to exist before scene.layers[i] is dereferenced on the next line.
    scene.ensureLayer(i);
    Edit::LayerEntry& entry = *scene.layers[i];
    entry.objects.push_back(object);
    // The object was added to the list directly, so both flags are raised by hand, before
    // relayoutObjects() runs below.
    entry.orderDirty = true;
    entry.rangesDirty = true;
  }
  scene.relayoutObjects();
  {
    // The worker holds plain pointers to the project and the lock. The inner block ends its life
    // before project.clear() empties the model.
    Render::RenderVideoWorker worker(Render::RenderVideoWorker::Model{&project, &lock});
    for (auto _ : state) {
      // The drawing runs on the worker's threads, so the callback does the waiting for the GPU.
      // The two waits after the request keep the iteration open until the tasks are done, and so
      // frames do not overlap.
      worker.requestRenderingFrame(
          Render::RenderTaskType::OneOff, 0, 0,
          [&d3d](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { (void)d3d.context->finish(); });
      worker.renderThread().waitTasks();
      worker.objectThread().waitTasks();
    }
  }
  project.clear();
  GpuBench::perFrame(state);
}
// Wall time is needed here, since the benchmark's own thread mostly waits and its CPU time would
// leave out the worker's.
BENCHMARK(BM_StandardDrawingFrameTask)->Unit(benchmark::kMillisecond)->UseRealTime();

// The newest 10000 particles of a 16 x 16 picture: the per-particle items, hash rounds and matrix
// chain, one list and one draw.
void BM_ParticleOutputFullStream(benchmark::State& state) {
  Media::Direct3DService& d3d = GpuBench::d3d();
  auto picture = std::make_shared<Media::ResourceBuffer>(16, 16);
  const float white[4] = {1, 1, 1, 1};
  picture->clear(white);
  Edit::Scene scene(0, 0);
  scene.width = kWidth;
  scene.height = kHeight;
  auto output = std::make_shared<Effect::ParticleOutput>();
  output->frequency.setValue(500, 0);
  output->gravity.setValue(100, 0);
  output->rotationSpeed.setValue(1, 0);
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->end = 3000;
  object->effects = {std::make_shared<GpuBench::PictureInput>(picture), output};
  Media::RenderBuffer frame;
  frame.createTexture2D(kWidth, kHeight);
  Render::RenderObject base;
  base.scene = &scene;
  // Frame and time are set to the same moment, well inside the object's range, which ends at 3000.
  base.frame = 600;
  base.time = 600;
  base.view.target = &frame;
  base.setCurrentObject(object);
  for (auto _ : state) {
    // Each iteration draws from a new copy, so values that a draw changes in the context itself do
    // not carry over to the next.
    Render::RenderObject c = base;
    output->outputVideo(c, frame, picture);
    (void)d3d.context->finish();
  }
  // The rate is iterations times the particle limit, divided by the elapsed time. With a limit of
  // 10000, 100 iterations in 0.5 seconds give 2,000,000 per second. It counts the full limit for
  // each draw, so it holds only while the settings above fill the list.
  state.counters["particles/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * Effect::ParticleOutput::kMaxParticles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParticleOutputFullStream)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
