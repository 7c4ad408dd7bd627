/*
 * Runs a camera over the layers it controls: it sets up view and projection when its scope opens
 * and finishes the frame when the scope closes. controlVideo is called for both ends and tells
 * them apart by whether the view already has a camera. beginScope stores a CameraState in the walk
 * store, keyed by this effect, and endScope and the getters read it back. The static helpers turn
 * CameraData into matrices and frustum rays and touch no shared state. Angles are in degrees until
 * they reach the trigonometry.
 */
#include "effects/objects/CameraControl.h"

#include <cmath>

#include "effect/EffectNames.h"
#include "effect/MovementCatalog.h"
#include "graphics/RenderBuffer.h"
#include "project/EditHooks.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderMatrices.h"
#include "render/RenderObject.h"
#include "render/WalkStore.h"

namespace Effect {

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kDefaultFocal = 1024.0f;

System::Vector4 point(const std::array<float, 4>& v) { return {v[0], v[1], v[2], 1}; }

// The render target's size wins over the scene's, and the last resort of 1 keeps the projection's
// division by the width finite.
float frameWidth(const Render::RenderObject& context) {
  if (context.view.target) return static_cast<float>(context.view.target->width);
  return context.scene ? static_cast<float>(context.scene->width) : 1.0f;
}
float frameHeight(const Render::RenderObject& context) {
  if (context.view.target) return static_cast<float>(context.view.target->height);
  return context.scene ? static_cast<float>(context.scene->height) : 1.0f;
}

System::Vector4 normalised(const System::Vector4& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The negated test catches zero and NaN lengths alike and returns a zero vector instead of
  // dividing.
  if (!(length > 0)) return {0, 0, 0, 0};
  return {v.x / length, v.y / length, v.z / length, 0};
}

}  // namespace

CameraControl::CameraControl()
    : MoveEffect(EffectName::CameraControl, EffectKind::Control, EffectMedia::Video, EffectMenuClass::CameraLight) {
  label = L"オブジェクト制御";
  fieldOfView.zeroText = L"既定値";
  // Just the position group is registered for moving; the camera passes no zoom or rotation item.
  setMoveItems(&position, nullptr, nullptr);
}

std::shared_ptr<EffectBase> CameraControl::create() const { return std::make_shared<CameraControl>(); }

OutputView CameraControl::getOutputView(EffectContext& context) {
  OutputView v = context.view;
  v.x += static_cast<float>(x.getValue(context));
  v.y += static_cast<float>(y.getValue(context));
  v.z += static_cast<float>(z.getValue(context));
  return v;
}

float CameraControl::focalLength(double fov, float height) {
  // Zero, negative or NaN angles select the default focal length. Otherwise half the height is
  // divided by the tangent of half the angle: height 1080 at 90 degrees gives 540 / 1 = 540.
  if (!(fov > 0)) return kDefaultFocal;
  return static_cast<float>(height / 2 / std::tan(fov * 0.5 * kDegree));
}

System::Vector4 CameraControl::getTarget(const Render::RenderObject& context) const {
  const float ox = static_cast<float>(targetX.getValue(context));
  const float oy = static_cast<float>(targetY.getValue(context));
  const float oz = static_cast<float>(targetZ.getValue(context));
  const int32_t ownLayer = context.object ? context.currentObject()->layer : context.layer;
  // The stored value is scaled and counts layers from 1, so 3 at scale 1 means layer 2. A camera
  // aimed at its own layer without movement takes its position straight from its items, and the
  // target offsets are then relative to the eye.
  const bool onItself = targetLayer.movement == &noMoveMovement() && !targetLayer.values.empty() &&
                        targetLayer.values.front() / targetLayer.scale - 1 == ownLayer;
  if (onItself) {
    return {static_cast<float>(x.getValue(context)) + ox, static_cast<float>(y.getValue(context)) + oy,
            static_cast<float>(z.getValue(context)) + oz, 1};
  }
  // The zeros are the fallback coordinates handed to the layer lookup, to which the offsets are
  // added afterwards.
  const std::array<float, 3> p = targetLayer.getValue(context, 0, 0, 0);
  return {p[0] + ox, p[1] + oy, p[2] + oz, 1};
}

