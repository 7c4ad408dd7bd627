// The camera's editing aids in the edit preview: the guides drawn into the frame (ground grid, axes
// through the target, the object camera's frustum in free view) and the handles with which the
// camera or the scene's free view is orbited, panned, zoomed and moved.
#include <algorithm>
#include <cmath>
#include <vector>

#include "effect/AnchorList.h"
#include "effect/MovementCatalog.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "effects/objects/CameraControl.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/VertexBufferCommon.h"
#include "graphics/VertexList.h"
#include "project/EditCommandAttributes.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

namespace Gpu = Platform::Gpu;

// Angles here are radians, and kOrbitStep is the angle per pixel of drag. At a two-thousandth of a
// turn per pixel, a drag of 2000 pixels goes once round the centre and 100 pixels turn about 18
// degrees.
constexpr float kTwoPi = 6.28318530718f;
constexpr float kOrbitStep = kTwoPi * 0.0005f;
// The pitch is measured from the +Y axis, so its range is 0 to pi. Both limits stay 0.001 inside
// that range: at either end the sine is zero, the eye would stand straight above or below the
// centre, and the yaw would no longer move it.
constexpr float kMinPitch = 0.001f;
constexpr float kMaxPitch = 3.1405928f;
constexpr float kMinDistance = 4;
constexpr float kFreeViewReach = 256;
constexpr float kAxisLength = 1000000;
constexpr uint32_t kOrbitFlags = 0x40000000;
constexpr int32_t kOrbitKind = 14;

using Color = std::array<float, 4>;
constexpr Color kGridColor = {0.4f, 0.4f, 0.4f, 0.8f};
constexpr Color kAxisX = {0.4f, 0.15f, 0.15f, 0.4f};
constexpr Color kAxisY = {0.1f, 0.2f, 0.1f, 0.4f};
constexpr Color kAxisZ = {0.15f, 0.15f, 0.4f, 0.4f};
constexpr Color kFrustumLine = {1, 1, 1, 0.8f};

const Edit::RenderVideoDisplay* display() { return Edit::EditHooks::instance().renderVideoDisplay; }

