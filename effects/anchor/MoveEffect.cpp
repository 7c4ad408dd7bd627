// The handles of the effects that place their object: outline, position, axis and size handles,
// their drags with snapping, and the media keys.
#include <algorithm>
#include <cmath>

#include "effect/AnchorList.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "effects/anchor/AnchorEffects.h"
#include "project/CommandHooks.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/ControlSources.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

using System::Matrix4;
using System::Vector4;

constexpr float kAxisLength = 40;         // the axis handles' length in the object's units
constexpr float kMinCornerDistance = 16;  // size drags measure at least this far from the opposite corner
// Counted in pixels of the control's image; snapPoint divides it by half the image size before
// comparing it with normalised coordinates.
constexpr float kSnapPixels = 8;

// The virtual keys of the numeric pad that the media commands send.
enum PadKey : int32_t {
  kPad2 = 98,
  kPad4 = 100,
  kPad6 = 102,
  kPad8 = 104,
  kPadMultiply = 106,
  kPadAdd = 107,
  kPadSubtract = 109,
  kPadDivide = 111,
};

// Snapping counts as on while there is no EditService; the centre setting below counts as off in
// that case.
bool moveSnapSetting() {
  const Edit::EditService* edit = Edit::EditService::instance();
  return !edit || edit->AnchorObjectMoveSnap != 0;
}

bool showCenterSetting() {
  const Edit::EditService* edit = Edit::EditService::instance();
  return edit && edit->DisplayObjectCenterAnchor != 0;
}

// The w of 1 makes this a point rather than a direction, so the translation in a matrix applies to
// it.
Vector4 positionOf(const OutputView& view) { return {view.x, view.y, view.z, 1.0f}; }

}  // namespace

// Returns false and leaves items untouched when the effect is no MoveEffect or has no coordinates
// group. On true, zoom and rotation are handed over as they stand and can be null.
bool getPositionItems(EffectBase& effect, Edit::PositionItems& items) {
  auto* move = dynamic_cast<MoveEffect*>(&effect);
  if (!move || !move->coordinates) return false;
  items = {move->coordinates, move->zoom, move->rotation};
  return true;
}

// The pointers are stored as given. Zoom and rotation may be null: keyAnchor then ignores their
// keys, and without a size item no size handles appear.
void MoveEffect::setMoveItems(EffectItemNumberGroup* group, EffectItemNumber* zoomItem,
                              EffectItemNumber* rotationItem) {
  coordinates = group;
  zoom = zoomItem;
  rotation = rotationItem;
}

// Picks the number a size handle changes. For an output effect on an object that begins with an
// input, that is the input's サイズ number, provided its movement is the shared no-move instance,
// compared by address. Otherwise it is zoom, which can be null. inputSize tells the caller which
// of the two it got.
EffectItemNumber* MoveEffect::findSizeItem(const Edit::Object& object, bool& inputSize) const {
  inputSize = false;
  if (kind == EffectKind::Output && !object.effects.empty() && object.effects.front()->kind == EffectKind::Input) {
    for (EffectItem* item : object.effects.front()->items) {
      auto* number = dynamic_cast<EffectItemNumber*>(item);
      if (number && number->label == L"サイズ" && number->movement == &noMoveMovement()) {
        inputSize = true;
        return number;
      }
    }
  }
  return zoom;
}

