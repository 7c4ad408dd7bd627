/*
 * Turns frame requests into finished pictures on two threads: the render thread walks the scene
 * under a read scope of the model, and the object thread runs the effect and GPU work that the
 * walk queues. A request enters through requestRenderingFrame and reaches renderFrame, which
 * walks, queues the completion behind the walk's tasks and then flushes, so that the frame's local
 * buffers outlive the tasks that refer to them. Nested renders do not flush; they keep their
 * buffers in shared pointers instead. Queue order also carries data: an object's task finds
 * previousObjectImage_ as the tasks before it left it.
 */
#include "render/RenderVideoWorker.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

#include "effect/EffectBase.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/PerformanceCounter.h"
#include "foundation/SettingService.h"
#include "graphics/Direct3DService.h"
#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/ReadSection.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/LayerRun.h"
#include "render/ResourceCache.h"

namespace Render {

namespace {

constexpr const char* kConstructorPlace = "Render::RenderVideoWorker::RenderVideoWorker";
constexpr int32_t kShippedTemporaryImageCacheSize = 16588800;
constexpr const char* kShippedClippingObjectMask = "00000080";
constexpr int32_t kObjectQueueBound = 8;
// The walk hands over one object after another, each a few microseconds apart: long enough for the
// object thread to run out of work, far too short to be worth putting it to sleep and waking it.
constexpr std::chrono::microseconds kObjectThreadIdleSpin{50};

}  // namespace

RenderVideoWorker::RenderingBuffer::RenderingBuffer() : buffer(std::make_unique<Media::RenderBuffer>()) {}
RenderVideoWorker::RenderingBuffer::~RenderingBuffer() = default;

RenderVideoWorker::RenderVideoWorker() : RenderVideoWorker(editServiceModel()) {}

RenderVideoWorker::RenderVideoWorker(const Model& model) : model_(model) {
  direct3D = &Media::Direct3DService::Get();
  editService = Edit::EditService::instance();
  objectThread_.bound().setMax(kObjectQueueBound);
  objectThread_.setIdleSpin(kObjectThreadIdleSpin);
  readSettings();
}

// Queued tasks capture this, so both threads must have ended before the members are destroyed.
RenderVideoWorker::~RenderVideoWorker() { stop(); }

void RenderVideoWorker::readSettings() {
  Setting::SettingService* service = Setting::SettingService::instance();
  int32_t limit = kShippedTemporaryImageCacheSize;
  System::ColorRGBA mask = System::parseColorHexText(kShippedClippingObjectMask);
  if (service) {
    // A missing or broken value must not stop the program from starting: the shipped one serves.
    const System::IniFile::VALUE& size = service->configSection.find("TemporaryImageCacheSize");
    try {
      limit = size.toInt();
      // The limit is later cast to uint64_t: -1 would become 18446744073709551615 and the cache
      // would never evict. Zero passes, and then an image of any size is evicted by its own
      // insert.
      if (limit < 0) {
        System::Log::warn(kConstructorPlace, "TemporaryImageCacheSize %d is negative; %d is used.", limit,
                          kShippedTemporaryImageCacheSize);
        limit = kShippedTemporaryImageCacheSize;
      }
    } catch (const std::exception& e) {
      System::Log::warn(kConstructorPlace, "TemporaryImageCacheSize: %s; %d is used.", e.what(),
                        kShippedTemporaryImageCacheSize);
      limit = kShippedTemporaryImageCacheSize;
    }
    const System::IniFile::VALUE& color = service->colorSection.find("ClippingObjectMask");
    try {
      mask = color.toRGBA();
    } catch (const std::exception& e) {
      System::Log::warn(kConstructorPlace, "ClippingObjectMask: %s; %s is used.", e.what(), kShippedClippingObjectMask);
      mask = System::parseColorHexText(kShippedClippingObjectMask);
    }
  }
  temporaryImageCacheSize = limit;
  // Premultiplies the colour by its alpha: (1, 0.5, 0, 0.5) is stored as (0.5, 0.25, 0, 0.5).
  clippingObjectMaskColor = {mask.r * mask.a, mask.g * mask.a, mask.b * mask.a, mask.a};
}

void RenderVideoWorker::stop() {
  // The render thread goes first because a frame still running on it pushes tasks to the object
  // thread and waits for them.
  renderThread_.stop();
  objectThread_.stop();
  // The tasks the object thread dropped go now, as a queue's would, not when the worker goes.
  taskSlots_.destroyUnrun();
}

std::shared_ptr<Edit::Scene> RenderVideoWorker::findScene(int32_t sceneId) const {
  return model_.project ? model_.project->findScene(sceneId) : nullptr;
}

void RenderVideoWorker::requestRenderingFrame(RenderTaskType type, int32_t sceneId, int32_t frame,
                                              Completion completion) {
  const int32_t key = static_cast<int32_t>(type);
  // If preview frames 10 and 11 are still waiting when 12 is requested, only 12 is left to render.
  // Playback and one-off requests stay queued, since a dropped request never gets its completion.
  if (type == RenderTaskType::EditPreview || type == RenderTaskType::ScenePreview) renderThread_.removeTasks(key);
  renderThread_.pushTask(key, [this, type, sceneId, frame, completion = std::move(completion)] {
    System::PerformanceCounter counter;
    if (!renderFrame(type, sceneId, frame, completion, counter)) return;
    counter.stop();
    System::Log::verbose("Render::RenderVideoWorker::requestRenderingFrame::<lambda>",
                         "rendered video frame [%d](%d) %1.3lf ms", frame, sceneId, counter.time());
  });
}

bool RenderVideoWorker::renderFrame(RenderTaskType type, int32_t sceneId, int32_t frame, const Completion& completion,
                                    System::PerformanceCounter& counter) {
  // With a threshold of 100, playback frame 99 is skipped without a completion and frame 100 is
  // rendered. The test is made when the task runs, so a frame can fall behind while it waits.
  if ((type == RenderTaskType::EditPlayback || type == RenderTaskType::ScenePlayback) &&
      frame < playbackThreshold.load(std::memory_order_acquire)) {
    return false;
  }
  Cache::CacheService* cache = Cache::CacheService::instance();
  if (type == RenderTaskType::EditPreview && scenePreview_ && cache) {
    const std::optional<int32_t> shown = scenePreview_();
    // An empty answer means that no scene preview is active, and the cached images then stay.
    if (shown && *shown != sceneId) cache->removeSceneSourcedImages();
  }
  counter.start();

  // Declared before the frame's other locals and so destroyed after them: the temporary images and
  // the buffer go while the model is still held. The mark below clears readSection_ just before
  // the scope closes, so the pointer never outlasts it.
  Edit::ReadSection scope(nullptr, model_.lock);
  struct ScopeMark {
    Edit::ReadSection*& slot;
    ~ScopeMark() { slot = nullptr; }
  } mark{readSection_};
  readSection_ = &scope;
  requestType_ = type;
  const std::shared_ptr<Edit::Scene> scene = model_.project ? model_.project->findScene(sceneId) : nullptr;
  if (!scene) throw System::makeException("Edit::EditService::findSceneOrThrow", "invalid scene index");
  // Begun only after the scene was found: the throw above leaves before FrameEnd exists, so no end
  // is reported for a frame that never began.
  if (cache) cache->beginVideoFrame(static_cast<int32_t>(type));

  struct FrameEnd {
    Cache::CacheService* cache;
    ~FrameEnd() {
      if (cache) cache->endVideoFrame();
    }
  } frameEnd{cache};
  Media::RenderBuffer buffer;
  ResourceCache resources(static_cast<uint64_t>(temporaryImageCacheSize));
  resources.trim();
  anchorList.clear();
  // A key left behind by an earlier frame would make its scene look as if it were showing itself.
  clearSceneKeys();
  try {
    RenderSection walk(*this, *scene, frame, buffer, &resources,
                       type == RenderTaskType::EditPreview ? &anchorList : nullptr);
    // Capturing locals by reference works here only because flushObjectTasks runs before they go
    // out of scope, on the normal path and on the failing one. The GPU wait follows the
    // completion, so its mark also covers work that the completion submitted.
    pushObjectTask([&completion, frame, &buffer, this] {
      completion(frame, buffer, anchorList);
      stayWithinAFrameOfTheGpu();
    });
    flushObjectTasks();
    // Comes after the flush because the queued tasks hold copies of the contexts, and with them
    // the group lists.
    groupLists_.clearUnused();
  } catch (...) {
    // Up to 8 queued tasks point into the frame, the temporary images and the contexts: they run
    // (or are dropped) before any of it goes. The worker thread logs the failure; no completion.
    flushObjectTasks();
    groupLists_.clearUnused();
    throw;
  }
  return true;
}

// Queues exactly one final task whether the walk returns or throws. That task holds the resource
// cache, and finish holds the target, so both live until the tasks queued before it have run. The
// move in the catch block does not spoil the later one, since the rethrow leaves first.
void RenderVideoWorker::walkNested(Edit::Scene& scene, int32_t frame, Media::RenderBuffer& target,
                                   const std::shared_ptr<ResourceCache>& resources, Anchor::AnchorList* anchors,
                                   int32_t lastLayer, bool targetObject, double time,
                                   std::function<void(bool walked)> finish) {
  try {
    RenderSection walk(*this, scene, frame, target, resources.get(), anchors, lastLayer, targetObject, time);
  } catch (...) {
    // Whoever waits for the result is released; the walk's queued tasks have run by now.
    pushObjectTask([finish = std::move(finish), resources] { finish(false); });
    throw;
  }
  pushObjectTask([finish = std::move(finish), resources] { finish(true); });
}

void RenderVideoWorker::renderSceneFrame(Edit::Scene& scene, int32_t frame, ImageCompletion completion) {
  auto target = std::make_shared<Media::RenderBuffer>();
  auto resources = std::make_shared<ResourceCache>(static_cast<uint64_t>(temporaryImageCacheSize));
  // The highest layer number lets the walk take in the whole scene.
  walkNested(scene, frame, *target, resources, nullptr, std::numeric_limits<int32_t>::max(), false, 0,
             [target, completion = std::move(completion)](bool walked) {
               std::shared_ptr<Media::ImageBuffer> image;
               // A failed walk, a frame without a texture and a failed read-back all reach the
               // completion as a null image.
               if (walked && target->texture) {
                 try {
                   image = target->readToImageBuffer();
                 } catch (const System::Error& e) {
                   // The waiting cache entry is released empty rather than left pending.
                   System::Log::warn("Render::RenderVideoWorker::renderSceneFrame", "%s", e.what());
                 }
               }
               if (completion) completion(std::move(image));
             });
}

// Returns as soon as the walk has queued its work, so the buffer may still be undrawn; its ready
// state tells when the object thread has got past it. If the walk throws, the caller gets the
// exception and no buffer.
std::shared_ptr<RenderVideoWorker::RenderingBuffer> RenderVideoWorker::renderSceneResource(Edit::Scene& scene,
                                                                                           int32_t frame, double time,
                                                                                           int32_t lastLayer) {
  auto rendering = std::make_shared<RenderingBuffer>();
  auto resources = std::make_shared<ResourceCache>(static_cast<uint64_t>(temporaryImageCacheSize));
  walkNested(scene, frame, *rendering->buffer, resources, nullptr, lastLayer, true, time,
             [rendering](bool) { rendering->setReady(); });
  return rendering;
}

void RenderVideoWorker::requestTargetObject(Edit::Scene& scene, double time, int32_t lastLayer,
                                            Anchor::AnchorList* anchors, BufferCompletion completion) {
  auto rendering = std::make_shared<RenderingBuffer>();
  auto resources = std::make_shared<ResourceCache>(static_cast<uint64_t>(temporaryImageCacheSize));
  const double whole = std::trunc(time);
  // Converting a double outside the int32_t range is undefined, so the time is clamped first: 12.9
  // gives 12, -3.5 gives 0, 3000000000.0 gives 2147483647, and NaN fails both comparisons and
  // gives 0. The unrounded time still goes to the walk.
  const int32_t frame = whole >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                        : whole > 0                                  ? static_cast<int32_t>(whole)
                                                                     : 0;
  walkNested(scene, frame, *rendering->buffer, resources, anchors, lastLayer, true, time,
             [rendering, completion = std::move(completion)](bool) {
               rendering->setReady();
               if (completion) completion(*rendering->buffer);
             });
}

void RenderVideoWorker::stayWithinAFrameOfTheGpu() {
  Platform::Gpu::DeviceContext* context = direct3D ? direct3D->context : nullptr;
  if (!context) return;
  // Frames come faster than a slow GPU draws them: without a bound the submissions in flight, and
  // the images they hold (none of which can be reused meanwhile), would grow without end.
  const uint64_t mark = context->submissionMark();
  // With marks 10, 20 and 30 for three frames, the first waits for nothing, the second waits for
  // 10 and the third for 20. One frame may thus still be in flight while the next is prepared.
  if (previousFrameMark_ != 0) context->waitForMark(previousFrameMark_);
  previousFrameMark_ = mark;
}

// Does the walk's share on the calling thread, then queues a task with its own copy of the
// context, because the walk changes the shared one for the next object before the task runs. The
// object needs at least one effect, as the first supplies the picture.
void RenderVideoWorker::renderObject(RenderObject& context, const std::shared_ptr<Edit::Object>& object) {
  context.setCurrentObject(object);
  context.groupList = groupLists_.take();
  fillGroupList(*context.groupList, context, 1);
  context.addGroupControl();
  // Moving the run out also empties the context's pointer, so the copy made for this object's task
  // no longer carries the run.
  if (context.layerRun && context.groupList->size() != 1) {
    // Filters of the group act on the picture or the frame: the layers held back are drawn first.
    pushObjectTask([run = std::move(context.layerRun)] { run->draw(); });
  }
  // Must precede the copy below, or the task would miss what the pre-input slots put into the
  // context.
  context.preInputVideoGroup();
  auto task = [this, c = context]() mutable {
    Edit::Object& o = *c.currentObject();
    // Resets the camera in the task's copy only; the walk's context keeps its own.
    if (o.clipping) c.view.camera.reset();
    c.getExtendedColor();
    std::shared_ptr<Media::ResourceBuffer> image = o.effects.front()->inputVideo(c);
    // An object without a picture leaves here, before the release, and does not itself clear the
    // previous image. The release waits until after inputVideo because that input may ask for the
    // previous image.
    if (!image) return;
    releasePreviousObjectImage();
    image = c.filterByGroup(std::move(image));
    if (image) {
      if (c.view.target) c.applyPartialFilter(*c.view.target, image);
      if (!c.toTempBuffer) {
        const int32_t w = static_cast<int32_t>(image->width);
        const int32_t h = static_cast<int32_t>(image->height);
        c.publishFilterAnchors(w, h);
        c.applyPartialFilterAudio(w, h);
      }
    }
    // Null when the group filters returned no image; the next object then finds no previous one.
    previousObjectImage_ = std::move(image);
  };
  // On the heap every object would cost an allocation made here and freed on the object thread.
  static_assert(TaskSlots::fits<ObjectTask<decltype(task)>>(), "an object's task outgrows a task slot");
  pushObjectTask(std::move(task));
  // What the pre-input slots handed this object's task is not the next object's.
  context.groupList.reset();
  context.preInput.reset();
  context.subFrameInput.reset();
}

// Follows the same split as renderObject, but a control yields no image: its task clears the
// previous one, so an object right after it finds none.
void RenderVideoWorker::renderControl(RenderObject& context, const std::shared_ptr<Edit::Object>& object) {
  context.setCurrentObject(object);
  object->effects.front()->preInputVideo(context);
  auto task = [this, c = context]() mutable {
    releasePreviousObjectImage();
    Effect::EffectBase& effect = *c.currentObject()->effects.front();
    effect.controlVideo(c);
    if (c.anchors) {
      // Set on the task's copy, so the flag does not reach later objects.
      c.fixedSize = true;
      effect.outputAnchor(c, 0, 0);
    }
  };
  static_assert(TaskSlots::fits<ObjectTask<decltype(task)>>(), "a control's task outgrows a task slot");
  pushObjectTask(std::move(task));
}

}  // namespace Render