// The result takes its w from a, so adding an offset to a point with w 1 leaves a point. sub gives
// w 0, a direction, which fits as the second argument here.
System::Vector4 add(const System::Vector4& a, const System::Vector4& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}
System::Vector4 sub(const System::Vector4& a, const System::Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
float length(const System::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The guides' lines of one colour, drawn together.
struct LineBatch {
  // One colour per batch, because the colour goes to the pixel shader as a constant and can't
  // change within a draw.
  Color color;
  std::vector<Media::XYZ_UV> vertices;
};

// Whether every coordinate item keeps one value, or one per section point and both ends.
bool itemsAllow(const std::vector<const EffectItemNumber*>& items, bool current, int32_t points) {
  for (const EffectItemNumber* item : items) {
    // The current value can be written only when there is exactly one value. An item with several
    // values depends on the time, so no single one of them is the current value.
    if (current) {
      if (item->values.size() != 1) return false;
    } else if (item->values.size() > 1 && static_cast<int32_t>(item->values.size()) != points + 2) {
      // With 3 section points an item needs 5 values: the start, the 3 points and the end. A
      // single value passes as well, being the same at every point.
      return false;
    }
  }
  return true;
}

}  // namespace

CameraControl::CommonResource::CommonResource() {
  FilterShaders::load(line, "cameraLine");
  Filter::createConstant(constant);
}

void CameraControl::createResource() { resource_ = std::make_shared<CommonResource>(); }

// Takes over the prototype's shader and constant instead of loading them again, so instances share
// one CommonResource. A prototype of another type leaves resource_ as it is, and drawGuides draws
// nothing while it is null.
void CameraControl::shareResource(const EffectBase& prototype) {
  if (const auto* camera = dynamic_cast<const CameraControl*>(&prototype)) resource_ = camera->resource_;
}

// Works in three steps: transform both ends to clip space and cut at the near plane, divide by w,
// then widen the line in pixel units. The vertices come out already projected, so drawing them
// needs no matrix. Either six vertices are appended or none.
void CameraControl::drawLine(std::vector<Media::XYZ_UV>& out, const System::Matrix4& m, const System::Vector4& p,
                             const System::Vector4& q, float width, float frameWidth, float frameHeight) {
  System::Vector4 a = System::transform(p, m), b = System::transform(q, m);
  const float ka = a.w / a.z - 1, kb = b.w / b.z - 1;
  if (ka <= 0 && kb <= 0) return;  // behind the near plane
  // Exactly one end is in front here, so ka and kb differ in sign and the division below can't be
  // by zero. With ka = -0.5 and kb = 2, t is 0.2: a moves a fifth of the way towards b.
  if (ka <= 0 || kb <= 0) {
    // Cut at the near plane: in clip space the plane test is linear along the segment.
    const float t = ka / (ka - kb);
    const System::Vector4 cut{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                              a.w + (b.w - a.w) * t};
    (ka <= 0 ? a : b) = cut;
  }
  // The division by w has to wait until after the cut, since an end behind the camera would be
  // mirrored through the centre by its negative w.
  a = {a.x / a.w, a.y / a.w, a.z / a.w, 1};
  b = {b.x / b.w, b.y / b.w, b.z / b.w, 1};
  // The direction is measured in pixels, not in normalized coordinates. Otherwise, in a frame that
  // is not square, lines would change thickness with their angle.
  const float hw = frameWidth / 2, hh = frameHeight / 2;
  float dx = (b.x - a.x) * hw, dy = (b.y - a.y) * hh;
  const float d = std::sqrt(dx * dx + dy * dy);
  // A line seen exactly end on projects to a point and has no direction to widen across. The
  // negated test also drops a length that is not a number.
  if (!(d > 0)) return;
  dx /= d;
  dy /= d;
  // (-dy, dx) is the perpendicular in pixels, scaled back to normalized units. For a horizontal
  // line of width 1 in an 800 x 600 frame, ky is 1/300, one pixel up and one down, so the line is
  // 2 pixels thick.
  const float kx = width * -dy / hw, ky = width * dx / hh;
  // The depth of each end is kept for the depth test. The first texture coordinate runs from 0 at
  // p to 1 at q, the second from 0 to 1 across the line.
  const Media::XYZ_UV v[4] = {{a.x - kx, a.y - ky, a.z, 0, 0, 1, 0},
                              {a.x + kx, a.y + ky, a.z, 0, 1, 1, 0},
                              {b.x - kx, b.y - ky, b.z, 1, 0, 1, 0},
                              {b.x + kx, b.y + ky, b.z, 1, 1, 1, 0}};
  // The strip (0, 1, 2, 3) as two triangles, so that many lines go in one draw.
  for (int i : {0, 1, 2, 2, 1, 3}) out.push_back(v[i]);
}

CameraControl::GridLines CameraControl::gridLines(float range, float step) {
  // A range of 0 passes and gives one line at 0. Comparisons with NaN are false, which is why
  // finiteness is tested separately.
  if (!std::isfinite(range) || range < 0 || !std::isfinite(step) || !(step > 0)) return {};
  const double e = range;
  double spacing = step;
  // Counted rather than summed, so that a step below the range's float precision cannot stall the
  // loop; the small allowance keeps the last line of a whole range from being lost to rounding.
  const auto lineCount = [e](double s) { return std::floor(2 * e / s * (1 + 1e-6)) + 1; };
  // Range 1000 and step 100 give 2000 / 100 + 1 = 21 lines, the last at +1000. When the step does
  // not divide the range the last line falls short: range 10 and step 3 give 7 lines from -10 to
  // 8.
  double count = lineCount(spacing);
  if (count > kMaxGridLines) {
    // n lines have n - 1 gaps, hence the division by kMaxGridLines - 1. Range 10000 and step 1
    // would need 20001 lines; 20000 / 4095 rounds up to 5, and a spacing of 5 gives 4001.
    spacing *= std::ceil(2 * e / spacing / (kMaxGridLines - 1));
    count = std::min<double>(kMaxGridLines, lineCount(spacing));
  }
  // The conversion to an integer comes only after the limit, because the uncapped count of a tiny
  // step may not fit in 32 bits.
  return {-e, spacing, static_cast<int32_t>(count)};
}

// First gathers the lines into batches by colour, then draws each batch, and draws the translucent
// frustum sides last. The lines are projected on the CPU by drawLine, while the sides stay in
// world space and are projected by the vertex shader.
void CameraControl::drawGuides(Render::RenderObject& context, Media::RenderBuffer& frame, const CameraState& state) {
  if (!context.anchors || !resource_) return;
  const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
  const System::Matrix4& m = state.viewProjection;
  std::vector<LineBatch> batches;
  // The returned reference points into the last element of batches and is good only until the next
  // call, which may move the elements. Finish filling one batch before starting another.
  const auto batch = [&batches](const Color& color) -> std::vector<Media::XYZ_UV>& {
    batches.push_back({color, {}});
    return batches.back().vertices;
  };
  const Edit::RenderVideoDisplay* options = display();
  if (options && options->CameraGrid != 0 && context.scene) {
    const GridLines lines = gridLines(context.scene->gridRange, context.scene->gridStep);
    if (lines.count > 0) {
      const float e = context.scene->gridRange;
      auto& grid = batch(kGridColor);
      // Each step adds two lines of six vertices. This is an upper bound, since drawLine leaves
      // out what lies behind the near plane.
      grid.reserve(static_cast<size_t>(lines.count) * 12);
      for (int32_t i = 0; i < lines.count; ++i) {
        // Computed from the index instead of by repeated addition, so rounding errors don't build
        // up across thousands of lines. Each value gives one line along z and one along x, both in
        // the plane y = 0.
        const auto v = static_cast<float>(lines.start + i * lines.spacing);
        drawLine(grid, m, {v, 0, -e, 1}, {v, 0, e, 1}, 1, w, h);
        drawLine(grid, m, {-e, 0, v, 1}, {e, 0, v, 1}, 1, w, h);
      }
    }
  }
  const System::Vector4& axis = state.axis;
  // The w component serves as the flag: it is 1 when the camera is the focus object and 0 when
  // there are no axes to draw.
  if (axis.w > 0) {
    drawLine(batch(kAxisX), m, {-kAxisLength, axis.y, axis.z, 1}, {kAxisLength, axis.y, axis.z, 1}, 1.5f, w, h);
    drawLine(batch(kAxisZ), m, {axis.x, axis.y, -kAxisLength, 1}, {axis.x, axis.y, kAxisLength, 1}, 1.5f, w, h);
    drawLine(batch(kAxisY), m, {axis.x, -kAxisLength, axis.z, 1}, {axis.x, kAxisLength, axis.z, 1}, 1.5f, w, h);
  }
  std::array<System::Vector4, 4> corners{};
  if (state.freeView) {
    // The object camera's frustum as the free view sees it.
    const CameraData& own = state.own;
    // The corners are set out in the object camera's own view space, at its focal length, and
    // brought to the world by the inverse of its view matrix. At that depth one unit is one pixel,
    // so a 1920 wide frame spans -960 to 960.
    const System::Matrix4 toWorld = System::inverse(makeViewMatrix(own));
    const System::Vector4 view[4] = {{-w / 2, -h / 2, own.focal, 1},
                                     {w / 2, -h / 2, own.focal, 1},
                                     {w / 2, h / 2, own.focal, 1},
                                     {-w / 2, h / 2, own.focal, 1}};
    for (int i = 0; i < 4; ++i) {
      const System::Vector4 c = System::transform(view[i], toWorld);
      corners[i] = {c.x / c.w, c.y / c.w, c.z / c.w, 1};
    }
    auto& thick = batch(kFrustumLine);
    drawLine(thick, m, own.eye, own.target, 1.5f, w, h);
    for (const auto& c : corners) drawLine(thick, m, own.eye, c, 1.5f, w, h);
    auto& thin = batch(kFrustumLine);
    // The remainder closes the rectangle by joining corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i) drawLine(thin, m, corners[i], corners[(i + 1) % 4], 1, w, h);
  }

  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  Shader::ShaderList& shaders = *builtins.shaders;
  CommonResource& r = *resource_;
  Media::VertexBufferCommon buffer;
  for (const LineBatch& b : batches) {
    // A batch stays empty when all of its lines were behind the near plane; there is nothing to
    // make a vertex buffer from.
    if (b.vertices.empty()) continue;
    r.constant.set(0, b.color);
    r.constant.upload();
    Gpu::Buffer* constant = r.constant.buffer.get();
    d3d.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &constant);
    buffer.create(b.vertices.data(), static_cast<uint32_t>(b.vertices.size()), sizeof(Media::XYZ_UV));
    buffer.topology = Gpu::Topology::TriangleList;
    // Has to be repeated for each batch, because the targets are released after every draw below.
    bindDepthTargets(frame);
    bindGuidePipeline(shaders.fullScreenUvVS, r.line);
    d3d.drawVertexBuffer(buffer);
    d3d.context->setRenderTarget(nullptr);
  }
  if (state.freeView) {
    // The frustum's sides as translucent triangles, the side of the frame's lower edge light.
    const CameraData& own = state.own;
    auto triangles = std::make_shared<Media::VertexListTrianglePosColor>();
    const auto add3 = [&](const System::Vector4& a, const System::Vector4& b, const System::Vector4& c, float shade) {
      for (const System::Vector4* p : {&a, &b, &c})
        triangles->vertices.push_back({p->x, p->y, p->z, shade, shade, shade, 0.3f});
    };
    // The corners run top-left, top-right, bottom-right, bottom-left, so each call covers the side
    // between two neighbours and the eye.
    add3(own.eye, corners[0], corners[1], 0);
    add3(own.eye, corners[1], corners[2], 0);
    add3(own.eye, corners[2], corners[3], 1);
    add3(own.eye, corners[3], corners[0], 0);
    drawFlatTriangles(frame, m, *triangles);
  }
}

