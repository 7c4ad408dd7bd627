#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerObject.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemReference.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/objects/OutputShaderEffect.h"
#include "foundation/Matrix4.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"
#include "graphics/VertexBufferCommon.h"
#include "render/ControlSources.h"

namespace Anchor {
class AnchorDrag;
}
namespace Edit {
class Scene;
}
namespace Media {
class VertexList;
}

namespace Effect {

// A camera: where it stands, what it looks at, its roll in degrees and its focal length in pixels.
struct CameraData {
  System::Vector4 eye{0, 0, -1024, 1};
  System::Vector4 target{0, 0, 0, 1};
  System::Vector4 up{0, 1, 0, 0};
  float tilt = 0;
  float focal = 1024;
};

// What a camera scope keeps from its begin to its end within one frame: kept in the walk's store
// (never in the effect), so that a nested render of the same objects at another time inside the
// frame leaves the outer frame's camera as it was.
struct CameraState {
  CameraData own;   // the object's own camera
  CameraData data;  // the camera in use: the free view's or the own
  bool freeView = false;
  System::Matrix4 view = System::Matrix4::identity();            // look-to and roll
  System::Matrix4 viewProjection = System::Matrix4::identity();  // view times perspective
  System::Vector4 direction{0, 0, 1, 0};                         // target - eye
  System::Vector4 axis{};  // the target (w 1) when the camera is the focus object, else zeros
};

// "カメラ制御": the objects on the layers below it (within "対象レイヤー数") are drawn in 3D through
// its perspective camera, nearer over farther whatever their layer order. The walk runs its control
// slot twice per scope: at the camera object (scope begin: the camera and its lights) and when the
// scope's objects have been drawn (scope end: lighting, transparency, depth blur, bloom).
// Threads: the control slots, getOutputView and the matrix answers run on the object worker, one
// object at a time; the walk's thread asks for the matrices once the worker has caught up.
class CameraControl final : public MoveEffect, public OutputShaderEffect, public Render::CameraControlSource {
 public:
  // What every camera draws its guide lines with: the line shader (depth-tested against the
  // frame's 3D images) and its colour constant.
  struct CommonResource {
    CommonResource();
    Media::PixelShader line;
    Shader::ConstantBufferCopy<16> constant;
  };

  CameraControl();
  std::shared_ptr<EffectBase> create() const override;

  OutputView getOutputView(EffectContext& context) override;
  void controlVideo(EffectContext& context) override;
  EffectItemInteger& getLayerRange() override { return layers; }
  void outputAnchor(EffectContext& context, int32_t width, int32_t height) override;
  void collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width, int32_t height) override;
  bool anchorEvent(Anchor::AnchorDrag& event) override;
  void createResource() override;
  void shareResource(const EffectBase& prototype) override;

  System::Matrix4 getViewProjection(const Render::RenderObject& context) const override;
  System::Vector4 getReferencePoint(const Render::RenderObject& context) const override;
  System::Vector4 getViewDirection(const Render::RenderObject& context) const override;

  // The point looked at: the eye plus the target offset when the target layer is the camera's own
  // layer (unmoving), else the position of the object on the target layer plus the offset.
  System::Vector4 getTarget(const Render::RenderObject& context) const;
  // The unit rays from the frame's corners on the image plane towards the eye, in world space:
  // top-left, top-right, bottom-right, bottom-left.
  static std::array<System::Vector4, 4> makeFrustumRays(const CameraData& camera, float width, float height);
  // The camera's own record at the context's time (eye, target, roll, focal length).
  CameraData makeCameraData(const Render::RenderObject& context) const;
  // The look-to matrix with the roll, and the perspective of the camera for a frame of that size.
  static System::Matrix4 makeViewMatrix(const CameraData& camera);
  static System::Matrix4 makeProjection(const CameraData& camera, float width, float height);
  // The focal length of a field of view ("視野角" in degrees, 0: the default 1024) for a frame height.
  static float focalLength(double fieldOfView, float frameHeight);

