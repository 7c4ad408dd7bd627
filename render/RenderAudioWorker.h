#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "effect/EffectContext.h"
#include "foundation/Sync.h"
#include "foundation/WorkerThread.h"
#include "graphics/AudioBuffer.h"
#include "render/PreInputBuffer.h"
#include "render/RenderTaskType.h"
#include "render/RenderWorkerBase.h"

namespace Edit {
class ModelLock;
class Object;
class Project;
class Scene;
}  // namespace Edit

namespace Render {

class RenderAudioWorker;

// A layer's left and right gain.
struct LayerVolume {
  float left = 1.0f;
  float right = 1.0f;
};

// The audio render context: the front the effect framework shares with the video context, then
// the gains, the frame's mix buffer and the samples of the frame. Copies are cheap (plain pointers
// borrowed, shared ones counted); every queued object task gets one.
// Threads: built by the audio walk's thread; the copies are used on "RenderObjectWorkerAudio".
class RenderObjectAudio : public Effect::EffectContext {
 public:
  using ObjectPtr = std::shared_ptr<Edit::Object>;
  using GroupList = std::vector<ObjectPtr>;

  RenderObjectAudio() { renderKind = RenderKind::Audio; }

  Edit::Object* currentObject() const;
  ObjectPtr currentObjectShared() const;
  // Makes the object current with its section position and objectSample at the frame.
  void setCurrentObject(const ObjectPtr& object);
  // The first sample of a frame: audio rate x frame x scale / rate, halves away from zero.
  int64_t sampleOfFrame(int64_t frame) const;

  // ---- group list ----
  // The current object and the audio filter objects right below it (unless singleObject).
  void beginGroup();
  // Appends the active audio group control and the ones enclosing it, those that carry filters.
  void addGroupControl();
  void preInputAudioGroup();
  // The sound through every active audio filter of the group; stops when none or no samples remain.
  std::shared_ptr<Media::AudioBuffer> filterAudioGroup(std::shared_ptr<Media::AudioBuffer> sound);
  // Mixes the sound into target through the output effect of the group's first object.
  void outputAudioGroup(const std::shared_ptr<Media::AudioBuffer>& sound);

  float volumeLeft = 1.0f;
  float volumeRight = 1.0f;
  Media::AudioBuffer* target = nullptr;
  std::shared_ptr<LayerVolume> layerVolume;  // null: unity
  ObjectPtr groupAudioControl;
  ObjectPtr timeControl;
  int32_t baseFrame = 0;
  int64_t objectSample = 0;
  int32_t audioRate = 0;
  int64_t firstSample = 0;
  int32_t sampleCount = 0;
  RenderAudioWorker* worker = nullptr;
  std::shared_ptr<PreInputBuffer> preInput;
};

// The audio render worker: renders the sound of frames of a scene into a two-channel float mix for
// the previews, the player and the file output; the sound of a scene frame for effects that need
// it; and one-second blocks of a scene's sound for the audio cache. Each frame request is a task
// on "RenderAudioWorker" that opens a read scope and walks the scene; every effect slot but the
// pre-input ones runs on "RenderObjectWorkerAudio" (at most 10 waiting tasks).
// Threads: requestRenderingAudio and renderSceneAudio from any thread; createSceneAudioBlock on a
// walk's thread; the rest on the worker threads. Built and destroyed on the UI thread.
class RenderAudioWorker : public RenderWorkerBase {
 public:
  using Completion = std::function<void(int32_t frame, Media::AudioBuffer& buffer)>;
  using BlockCompletion = std::function<void(std::shared_ptr<Media::AudioBlockBuffer>)>;

  // A frame's sound rendered for an effect; ready once the walk's object tasks have run.
  class RenderingBuffer : public PreInputBuffer {
   public:
    Media::AudioBuffer buffer;
  };
  // Whether the scene preview shows another scene than the one requested (type-1 requests then
  // drop the cached scene sound).
  using ScenePreviewQuery = std::function<std::optional<int32_t>()>;

  // The edit service's model.
  RenderAudioWorker();
  explicit RenderAudioWorker(const Model& model);
  ~RenderAudioWorker();
  RenderAudioWorker(const RenderAudioWorker&) = delete;
  RenderAudioWorker& operator=(const RenderAudioWorker&) = delete;

  // Queues a frame; a type-1 request first drops the waiting type-1 requests. The completion runs
  // on "RenderAudioWorker" after the read scope closed; the buffer is valid during the call only.
  void requestRenderingAudio(RenderTaskType type, int32_t sceneId, int32_t frame, Completion completion);
  // The sound of one frame of the scene, rendered on its own thread under the caller's read scope
  // (the caller's shared lock stays held while it waits: the walk takes none).
  std::shared_ptr<RenderingBuffer> renderSceneAudio(const std::shared_ptr<Edit::Scene>& scene, int32_t frame);
  // One second of the scene's sound from block x audio rate, rendered frame by frame on the calling
  // thread (a walk's, inside its read scope); the completion gets the block on the object thread.
  void createSceneAudioBlock(const std::shared_ptr<Edit::Scene>& scene, int32_t block, BlockCompletion completion);

  // Stops the render threads, then the object thread.
  void stop();

  // ---- for the walk and the effects ----
  // Queues a task on the object thread, wrapped where it is made (one allocation).
  template <typename Task>
  void pushObjectTask(Task&& task) {
    objectThread_.pushTask(0, [task = std::forward<Task>(task)]() mutable {
      BorrowedReadScope scope;
      task();
    });
  }
  void flushObjectTasks() { objectThread_.waitTasks(); }
  // Walks one frame of the scene into target (resized and cleared on the object thread first).
  // The caller holds a read scope and flushes the object thread before the target goes.
  void walk(Edit::Scene& scene, int32_t frame, Media::AudioBuffer& target);

  void setScenePreviewQuery(ScenePreviewQuery query) { scenePreview_ = std::move(query); }
  Worker::WorkerThread& renderThread() { return renderThread_; }
  Worker::WorkerThread& objectThread() { return objectThread_; }

 private:
  class Section;
  class KeySet : public RenderWorkerBase {};

  void renderFrame(RenderTaskType type, int32_t sceneId, int32_t frame, const Completion& completion);
  // The key set of the walk running on this thread.
  RenderWorkerBase& keys();

  Model model_;
  ScenePreviewQuery scenePreview_;
  KeySet sceneAudioKeys_;  // the walks of "RenderAudioWorkerScene"
  Worker::WorkerThread renderThread_{"RenderAudioWorker"};
  Worker::WorkerThread sceneThread_{"RenderAudioWorkerScene"};
  Worker::WorkerThread objectThread_{"RenderObjectWorkerAudio"};
};

}  // namespace Render
