/*
 * Times a movie effect and the drawing effect after it by calling both directly on the benchmark's
 * own thread. Replacement hooks describe a one-frame file and hand out a prepared picture, while a
 * scene, an object and a render context supply what the effects read. In each iteration the first
 * effect returns a GPU image and the second draws it into a cleared frame. The order of setup
 * matters: the hooks are in place before the cache service exists and are reset only after it is
 * gone.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/GpuBenchServices.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/MovieLoad.h"
#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"
#include "render/cache/MediaFileHooks.h"

// One 1920 x 1080 video object per frame: its YUY2 frame found in the image cache, uploaded with
// the YUV-to-RGB conversion, and drawn by the standard drawing into the frame. The file is a
// stand-in behind the media slots whose one frame stays cached; each iteration waits for the GPU.
namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

void BM_MovieObjectFrame(benchmark::State& state) {
  Media::Direct3DService& d3d = GpuBench::d3d();
  std::shared_ptr<Media::ImageBuffer> picture = Media::ImageBuffer::create(107, kWidth, kHeight, 0);
  // Bytes run from 16 to 215 and then repeat: i = 199 gives 215, i = 200 gives 16 again. Counting
  // by pitch fills whole rows, including any padding at their ends.
  for (uint32_t i = 0; i < picture->pitch * kHeight; ++i) picture->data()[i] = static_cast<uint8_t>(16 + i % 200);
  // This is the shared instance, not a copy, so the slots set below stay in force until they are
  // reset at the end.
  Cache::MediaFileHooks& hooks = Cache::MediaFileHooks::instance();
  hooks.openInformation = [](const std::wstring&, Cache::MediaFileKind) -> std::optional<Cache::MediaFileInformation> {
    Cache::MediaFileInformation info;
    info.flags = Cache::MediaFileInformation::kHasVideo;
    info.frameCount = 1;
    info.pixelFormat = 107;
    info.width = kWidth;
    info.height = kHeight;
    info.rate = 30;
    info.scale = 1;
    return info;
  };
  // Any time maps to frame 0, so every iteration asks for the same picture.
  hooks.videoFrameAt = [](const std::wstring&, double) -> std::optional<int32_t> { return 0; };
  // The capture holds a share in the picture, which keeps it alive as long as the slot does.
  hooks.readVideo = [picture](const std::wstring&, int32_t) { return picture; };
  {
    System::Singleton<Cache::CacheService> caches;
    Edit::Scene scene(0, 0);
    scene.width = kWidth;
    scene.height = kHeight;
    auto movie = std::make_shared<Effect::MovieLoad>();
    movie->file.path = L"/bench/movie.avi";
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->end = 99;
    object->layer = 0;
    object->effects = {movie, std::make_shared<Effect::VideoOutput>()};
    Media::RenderBuffer frame;
    frame.createTexture2D(kWidth, kHeight);
    Render::RenderObject context;
    context.scene = &scene;
    context.view.target = &frame;
    context.setCurrentObject(object);
    const float clear[4] = {0, 0, 0, 0};
    for (auto _ : state) {
      d3d.context->clearRenderTargetView(frame.createRenderTargetView(), clear);
      const std::shared_ptr<Media::ResourceBuffer> image = movie->inputVideo(context);
      // SkipWithError() does not leave a range-based loop by itself; without the break, the null
      // image would go on to the draw.
      if (!image) {
        state.SkipWithError("no picture");
        break;
      }
      object->effects[1]->outputVideo(context, frame, image);
      (void)d3d.context->finish();
    }
  }
  // Later benchmarks in the process get default hooks again, and the slot's share in the picture
  // is released.
  hooks = Cache::MediaFileHooks{};
  GpuBench::perFrame(state);
}
BENCHMARK(BM_MovieObjectFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
