// The hot paths of the video render core: a whole frame request of a large scene whose objects
// draw nothing (the walk, the group lists, the context copies and the object thread's hand-over),
// the per-object context set-up on the walk's thread, and the Vulkan images a steady scene makes
// per frame (reported as the counter "images/frame", which must stay 0), and a frame of many
// small image objects of one file.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "bench/PictureInput.h"
#include "effect/EffectBase.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ImageLoad.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/ImageService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderList.h"
#include "plugin/InputMediaHooks.h"
#include "plugin/InputService.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"
#include "render/RenderVideoWorker.h"
#include "render/cache/MediaFileHooks.h"

namespace {

using GpuBench::PlainOutput;

using Render::RenderTaskType;

// An input that gives no picture (an empty text, a missing file): the object costs the walk and
// the hand-over only.
class EmptyInput : public Effect::EffectBase {
 public:
  EmptyInput()
      : EffectBase(L"empty", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext&) override { return nullptr; }
};

// A picture of one colour, made anew for every frame as a real input makes it.
class SolidInput : public Effect::EffectBase {
 public:
  SolidInput(uint32_t width, uint32_t height)
      : EffectBase(L"solid", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video),
        width(width),
        height(height) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext&) override {
    auto image = std::make_shared<Media::ResourceBuffer>(width, height);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    image->clear(color);
    return image;
  }
  uint32_t width;
  uint32_t height;
};

