#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "effect/AnchorList.h"
#include "foundation/WorkerThread.h"
#include "render/PreInputBuffer.h"
#include "render/RenderTaskType.h"
#include "render/RenderVideoSettings.h"
#include "render/RenderWorkerBase.h"
#include "render/SceneWalk.h"
#include "render/TaskSlots.h"

namespace Edit {
class EditService;
class ModelLock;
class Object;
class Project;
class ReadSection;
class Scene;
}  // namespace Edit
namespace System {
class PerformanceCounter;
}
namespace Media {
class Direct3DService;
class ImageBuffer;
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Render {

class ResourceCache;

// The video render worker: renders the frames that the previews, the player and the file output
// ask for. Each request becomes a task on "RenderVideoWorker" that opens a read scope of the model
// and walks the scene; every GPU step and every effect slot but the pre-input ones runs on
// "RenderObjectWorkerVideo" (at most 8 waiting tasks, so the walk runs at most that far ahead), which
// also calls the completion with the finished frame before the read scope closes.
// Threads: requestRenderingFrame and the playback threshold from any thread; everything else on
// the two worker threads as described at each member. Built and destroyed on the UI thread.
class RenderVideoWorker : public RenderWorkerBase {
 public:
  using Completion = std::function<void(int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList& anchors)>;

  // The scene preview's state as the frame task reads it: the scene it shows while it is active.
  using ScenePreviewQuery = std::function<std::optional<int32_t>()>;

  // A pre-input buffer holding a frame (nested scene renders).
  class RenderingBuffer : public PreInputBuffer {
   public:
    RenderingBuffer();
    ~RenderingBuffer() override;
    std::unique_ptr<Media::RenderBuffer> buffer;
  };

  // The edit service's model; the settings "TemporaryImageCacheSize" and "ClippingObjectMask".
  RenderVideoWorker();
  explicit RenderVideoWorker(const Model& model);
  ~RenderVideoWorker();
  RenderVideoWorker(const RenderVideoWorker&) = delete;
  RenderVideoWorker& operator=(const RenderVideoWorker&) = delete;

  // Queues a frame; for the interactive kinds (1 and 2) the waiting requests of the same kind go
  // first. The completion runs on "RenderObjectWorkerVideo"; its references are valid during the
  // call only. Requests after stop are dropped.
  void requestRenderingFrame(RenderTaskType type, int32_t sceneId, int32_t frame, Completion completion);

  // Stops the render thread, then the object thread (running tasks finish, waiting ones are dropped).
  void stop();

  // ---- nested scene renders ----
  // Each walks the scene at once on the calling thread, which must be this worker's render thread
  // inside a walk (an effect's pre-input slot, or a cache request made from one): the walk shares
  // that frame's read scope and recursion keys, and its GPU work is queued before the calling
  // object's own. Each owns its frame and temporary images through shared pointers held by a final
  // object task, which runs whatever the walk did: a caller may drop its reference at once.
  using ImageCompletion = std::function<void(std::shared_ptr<Media::ImageBuffer>)>;
  using BufferCompletion = std::function<void(Media::RenderBuffer& buffer)>;
  // The whole scene at the frame; the completion gets its read-back picture on the object thread,
  // or empty when the render failed.
  void renderSceneFrame(Edit::Scene& scene, int32_t frame, ImageCompletion completion);
  // Layers 0 .. lastLayer in target-object mode at the time; ready (and complete) once the object
  // thread has run the tasks queued so far.
  std::shared_ptr<RenderingBuffer> renderSceneResource(Edit::Scene& scene, int32_t frame, double time,
                                                       int32_t lastLayer);
  // Layers 0 .. lastLayer in target-object mode at the time (its frame the time truncated); the
  // completion gets the rendered frame on the object thread, also after a failed walk.
  void requestTargetObject(Edit::Scene& scene, double time, int32_t lastLayer, Anchor::AnchorList* anchors,
                           BufferCompletion completion);

  // ---- for the walk and the effects ----
  // A task for the object thread as it runs there: inside the frame's read scope.
  template <typename Task>
  class ObjectTask {
   public:
    template <typename T>
    explicit ObjectTask(T&& task) : task_(std::forward<T>(task)) {}
    void operator()() {
      BorrowedReadScope scope;
      task_();
    }

   private:
    Task task_;
  };
  // Queues a task on the object thread; it runs inside the frame's read scope. The task is built in
  // one of the worker's task slots where it fits (else on the heap), so that the hand-over
  // allocates nothing.
  template <typename Task>
  void pushObjectTask(Task&& task) {
    objectThread_.pushTask(0, taskSlots_.make<ObjectTask<std::decay_t<Task>>>(std::forward<Task>(task)));
  }
  // Returns when the object thread has run every task queued so far.
  void flushObjectTasks() { objectThread_.waitTasks(); }
  // The walk's object and control steps (the walk's part here, the rest queued).
  void renderObject(RenderObject& context, const std::shared_ptr<Edit::Object>& object);
  void renderControl(RenderObject& context, const std::shared_ptr<Edit::Object>& object);
  // Object thread only: the image of the object drawn last, for the "直前オブジェクト" input.
  std::shared_ptr<Media::ResourceBuffer> takePreviousObjectImage() { return std::move(previousObjectImage_); }
  void setPreviousObjectImage(std::shared_ptr<Media::ResourceBuffer> image) { previousObjectImage_ = std::move(image); }
  void releasePreviousObjectImage() { previousObjectImage_.reset(); }
  // The scene of the id in the worker's project, or null; under a read scope.
  std::shared_ptr<Edit::Scene> findScene(int32_t sceneId) const;
  // The read scope of the frame being rendered (null between frames); render thread only.
  Edit::ReadSection* readSection() const { return readSection_; }
  // The kind of the frame request being rendered, also in its nested walks; render thread only.
  RenderTaskType requestType() const { return requestType_; }

  void setPlaybackThreshold(int32_t frame) { playbackThreshold.store(frame, std::memory_order_release); }
  void setScenePreviewQuery(ScenePreviewQuery query) { scenePreview_ = std::move(query); }
  const std::array<float, 4>& getClippingObjectMaskColor() const { return clippingObjectMaskColor; }
  Worker::WorkerThread& renderThread() { return renderThread_; }
  Worker::WorkerThread& objectThread() { return objectThread_; }

  Media::Direct3DService* direct3D = nullptr;
  Edit::EditService* editService = nullptr;
  int32_t temporaryImageCacheSize = 0;
  RenderVideoSettings settings;
  std::atomic<int32_t> playbackThreshold{0};
  // Runs of full-frame layers in the normal blend mode are drawn in one pass each (LayerRun); off,
  // every layer is drawn on its own (set between frames).
  bool composeLayerRuns = true;
  std::array<float, 4> clippingObjectMaskColor{};  // premultiplied
  Anchor::AnchorList anchorList;                   // the handles of edit-preview frames

 private:
  // False when the task skips itself (a playback frame behind the player).
  bool renderFrame(RenderTaskType type, int32_t sceneId, int32_t frame, const Completion& completion,
                   System::PerformanceCounter& counter);
  void readSettings();
  // Runs a nested walk into target, then queues the final task; finish(true) after a walk that
  // returned, finish(false) after one that threw (the error then goes on to the caller).
  void walkNested(Edit::Scene& scene, int32_t frame, Media::RenderBuffer& target,
                  const std::shared_ptr<ResourceCache>& resources, Anchor::AnchorList* anchors, int32_t lastLayer,
                  bool targetObject, double time, std::function<void(bool walked)> finish);
  // Object thread: waits until the GPU has finished the frame before the one just submitted.
  void stayWithinAFrameOfTheGpu();

  // Declared first, destroyed last: the threads stop before anything they use goes.
  Model model_;
  ScenePreviewQuery scenePreview_;
  std::shared_ptr<Media::ResourceBuffer> previousObjectImage_;
  Edit::ReadSection* readSection_ = nullptr;
  RenderTaskType requestType_{};
  uint64_t previousFrameMark_ = 0;  // the GPU work of the previous frame; object thread only
  GroupListPool groupLists_;        // the objects' group lists; render thread only
  // Before the threads: the tasks a stopped object thread dropped are destroyed after it ended.
  TaskSlots taskSlots_;
  Worker::WorkerThread renderThread_{"RenderVideoWorker"};
  Worker::WorkerThread objectThread_{"RenderObjectWorkerVideo"};
};

}  // namespace Render
