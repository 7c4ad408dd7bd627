/*
 * Publishes an effect's handles on the edit preview and turns clicks and drags on them into edits
 * of its coordinate items. outputAnchor drops the cases with nothing to show, then collectAnchors
 * adds the current-value handle and, for a moving focus object, the section-point handles and the
 * path. These steps move the shared render context through time, so outputAnchor puts it back at
 * the end. Derived classes choose through placePoint the space a point lives in, and through
 * dragAnchor how many coordinates a drag changes. A section handle's id is its section point
 * number, which the events use to find the frame or value.
 */
#include "effects/anchor/AnchorEffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effect/AnchorList.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "foundation/ColorText.h"
#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "project/EditCommandAttributes.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

using System::Matrix4;
using System::Vector4;

// Three sections give 3 * 32 + 1 = 97 samples; the extra one puts the last sample on the object's
// end.
constexpr int32_t kPathSamplesPerSection = 32;

// "DisplayObjectMovePoint": the path shows a plain point at every fourth sample.
bool movePointSetting() {
  // Without an edit service the points are shown.
  const Edit::EditService* edit = Edit::EditService::instance();
  return !edit || edit->DisplayObjectMovePoint != 0;
}

Vector4 point3(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f};
}

Edit::Object& objectOf(const Render::RenderObject& context) { return *context.currentObject(); }

// The picture's corners (-w/2, -h/2) .. (w/2, h/2) through a matrix.
std::array<Vector4, 4> cornersThrough(const Matrix4& matrix, int32_t width, int32_t height) {
  // The cast comes before the division, so an odd width keeps its half: 101 gives 50.5. The
  // corners below run around the outline, so neighbours in the array share an edge.
  const float hw = static_cast<float>(width) / 2;
  const float hh = static_cast<float>(height) / 2;
  const std::array<Vector4, 4> local = {{{-hw, -hh, 0, 1}, {hw, -hh, 0, 1}, {hw, hh, 0, 1}, {-hw, hh, 0, 1}}};
  std::array<Vector4, 4> out;
  for (size_t i = 0; i < 4; ++i) out[i] = System::transform(local[i], matrix);
  return out;
}

}  // namespace

// ---- AnchorEffectBase ----

AnchorEffectBase::AnchorEffectBase(const wchar_t* name, EffectKind kind, EffectMedia media, EffectMenuClass flag)
    : EffectBase(name, kind, media, flag) {}

void AnchorEffectBase::outputAnchor(EffectContext& effectContext, int32_t width, int32_t height) {
  if (effectContext.renderKind != EffectContext::RenderKind::Video) return;
  Render::RenderObject& context = effectContext.video();
  const Edit::Object* object = context.currentObject();
  if (!context.anchors || !object || locked) return;
  if (context.scene) {
    const std::shared_ptr<Edit::Layer>& layer = context.scene->layerEntry(object->layer).layer;
    if (layer && layer->lock) return;
  }
  // The effect is looked up by address because the handles need the chain's shared pointer, not
  // the raw this. An effect outside the chain has none and publishes nothing.
  const int32_t at = object->findEffectIndex([this](const EffectPtr& e) { return e.get() == this; });
  if (at < 0) return;
  // Only filters need the focus; effects of other kinds also publish handles for objects that are
  // not in focus.
  if (kind == EffectKind::Filter && !isFocusObject(context)) return;
  const EffectPtr self = object->effects[static_cast<size_t>(at)];
  const EffectTimePosition position = context.position;
  const double time = context.time;
  // Section handles and path samples leave the context at other times. The destructor restores it
  // on every way out, including an exception from collectAnchors, and derives the frame from the
  // saved time.
  struct Restore {
    Render::RenderObject& c;
    EffectTimePosition position;
    double time;
    ~Restore() {
      c.position = position;
      c.time = time;
      c.frame = static_cast<int32_t>(time);
    }
  } restore{context, position, time};
  collectAnchors(context, self, width, height);
}

