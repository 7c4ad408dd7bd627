#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "bench/GpuBenchServices.h"
#include "bench/PictureInput.h"
#include "effect/EffectBase.h"
#include "effect/ReferenceImageSource.h"
#include "effects/objects/BasicOutput.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "render/RenderVideoWorker.h"

// What the filter benchmarks share: a filter run on a 1920 x 1080 opaque picture, the white mask
// pictures, and whole frame renders through the render worker.
namespace FilterBench {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// One filter call on the picture per iteration, waiting for the GPU to finish; nothing is read back.
struct FilterRun {
  FilterRun() {
    GpuBench::d3d();
    scene.width = kWidth;
    scene.height = kHeight;
    object->end = 99;
    context.scene = &scene;
    context.setCurrentObject(object);
    picture = std::make_shared<Media::ResourceBuffer>(kWidth, kHeight);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    picture->clear(color);
  }
  // The object's chain as a picture object drawn by the standard drawing into a frame, for the
  // filters that draw parts of the object themselves.
  void drawPartsInto(Media::RenderBuffer& frame, const std::shared_ptr<Effect::EffectBase>& filter) {
    frame.createTexture2D(kWidth, kHeight);
    object->effects = {std::make_shared<GpuBench::PictureInput>(picture), std::make_shared<Effect::VideoOutput>(),
                       filter};
    context.setCurrentObject(object);
    context.view.target = &frame;
    context.groupList = std::make_shared<Render::RenderObject::GroupList>(Render::RenderObject::GroupList{object});
  }
  // The time a frame on average, in ms.
  double run(benchmark::State& state, Effect::EffectBase& filter) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    const double cpu0 = GpuBench::processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      Render::RenderObject c = context;
      std::shared_ptr<Media::ResourceBuffer> result = filter.filterVideo(c, picture);
      benchmark::DoNotOptimize(result.get());
      (void)d3d.context->finish();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    GpuBench::cpuPerFrame(state, cpu0);
    GpuBench::perFrame(state);
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    return std::chrono::duration<double, std::milli>(elapsed).count() / frames;
  }
  Edit::Scene scene{0, 0};
  std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(nullptr);
  Render::RenderObject context;
  std::shared_ptr<Media::ResourceBuffer> picture;
};

// Mask figures as a white picture of the asked size.
class WhiteMasks : public Effect::ReferenceImageSource {
 public:
  std::shared_ptr<Media::ResourceBuffer> getMaskImage(const Effect::EffectItemMaskSelect&, const Effect::EffectContext&,
                                                      int32_t width, int32_t height) override {
    auto image = std::make_shared<Media::ResourceBuffer>(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    const float white[4] = {1, 1, 1, 1};
    image->clear(white);
    return image;
  }
  void requestMaskImage(const Effect::EffectItemMaskSelect&, const Effect::EffectContext&) override {}
  std::shared_ptr<Media::ResourceBuffer> getMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&,
                                                       bool) override {
    return nullptr;
  }
  void requestMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&, bool) override {}
};

// Whole frames of a project's scene 0 by one-off requests to a render worker, each waited for.
class FrameRender {
 public:
  FrameRender(Edit::Project& project, Edit::ModelLock& lock)
      : worker_(Render::RenderVideoWorker::Model{&project, &lock}) {}
  void render(int32_t frame) {
    std::unique_lock guard(mutex_);
    const int64_t request = ++requested_;
    worker_.requestRenderingFrame(Render::RenderTaskType::OneOff, 0, frame,
                                  [this](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                    (void)Media::Direct3DService::Get().context->finish();
                                    std::lock_guard signal(mutex_);
                                    ++done_;
                                    completed_.notify_one();
                                  });
    completed_.wait(guard, [&] { return done_ == request; });
  }

 private:
  Render::RenderVideoWorker worker_;
  std::mutex mutex_;
  std::condition_variable completed_;
  int64_t requested_ = 0;
  int64_t done_ = 0;
};

}  // namespace FilterBench