// The order of the calls matters. The current-value handles and those of the shown section read
// the context as it arrives, while addSectionHandle calls moveContextTo and does not undo it, so
// the loop over the section points has to come after them.
void MoveEffect::collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width, int32_t height) {
  const bool showCenter = showCenterSetting();
  Edit::Object& object = *context.currentObject();
  uint32_t current = AnchorFlag::kObjectMove;
  uint32_t section = AnchorFlag::kSectionPoint;
  // Objects of a group that only moves in X and Y keep the handles of ungrouped ones.
  const auto* group =
      context.view.groupControl && !context.view.groupControl->effects.empty()
          ? dynamic_cast<const Render::GroupControlSource*>(context.view.groupControl->effects.front().get())
          : nullptr;
  // No group control counts as plain. A group control that is empty or begins with another kind of
  // effect leaves group null and does not, so its objects get no snap flags.
  const bool plainGroup = !context.view.groupControl || (group && group->isFlatGroup(context));
  if (!context.view.camera && !context.view.composite && plainGroup) {
    if (context.anchorOption) {
      current |= AnchorFlag::kSnap;
      section |= AnchorFlag::kSnap;
    }
    // Only the current-value handle gets this flag; the section handles get kSnap at most.
    if (context.splitObject) current |= AnchorFlag::kSnapTogether;
  }
  if (object.clipping && context.firstClipping) {
    const Edit::RenderVideoDisplay* display = Edit::EditHooks::instance().renderVideoDisplay;
    const bool shown = display && display->VisibleClippingObject != 0;
    context.anchors->addButton(context.currentObjectShared(), self, AnchorId::kClippingView, shown ? 3 : 4);
  }
  addCurrentHandles(context, self, current, width, height);
  if (isFocusObject(context)) {
    const Edit::PanelSection shown = Edit::shownPanelSection();
    // The serial ties the panel's point to this very object; without the test, a point chosen for
    // another object would be applied to this one's sections.
    if (shown.objectSerial == object.serial && shown.point >= 0) {
      addShownSectionHandles(context, self, shown.point, width, height, showCenter);
    }
  }
  if (isMoving()) {
    // The section offsets lie between the start and the end, so there are two more points than
    // offsets: with two offsets n runs through 0, 1, 2 and 3.
    const int32_t last = static_cast<int32_t>(object.sectionOffsets.size()) + 1;
    for (int32_t n = 0; n <= last; ++n) addSectionHandle(context, self, n, section, width, height, showCenter);
    addMovementPath(context, self);
  }
}

// The zero width and height make addOutline place a position anchor instead of a rectangle;
// setSectionAnchor relies on the same rule.
void MoveEffect::setCurrentAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t flags) {
  addCurrentHandles(context, self, flags, 0, 0);
}

void MoveEffect::setSectionAnchor(Render::RenderObject& context, const EffectPtr& self, int32_t point, uint32_t flags) {
  addSectionHandle(context, self, point, flags, 0, 0, showCenterSetting());
}

// Moves the context to the given time and leaves it there, so a caller that still needs the
// earlier frame has to move it back itself.
System::Vector4 MoveEffect::getAnchorPosition(Render::RenderObject& context, double time) {
  moveContextTo(context, time);
  const OutputView view = getOutputView(context);
  return System::transform(positionOf(view), context.getCameraViewMatrix(view));
}

Anchor::AnchorItem& MoveEffect::addOutline(Render::RenderObject& context, const EffectPtr& self, uint32_t id,
                                           const Vector4& point, const Matrix4& matrix, int32_t width, int32_t height,
                                           uint32_t flags) {
  if (context.fixedSize || width <= 0 || height <= 0) {
    return addPositionAnchor(context, self, id, point, matrix, flags);
  }
  // Only the position is replaced by the given point; the rest of the placement comes from the
  // output view at the context's present time. A section handle depends on this, because its point
  // comes from the section's values.
  OutputView placed = getOutputView(context);
  placed.x = point.x;
  placed.y = point.y;
  placed.z = point.z;
  return addRectAnchor(context, self, id, placed, width, height, matrix, flags);
}

void MoveEffect::addCurrentHandles(Render::RenderObject& context, const EffectPtr& self, uint32_t flags, int32_t width,
                                   int32_t height) {
  const OutputView view = getOutputView(context);
  const Matrix4 matrix = context.getCameraViewMatrix(view);
  const Vector4 point = positionOf(view);
  const bool focus = isFocusObject(context);
  // A moving object's current-value handle is restricted even when it has the focus.
  if (!focus || isMoving()) flags |= AnchorFlag::kSelectedOnly;
  addOutline(context, self, AnchorId::kCurrentValue, point, matrix, width, height, flags);
  // The cross marker keeps just the snap flags and follows the focus alone. For a moving object
  // with the focus, the outline therefore gets kSelectedOnly but the marker does not.
  const uint32_t guide =
      (flags & (AnchorFlag::kSnap | AnchorFlag::kSnapTogether)) | (focus ? 0 : AnchorFlag::kSelectedOnly);
  context.anchors->addCrossMarker(context.currentObjectShared(), self, point, matrix, guide);
  if (focus && (view.groupControl || view.composite)) {
    const Anchor::AnchorList::Color color = styleColor("CenterGroup", {1.0f, 0.63f, 1.0f, 1.0f});
    // The marker shows where the origin, not the object's own position, lands under the same
    // matrix.
    context.anchors->addMarker(this, System::transform({0, 0, 0, 1}, matrix), &color);
  }
}