bool AnchorEffectBase::anchorEvent(Anchor::AnchorDrag& event) {
  switch (event.event) {
    case Anchor::AnchorEventKind::Drag: dragAnchor(event); return true;
    case Anchor::AnchorEventKind::Click:
      if (event.id == AnchorId::kClippingView) {
        const Edit::RenderVideoDisplay* display = Edit::EditHooks::instance().renderVideoDisplay;
        // Toggles the view; with no display hook it counts as hidden, so the click turns it on.
        Edit::EditCommand::setVisibleClippingObjectView(!(display && display->VisibleClippingObject != 0));
      } else if (event.id < AnchorId::kCurrentValue && event.object) {
        // Ids below kCurrentValue are section point numbers, so the cast to int32_t cannot
        // overflow. The hook may be unset, and then the click does nothing.
        if (const auto& show = Edit::EditHooks::instance().showSettingFrame) {
          show(sectionPointFrame(*event.object, static_cast<int32_t>(event.id)));
        }
      }
      // The click counts as handled even when no case above applied.
      return true;
    case Anchor::AnchorEventKind::DoubleClick:
      // The flag is tested as well as the id, so only handles published with kSectionPoint move
      // the cursor.
      if ((event.flags & AnchorFlag::kSectionPoint) && event.object && event.id < AnchorId::kCurrentValue) {
        if (Edit::EditService* edit = Edit::EditService::instance()) {
          edit->setCursorFrame(sectionPointFrame(*event.object, static_cast<int32_t>(event.id)));
        }
      }
      return true;
    case Anchor::AnchorEventKind::Key: keyAnchor(event); return true;
    default: return false;
  }
}

void AnchorEffectBase::collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t, int32_t) {
  // This must come first, while the context is still at the frame being rendered; the section
  // handles and the path move it. With a single value per coordinate there is nothing more to add.
  setCurrentAnchor(context, self, 0);
  if (isFocusObject(context) && isMoving()) {
    addSectionAnchors(context, self, AnchorFlag::kSectionPoint);
    addMovementPath(context, self);
  }
}

void AnchorEffectBase::dragAnchor(Anchor::AnchorDrag&) {}

void AnchorEffectBase::keyAnchor(Anchor::AnchorDrag&) {}

Anchor::AnchorItem& AnchorEffectBase::addPositionAnchor(Render::RenderObject& context, const EffectPtr& self,
                                                        uint32_t id, const Vector4& point, const Matrix4& matrix,
                                                        uint32_t flags) {
  const std::shared_ptr<Edit::Object> object = context.currentObjectShared();
  if (kind == EffectKind::Filter) return context.anchors->addMediumPoint(object, self, id, point, matrix, flags);
  return context.anchors->addLargePoint(object, self, id, point, matrix, flags);
}

Anchor::AnchorItem& AnchorEffectBase::addRectAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t id,
                                                    const OutputView& view, int32_t width, int32_t height,
                                                    const Matrix4& matrix, uint32_t flags) {
  const std::array<Vector4, 4> corners = cornersThrough(Render::RenderObject::getLocalMatrix(view), width, height);
  Anchor::AnchorItem& item =
      context.anchors->addClippedPolygon(context.currentObjectShared(), self, id, corners, matrix, flags);
  item.startPosition = point3(view.x, view.y, view.z);
  item.currentPosition = item.startPosition;
  return item;
}

// The base collectAnchors calls this unconditionally, so a class that uses it must override this
// method. The same holds for setSectionAnchor once the effect can move.
void AnchorEffectBase::setCurrentAnchor(Render::RenderObject&, const EffectPtr&, uint32_t) {
  throw System::makeException("Effect::AnchorEffectBase::setCurrentAnchor", "not implement.");
}

void AnchorEffectBase::setSectionAnchor(Render::RenderObject&, const EffectPtr&, int32_t, uint32_t) {
  throw System::makeException("Effect::AnchorEffectBase::setSectionAnchor", "not implement.");
}

// The base returns the plain coordinate values; MoveXYAnchorEffect also takes them through its
// matrix. Either way the context stays at the given time, and outputAnchor restores it.
System::Vector4 AnchorEffectBase::getAnchorPosition(Render::RenderObject& context, double time) {
  moveContextTo(context, time);
  return currentPoint(context);
}