// A filter that passes the picture on.
class PassFilter : public Effect::EffectBase {
 public:
  PassFilter()
      : EffectBase(L"pass", Effect::EffectKind::Filter, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::ResourceBuffer> filterVideo(Effect::EffectContext&,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override {
    return picture;
  }
};

// A project of its own, a model lock and a video worker over them.
struct Renderer {
  Renderer() {
    GpuBench::d3d();
    worker = std::make_unique<Render::RenderVideoWorker>(Render::RenderVideoWorker::Model{&project, &lock});
  }
  ~Renderer() {
    worker.reset();
    project.clear();
  }

  Edit::Scene& scene(int32_t width, int32_t height) {
    Edit::Scene& s = *project.findOrCreateScene(0);
    s.width = width;
    s.height = height;
    s.background = {0, 0, 0, 1};
    return s;
  }

  static std::shared_ptr<Edit::Object> add(Edit::Scene& scene, int32_t layer, int32_t start, int32_t end,
                                           std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = start;
    object->end = end;
    object->layer = layer;
    object->effects = std::move(effects);
    scene.ensureLayer(layer);
    Edit::LayerEntry& entry = *scene.layers[layer];
    entry.objects.push_back(object);
    entry.orderDirty = entry.rangesDirty = true;
    return object;
  }

  // Requests a frame and returns when its completion has run.
  void renderFrame(RenderTaskType type) {
    std::unique_lock guard(mutex);
    done = false;
    worker->requestRenderingFrame(type, 0, frame, [this](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
      std::lock_guard signal(mutex);
      done = true;
      completed.notify_one();
    });
    completed.wait(guard, [this] { return done; });
  }

  Edit::Project project;
  Edit::ModelLock lock;
  std::unique_ptr<Render::RenderVideoWorker> worker;
  int32_t frame = 55;
  std::mutex mutex;
  std::condition_variable completed;
  bool done = false;
};

// Ten objects of ten frames each on every layer, the frame inside the sixth of every layer; each
// layer's active object draws nothing. One frame task from the request to the completion, walk
// and object thread included. The frame is small so that the figure is the walk's rather than the
// clearing of the frame; the argument is the number of layers, so of active objects (0: the cost
// of a frame task alone).
void BM_FrameOfEmptyObjects(benchmark::State& state) {
  Renderer renderer;
  Edit::Scene& scene = renderer.scene(64, 64);
  const int32_t layers = static_cast<int32_t>(state.range(0));
  for (int32_t layer = 0; layer < layers; ++layer) {
    for (int32_t i = 0; i < 10; ++i) {
      Renderer::add(scene, layer, i * 10, i * 10 + 9,
                    {std::make_shared<EmptyInput>(), std::make_shared<PlainOutput>()});
    }
  }
  scene.relayoutObjects();
  for (auto _ : state) renderer.renderFrame(RenderTaskType::OneOff);
  state.SetItemsProcessed(state.iterations() * layers);  // objects walked per frame
}
BENCHMARK(BM_FrameOfEmptyObjects)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the walk does for one object before it queues it: the section position, the group list
// (the object and the two filter objects below it), the group controls and the context copy.
void BM_ObjectContextSetUp(benchmark::State& state) {
  Renderer renderer;
  Edit::Scene& scene = renderer.scene(1920, 1080);
  auto object = Renderer::add(scene, 0, 0, 99, {std::make_shared<EmptyInput>(), std::make_shared<PlainOutput>()});
  object->setSectionOffsets({10, 20, 30});
  Renderer::add(scene, 1, 0, 99, {std::make_shared<PassFilter>()});
  Renderer::add(scene, 2, 0, 99, {std::make_shared<PassFilter>()});
  Renderer::add(scene, 3, 0, 99, {std::make_shared<EmptyInput>(), std::make_shared<PlainOutput>()});
  scene.relayoutObjects();
  Render::RenderObject context;
  context.scene = &scene;
  context.frame = 25;
  context.time = 25;
  for (auto _ : state) {
    context.setCurrentObject(object);
    context.beginGroup(1);
    context.addGroupControl();
    Render::RenderObject copy = context;
    benchmark::DoNotOptimize(copy.groupList.get());
    context.groupList.reset();
  }
}
BENCHMARK(BM_ObjectContextSetUp)->Unit(benchmark::kNanosecond);

// The same set-up with the copy handed to the object thread (its bound of 8 pending tasks makes the
// walk wait for the thread, so this is the walk's steady rate per object).
void BM_ObjectContextSetUpAndQueue(benchmark::State& state) {
  Renderer renderer;
  Edit::Scene& scene = renderer.scene(1920, 1080);
  auto object = Renderer::add(scene, 0, 0, 99, {std::make_shared<EmptyInput>(), std::make_shared<PlainOutput>()});
  Renderer::add(scene, 1, 0, 99, {std::make_shared<PassFilter>()});
  scene.relayoutObjects();
  Render::RenderObject context;
  context.scene = &scene;
  context.frame = 25;
  context.time = 25;
  context.worker = renderer.worker.get();
  for (auto _ : state) renderer.worker->renderObject(context, object);
  renderer.worker->flushObjectTasks();
}
BENCHMARK(BM_ObjectContextSetUpAndQueue)->Unit(benchmark::kNanosecond)->UseRealTime();

// The hand-over of one object's task, its context copy included, to the object thread: the task
// built in one of the worker's task slots (argument 1), against made a std::function of its own
// first (argument 0: the context copy on the heap, allocated here and freed on the other thread),
// as every task was handed over before the slots.
void BM_ObjectTaskHandOver(benchmark::State& state) {
  Renderer renderer;
  Edit::Scene& scene = renderer.scene(1920, 1080);
  Render::RenderObject context;
  context.scene = &scene;
  context.frame = 25;
  context.worker = renderer.worker.get();
  std::atomic<int64_t> sum{0};
  const bool inSlot = state.range(0) != 0;
  for (auto _ : state) {
    auto task = [c = context, &sum]() mutable { sum.fetch_add(c.frame, std::memory_order_relaxed); };
    if (inSlot) {
      renderer.worker->pushObjectTask(std::move(task));
    } else {
      renderer.worker->pushObjectTask(std::function<void()>(std::move(task)));
    }
  }
  renderer.worker->flushObjectTasks();
  benchmark::DoNotOptimize(sum.load());
}
BENCHMARK(BM_ObjectTaskHandOver)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond)->UseRealTime();

// A steady edit-preview frame of drawn objects, a clipping run and a filter: the images its
// inputs, the clipping's saved frame and mask and the frame itself need come from released ones.
void BM_SteadyFrameImages(benchmark::State& state) {
  Renderer renderer;
  Edit::Scene& scene = renderer.scene(640, 360);
  Renderer::add(scene, 0, 0, 99, {std::make_shared<SolidInput>(640, 360), std::make_shared<PlainOutput>()});
  auto clip = Renderer::add(scene, 1, 0, 99, {std::make_shared<SolidInput>(320, 180), std::make_shared<PlainOutput>()});
  clip->clipping = true;
  Renderer::add(scene, 2, 0, 99, {std::make_shared<SolidInput>(200, 100), std::make_shared<PlainOutput>()});
  Renderer::add(scene, 3, 0, 99, {std::make_shared<PassFilter>()});
  scene.relayoutObjects();
  for (int i = 0; i < 3; ++i) renderer.renderFrame(RenderTaskType::EditPreview);
  Media::Direct3DService& service = Media::Direct3DService::Get();
  const uint64_t before = service.device->createdImageCount();
  for (auto _ : state) renderer.renderFrame(RenderTaskType::EditPreview);
  const uint64_t created = service.device->createdImageCount() - before;
  state.counters["images/frame"] = benchmark::Counter(static_cast<double>(created), benchmark::Counter::kAvgIterations);
  GpuBench::perFrame(state);
}
BENCHMARK(BM_SteadyFrameImages)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame whose object shows another scene of three drawn layers through a nested render on the
// walk's thread (the scene source and the transition picture do this every frame): the cost of the
// nested walk, its own frame and temporary images, and the final task that keeps them alive.
class NestedSceneInput : public Effect::EffectBase {
 public:
  explicit NestedSceneInput(Edit::Scene& shown)
      : EffectBase(L"nested", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video),
        shown(shown) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  void preInputVideo(Effect::EffectContext& context) override {
    Render::RenderObject& c = context.video();
    c.preInput = c.worker->renderSceneResource(shown, c.frame, c.time, 1000);
  }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext& context) override {
    auto* rendering = static_cast<Render::RenderVideoWorker::RenderingBuffer*>(context.video().preInput.get());
    if (!rendering) return nullptr;
    return std::shared_ptr<Media::ResourceBuffer>(rendering->buffer->createResourceBuffer(true));
  }
  Edit::Scene& shown;
};