// Adds nothing when sectionPoint has no values for the point. Otherwise the point's number becomes
// the anchor's id, which dragSize and keyAnchor later pass on as the section to change.
void MoveEffect::addSectionHandle(Render::RenderObject& context, const EffectPtr& self, int32_t point, uint32_t flags,
                                  int32_t width, int32_t height, bool showCenter) {
  const Edit::Object& object = *context.currentObject();
  Vector4 values;
  if (!sectionPoint(object, point, values)) return;
  // Has to precede getOutputView, so that the view and its matrix belong to the point's frame and
  // not to the current one.
  moveContextTo(context, sectionPointFrame(object, point));
  OutputView view = getOutputView(context);
  // The position is rebuilt from the section's own values on top of the context's offset,
  // replacing the one the output view came with.
  view.x = context.view.x + values.x;
  view.y = context.view.y + values.y;
  view.z = context.view.z + values.z;
  const Matrix4 matrix = context.getCameraViewMatrix(view);
  bool inputSize = false;
  const EffectItemNumber* size = findSizeItem(object, inputSize);
  // Without permission for size handles the dimensions go in as zero, which turns the outline into
  // a plain position anchor.
  const bool outline = allowsSizeHandles(context, size, showCenter);
  addOutline(context, self, static_cast<uint32_t>(point), positionOf(view), matrix, outline ? width : 0,
             outline ? height : 0, flags);
}

// Unlike addSectionHandle, this leaves the context at the current frame: the position comes from
// the section's values, the matrix from the current view.
void MoveEffect::addShownSectionHandles(Render::RenderObject& context, const EffectPtr& self, int32_t point,
                                        int32_t width, int32_t height, bool showCenter) {
  Edit::Object& object = *context.currentObject();
  Vector4 values;
  if (!sectionPoint(object, point, values)) return;
  const Vector4 p{context.view.x + values.x, context.view.y + values.y, context.view.z + values.z, 1.0f};
  OutputView view = getOutputView(context);
  const Matrix4 matrix = context.getCameraViewMatrix(view);
  const int32_t onPoint = sectionPointAtFrame(context);
  // When the current frame lies on a section point, the handles edit that point; otherwise they
  // edit the current value.
  const uint32_t id = onPoint >= 0 ? static_cast<uint32_t>(onPoint) : AnchorId::kCurrentValue;
  const std::shared_ptr<Edit::Object> shared = context.currentObjectShared();
  if (view.camera && !view.composite) {
    const Vector4 origin = System::transform(p, matrix);
    const uint32_t axes[3] = {AnchorFlag::kAxisX, AnchorFlag::kAxisY, AnchorFlag::kAxisZ};
    for (int32_t a = 0; a < 3; ++a) {
      // Each end differs from p on one axis only. With p at (100, 50, 0) the X handle ends at (60,
      // 50, 0) and the Y handle at (100, 10, 0).
      Vector4 end = p;
      (a == 0 ? end.x : a == 1 ? end.y : end.z) -= kAxisLength;
      context.anchors->addLineHandle(origin, System::transform(end, matrix), shared, self, id, p, matrix,
                                     AnchorFlag::kAxisHandle | axes[a]);
    }
  }
  bool inputSize = false;
  EffectItemNumber* size = findSizeItem(object, inputSize);
  if (width <= 0 || height <= 0 || !allowsSizeHandles(context, size, showCenter)) return;
  // The view is changed only now because matrix had to be built from the unmodified one; corners
  // needs the section's position.
  view.x = p.x;
  view.y = p.y;
  view.z = p.z;
  const Matrix4 corners = Render::RenderObject::getLocalMatrix(view);
  const Vector4 value{static_cast<float>(size->getValue(context)), 0, 0, 0};
  // kInputSize records which item supplied the value, and dragSize reads the flag to change that
  // same item.
  context.anchors->addSizeHandles(shared, self, id, width, height, p, value, matrix, corners, corners * matrix,
                                  inputSize ? AnchorFlag::kInputSize : 0);
}

// Size handles need a size item with an anchor at this time and a coordinates group, since
// dragSize changes both the size and the position.
bool MoveEffect::allowsSizeHandles(const Render::RenderObject& context, const EffectItemNumber* size,
                                   bool showCenter) const {
  if (!size || !coordinates || showCenter || context.noResize || !size->hasCurrentAnchor(context)) return false;
  // One movement without currentValueAtAnyFrame, in the size or in any coordinate, is enough to
  // limit the handles to the object's start and end frames.
  bool anyFrame = size->movement->currentValueAtAnyFrame;
  for (const EffectItemNumber* item : coordinates->members)
    anyFrame = anyFrame && item->movement->currentValueAtAnyFrame;
  const Edit::Object& object = *context.currentObject();
  return anyFrame || context.frame == object.start || context.frame == object.end;
}

