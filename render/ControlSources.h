#pragma once

#include <cstdint>

#include <memory>

#include "foundation/Matrix4.h"

namespace Effect {
struct OutputView;
}
namespace Media {
class ResourceBuffer;
}

namespace Render {

class RenderObject;

// What the render context asks of a camera control (its object's first effect) for the objects it
// films. The matrices are the ones the control computed for the frame being rendered.
class CameraControlSource {
 public:
  // One light of the camera for its shadow map: offset from the camera's reference point, the
  // extent and the depth of the area it covers.
  struct Light {
    System::Vector4 offset;
    float size = 1;
    float depth = 1;
  };

  virtual System::Matrix4 getViewProjection(const RenderObject& context) const = 0;
  virtual System::Vector4 getReferencePoint(const RenderObject& context) const = 0;
  // Where the camera looks (target minus eye), for the objects that face it.
  virtual System::Vector4 getViewDirection(const RenderObject&) const { return {0, 0, 1, 0}; }

 protected:
  ~CameraControlSource() = default;
};

// A group control: the transform it applies to the objects of its range, its own view for those
// objects, and the layer of the group control enclosing it (recorded by the walk).
class GroupControlSource {
 public:
  virtual System::Matrix4 getWorldMatrix(const RenderObject& context) const = 0;
  virtual System::Matrix4 getViewMatrix(const RenderObject& context) const = 0;
  virtual int32_t getParentLayer() const = 0;
  virtual void setParentLayer(int32_t layer) = 0;
  // Whether the group and every group enclosing it only move their objects in X and Y: their
  // objects then keep the plain handles of ungrouped ones.
  virtual bool isFlatGroup(const RenderObject&) const { return false; }

 protected:
  ~GroupControlSource() = default;
};

// An audio group control: the left and right gains it applies to the sound of the objects of its
// range at the current frame, and the layer of the audio group control enclosing it.
class GroupAudioControlSource {
 public:
  virtual float gainLeft() const = 0;
  virtual float gainRight() const = 0;
  virtual int32_t getParentLayer() const = 0;
  virtual void setParentLayer(int32_t layer) = 0;

 protected:
  ~GroupAudioControlSource() = default;
};

// An object composite: the transform and view of the objects composed into it, and the matrix on
// the camera's side of a filmed composite.
class CompositeSource {
 public:
  virtual System::Matrix4 getWorldMatrix(const RenderObject& context) const = 0;
  virtual System::Matrix4 getViewMatrix(const RenderObject& context) const = 0;
  virtual System::Matrix4 getCameraMatrix(const RenderObject& context) const = 0;

 protected:
  ~CompositeSource() = default;
};

// The image of an object composite that the objects of its range are drawn into.
class CompositeImageSource {
 public:
  // The composite's image for the frame, grown first to hold the picture (which may be null); null
  // when there is none to draw into.
  virtual std::shared_ptr<Media::ResourceBuffer> prepareImage(RenderObject& context,
                                                              const Media::ResourceBuffer* picture) = 0;

 protected:
  ~CompositeImageSource() = default;
};

}  // namespace Render