void BM_NestedSceneFrame(benchmark::State& state) {
  Renderer renderer;
  Edit::Scene& outer = renderer.scene(640, 360);
  Edit::Scene& inner = *renderer.project.findOrCreateScene(1);
  inner.width = 640;
  inner.height = 360;
  for (int32_t layer = 0; layer < 3; ++layer) {
    Renderer::add(inner, layer, 0, 99, {std::make_shared<SolidInput>(320, 180), std::make_shared<PlainOutput>()});
  }
  inner.relayoutObjects();
  Renderer::add(outer, 0, 0, 99, {std::make_shared<NestedSceneInput>(inner), std::make_shared<PlainOutput>()});
  outer.relayoutObjects();
  const double start = GpuBench::processCpuMs();
  for (auto _ : state) renderer.renderFrame(RenderTaskType::OneOff);
  GpuBench::cpuPerFrame(state, start);
  GpuBench::perFrame(state);
}
BENCHMARK(BM_NestedSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 image objects on their own layers, each 24 x 24 pixels on a 1920 x 1080 frame through the
// standard drawing: the first argument 1 for the real "画像ファイル" object, the file read by the
// program's readers and caches as a project's would be, 0 for the reference of the same draws from
// a stand-in that hands out one picture made beforehand; the second the "拡大率" (100: a 24 x 24
// PNG at its own size, one fetch a pixel; 10: a 240 x 240 PNG shrunk, which the drawing
// supersamples, 6 x 6 fetches a pixel); the third 1 for the layers held back and drawn together
// (the copies of the one picture in a few draws), 0 for one draw each. The first frame, which loads
// the file, is not timed.
void BM_FrameOfSmallImages(benchmark::State& state) {
  constexpr int32_t kObjects = 1000;
  const bool real = state.range(0) != 0;
  const int64_t zoom = state.range(1);
  const bool held = state.range(2) != 0;
  const uint32_t kSide = static_cast<uint32_t>(24 * 100 / zoom);
  Media::Direct3DService& d3d = GpuBench::d3d();
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kinelo-bench-small.png";
  std::vector<uint8_t> pixels(size_t{kSide} * kSide * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = static_cast<uint8_t>(i / 4 % kSide);
    pixels[i + 1] = static_cast<uint8_t>(i / 4 / kSide);
    pixels[i + 2] = 128;
    pixels[i + 3] = 255;
  }
  Media::ImageService().saveToFile(System::toWide(file.string()), pixels.data(), kSide, kSide, kSide * 4,
                                   Media::ImageService::PixelFormat::RGBA32, Media::ImageService::ContainerFormat::Png);
  System::Singleton<Plugin::InputService> input;
  input->updateExtTypeList();
  Plugin::fillMediaFileHooks(Cache::MediaFileHooks::instance());
  auto caches = std::make_unique<System::Singleton<Cache::CacheService>>();
  std::shared_ptr<Media::ResourceBuffer> standIn;
  if (!real) {
    standIn = std::make_shared<Media::ResourceBuffer>(kSide, kSide);
    const float color[4] = {0.5f, 0.25f, 0.5f, 1};
    standIn->clear(color);
  }
  {
    Renderer renderer;
    renderer.worker->composeLayerRuns = held;
    Edit::Scene& scene = renderer.scene(1920, 1080);
    for (int32_t i = 0; i < kObjects; ++i) {
      std::shared_ptr<Effect::EffectBase> source;
      if (real) {
        auto image = std::make_shared<Effect::ImageLoad>();
        image->file.path = System::toWide(file.string());
        source = image;
      } else {
        source = std::make_shared<GpuBench::PictureInput>(standIn);
      }
      auto output = std::make_shared<Effect::VideoOutput>();
      output->x.setValue(-936 + 48.0 * (i % 40), 0);
      output->y.setValue(-516 + 43.0 * (i / 40), 0);
      output->zoom.setValue(static_cast<double>(zoom), 0);
      Renderer::add(scene, i, 0, 99, {source, output});
    }
    scene.relayoutObjects();
    const auto frame = [&] {
      renderer.renderFrame(RenderTaskType::OneOff);
      (void)d3d.context->finish();
    };
    frame();
    const double cpu0 = GpuBench::processCpuMs();
    const Platform::Gpu::ContextStatistics before = d3d.context->statistics();
    for (auto _ : state) frame();
    GpuBench::cpuPerFrame(state, cpu0);
    GpuBench::gpuWorkPerFrame(state, before, d3d.context->statistics());
  }
  caches.reset();
  Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
  std::filesystem::remove(file);
  GpuBench::perFrame(state);
}
BENCHMARK(BM_FrameOfSmallImages)
    ->ArgNames({"real", "zoom", "held"})
    ->Args({0, 100, 1})
    ->Args({1, 100, 0})
    ->Args({1, 100, 1})
    ->Args({0, 10, 1})
    ->Args({1, 10, 0})
    ->Args({1, 10, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