  // ---- the edit preview's guides and handles ----
  // The ground grid's lines of one direction: start + i x spacing for i below count.
  struct GridLines {
    double start = 0;
    double spacing = 0;
    int32_t count = 0;
  };
  // At most this many grid lines each way: a tiny step would otherwise fill the frame with
  // millions of quads.
  static constexpr int32_t kMaxGridLines = 4096;
  // The grid of lines every step from -range to +range, the scene file's values taken as they
  // come: none for a range that is negative or not finite or a step that is not positive; past
  // kMaxGridLines the step grows to the smallest whole multiple that fits.
  static GridLines gridLines(float range, float step);
  // The grid, the axes through the target (the camera is the focus object) and, in free view, the
  // object camera's frustum, depth-tested against what the scope drew.
  void drawGuides(Render::RenderObject& context, Media::RenderBuffer& frame, const CameraState& state);
  // Appends the two triangles of a line quad from p to q, width pixels to each side, through the
  // matrix: nothing behind the near plane, a line crossing it cut there.
  static void drawLine(std::vector<Media::XYZ_UV>& out, const System::Matrix4& matrix, const System::Vector4& p,
                       const System::Vector4& q, float width, float frameWidth, float frameHeight);
  // Orbit (pan with Shift, zoom with Ctrl) or move the camera by a drag step: the scene's free
  // view when it is on, else the camera's items where they may be edited. Runs on the UI thread
  // inside the caller's update scope, the only place the free view is written.
  bool dragCamera(Anchor::AnchorDrag& event);
  // Whether the items of both groups can be edited through the anchor: one value each for the
  // current value, one value or one per section point and end for a section point.
  bool canDragAnchor(const Edit::Object& object, uint32_t id) const;
  // The free view looking from eye at target, the target moved out to 256 from the eye when nearer.
  static void setFreeView(Edit::Scene& scene, const System::Vector4& eye, const System::Vector4& target);

  // The state of the scope this walk has open, or null before its begin.
  const CameraState* findState(const Render::RenderObject& context) const;

  EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{items, L"Z", -1024, -100000, 100000, 0.01};
  EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
  EffectItemNumber targetX{items, L"目標X", 0, -100000, 100000, 0.01};
  EffectItemNumber targetY{items, L"目標Y", 0, -100000, 100000, 0.01};
  EffectItemNumber targetZ{items, L"目標Z", 0, -100000, 100000, 0.01};
  EffectItemNumberGroup targetOffset{items, L"Group2", {&targetX, &targetY, &targetZ}};
  EffectItemLayerObject targetLayer{items, L"目標レイヤー", 0, 0, 1000, 1};
  EffectItemLayerObject focusLayer{items, L"焦点レイヤー", 0, 0, 1000, 1};
  EffectItemNumber tilt{items, L"傾き", 0, -3600, 3600, 0.01};
  EffectItemNumber depthBlur{items, L"深度ぼけ", 0, 0, 20, 0.01};
  EffectItemNumber fieldOfView{items, L"視野角", 0, 0, 120, 0.01};
  EffectItemLayerRange layers{items, L"対象レイヤー数", 0, 0, 1000};

 private:
  void beginScope(Render::RenderObject& context);
  void endScope(Render::RenderObject& context);
  // Runs the pre-input slots of the camera-light effects of the group list: only those, since a
  // filter's pre-input may render a nested scene, which would wait here on its own thread.
  static void preInputLights(Render::RenderObject& context);
  static void bindGuidePipeline(Media::VertexShader& vertexShader, Media::PixelShader& pixelShader);
  void drawFlatTriangles(Media::RenderBuffer& frame, const System::Matrix4& matrix, Media::VertexList& triangles);
  static void refuseDrag();

  std::shared_ptr<CommonResource> resource_;
};

}  // namespace Effect