void CameraControl::collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width,
                                   int32_t height) {
  // Without an open scope there is no camera to project the handles with, so nothing is added.
  const CameraState* state = findState(context);
  if (!state || !context.anchors) return;
  Anchor::AnchorList& anchors = *context.anchors;
  const System::Vector4 eye = state->freeView ? state->data.eye : state->own.eye;
  const System::Vector4 target = state->freeView ? state->data.target : getTarget(context);
  if (isFocusObject(context)) anchors.addMarker(this, System::transform(target, state->viewProjection), nullptr);
  if (context.firstCamera) {
    // 0 stands for the free view, 1 for an object camera whose items can be dragged at this frame,
    // and 2 for one whose items can't.
    int32_t image = 0;
    if (!state->freeView) {
      const int32_t point = sectionPointAtFrame(context);
      const Edit::Object& object = *context.currentObject();
      const bool current = itemsAllow({&x, &y, &z, &targetX, &targetY, &targetZ}, true, 0);
      const bool atPoint = point >= 0 && itemsAllow({&x, &y, &z, &targetX, &targetY, &targetZ}, false,
                                                    static_cast<int32_t>(object.sectionOffsets.size()));
      image = current || atPoint ? 1 : 2;
    }
    anchors.addButton(context.currentObjectShared(), self, AnchorId::kCameraViewMode, image);
  }
  const int32_t point = sectionPointAtFrame(context);
  // On a section point the handle edits that point's value, elsewhere the current value. The same
  // id later reaches canDragAnchor and the items' setters in dragCamera.
  const uint32_t id = point >= 0 ? static_cast<uint32_t>(point) : AnchorId::kCurrentValue;
  Anchor::AnchorItem& item =
      anchors.items.emplace_back(kOrbitKind, kOrbitFlags, context.currentObjectShared(), self, id);
  item.matrix = state->viewProjection;
  item.startPosition = eye;
  item.currentPosition = target;
  const System::Vector4 d = sub(eye, target);
  // The item counts layers from 1 with 0 for none, the object from 0: at scale 1, a value of 3
  // means layer index 2. The match corresponds to the case in getTarget where the target is an
  // offset from the eye.
  const bool follows = targetLayer.movement == &noMoveMovement() && !targetLayer.values.empty() &&
                       targetLayer.values.front() / targetLayer.scale - 1 == context.currentObject()->layer;
  // The eye as distance, pitch from +Y and yaw from +Z around the target, the form dragCamera
  // works in. Eye (0, 0, -1024) and target at the origin give 1024, pi / 2 and pi.
  item.extra1 = {length(d), std::atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y), std::atan2(d.x, d.z),
                 follows ? 1.0f : 0.0f};
  item.extra2 = {static_cast<float>(targetX.getValue(context)), static_cast<float>(targetY.getValue(context)),
                 static_cast<float>(targetZ.getValue(context)), 0};

  if (state->freeView) {
    // Seen from the free view the camera object is one more object with position handles; they
    // move the context in time, which the orbit item above must not see.
    const int32_t frame = context.frame;
    const double time = context.time;
    const EffectTimePosition position = context.position;
    const OutputView view = context.view;
    MoveEffect::collectAnchors(context, self, width, height);
    // Put back so that the caller continues at the object's own time, position and view, whichever
    // section point the handles ended on.
    context.frame = frame;
    context.time = time;
    context.position = position;
    context.view = view;
  }
}

