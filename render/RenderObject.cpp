/*
 * Gives the effects of a video object their place in time and space and passes pictures through
 * them. The group list is built first, by beginGroup and then addGroupControl; the pre-input,
 * control, filter, anchor and output passes all work from it and do nothing, or use the current
 * object alone, without one. Passes that make another object current restore the caller's object
 * when they end. The matrices use row vectors, so in a product the leftmost transform acts first.
 * Extended colours are switched on per context and looked up later, when a colour item is read.
 */
#include "render/RenderObject.h"

#include <cmath>
#include <cwchar>

#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectNames.h"
#include "foundation/Exception.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderMatrices.h"
#include "render/SceneWalk.h"

namespace Effect {

// The static_cast relies on the tag: a context of another kind throws here instead of being read
// as a RenderObject.
Render::RenderObject& EffectContext::video() {
  if (renderKind != RenderKind::Video) {
    throw System::makeException("Effect::EffectContext::video", "not a video render context.");
  }
  return static_cast<Render::RenderObject&>(*this);
}

}  // namespace Effect

namespace Render {

namespace {

constexpr float kDegree = 0.017453292f;

bool isActive(const Effect::EffectBase& effect) { return !effect.disabled; }
bool isVideoFilter(const Effect::EffectBase& effect) {
  return effect.kind == Effect::EffectKind::Filter && Effect::hasVideo(effect.media);
}

// Camera, group and composite objects offer their matrices through their first effect. Null means
// no object, no effects or an effect of another type, and the callers then fall back to a simpler
// matrix.
template <typename Source>
const Source* sourceOf(const std::shared_ptr<Edit::Object>& object) {
  if (!object || object->effects.empty()) return nullptr;
  return dynamic_cast<const Source*>(object->effects.front().get());
}

}  // namespace

int32_t updateSectionPosition(SectionPosition& record, const Effect::TimelineObject& object, int32_t frame,
                              double time) {
  record = SectionPosition::atTime(object, frame, time);
  return record.sectionLength;
}

Edit::Object* RenderObject::currentObject() const { return static_cast<Edit::Object*>(object.get()); }

RenderObject::ObjectPtr RenderObject::currentObjectShared() const {
  return std::static_pointer_cast<Edit::Object>(object);
}

void RenderObject::setCurrentObject(const ObjectPtr& next) { makeCurrentObject(*this, next); }

// At 48000 Hz and 30 frames a second, frame 45 gives absoluteFirst 72000 and count 1600; for an
// object starting at frame 30, relativeFirst is 72000 - 48000 = 24000. It is negative for a frame
// before the object's start. Without a scene the range keeps its defaults.
AudioSampleRange RenderObject::getAudioSampleRange(int32_t atFrame) const {
  AudioSampleRange r;
  if (!scene) return r;
  r.rate = scene->audioRate;
  r.absoluteFirst = sampleOfFrame(*scene, atFrame);
  // Widened before adding 1 so the largest frame number cannot overflow. The difference of two
  // rounded starts lets neighbouring ranges meet exactly.
  r.count = static_cast<int32_t>(sampleOfFrame(*scene, static_cast<int64_t>(atFrame) + 1) - r.absoluteFirst);
  const int64_t start = object ? object->start : 0;
  r.relativeFirst = r.absoluteFirst - sampleOfFrame(*scene, start);
  return r;
}

// ---- matrices ----

System::Matrix4 RenderObject::getRotationMatrix(const Effect::OutputView& v) {
  return Matrices::rotationZ(v.rotationZ * kDegree) * Matrices::rotationY(v.rotationY * kDegree) *
         Matrices::rotationX(v.rotationX * kDegree);
}

// The centre is moved to the origin first, so zoom and rotation act about it, and the position
// comes last. Without rotation, x = 30 with centre 10, zoom 2 and position 100 ends at (30 - 10) x
// 2 + 100 = 140.
System::Matrix4 RenderObject::getLocalMatrix(const Effect::OutputView& v) {
  return Matrices::translation(-v.centerX, -v.centerY, -v.centerZ) * Matrices::scaling(v.zoomX, v.zoomY, v.zoomZ) *
         getRotationMatrix(v) * Matrices::translation(v.x, v.y, v.z);
}

System::Matrix4 RenderObject::getGroupMatrix(const Effect::OutputView& v) const {
  const System::Matrix4 local = getLocalMatrix(v);
  // A composite takes precedence over a group: even when it offers no matrix, the group is not
  // consulted.
  if (v.composite) {
    if (const auto* c = sourceOf<CompositeSource>(v.composite)) return local * c->getWorldMatrix(*this);
    return local;
  }
  if (v.groupControl) {
    if (const auto* g = sourceOf<GroupControlSource>(v.groupControl)) return local * g->getWorldMatrix(*this);
  }
  return local;
}

// Perspective with the eye 1024 in front of the z = 0 plane and the vanishing point at (cx, cy).
// On that plane w is 1024 and cx cancels out, leaving 2x / width: at width 1920, x = 960 lands on
// the right edge at 1. At z = 1024 offsets from (cx, cy) are halved. Depth is 51.2 / (z + 1024),
// so nearer points get larger values, 0.05 on the plane. A zero size counts as 1 to avoid dividing
// by zero.
System::Matrix4 RenderObject::getViewMatrix(float cx, float cy, uint32_t width, uint32_t height) {
  const float w = static_cast<float>(width > 0 ? width : 1);
  const float h = static_cast<float>(height > 0 ? height : 1);
  const System::Matrix4 projection =
      Matrices::rows({2048.0f / w, 0, 0, 0}, {0, -2048.0f / h, 0, 0}, {0, 0, 0, 1}, {0, 0, 51.2f, 0});
  return Matrices::translation(-cx, -cy, 1024.0f) * projection * Matrices::translation(2 * cx / w, -2 * cy / h, 0);
}

// The first source found decides: camera, group, composite, then a plain view around the object's
// own position, sized by the target or else the scene. A camera returns at once, so the layer
// matrix applies to the other three cases.
System::Matrix4 RenderObject::getCameraMatrix(const Effect::OutputView& v) const {
  if (v.camera) {
    if (const auto* c = sourceOf<CameraControlSource>(v.camera)) return c->getViewProjection(*this);
  }
  System::Matrix4 m;
  const GroupControlSource* g = v.groupControl ? sourceOf<GroupControlSource>(v.groupControl) : nullptr;
  const CompositeSource* c = !g && v.composite ? sourceOf<CompositeSource>(v.composite) : nullptr;
  if (g) {
    m = g->getViewMatrix(*this);
  } else if (c) {
    m = c->getViewMatrix(*this);
  } else {
    const uint32_t w = v.target ? v.target->width : (scene ? static_cast<uint32_t>(scene->width) : 1);
    const uint32_t h = v.target ? v.target->height : (scene ? static_cast<uint32_t>(scene->height) : 1);
    m = getViewMatrix(v.x, v.y, w, h);
  }
  // Multiplied on the right, so it acts after the projection.
  if (v.layerMatrix) m = m * v.layerMatrix->matrix;
  return m;
}

System::Matrix4 RenderObject::getCameraViewMatrix(const Effect::OutputView& v) const {
  const CameraControlSource* camera = v.camera ? sourceOf<CameraControlSource>(v.camera) : nullptr;
  const GroupControlSource* group = v.groupControl ? sourceOf<GroupControlSource>(v.groupControl) : nullptr;
  if (v.composite) {
    const auto* c = sourceOf<CompositeSource>(v.composite);
    // A composite without its interface counts as the identity, so the camera part still applies.
    const System::Matrix4 side = c ? c->getCameraMatrix(*this) : System::Matrix4::identity();
    return side * (camera ? camera->getViewProjection(*this) : getCameraMatrix(v));
  }
  if (camera) {
    if (group) return group->getWorldMatrix(*this) * camera->getViewProjection(*this);
    return camera->getViewProjection(*this);
  }
  if (group) return group->getWorldMatrix(*this) * getCameraMatrix(v);
  // Moves a point at depth v.z onto the z = 0 plane before projecting.
  return Matrices::translation(0, 0, -v.z) * getCameraMatrix(v);
}

// The light stands at the reference point plus its offset and looks back at that point; without a
// camera the reference is the origin. The projection maps a width of light.size to -1..1, so at
// size 1000 an x of 500 gives 1. Depth becomes z / light.depth + 0.5, which puts the light itself
// at 0.5 and half the depth on either side. Both size and depth must be non-zero.
System::Matrix4 RenderObject::getLightViewProjection(const Effect::OutputView& v,
                                                     const CameraControlSource::Light& light) const {
  System::Vector4 reference{0, 0, 0, 1};
  if (const auto* c = v.camera ? sourceOf<CameraControlSource>(v.camera) : nullptr) {
    reference = c->getReferencePoint(*this);
  }
  const System::Vector4 eye{reference.x + light.offset.x, reference.y + light.offset.y, reference.z + light.offset.z,
                            1};
  const System::Vector4 direction{-light.offset.x, -light.offset.y, -light.offset.z, 0};
  const System::Matrix4 ortho = Matrices::rows({2 / light.size, 0, 0, 0}, {0, -2 / light.size, 0, 0},
                                               {0, 0, 1 / light.depth, 0}, {0, 0, 0.5f, 1});
  return System::matrixLookTo(eye, direction, {0, 1, 0, 0}) * ortho;
}

// ---- group list ----

void RenderObject::beginGroup(int32_t mode) { groupList = beginGroupList(*this, mode); }

void RenderObject::addGroupControl() {
  appendGroupControls(*this, view.groupControl, 1, Effect::EffectName::GroupControl,
                      [](const Effect::EffectBase& control) {
                        const auto* source = dynamic_cast<const GroupControlSource*>(&control);
                        return source ? source->getParentLayer() : -1;
                      });
}

void RenderObject::preInputVideoGroup() {
  if (!groupList) return;
  CurrentObjectSwitch keep(*this);
  forEachGroupEffect(*this, nullptr, [this](Effect::EffectBase& e) {
    if (isActive(e) && (e.kind == Effect::EffectKind::Input || e.kind == Effect::EffectKind::Filter))
      e.preInputVideo(*this);
    return true;
  });
}

// Each filter gets the picture the previous one returned. A null result ends the pass and is
// handed back, so callers must expect null.
std::shared_ptr<Media::ResourceBuffer> RenderObject::filterByGroup(std::shared_ptr<Media::ResourceBuffer> image,
                                                                   const Effect::EffectBase* after) {
  if (!groupList) return image;
  CurrentObjectSwitch keep(*this);
  forEachGroupEffect(*this, after, [&](Effect::EffectBase& e) {
    if (!isActive(e) || !isVideoFilter(e)) return true;
    // A filter may draw into its picture: a cache's shared one is copied first for it.
    image = e.filterVideo(*this, e.readsPictureOnly ? std::move(image) : Media::writable(std::move(image)));
    return image != nullptr;
  });
  return image;
}

std::shared_ptr<Media::ResourceBuffer> RenderObject::filterWithTarget(std::shared_ptr<Media::ResourceBuffer> image,
                                                                      const Effect::EffectBase* after,
                                                                      RenderObject& owner) {
  Anchor::AnchorList* const savedAnchors = anchors;
  RenderObject* const savedParent = parent;
  // Puts both pointers back through its destructor, so the context is restored even when a filter
  // throws.
  struct Restore {
    RenderObject& c;
    Anchor::AnchorList* a;
    RenderObject* p;
    ~Restore() {
      c.anchors = a;
      c.parent = p;
    }
  } restore{*this, savedAnchors, savedParent};
  // Anchors are published for index 0 alone; the other indexes run their filters without them.
  if (index != 0) anchors = nullptr;
  // An existing parent stays, so nested calls keep the outermost owner.
  if (!parent) parent = &owner;
  image = filterByGroup(std::move(image), after);
  // Published after filtering, because the anchors are given the size of the final picture.
  if (anchors && image)
    publishFilterAnchors(static_cast<int32_t>(image->width), static_cast<int32_t>(image->height), after);
  if (fixedSize) owner.fixedSize = true;
  return image;
}

// The group's first object if it has an output in second place. Null when a PartFilter object is
// current, which makes both callers below do nothing.
RenderObject::ObjectPtr RenderObject::partialFilterOutputObject() const {
  if (!groupList || groupList->empty()) return nullptr;
  const Edit::Object* current = currentObject();
  if (current && !current->effects.empty() && current->effects.front()->name == Effect::EffectName::PartFilter) {
    return nullptr;
  }
  const ObjectPtr& first = groupList->front();
  if (!first || first->effects.size() < 2) return nullptr;
  return first;
}

void RenderObject::applyPartialFilter(Media::RenderBuffer& frame, const std::shared_ptr<Media::ResourceBuffer>& image) {
  // Vertices alone are enough to draw, so a null image does not stop the output while a vertex
  // list exists.
  if (!image && !vertexList) return;
  const ObjectPtr first = partialFilterOutputObject();
  if (!first) return;
  CurrentObjectSwitch keep(*this);
  setCurrentObject(first);
  first->effects[1]->outputVideo(*this, frame, image);
}

// Sends the first object's anchors for a picture of the given size; it handles no sound.
void RenderObject::applyPartialFilterAudio(int32_t width, int32_t height) {
  if (!anchors) return;
  const ObjectPtr first = partialFilterOutputObject();
  if (!first) return;
  CurrentObjectSwitch keep(*this);
  setCurrentObject(first);
  first->effects[1]->outputAnchor(*this, width, height);
}

// A control object answers for itself. Otherwise the output of the group's first object answers,
// made current for the call if it is not already. Where no output effect exists, the view comes
// back unchanged.
Effect::OutputView RenderObject::callOutputEffect() {
  Edit::Object* current = currentObject();
  if (current && !current->effects.empty() && current->effects.front()->kind == Effect::EffectKind::Control) {
    return current->effects.front()->getOutputView(*this);
  }
  if (!groupList || groupList->empty() || groupList->front().get() == current) {
    if (!current || current->effects.size() < 2) return view;
    return current->effects[1]->getOutputView(*this);
  }
  const ObjectPtr first = groupList->front();
  if (first->effects.size() < 2) return view;
  CurrentObjectSwitch keep(*this);
  setCurrentObject(first);
  return first->effects[1]->getOutputView(*this);
}

namespace {

bool isExtendedColor(const Effect::EffectBase& effect) {
  return std::wcscmp(effect.name, Effect::EffectName::ExtendedColor) == 0;
}

bool isColorItem(const Effect::EffectItem& item) { return item.type == 10 || item.type == 16; }

// Where a colour item stands: its effect's place in an object's chain and how many colour items
// come before it in that effect.
struct ColorItemPlace {
  const Edit::Object* object = nullptr;
  size_t effect = 0;
  size_t colorIndex = 0;
};

// Compares addresses, so the item has to be the effect's own and not a copy. In an effect with a
// number and two colours, the second colour gets colorIndex 1. The place is left untouched when
// nothing matches.
bool findColorItem(const Edit::Object& object, const Effect::EffectItemColor& item, ColorItemPlace& place) {
  for (size_t i = 0; i < object.effects.size(); ++i) {
    size_t before = 0;
    for (const Effect::EffectItem* candidate : object.effects[i]->items) {
      if (candidate == &item) {
        place = {&object, i, before};
        return true;
      }
      if (isColorItem(*candidate)) ++before;
    }
  }
  return false;
}

// Clamps to 0..255 after rounding, so 127.5 gives 128 and 300 gives 255. A missing or non-number
// item counts as 0.
uint8_t colorByte(const Effect::EffectBase& effect, size_t index, const Effect::EffectContext& context) {
  if (index >= effect.items.size()) return 0;
  const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(effect.items[index]);
  if (!number) return 0;
  const double v = std::round(number->getValue(context));  // half away from zero
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The colour lookup of the extended-colour filters: the n-th colour item of an effect takes the
// (n+1)-th of the extended-colour filters that directly follow that effect in its chain (after an
// input, past the output kept right behind it), read at the context's time; without one the
// item keeps its own colour.
class ExtendedColorLookup final : public Effect::ColorOverride {
 public:
  std::array<float, 4> overrideColor(const Effect::EffectItemColor& item,
                                     const Effect::EffectContext& context) const override {
    std::array<float, 4> color{item.red / 255.0f, item.green / 255.0f, item.blue / 255.0f, 1.0f};
    if (context.renderKind != Effect::EffectContext::RenderKind::Video) return color;
    const auto& render = static_cast<const RenderObject&>(context);
    ColorItemPlace place;
    bool found = false;
    // The item may belong to any object of the group, so the list is searched before the current
    // object.
    if (render.groupList) {
      for (const RenderObject::ObjectPtr& o : *render.groupList) {
        if (o && (found = findColorItem(*o, item, place))) break;
      }
    }
    if (!found) {
      const Edit::Object* current = render.currentObject();
      if (!current || !findColorItem(*current, item, place)) return color;
    }
    const auto& effects = place.object->effects;
    // With input, output and two extended-colour filters in places 0 to 3, the input's second
    // colour item has colorIndex 1: next starts at 2 and the match is place 3. The first effect of
    // another kind ends the run.
    size_t next = place.effect + 1;
    if (effects[place.effect]->kind == Effect::EffectKind::Input) ++next;
    for (size_t n = 0; next < effects.size() && isExtendedColor(*effects[next]); ++next, ++n) {
      if (n != place.colorIndex) continue;
      const Effect::EffectBase& source = *effects[next];
      // The filter's first three items are read as red, green and blue; alpha stays 1.
      for (size_t k = 0; k < 3; ++k) color[k] = colorByte(source, k, context) / 255.0f;
      break;
    }
    return color;
  }
};

// Contexts store a plain pointer to it, so it has static lifetime; having no state, one instance
// serves all of them.
const ExtendedColorLookup kExtendedColorLookup;

}  // namespace

// One active filter anywhere in the group is enough. Nothing is reset when none is found, so a
// flag set earlier stays.
void RenderObject::getExtendedColor() {
  if (!groupList) return;
  for (const ObjectPtr& o : *groupList) {
    for (const auto& e : o->effects) {
      if (isActive(*e) && isExtendedColor(*e)) {
        extendedColor = true;
        colorOverride = &kExtendedColorLookup;
        return;
      }
    }
  }
}

// All filters receive the same size, and the pass never stops early.
void RenderObject::publishFilterAnchors(int32_t width, int32_t height, const Effect::EffectBase* after) {
  if (!anchors || !groupList) return;
  CurrentObjectSwitch keep(*this);
  forEachGroupEffect(*this, after, [&](Effect::EffectBase& e) {
    if (isActive(e) && isVideoFilter(e)) e.outputAnchor(*this, width, height);
    return true;
  });
}

void RenderObject::publishAnchorsByMedia(Effect::EffectMedia media, int32_t width, int32_t height) {
  if (!anchors || !groupList) return;
  CurrentObjectSwitch keep(*this);
  forEachGroupEffect(*this, nullptr, [&](Effect::EffectBase& e) {
    // The media must match exactly here, unlike the hasVideo test used for the filter pass.
    if (isActive(e) && e.kind == Effect::EffectKind::Filter && e.media == media) e.outputAnchor(*this, width, height);
    return true;
  });
}

// Prepares filters of one media kind and leaves out inputs, which preInputVideoGroup covers.
void RenderObject::preInputVideoByMedia(Effect::EffectMedia media) {
  if (!groupList) return;
  CurrentObjectSwitch keep(*this);
  forEachGroupEffect(*this, nullptr, [&](Effect::EffectBase& e) {
    if (isActive(e) && e.kind == Effect::EffectKind::Filter && e.media == media) e.preInputVideo(*this);
    return true;
  });
}

void RenderObject::controlByGroup() {
  if (!groupList) return;
  CurrentObjectSwitch keep(*this);
  forEachGroupEffect(*this, nullptr, [&](Effect::EffectBase& e) {
    // Takes active filters of any media kind, not just those with video.
    if (isActive(e) && e.kind == Effect::EffectKind::Filter) e.controlVideo(*this);
    return true;
  });
}

}  // namespace Render