void AnchorEffectBase::drawAnchorLine(Render::RenderObject& context, const Vector4& point) {
  if (kind == EffectKind::Filter) {
    const Anchor::AnchorList::Color color = styleColor("Anchor", {1.0f, 0.25f, 0.25f, 1.0f});
    context.anchors->addMarker(this, point, &color);
  } else {
    context.anchors->addMarker(this, point, nullptr);
  }
}

EffectItemNumber* AnchorEffectBase::coordinate(size_t index) const {
  return coordinates && index < coordinates->members.size() ? coordinates->members[index] : nullptr;
}

std::array<float, 4> AnchorEffectBase::styleColor(const char* key, const std::array<float, 4>& fallback) {
  System::ColorRGBA c{fallback[0], fallback[1], fallback[2], fallback[3]};
  if (const Setting::SettingService* settings = Setting::SettingService::instance()) {
    c = settings->colorSection.find(key).toRGBA(c);
  }
  return {c.r, c.g, c.b, c.a};
}

bool AnchorEffectBase::isMoving() const {
  if (!coordinates) return false;
  // One coordinate with a second value is enough, even if the others are constant.
  return std::any_of(coordinates->members.begin(), coordinates->members.end(),
                     [](const EffectItemNumber* item) { return item->values.size() > 1; });
}

// Maps a section point to a value index. With two offsets the points are 0 to 3: an item with four
// values uses the point as its index, and an item with one value uses index 0 for every point.
// With two values, point 3 gives index 1, while point 1 gives -1.
int32_t AnchorEffectBase::sectionValueIndex(const EffectItemNumber& item, const TimelineObject& object, int32_t point) {
  const int64_t n = static_cast<int64_t>(item.values.size());
  const int64_t last = static_cast<int64_t>(object.sectionOffsets.size()) + 1;
  if (n == 1) return 0;
  if (n < 1) return item.clampValueIndex(0);  // raises the empty-list error
  // The object's end takes the item's last value, however many values there are.
  if (point >= last) return static_cast<int32_t>(n - 1);
  if (n == last + 1) return point;
  return -1;
}

bool AnchorEffectBase::sectionPoint(const TimelineObject& object, int32_t point, Vector4& values) const {
  float v[3] = {0, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    const EffectItemNumber* item = coordinate(i);
    // Coordinates past the group's members stay 0, so an X and Y group gives Z 0.
    if (!item) break;
    const int32_t index = sectionValueIndex(*item, object, point);
    // One coordinate that cannot be edited here rejects the whole point, and values is left
    // untouched.
    if (index < 0 || !item->movement->isValueEditable(*item, index)) return false;
    v[i] = static_cast<float>(item->valueAt(index));
  }
  values = {v[0], v[1], v[2], 1.0f};
  return true;
}

System::Vector4 AnchorEffectBase::currentPoint(const EffectContext& context) const {
  const EffectItemNumber* x = coordinate(0);
  const EffectItemNumber* y = coordinate(1);
  const EffectItemNumber* z = coordinate(2);
  return point3(x ? x->getValue(context) : 0, y ? y->getValue(context) : 0, z ? z->getValue(context) : 0);
}

int32_t AnchorEffectBase::sectionPointFrame(const TimelineObject& object, int32_t point) {
  if (point <= 0) return object.start;
  // Point n is offset n - 1, counted from the start. With start 100, offsets 10 and 25 and end
  // 149, point 2 is frame 125 and point 3 is frame 149.
  if (static_cast<size_t>(point) <= object.sectionOffsets.size()) {
    return object.start + object.sectionOffsets[static_cast<size_t>(point) - 1];
  }
  return object.end;
}

int32_t AnchorEffectBase::sectionPointAtFrame(const EffectContext& context) {
  if (!context.object) return -1;
  const TimelineObject& object = *context.object;
  // The end is tested before the start, so on an object one frame long the last point wins over
  // point 0.
  if (context.frame == object.end) return static_cast<int32_t>(object.sectionOffsets.size()) + 1;
  if (context.frame == object.start) return 0;
  for (size_t k = 0; k < object.sectionOffsets.size(); ++k) {
    if (object.start + object.sectionOffsets[k] == context.frame) return static_cast<int32_t>(k) + 1;
  }
  return -1;
}