// All six coordinates must qualify together, since a pan writes both groups and a partial write
// would tear the eye and the target apart.
bool CameraControl::canDragAnchor(const Edit::Object& object, uint32_t id) const {
  const std::vector<const EffectItemNumber*> items = {&x, &y, &z, &targetX, &targetY, &targetZ};
  if (id == AnchorId::kCurrentValue) return itemsAllow(items, true, 0);
  const auto points = static_cast<int32_t>(object.sectionOffsets.size());
  const auto n = static_cast<int32_t>(id);
  // With 3 section points the ids 0 to 4 are accepted, the two ends included. An id too large for
  // a signed integer turns negative and is refused as well.
  if (n < 0 || n > points + 1) return false;
  return itemsAllow(items, false, points);
}

bool CameraControl::anchorEvent(Anchor::AnchorDrag& event) {
  // Counts as handled even when dragCamera refuses the step, so the base class does not try the
  // same drag.
  if (event.event == Anchor::AnchorEventKind::RightDrag) {
    dragCamera(event);
    return true;
  }
  if (event.event == Anchor::AnchorEventKind::Click) {
    if (event.id == AnchorId::kCameraViewMode) {
      const Edit::RenderVideoDisplay* options = display();
      // Asks for the opposite of the present mode. Without display options the free view counts as
      // off, so the click turns it on.
      Edit::EditCommand::setCameraFreeView(!(options && options->CameraFreeView != 0));
      return true;
    }
    // The special ids, such as the view mode button's, are not section points; that button has to
    // be dealt with before this test.
    if (event.id < AnchorId::kCurrentValue && event.object) {
      // A click on a section point goes to its frame.
      if (Edit::EditService* edit = Edit::EditService::instance()) {
        edit->setCursorFrame(sectionPointFrame(*event.object, static_cast<int32_t>(event.id)));
      }
      return true;
    }
  }
  return MoveEffect::anchorEvent(event);
}

