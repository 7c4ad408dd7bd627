/*
 * Works out what a group passes on to the objects inside it: a transform, a projection and a flat
 * flag for video, and a left and right gain for sound. The video results go into the walk store
 * under the group's own address, and the getters read them from there. A nested group combines its
 * values with those of the group around it, so the outer group's control step has to run before
 * the inner one's.
 */
#include "effects/objects/GroupControl.h"

#include "effect/EffectNames.h"
#include "graphics/RenderBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderMatrices.h"
#include "render/RenderObject.h"
#include "render/WalkStore.h"

namespace Effect {

namespace {

constexpr float kDegree = 0.017453292f;
constexpr const wchar_t* kLabel = L"オブジェクト制御";

float value(const EffectItemNumber& item, const EffectContext& context) {
  return static_cast<float>(item.getValue(context));
}

}  // namespace

GroupControl::GroupControl()
    : MoveEffect(EffectName::GroupControl, EffectKind::Control, EffectMedia::Video, EffectMenuClass::Video) {
  label = kLabel;
  setMoveItems(&position, &zoom, &rotationZ);
}

std::shared_ptr<EffectBase> GroupControl::create() const { return std::make_shared<GroupControl>(); }

// Only the offsets are added to the view here; rotation and zoom act through the group matrix.
OutputView GroupControl::getOutputView(EffectContext& context) {
  OutputView v = context.view;
  v.x += value(x, context);
  v.y += value(y, context);
  v.z += value(z, context);
  return v;
}

// The factors act on a point from left to right: the rotations, then the scaling, then the move.
// With zoom 200 and X 100, a point at x = 10 lands on 20 + 100 = 120; moving first would give 220.
System::Matrix4 GroupControl::makeGroupMatrix(const EffectContext& context) const {
  const float s = value(zoom, context) / 100;
  return Render::Matrices::rotationZ(value(rotationZ, context) * kDegree) *
         Render::Matrices::rotationY(value(rotationY, context) * kDegree) *
         Render::Matrices::rotationX(value(rotationX, context) * kDegree) * Render::Matrices::scaling(s, s, s) *
         Render::Matrices::translation(value(x, context), value(y, context), value(z, context));
}

// X and Y are left out, as a shift within the plane keeps a group flat. The comparison is exact,
// so a rotation of 360 counts as not flat.
bool GroupControl::isFlat(const EffectContext& context) const {
  return zoom.getValue(context) == 100 && z.getValue(context) == 0 && rotationZ.getValue(context) == 0 &&
         rotationY.getValue(context) == 0 && rotationX.getValue(context) == 0;
}

// Null until controlVideo has stored a state for this group in the current store, so callers need
// a fallback.
const GroupState* GroupControl::findState(const Render::RenderObject& context) const {
  return context.walkStore ? context.walkStore->find<GroupState>(this) : nullptr;
}

void GroupControl::controlVideo(EffectContext& effectContext) {
  Render::RenderObject& context = effectContext.video();
  if (!context.walkStore) context.walkStore = std::make_shared<Render::WalkStore>();
  GroupState& state = context.walkStore->get<GroupState>(this);
  // The enclosing group is the first effect of the view's group control object. If that is another
  // kind of effect, the cast gives null and this group is treated as outermost.
  const GroupControl* parent = context.view.groupControl && !context.view.groupControl->effects.empty()
                                   ? dynamic_cast<const GroupControl*>(context.view.groupControl->effects.front().get())
                                   : nullptr;
  // The view may name this very group; without the test it would multiply in its own stored
  // matrix.
  const GroupState* enclosing = parent && parent != this ? parent->findState(context) : nullptr;
  if (enclosing) {
    // The inner matrix stands on the left so that it acts before the outer one. The projection is
    // inherited unchanged from the outermost group, and one group that is not flat makes those
    // inside it not flat.
    state.world = makeGroupMatrix(context) * enclosing->world;
    state.projection = enclosing->projection;
    state.flat = enclosing->flat && isFlat(context);
    return;
  }
  // The size comes from the render target, then from the scene, and is 1 when there is neither.
  const uint32_t w = context.view.target ? context.view.target->width
                                         : static_cast<uint32_t>(context.scene ? context.scene->width : 1);
  const uint32_t h = context.view.target ? context.view.target->height
                                         : static_cast<uint32_t>(context.scene ? context.scene->height : 1);
  state.world = makeGroupMatrix(context);
  // The perspective of a camera at (x, y, -1024) looking along +Z, shifted so that the plane z = 0
  // keeps its flat positions.
  state.projection = Render::RenderObject::getViewMatrix(value(x, context), value(y, context), w, h);
  state.flat = isFlat(context);
}

System::Matrix4 GroupControl::getWorldMatrix(const Render::RenderObject& context) const {
  if (const GroupState* s = findState(context)) return s->world;
  return System::Matrix4::identity();
}

System::Matrix4 GroupControl::getViewMatrix(const Render::RenderObject& context) const {
  // Without a stored state the projection is centred on the origin rather than on the group's X
  // and Y.
  if (const GroupState* s = findState(context)) return s->projection;
  const uint32_t w = context.view.target ? context.view.target->width
                                         : static_cast<uint32_t>(context.scene ? context.scene->width : 1);
  const uint32_t h = context.view.target ? context.view.target->height
                                         : static_cast<uint32_t>(context.scene ? context.scene->height : 1);
  return Render::RenderObject::getViewMatrix(0, 0, w, h);
}

bool GroupControl::isFlatGroup(const Render::RenderObject& context) const {
  const GroupState* s = findState(context);
  // A group without a state counts as not flat.
  return s && s->flat;
}

GroupAudioControl::GroupAudioControl()
    : EffectBase(EffectName::GroupAudioControl, EffectKind::Control, EffectMedia::Audio, EffectMenuClass::Audio) {
  label = kLabel;
}

std::shared_ptr<EffectBase> GroupAudioControl::create() const { return std::make_shared<GroupAudioControl>(); }

void GroupAudioControl::controlAudio(EffectContext& context) {
  const float v = static_cast<float>(volume.getValue(context) / 100);
  float left = v, right = v;
  const float p = static_cast<float>(balance.getValue(context));
  // Balance lowers only the opposite side: volume 50 with balance 20 gives left 0.4 and right 0.5,
  // and balance -100 silences the right.
  if (p > 0) left = v * (100 - p) / 100;
  if (p < 0) right = v * (p + 100) / 100;
  const Render::RenderObjectAudio& audio = context.audio();
  if (audio.groupAudioControl && !audio.groupAudioControl->effects.empty()) {
    if (const auto* enclosing =
            dynamic_cast<const GroupAudioControlSource*>(audio.groupAudioControl->effects.front().get())) {
      if (enclosing != this) {
        // Gains of nested groups multiply: left 0.4 inside a group with gain 0.5 becomes 0.2.
        left *= enclosing->gainLeft();
        right *= enclosing->gainRight();
      }
    }
  }
  // Assigned from locals rather than multiplied in place, so a repeated run starts again from the
  // items and does not build up.
  left_ = left;
  right_ = right;
}

}  // namespace Effect