void AnchorEffectBase::moveContextTo(Render::RenderObject& context, double time) {
  context.time = time;
  // The frame is the whole part of the time, 125 for 125.6, while the section position is updated
  // from both, so values between frames can be sampled.
  context.frame = static_cast<int32_t>(std::floor(time));
  if (context.object) Render::updateSectionPosition(context.position, *context.object, context.frame, time);
}

bool AnchorEffectBase::isFocusObject(const Render::RenderObject& context) {
  const Edit::Object* object = context.currentObject();
  // Without a scene or a current object the answer is false, and the effect is treated as out of
  // focus.
  return object && context.scene && context.scene->focusSerial() == object->serial;
}

void AnchorEffectBase::addSectionAnchors(Render::RenderObject& context, const EffectPtr& self, uint32_t flags) {
  // Two offsets give last = 3, so points 0 to 3 are offered, the start and the end included.
  // setSectionAnchor skips those that cannot be edited.
  const int32_t last = static_cast<int32_t>(objectOf(context).sectionOffsets.size()) + 1;
  for (int32_t n = 0; n <= last; ++n) setSectionAnchor(context, self, n, flags);
}

void AnchorEffectBase::addMovementPath(Render::RenderObject& context, const EffectPtr&) {
  if (!coordinates || !isMoving()) return;
  bool allIgnore = true;
  // One coordinate whose movement has no path suppresses the whole path. The section timing counts
  // as ignored only when every coordinate ignores it.
  for (const EffectItemNumber* item : coordinates->members) {
    if (!item->movement->hasPath()) return;
    allIgnore = allIgnore && (item->flags & EffectItemNumber::kIgnoreSections) != 0;
  }
  const Edit::Object& object = objectOf(context);
  // When all coordinates ignore the sections, the count is fixed at two sections' worth, 65
  // samples, however many sections the object has.
  const int32_t sections = allIgnore ? 2 : context.position.sectionCount;
  const int32_t samples = sections * kPathSamplesPerSection + 1;
  const double start = object.start;
  const double length = static_cast<double>(object.end) - start;
  const bool plainPoints = movePointSetting();
  std::vector<Vector4> path;
  // Room for every sample plus one extra point per section offset, the most the loop can add.
  path.reserve(static_cast<size_t>(samples) + object.sectionOffsets.size());
  size_t boundary = 0;
  double previous = start;
  for (int32_t i = 0; i < samples; ++i) {
    const double t = start + length * i / (samples - 1);
    // Adds the section boundaries that fall between two samples, so the line passes exactly
    // through its corners. With start 0, end 40 and an offset of 13, the 65 samples are 0.625
    // frames apart, and the point at 13 goes between 12.5 and 13.125.
    for (; boundary < object.sectionOffsets.size(); ++boundary) {
      const double b = start + object.sectionOffsets[boundary];
      // A boundary equal to this sample waits for the next round, where it is no longer greater
      // than previous and is skipped, so it is not added twice.
      if (b >= t) break;
      if (b > previous) path.push_back(getAnchorPosition(context, b));
    }
    const Vector4 p = getAnchorPosition(context, t);
    path.push_back(p);
    if (plainPoints && i % 4 == 0) context.anchors->addPlainPoint(this, p);
    previous = t;
  }
  context.anchors->addPath(this, path.data(), path.size(), nullptr);
}

void AnchorEffectBase::offsetCoordinates(const Anchor::AnchorDrag& event, const Vector4& delta, int32_t count) {
  if (!event.object) return;
  // count must not exceed 3, the size of this array.
  const float d[3] = {delta.x, delta.y, delta.z};
  for (int32_t i = 0; i < count; ++i) {
    EffectItemNumber* item = coordinate(static_cast<size_t>(i));
    // The id tells the item which value to change: a section point number or kCurrentValue. A zero
    // delta is skipped, so an axis that did not move is not edited.
    if (item && d[i] != 0) item->offsetAnchorValue(*event.object, static_cast<int32_t>(event.id), d[i]);
  }
}

System::Vector4 AnchorEffectBase::unprojectDrag(const Anchor::AnchorDrag& event, const Vector4& position, float dx,
                                                float dy) {
  // Without a picture control the image size falls back to 1 x 1.
  const int32_t w = event.control ? event.control->imageWidth() : 1;
  const int32_t h = event.control ? event.control->imageHeight() : 1;
  return Anchor::unprojectMoveDelta(position, event.matrix, dx, dy, w, h);
}