bool CameraControl::dragCamera(Anchor::AnchorDrag& event) {
  const Edit::RenderVideoDisplay* options = display();
  const bool freeView = options && options->CameraFreeView != 0;
  const bool ctrl = event.ctrl;
  const auto dx = static_cast<float>(event.dx), dy = static_cast<float>(event.dy);
  // These references write into the event itself: the centre, the eye and the angles are updated
  // step by step and must stay in agreement with each other.
  System::Vector4& centre = event.currentPosition;
  System::Vector4& eye = event.startPosition;
  float& distance = event.extra1.x;
  float& pitch = event.extra1.y;
  float& yaw = event.extra1.z;
  System::Vector4& offsets = event.extra2;
  const int32_t imageWidth = event.control ? event.control->imageWidth() : 0;
  const int32_t imageHeight = event.control ? event.control->imageHeight() : 0;
  const Edit::Object* object = event.object.get();
  // The free view needs no object. In the other case, allowed also proves that object is not null,
  // which the writes through *object below rely on.
  const bool allowed = freeView || (object && canDragAnchor(*object, event.id));
  if (event.mode != 1) {
    System::Vector4 pan{};
    if (event.shift) {
      // The pointer movement is negated, so the scene appears to follow the pointer. The centre
      // moves in the plane of the view, and the eye follows because it is recomputed from the
      // centre below. Shift takes precedence over Ctrl.
      const System::Vector4 moved = Anchor::unprojectMoveDelta(centre, event.matrix, -dx, -dy, imageWidth, imageHeight);
      pan = sub(moved, centre);
      offsets = add(offsets, pan);
      centre = add(centre, pan);
    } else if (ctrl) {
      // Eight units per pixel: dy = 10 moves the eye 80 units away. The lower limit keeps the eye
      // from reaching or passing the centre.
      distance = std::max(kMinDistance, distance + dy * 8);
    } else {
      yaw += dx * kOrbitStep;
      pitch = std::clamp(pitch + dy * kOrbitStep, kMinPitch, kMaxPitch);
    }
    // The reverse of the angles taken in collectAnchors: distance 1024, pitch pi / 2 and yaw pi
    // around the origin give (0, 0, -1024) again.
    const System::Vector4 next{centre.x + distance * std::sin(pitch) * std::sin(yaw),
                               centre.y + distance * std::cos(pitch),
                               centre.z + distance * std::sin(pitch) * std::cos(yaw), 1};
    if (freeView) {
      // The free view is the edited scene's, which the preview shows.
      Edit::EditService* edit = Edit::EditService::instance();
      if (edit && edit->currentScene) setFreeView(*edit->currentScene, next, centre);
      eye = next;
      return true;
    }
    if (!allowed) {
      refuseDrag();
      return false;
    }
    const System::Vector4 delta = sub(next, eye);
    x.offsetAnchorValue(*object, static_cast<int32_t>(event.id), delta.x);
    y.offsetAnchorValue(*object, static_cast<int32_t>(event.id), delta.y);
    z.offsetAnchorValue(*object, static_cast<int32_t>(event.id), delta.z);
    // Orbiting and zooming leave the centre where it is, so the target items are changed only by a
    // pan.
    if (event.shift) {
      targetX.offsetAnchorValue(*object, static_cast<int32_t>(event.id), pan.x);
      targetY.offsetAnchorValue(*object, static_cast<int32_t>(event.id), pan.y);
      targetZ.offsetAnchorValue(*object, static_cast<int32_t>(event.id), pan.z);
    }
    eye = next;
    return true;
  }
  // Mode 1 edits the position of the camera object alone, which has no counterpart in the free
  // view.
  if (!allowed || freeView) {
    refuseDrag();
    return false;
  }
  System::Vector4 delta;
  if (ctrl) {
    System::Vector4 direction = sub(centre, eye);
    const float l = length(direction);
    direction =
        l > 0 ? System::Vector4{direction.x / l, direction.y / l, direction.z / l, 0} : System::Vector4{0, 0, 1, 0};
    // Moves along the line of sight at eight units per pixel. A negative dy goes towards the
    // target: dy = -10 advances 80 units. When eye and centre coincide the direction falls back to
    // +Z.
    delta = {direction.x * -dy * 8, direction.y * -dy * 8, direction.z * -dy * 8, 0};
  } else {
    delta = sub(Anchor::unprojectMoveDelta(eye, event.matrix, -dx, -dy, imageWidth, imageHeight), eye);
  }
  eye = add(eye, delta);
  x.setAnchorValue(*object, static_cast<int32_t>(event.id), eye.x);
  y.setAnchorValue(*object, static_cast<int32_t>(event.id), eye.y);
  z.setAnchorValue(*object, static_cast<int32_t>(event.id), eye.z);
  return true;
}