CameraData CameraControl::makeCameraData(const Render::RenderObject& context) const {
  CameraData c;
  c.eye = {static_cast<float>(x.getValue(context)), static_cast<float>(y.getValue(context)),
           static_cast<float>(z.getValue(context)), 1};
  c.target = getTarget(context);
  c.focal = focalLength(fieldOfView.getValue(context), frameHeight(context));
  c.tilt = static_cast<float>(tilt.getValue(context));
  c.up = {0, 1, 0, 0};
  return c;
}

System::Matrix4 CameraControl::makeViewMatrix(const CameraData& c) {
  System::Vector4 target = c.target;
  // An eye on its target would look nowhere: it looks along +Z instead.
  if (target.x == c.eye.x && target.y == c.eye.y && target.z == c.eye.z) target.z += 1;
  const System::Vector4 direction{target.x - c.eye.x, target.y - c.eye.y, target.z - c.eye.z, 0};
  // The roll is multiplied after the look-to matrix, so it turns the picture around the viewing
  // axis and leaves the eye and direction alone.
  return System::matrixLookTo(c.eye, direction, c.up) * Render::Matrices::rotationZ(c.tilt * kDegree);
}

System::Matrix4 CameraControl::makeProjection(const CameraData& c, float width, float height) {
  // With f = 1024 and width 1920, a point at x = 960 and depth 1024 gets clip x 1024 and w 1024,
  // the right edge exactly. At depth f one unit therefore covers one pixel. The negative height
  // term makes positive y run downwards.
  const float f = c.focal;
  // Clip w is the view depth and clip z the constant f / 20: the near plane lies at z = f / 20 and
  // the stored depth falls towards 0 with distance, as with the plain 2-D projection.
  return Render::Matrices::rows({2 * f / width, 0, 0, 0}, {0, -2 * f / height, 0, 0}, {0, 0, 0, 1}, {0, 0, f / 20, 0});
}

std::array<System::Vector4, 4> CameraControl::makeFrustumRays(const CameraData& camera, float width, float height) {
  const System::Matrix4 toWorld = System::inverse(makeViewMatrix(camera));
  const float f = camera.focal;
  // Corners of the frame in view space at depth f, where the frustum is exactly width by height.
  // They run top left, top right, bottom right, bottom left.
  const System::Vector4 corners[4] = {{-width / 2, -height / 2, f, 1},
                                      {width / 2, -height / 2, f, 1},
                                      {width / 2, height / 2, f, 1},
                                      {-width / 2, height / 2, f, 1}};
  std::array<System::Vector4, 4> rays;
  for (size_t i = 0; i < 4; ++i) {
    const System::Vector4 p = System::transform(corners[i], toWorld);
    // The rays point from the corners back towards the eye, not out into the scene.
    rays[i] = normalised({camera.eye.x - p.x / p.w, camera.eye.y - p.y / p.w, camera.eye.z - p.z / p.w, 0});
  }
  return rays;
}

// Returns null when there is no store or this camera has not opened its scope in this walk;
// callers must handle that.
const CameraState* CameraControl::findState(const Render::RenderObject& context) const {
  return context.walkStore ? context.walkStore->find<CameraState>(this) : nullptr;
}

System::Matrix4 CameraControl::getViewProjection(const Render::RenderObject& context) const {
  if (const CameraState* s = findState(context)) return s->viewProjection;
  // Before a scope exists, a default CameraData stands in, so callers still get a matrix that fits
  // the current frame size.
  const CameraData plain;
  return makeViewMatrix(plain) * makeProjection(plain, frameWidth(context), frameHeight(context));
}

System::Vector4 CameraControl::getReferencePoint(const Render::RenderObject& context) const {
  if (const CameraState* s = findState(context)) return s->data.target;
  return CameraData{}.target;
}

System::Vector4 CameraControl::getViewDirection(const Render::RenderObject& context) const {
  if (const CameraState* s = findState(context)) return s->direction;
  return {0, 0, 1, 0};
}

void CameraControl::controlVideo(EffectContext& effectContext) {
  Render::RenderObject& context = effectContext.video();
  // The store has to exist before beginScope, which dereferences it to create the state.
  if (!context.walkStore) context.walkStore = std::make_shared<Render::WalkStore>();
  // beginScope sets this camera pointer, and that is what sends the later call to endScope.
  if (!context.view.camera) {
    beginScope(context);
  } else {
    endScope(context);
  }
}