// Shifts point by the remaining distance to a snap target and leaves it alone when none is near. X
// and Y are matched separately, so they can snap to different targets.
void MoveEffect::snapPoint(const Anchor::AnchorDrag& event, Vector4& point) const {
  const Anchor::AnchorDragSource* control = event.control;
  if (!control) return;
  // At least 1, because both sizes are divisors below.
  const int32_t w = std::max(1, control->imageWidth());
  const int32_t h = std::max(1, control->imageHeight());
  const float thresholdX = kSnapPixels / std::max(1.0f, static_cast<float>(w) / 2);
  const float thresholdY = kSnapPixels / std::max(1.0f, static_cast<float>(h) / 2);
  // The objects moving with this one are neither sources nor targets of each other.
  const std::vector<Anchor::AnchorDrag>& records = control->dragRecords();
  auto movesAlong = [&](const Edit::Object* o) {
    if (o == event.object.get()) return true;
    return std::any_of(records.begin(), records.end(),
                       [o](const Anchor::AnchorDrag& r) { return r.object.get() == o; });
  };
  std::vector<Anchor::AnchorItem::Point> sources;
  for (const Anchor::AnchorItem* item : control->effectItems()) {
    // With kSnapTogether, the snap points of all objects in the drag can catch a target; otherwise
    // only those of the dragged anchor can.
    const bool own =
        (event.flags & AnchorFlag::kSnapTogether) ? movesAlong(item->object.get()) : Anchor::isSameAnchor(*item, event);
    if (own) sources.insert(sources.end(), item->snapPoints.begin(), item->snapPoints.end());
  }
  // This step's mouse movement in normalised frame coordinates (y up).
  const float mx = 2.0f * static_cast<float>(event.dx) / static_cast<float>(w);
  const float my = -2.0f * static_cast<float>(event.dy) / static_cast<float>(h);
  float offsetX = 0;
  float offsetY = 0;
  for (const Anchor::AnchorItem::Point& s : sources) {
    for (const Anchor::SnapTarget& t : control->snapTargets()) {
      // Targets that name no object are never skipped.
      if (t.object && movesAlong(t.object)) continue;
      // The snap points still show the state before this step, hence the added mouse movement.
      // With w = 1920 the threshold is 8 / 960, about 0.0083; a source at 0.48 moved by 12 pixels
      // (0.0125) is 0.0075 short of a target at 0.5 and snaps.
      const float ox = t.x - (s.x + mx);
      const float oy = t.y - (s.y + my);
      if (std::fabs(ox) < thresholdX) offsetX = ox;
      if (std::fabs(oy) < thresholdY) offsetY = oy;
    }
  }
  if (offsetX == 0 && offsetY == 0) return;
  // Converts back to pixels, so 0.0075 at width 1920 becomes 7.2. Y changes sign because mouse
  // movement counts downwards. The unprojection starts from the already moved point, so only the
  // correction is added.
  point = unprojectDrag(event, point, offsetX * static_cast<float>(w) / 2, -offsetY * static_cast<float>(h) / 2);
}

// Size handles go to dragSize, axis handles move along their flagged axes without snapping, and
// the rest move freely. Both kinds of move write the new place back to currentPosition, from which
// the next step with this event starts.
void MoveEffect::dragAnchor(Anchor::AnchorDrag& event) {
  if (event.flags & AnchorFlag::kSizeHandle) {
    dragSize(event);
    return;
  }
  const Vector4 old = event.currentPosition;
  Vector4 moved = unprojectDrag(event, old, static_cast<float>(event.dx), static_cast<float>(event.dy));
  if (event.flags & AnchorFlag::kAxisHandle) {
    const float scale = event.extra1.x;
    const Vector4 delta{(event.flags & AnchorFlag::kAxisX) ? scale * (moved.x - old.x) : 0,
                        (event.flags & AnchorFlag::kAxisY) ? scale * (moved.y - old.y) : 0,
                        (event.flags & AnchorFlag::kAxisZ) ? scale * (moved.z - old.z) : 0, 0};
    event.currentPosition = {old.x + delta.x, old.y + delta.y, old.z + delta.z, old.w};
    offsetCoordinates(event, delta, 3);
    return;
  }
  if (moveSnapSetting() && (event.flags & AnchorFlag::kSnap)) {
    snapPoint(event, moved);
    // Shift holds the axis with the smaller travel at its old value. It comes after snapping, so a
    // snap cannot shift the held axis.
    if (event.shift && !(event.flags & AnchorFlag::kFreeShift)) {
      if (std::abs(event.x) >= std::abs(event.y)) {
        moved.y = old.y;
      } else {
        moved.x = old.x;
      }
    }
  }
  event.currentPosition = moved;
  // The difference is taken after snapping and shift, so the items receive exactly what
  // currentPosition received.
  offsetCoordinates(event, {moved.x - old.x, moved.y - old.y, moved.z - old.z, 0}, 3);
}

