#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EffectContext.h"
#include "effect/EffectKind.h"
#include "effect/LayerMatrix.h"
#include "foundation/Matrix4.h"
#include "render/ControlSources.h"
#include "render/RenderTaskType.h"

namespace Anchor {
class AnchorList;
}
namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}
namespace Media {
class RenderBuffer;
class ResourceBuffer;
class VertexList;
}  // namespace Media

namespace Render {

class LayerRun;
class PreInputBuffer;
class RenderVideoWorker;
class ResourceCache;
class WalkStore;
struct RenderItem;

// Where a time lies within an object's sections.
using SectionPosition = Effect::EffectTimePosition;

// Fills the record for the object at the frame and time and returns the section's length.
int32_t updateSectionPosition(SectionPosition& record, const Effect::TimelineObject& object, int32_t frame,
                              double time);

// The audio samples of one frame of the current object.
struct AudioSampleRange {
  int64_t relativeFirst = 0;  // first sample counted from the object's start
  int32_t rate = 0;           // the scene's sample rate
  int32_t reserved0 = 0;
  int64_t absoluteFirst = 0;  // first sample of the frame in the scene
  int32_t count = 0;          // samples of the frame
  int32_t reserved1 = 0;
};

// The video render context: what the scene walk knows about the object it is rendering and the
// render-time services that effects, outputs and scripts call on it. The walk keeps one and moves
// it from object to object; every queued object task gets a full copy (shared pointers counted,
// plain pointers borrowed: they stay valid until the object worker has run the walk's tasks).
// Threads: the walk's thread builds it and runs the group-list building and pre-input services;
// the copies are used by the object worker, one task at a time.
class RenderObject : public Effect::EffectContext {
 public:
  using ObjectPtr = std::shared_ptr<Edit::Object>;
  using GroupList = std::vector<ObjectPtr>;

  RenderObject() { renderKind = RenderKind::Video; }

  // ---- current object ----
  Edit::Object* currentObject() const;
  ObjectPtr currentObjectShared() const;
  // Makes the object current with its section position at the context's frame and time.
  void setCurrentObject(const ObjectPtr& object);

  // ---- sections and samples ----
  AudioSampleRange getAudioSampleRange(int32_t atFrame) const;

  // ---- matrices (row vectors, degrees in the view) ----
  static System::Matrix4 getLocalMatrix(const Effect::OutputView& view);
  static System::Matrix4 getRotationMatrix(const Effect::OutputView& view);
  System::Matrix4 getGroupMatrix(const Effect::OutputView& view) const;
  static System::Matrix4 getViewMatrix(float centerX, float centerY, uint32_t width, uint32_t height);
  System::Matrix4 getCameraMatrix(const Effect::OutputView& view) const;
  System::Matrix4 getCameraViewMatrix(const Effect::OutputView& view) const;
  System::Matrix4 getLightViewProjection(const Effect::OutputView& view, const CameraControlSource::Light& light) const;

  // ---- group list ----
  // A new list of the current object and, unless singleObject, the filter objects right below it
  // active at the frame for the media mode (1 video, 2 audio, 4 camera lights).
  void beginGroup(int32_t mode);
  // Appends the active group control and the ones enclosing it, those that carry filters.
  void addGroupControl();
  void preInputVideoGroup();
  // The pre-input slots of the group's active filters of that media only.
  void preInputVideoByMedia(Effect::EffectMedia media);
  // The picture through every active video filter of the group, after `after` when given; null
  // when a filter consumed it.
  std::shared_ptr<Media::ResourceBuffer> filterByGroup(std::shared_ptr<Media::ResourceBuffer> image,
                                                       const Effect::EffectBase* after = nullptr);
  std::shared_ptr<Media::ResourceBuffer> filterWithTarget(std::shared_ptr<Media::ResourceBuffer> image,
                                                          const Effect::EffectBase* after, RenderObject& owner);
  // Draws the picture through the output effect of the group's first object.
  void applyPartialFilter(Media::RenderBuffer& frame, const std::shared_ptr<Media::ResourceBuffer>& image);
  // The handles of the group's output effect.
  void applyPartialFilterAudio(int32_t width, int32_t height);
  Effect::OutputView callOutputEffect();
  void getExtendedColor();
  void publishFilterAnchors(int32_t width, int32_t height, const Effect::EffectBase* after = nullptr);
  void publishAnchorsByMedia(Effect::EffectMedia media, int32_t width, int32_t height);
  void controlByGroup();

  // ---- the walk's state (the front and the view are the effect framework's) ----
  std::shared_ptr<Media::VertexList> vertexList;  // drawn instead of the plain quad
  Anchor::AnchorList* anchors = nullptr;          // the handles of this request; null: none wanted
  ResourceCache* resourceCache = nullptr;
  std::shared_ptr<PreInputBuffer> preInput;
  // What a filter that renders its object again hands those sub-frame renders; apart from preInput,
  // which the object's input may hold for its own slot.
  std::shared_ptr<PreInputBuffer> subFrameInput;
  RenderObject* parent = nullptr;  // the context this one works on behalf of
  ObjectPtr timeControl;           // the active time control
  std::vector<RenderItem>* renderItems = nullptr;
  int32_t baseFrame = 0;         // the requested frame, unchanged by time control
  RenderTaskType requestType{};  // the kind of frame request the walk serves (0 outside one)
  RenderVideoWorker* worker = nullptr;
  std::shared_ptr<WalkStore> walkStore;  // the control effects' per-frame state of this walk
  // The run of full-frame layers this object's output may join; null: it draws at once.
  std::shared_ptr<LayerRun> layerRun;
  bool toTempBuffer = false;
  bool fixedSize = false;
  bool noResize = false;
  bool splitObject = false;
  bool anchorOption = true;
  bool firstCamera = true;
  bool firstClipping = true;
  bool extendedColor = false;
  bool targetObject = false;

 private:
  // The group's first object, whose output draws the group; null when there is none to draw with
  // (no group, no output, or the current object is the partial-filter control).
  ObjectPtr partialFilterOutputObject() const;
};

// An object under an active camera, deferred until the camera's range ends.
struct RenderItem {
  RenderObject context;
  std::shared_ptr<Edit::Object> object;
  float key = 1000000000.0f;
};

}  // namespace Render