void CameraControl::beginScope(Render::RenderObject& context) {
  context.view.groupControl.reset();
  context.view.camera = context.currentObjectShared();
  CameraState& state = context.walkStore->get<CameraState>(this);
  const Edit::RenderVideoDisplay* display = Edit::EditHooks::instance().renderVideoDisplay;
  // The anchors pointer must be tested here, because this method clears it at its end. The free
  // view thus applies when it is switched on and anchors are being collected.
  state.freeView = display && display->CameraFreeView != 0 && context.anchors != nullptr;
  state.own = makeCameraData(context);

  // The camera's lights append their records to the frame now.
  const int32_t savedLayer = context.layer;
  // The lights are gathered starting from the camera's own layer, and the walk's layer is put back
  // afterwards so that the walk continues where it was.
  context.layer = context.currentObject()->layer;
  context.beginGroup(static_cast<int32_t>(EffectMedia::CameraLight));
  context.preInputVideoByMedia(EffectMedia::CameraLight);
  context.layer = savedLayer;

  // own keeps the camera's item values, while data holds what is rendered; the free view below
  // overwrites data alone.
  state.data = state.own;
  if (state.freeView && context.scene) {
    // The free view is changed only inside update scopes; this runs under the walk's read scope.
    const Edit::CameraView& free = context.scene->cameraView;
    state.data.eye = point(free.eye);
    state.data.target = point(free.target);
    state.data.up = {free.up[0], free.up[1], free.up[2], 0};
    state.data.tilt = free.roll;
    state.data.focal = free.focal;
  }
  System::Vector4 target = state.data.target;
  // Repeats the shift made in makeViewMatrix, so that the stored direction agrees with the matrix
  // and is not zero. The direction is not normalised: its length is the distance from eye to
  // target.
  if (target.x == state.data.eye.x && target.y == state.data.eye.y && target.z == state.data.eye.z) target.z += 1;
  state.direction = {target.x - state.data.eye.x, target.y - state.data.eye.y, target.z - state.data.eye.z, 0};
  state.view = makeViewMatrix(state.data);
  state.viewProjection = state.view * makeProjection(state.data, frameWidth(context), frameHeight(context));
  // The target is stored as the axis with w = 1 when this object has the focus; otherwise the axis
  // stays a default vector.
  state.axis = isFocusObject(context) ? System::Vector4{target.x, target.y, target.z, 1} : System::Vector4{};
  // The handles come with the scope end.
  context.anchors = nullptr;
}

void CameraControl::endScope(Render::RenderObject& context) {
  context.view.groupControl.reset();
  const CameraState* state = findState(context);
  Media::RenderBuffer* frame = context.view.target;
  // findState does not create a state, so an end without a matching begin, or without a render
  // target, leaves the frame untouched.
  if (!state || !frame) return;
  // Lighting comes first, then the guides, the transparent parts, the blur and the filters. The
  // blur therefore works on a frame whose transparent parts are already resolved.
  if (!frame->lights.empty()) {
    drawLighting(context, *frame, makeFrustumRays(state->data, frameWidth(context), frameHeight(context)));
  }
  if (context.anchors) drawGuides(context, *frame, *state);
  resolveTransparent(*frame);
  const double blur = depthBlur.getValue(context);
  if (blur > 0) {
    // The camera's target is the fallback focus point, passed to the layer lookup coordinate by
    // coordinate.
    const std::array<float, 3> focus =
        focusLayer.getValue(context, state->data.target.x, state->data.target.y, state->data.target.z);
    drawDepthBlur(context, *frame, static_cast<float>(blur), {focus[0], focus[1], focus[2], 1});
  }
  // The bloom and the other camera-light filters draw on the finished frame. The list starts at
  // the camera's own layer, as at the scope begin, so that light filter objects inside the scope
  // are not left out.
  const int32_t savedLayer = context.layer;
  context.layer = context.currentObject()->layer;
  context.beginGroup(static_cast<int32_t>(EffectMedia::CameraLight));
  context.layer = savedLayer;
  context.controlByGroup();
}

void CameraControl::outputAnchor(EffectContext& context, int32_t width, int32_t height) {
  AnchorEffectBase::outputAnchor(context, width, height);
  Render::RenderObject& c = context.video();
  // After its own handles the camera publishes those of the camera-light effects, using the same
  // picture size.
  c.publishAnchorsByMedia(EffectMedia::CameraLight, width, height);
}

}  // namespace Effect