// Scales the size by the ratio of the new to the old distance between the dragged corner and the
// opposite one. From (30, 40) to (60, 80) with the opposite corner at the origin, the distance
// goes from 50 to 100, so a size of 100 becomes 200.
void MoveEffect::dragSize(Anchor::AnchorDrag& event) {
  if (!event.object) return;
  bool inputSize = false;
  EffectItemNumber* size = findSizeItem(*event.object, inputSize);
  if ((event.flags & AnchorFlag::kInputSize) == 0) {
    size = zoom;
  } else if (!inputSize) {
    return;  // the input's size item is gone or moves now
  }
  if (!size) return;
  const Vector4 corner = event.currentPosition;
  const Vector4 opposite = event.extra1;
  const Vector4 moved = unprojectDrag(event, corner, static_cast<float>(event.dx), static_cast<float>(event.dy));
  const float ox = corner.x - opposite.x;
  const float oy = corner.y - opposite.y;
  const float nx = moved.x - opposite.x;
  const float ny = moved.y - opposite.y;
  // False once the mouse reaches or passes the opposite corner on either axis; the size then stops
  // at the minimum distance instead of growing again on the other side.
  const bool sameSide = ox * nx > 0 && oy * ny > 0;
  // The lower limit also keeps the division below from meeting zero.
  const float before = std::max(kMinCornerDistance, std::hypot(ox, oy));
  const float after = sameSide ? std::max(kMinCornerDistance, std::hypot(nx, ny)) : kMinCornerDistance;
  const float factor = after / before;
  const int32_t id = static_cast<int32_t>(event.id);
  const double value = factor * event.extra2.x;
  size->setAnchorValue(*event.object, id, value);
  // The object's position scales about the opposite corner, which therefore stays in place.
  const Vector4 point = event.extra3;
  // In the example above, a position of (15, 20) moves to (30, 40) with the factor 2.
  const Vector4 placed{opposite.x + (point.x - opposite.x) * factor, opposite.y + (point.y - opposite.y) * factor,
                       point.z, 1.0f};
  offsetCoordinates(event, {placed.x - point.x, placed.y - point.y, 0, 0}, 3);
  // The corner is put on the old diagonal rather than under the mouse, since one factor serves
  // both axes. Size and position are written back as well, so the next step measures from this
  // result; the opposite corner in extra1 stays fixed.
  event.currentPosition = {opposite.x + ox * factor, opposite.y + oy * factor, corner.z, corner.w};
  event.extra2.x = static_cast<float>(value);
  event.extra3 = placed;
}

void MoveEffect::keyAnchor(Anchor::AnchorDrag& event) {
  // The range test only narrows the command; codes inside it that have no case, such as 99, end in
  // the default branch.
  if (!event.object || event.command < kPad2 || event.command > kPadDivide) return;
  const Edit::EditService* edit = Edit::EditService::instance();
  const double move = edit ? edit->MediaMoveDelta : 1;
  const double turn = edit ? edit->MediaRotateDelta : 1;
  const double scale = edit ? edit->MediaZoomDelta : 1;
  EffectItemNumber* item = nullptr;
  double step = 0;
  switch (event.command) {
    // Y grows downwards, so the 2 key adds and the 8 key subtracts.
    case kPad2: item = coordinate(1), step = move; break;
    case kPad8: item = coordinate(1), step = -move; break;
    case kPad6: item = coordinate(0), step = move; break;
    case kPad4: item = coordinate(0), step = -move; break;
    case kPadMultiply: item = rotation, step = turn; break;
    case kPadDivide: item = rotation, step = -turn; break;
    case kPadAdd: item = zoom, step = scale; break;
    case kPadSubtract: item = zoom, step = -scale; break;
    default: return;
  }
  // The item is null when the effect has no such number, and the key then does nothing.
  if (item) item->offsetAnchorValue(*event.object, static_cast<int32_t>(event.id), step);
}

}  // namespace Effect