void AnchorEffectBase::dragCoordinates(Anchor::AnchorDrag& event, int32_t count) {
  const Vector4 old = event.currentPosition;
  const Vector4 moved = unprojectDrag(event, old, static_cast<float>(event.dx), static_cast<float>(event.dy));
  // Storing the new position lets a later step on the same event go on from here. Only the
  // difference goes to the items: from (10, 20) to (13, 18) adds 3 to X and -2 to Y. With two
  // coordinates any change in depth is dropped.
  event.currentPosition = moved;
  offsetCoordinates(event, {moved.x - old.x, moved.y - old.y, count > 2 ? moved.z - old.z : 0, 0}, count);
}

// ---- MoveXYAnchorEffect ----

System::Matrix4 MoveXYAnchorEffect::placePoint(Render::RenderObject& context, Vector4&) {
  const OutputView view = context.callOutputEffect();
  return context.getGroupMatrix(view) * context.getCameraMatrix(view);
}

void MoveXYAnchorEffect::setCurrentAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t flags) {
  Vector4 point = currentPoint(context);
  // placePoint may change the point as well as return the matrix, so the handle and the marker
  // below must use the point after this call.
  const Matrix4 matrix = placePoint(context, point);
  const bool focus = isFocusObject(context);
  const bool moving = isMoving();
  // The flag stays off only for a focus object whose coordinates hold a single value each.
  if (!focus || moving) flags |= AnchorFlag::kSelectedOnly;
  if (kind != EffectKind::Filter) flags |= AnchorFlag::kObjectMove;
  addPositionAnchor(context, self, AnchorId::kCurrentValue, point, matrix, flags);
  // The marker takes a point already transformed, while the handle above takes the untransformed
  // point together with its matrix.
  if (focus && moving) drawAnchorLine(context, System::transform(point, matrix));
}

void MoveXYAnchorEffect::setSectionAnchor(Render::RenderObject& context, const EffectPtr& self, int32_t point,
                                          uint32_t flags) {
  const Edit::Object& object = objectOf(context);
  Vector4 values;
  if (!sectionPoint(object, point, values)) return;
  // The matrix has to be that of the section point's own time, so the context moves before
  // placePoint. The values need no move, as sectionPoint reads them by index.
  moveContextTo(context, sectionPointFrame(object, point));
  const Matrix4 matrix = placePoint(context, values);
  addPositionAnchor(context, self, static_cast<uint32_t>(point), values, matrix, flags);
}

System::Vector4 MoveXYAnchorEffect::getAnchorPosition(Render::RenderObject& context, double time) {
  moveContextTo(context, time);
  Vector4 point = currentPoint(context);
  const Matrix4 matrix = placePoint(context, point);
  return System::transform(point, matrix);
}

void MoveXYAnchorEffect::dragAnchor(Anchor::AnchorDrag& event) { dragCoordinates(event, 2); }

// ---- MoveXYZAnchorEffect ----

void MoveXYZAnchorEffect::collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width,
                                         int32_t height) {
  // placePoint adds a point to the output view's position, so the effect's current shift is taken
  // out of the view first; otherwise it would count twice.
  const Vector4 own = currentPoint(context);
  context.view.x -= own.x;
  context.view.y -= own.y;
  context.view.z -= own.z;
  AnchorEffectBase::collectAnchors(context, self, width, height);
  // The saved shift is added back rather than read again, because the collection has moved the
  // context to another time.
  context.view.x += own.x;
  context.view.y += own.y;
  context.view.z += own.z;
}

void MoveXYZAnchorEffect::dragAnchor(Anchor::AnchorDrag& event) { dragCoordinates(event, 3); }

System::Matrix4 MoveXYZAnchorEffect::placePoint(Render::RenderObject& context, Vector4& point) {
  const OutputView view = context.callOutputEffect();
  // The output's position is added to the shift: a view at (100, 50, 0) and a shift of (20, -10,
  // 0) put the handle at (120, 40, 0).
  point = {point.x + view.x, point.y + view.y, point.z + view.z, 1.0f};
  return context.getCameraViewMatrix(view);
}

}  // namespace Effect
