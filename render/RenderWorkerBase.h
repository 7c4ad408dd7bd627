#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "render/RenderObject.h"
#include "render/SceneWalk.h"

namespace Anchor {
class AnchorList;
}
namespace Edit {
class ModelLock;
class Project;
class Scene;
}  // namespace Edit
namespace Media {
class RenderBuffer;
}

namespace Render {

class RenderVideoWorker;
class ResourceCache;

// The part the video and audio workers share: the scene keys of the walks in progress, so that a
// scene that shows itself (directly or through others) is caught. A walk's key is its scene id, or
// the id + 1000000000 for a target-object render.
// Threads: the worker's render thread (and the threads that run nested walks for it, one at a time).
class RenderWorkerBase {
 public:
  // FNV-1a over the four bytes of the key.
  struct KeyHash {
    size_t operator()(int32_t key) const noexcept {
      uint32_t bytes;
      std::memcpy(&bytes, &key, sizeof bytes);
      uint32_t h = 2166136261u;
      for (int i = 0; i < 4; ++i) {
        h ^= (bytes >> (8 * i)) & 0xFFu;
        h *= 16777619u;
      }
      return h;
    }
  };

  // Where a worker reads the model: the project's scenes under the model lock.
  struct Model {
    Edit::Project* project = nullptr;
    Edit::ModelLock* lock = nullptr;
  };
  // The edit service's model (none without an edit service).
  static Model editServiceModel();

  // Held by a thread that works inside another thread's read scope (an object thread inside its
  // frame's): it counts as holding one, so that an effect that opens a read scope there never asks
  // the model lock again (a writer waiting meanwhile would block it for good).
  struct BorrowedReadScope {
    BorrowedReadScope();
    ~BorrowedReadScope();
    BorrowedReadScope(const BorrowedReadScope&) = delete;
    BorrowedReadScope& operator=(const BorrowedReadScope&) = delete;
  };

  RenderWorkerBase();
  RenderWorkerBase(const RenderWorkerBase&) = delete;
  RenderWorkerBase& operator=(const RenderWorkerBase&) = delete;

  // Whether the key was new.
  bool insertSceneKey(int32_t key) { return sceneKeys_.insert(key).second; }
  void eraseSceneKey(int32_t key) { sceneKeys_.erase(key); }
  void clearSceneKeys() { sceneKeys_.clear(); }
  size_t sceneKeyCount() const { return sceneKeys_.size(); }

  // The video scene walk: renders one frame of one scene into the target, queuing every GPU step
  // on the worker's object thread in order. The caller holds the model's read scope and flushes
  // the object thread before it destroys the target and the resource cache. A throw leaves the
  // walk's queued tasks run to their end before it goes on.
  class RenderSection {
   public:
    RenderSection(RenderVideoWorker& worker, Edit::Scene& scene, int32_t frame, Media::RenderBuffer& target,
                  ResourceCache* resourceCache, Anchor::AnchorList* anchors,
                  int32_t lastLayer = std::numeric_limits<int32_t>::max(), bool targetObject = false,
                  double targetTime = 0);
    ~RenderSection();
    RenderSection(const RenderSection&) = delete;
    RenderSection& operator=(const RenderSection&) = delete;

   private:
    struct ClippingState;

    void walk(int32_t lastLayer);
    void visitLayer(int32_t i, const std::shared_ptr<Edit::Object>& object);
    void visitControl(const std::shared_ptr<Edit::Object>& object, int32_t layerEnd);
    void visitInput(const std::shared_ptr<Edit::Object>& object, int32_t layerEnd);
    void closeOpenClipping(int32_t endLayer);
    void setLayerMatrix();
    void flushCamera();
    void addClippingMask(RenderObject& context, const std::shared_ptr<Edit::Object>& object);
    void finishClipping();
    void finishComposite();
    void dropTimeControl();
    // Whether the object at the layer may join the run of full-frame layers: a plain input that
    // reads and draws nothing of the frame, the standard drawing, no clipping, camera or composite.
    bool mayJoinLayerRun(const Edit::Object& object) const;
    // Queues the drawing of the layers the run holds, before any other work on the frame.
    void settleLayerRun();

    RenderVideoWorker& worker_;
    Edit::Scene& scene_;
    Media::RenderBuffer& target_;
    RenderObject context_;
    std::vector<RenderItem> renderItems_;
    GroupControlStack groupStack_;
    std::unique_ptr<RenderObject> compositeContext_;
    int32_t compositeEnd_ = 0;
    std::shared_ptr<ClippingState> clipping_;
    int32_t clippingEnd_ = 0;
    int32_t timeControlEnd_ = 0;
    double timeControlTime_ = 0;
    int32_t cameraEnd_ = 0;
    std::shared_ptr<LayerRun> layerRun_;  // null when the worker draws every layer on its own
    bool layerRunOpen_ = false;           // objects may have joined since the run was last drawn
    int32_t key_ = 0;
    bool targetMode_ = false;
    double targetTime_ = 0;
  };

 protected:
  ~RenderWorkerBase() = default;

 private:
  std::unordered_set<int32_t, KeyHash> sceneKeys_;
};

}  // namespace Render
