/*
 * Gathers the objects a composite covers into one picture centred on the origin, then returns it
 * as the composite's own input. The first inputVideo() call of a walk records the composite's
 * matrices and returns null; prepareImage() then creates or enlarges the image for what is to be
 * drawn, and a later inputVideo() call hands the image over. These steps share one CompositeState
 * in the walk's store, keyed by the effect, and the matrix getters read it too. A second, separate
 * input passes on the previous object's picture from the worker.
 */
#include "effects/objects/ObjectComposite.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectNames.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "render/RenderVideoWorker.h"
#include "render/WalkStore.h"

namespace Effect {

namespace {

constexpr const wchar_t* kLabel = L"オブジェクト制御";

// Twice the distance of a corner from the centre, plus two, in whole pixels; the truncation goes
// through 64 bits, and sizes beyond the image limit stop there.
uint32_t needFor(float coordinate) {
  const float half = std::abs(coordinate);
  // Written as a negated comparison so that NaN, which fails every comparison, also ends at the
  // limit instead of reaching the integer cast.
  if (!(half < static_cast<float>(ObjectComposite::kMaxImageSize))) return ObjectComposite::kMaxImageSize;
  const int64_t whole = static_cast<int64_t>(half);
  // 100.7 is cut to 100 and gives 202; 9000 would give 18002 and stops at 16384. Results are
  // always even and at least 2.
  return static_cast<uint32_t>(std::min<int64_t>(2 * whole + 2, ObjectComposite::kMaxImageSize));
}

}  // namespace

ObjectComposite::ObjectComposite()
    : EffectBase(EffectName::ObjectComposite, EffectKind::Input, EffectMedia::Video, EffectMenuClass::Video) {
  label = kLabel;
}

std::shared_ptr<EffectBase> ObjectComposite::create() const { return std::make_shared<ObjectComposite>(); }

// Looks up without creating, so the const getters can tell that no state was recorded and use
// their defaults.
const CompositeState* ObjectComposite::findState(const Render::RenderObject& context) const {
  return context.walkStore ? context.walkStore->find<CompositeState>(this) : nullptr;
}

std::shared_ptr<Media::ResourceBuffer> ObjectComposite::inputVideo(EffectContext& effectContext) {
  Render::RenderObject& context = effectContext.video();
  if (!context.walkStore) context.walkStore = std::make_shared<Render::WalkStore>();
  CompositeState& state = context.walkStore->get<CompositeState>(this);
  // The presence of an image tells the two calls apart. If no covered object produced one, the
  // closing call takes the path below again and returns null.
  if (state.image) {
    // The end of the range: the composed picture goes through this object's filters and output.
    context.anchorOption = false;
    // Moving the pointer out leaves the state without an image, while its matrices stay readable.
    return std::move(state.image);
  }
  const OutputView view = context.callOutputEffect();
  state.x = view.x;
  state.y = view.y;
  state.z = view.z;
  const uint32_t w = context.view.target ? context.view.target->width
                                         : static_cast<uint32_t>(context.scene ? context.scene->width : 1);
  const uint32_t h = context.view.target ? context.view.target->height
                                         : static_cast<uint32_t>(context.scene ? context.scene->height : 1);
  state.view = Render::RenderObject::getViewMatrix(view.x, view.y, w, h);
  state.camera = Render::RenderObject::getLocalMatrix(view);
  const std::shared_ptr<Edit::Object>& group = context.view.groupControl;
  if (group && !group->effects.empty()) {
    if (const auto* g = dynamic_cast<const Render::GroupControlSource*>(group->effects.front().get())) {
      // The group's matrix goes on the right, so the object's own placement applies first and the
      // group's after it.
      state.camera = state.camera * g->getWorldMatrix(context);
    }
  }
  // Zeroing this element drops local depth before the placement applies: (10, 20, 30) is treated
  // as (10, 20, 0). The camera matrix keeps the depth.
  System::Matrix4 flatten = System::Matrix4::identity();
  flatten.m[2][2] = 0;
  state.world = flatten * state.camera;
  return nullptr;
}

std::pair<uint32_t, uint32_t> ObjectComposite::neededSize(const System::Matrix4& placement, float w, float h) {
  uint32_t needX = 0, needY = 0;
  const float corners[4][2] = {{-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}};
  for (const auto& corner : corners) {
    const System::Vector4 p = System::transform({corner[0], corner[1], 0, 1}, placement);
    // A corner on the eye plane has no place in the picture.
    if (!(std::abs(p.w) >= 1e-6f)) continue;
    // With p.x = -600 and p.w = 1.5 the coordinate is -200, which needs 402 pixels. If every
    // corner was skipped, both sizes stay 0.
    needX = std::max(needX, needFor(p.x / (2 * p.w)));
    needY = std::max(needY, needFor(p.y / (2 * p.w)));
  }
  return {needX, needY};
}

std::shared_ptr<Media::ResourceBuffer> ObjectComposite::prepareImage(Render::RenderObject& context,
                                                                     const Media::ResourceBuffer* picture) {
  // The store is not created here: inputVideo() must have run first in this walk.
  if (!context.walkStore) return nullptr;
  CompositeState& state = context.walkStore->get<CompositeState>(this);
  const OutputView view = context.callOutputEffect();
  const System::Matrix4 placement =
      Render::RenderObject::getLocalMatrix(view) * Render::RenderObject::getViewMatrix(view.x, view.y, 1, 1);
  // Without a picture all four corners fall on the object's centre, so the image still reaches
  // that point.
  const float w = picture ? static_cast<float>(picture->width) : 0;
  const float h = picture ? static_cast<float>(picture->height) : 0;
  const auto [needX, needY] = neededSize(placement, w, h);
  const float transparent[4] = {0, 0, 0, 0};
  if (!state.image) {
    // A size of 0 arises only when every corner was skipped; an image that already exists is then
    // returned unchanged.
    if (needX == 0 || needY == 0) return nullptr;
    state.image = std::make_shared<Media::ResourceBuffer>(needX, needY);
    state.image->clear(transparent);
    return state.image;
  }
  const uint32_t width = std::max(state.image->width, needX);
  const uint32_t height = std::max(state.image->height, needY);
  // Sides only grow: a 402 x 202 image that needs 302 x 502 becomes 402 x 502, with the old
  // content shifted by 0 and 150. Since sizes are even, the margin halves exactly and the centre
  // does not drift. Growth replaces the buffer, so callers must use the returned pointer rather
  // than an earlier one.
  if (width > state.image->width || height > state.image->height) {
    // The image grows around its centre, so what was drawn stays where it was.
    state.image = state.image->createCropped(width, height, static_cast<int32_t>((width - state.image->width) / 2),
                                             static_cast<int32_t>((height - state.image->height) / 2));
  }
  return state.image;
}

System::Matrix4 ObjectComposite::getWorldMatrix(const Render::RenderObject& context) const {
  const CompositeState* s = findState(context);
  return s ? s->world : System::Matrix4::identity();
}

System::Matrix4 ObjectComposite::getViewMatrix(const Render::RenderObject& context) const {
  if (const CompositeState* s = findState(context)) return s->view;
  // Before a state exists, the view is centred at 0, 0 and sized by the target, else the scene,
  // else 1 x 1.
  const uint32_t w = context.view.target ? context.view.target->width
                                         : static_cast<uint32_t>(context.scene ? context.scene->width : 1);
  const uint32_t h = context.view.target ? context.view.target->height
                                         : static_cast<uint32_t>(context.scene ? context.scene->height : 1);
  return Render::RenderObject::getViewMatrix(0, 0, w, h);
}

System::Matrix4 ObjectComposite::getCameraMatrix(const Render::RenderObject& context) const {
  const CompositeState* s = findState(context);
  return s ? s->camera : System::Matrix4::identity();
}

BeforeObjectLoad::BeforeObjectLoad()
    : EffectBase(L"直前オブジェクト", EffectKind::Input, EffectMedia::Video, EffectMenuClass::Video) {}

std::shared_ptr<EffectBase> BeforeObjectLoad::create() const { return std::make_shared<BeforeObjectLoad>(); }

std::shared_ptr<Media::ResourceBuffer> BeforeObjectLoad::inputVideo(EffectContext& effectContext) {
  Render::RenderObject& context = effectContext.video();
  // Only a real frame render has a previous object; the anchors-only walks and tools do not.
  if (!context.resourceCache || !context.worker) return nullptr;
  return context.worker->takePreviousObjectImage();
}

}  // namespace Effect