void CameraControl::setFreeView(Edit::Scene& scene, const System::Vector4& eye, const System::Vector4& target) {
  System::Vector4 look = target;
  const System::Vector4 d = sub(target, eye);
  const float l = length(d);
  // Only the distance changes, not the direction of view. Eye (0, 0, -100) and the origin as
  // target are 100 apart, so the stored target becomes (0, 0, 156).
  if (l < kFreeViewReach) {
    const System::Vector4 direction =
        l > 0 ? System::Vector4{d.x / l, d.y / l, d.z / l, 0} : System::Vector4{0, 0, 1, 0};
    look = {eye.x + direction.x * kFreeViewReach, eye.y + direction.y * kFreeViewReach,
            eye.z + direction.z * kFreeViewReach, 1};
  }
  scene.cameraView.eye = {eye.x, eye.y, eye.z, 1};
  scene.cameraView.target = {look.x, look.y, look.z, 1};
}

void CameraControl::refuseDrag() {
  if (const auto& show = Edit::EditHooks::instance().showRefusedCursor) show();
}

void CameraControl::bindGuidePipeline(Media::VertexShader& vertexShader, Media::PixelShader& pixelShader) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  Gpu::BlendState* over = (*builtins.blends)[0].createResource();
  // Each state is set only when it differs from the one recorded in bound. The record must be
  // updated together with the context, or a later draw would skip a change it needs.
  if (d3d.bound.blendState != over) {
    d3d.context->setBlendState(over, nullptr, 0xFFFFFFFFu);
    d3d.bound.blendState = over;
  }
  Gpu::RasterizerState* solid = (*builtins.rasterizers)[0].createResource();
  if (d3d.bound.rasterizerState != solid) {
    d3d.context->setRasterizerState(solid);
    d3d.bound.rasterizerState = solid;
  }
  if (d3d.bound.vertexShader != vertexShader.shader.get()) {
    d3d.context->setVertexShader(vertexShader.shader.get());
    // The input layout belongs to the vertex shader and has no record of its own, so the two have
    // to change together.
    d3d.context->setInputLayout(vertexShader.inputLayout.get());
    d3d.bound.vertexShader = vertexShader.shader.get();
  }
  if (d3d.bound.pixelShader != pixelShader.shader.get()) {
    d3d.context->setPixelShader(pixelShader.shader.get());
    d3d.bound.pixelShader = pixelShader.shader.get();
  }
}

void CameraControl::drawFlatTriangles(Media::RenderBuffer& frame, const System::Matrix4& matrix,
                                      Media::VertexList& triangles) {
  Shader::ShaderList& shaders = *Media::BuiltinShaders::get().shaders;
  auto& constant = shaders.drawConstant;
  // The shader takes the transpose of the matrix that System::transform uses. It fills bytes 0 to
  // 63, which is why the next value starts at 64.
  constant.set(0, System::transpose(matrix).m);
  constant.set(64, 1.0f);
  constant.set(68, 0);
  constant.upload();
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Gpu::Buffer* buffer = constant.buffer.get();
  d3d.context->setConstantBuffers(Gpu::ShaderStage::Vertex, 0, 1, &buffer);
  d3d.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  setDrawStates(nullptr, false, true);
  d3d.setRenderTarget(frame);
  triangles.bindFlatNormalPipeline();
  drawVertexList(nullptr, triangles);
}

}  // namespace Effect
