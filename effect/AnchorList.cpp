#include "effect/AnchorList.h"

#include <algorithm>
#include <cmath>

namespace Anchor {

namespace {

using System::Matrix4;
using System::Vector4;

Vector4 project(const Vector4& position, const Matrix4& matrix) {
  return System::transform({position.x, position.y, position.z, 1.0f}, matrix);
}

Vector4 asPoint(const Vector4& position) { return {position.x, position.y, position.z, 1.0f}; }

AnchorItem::Point normalised(const Vector4& p) { return {p.x / p.w, p.y / p.w}; }

bool sameScreenPlace(const Vector4& a, const Vector4& b) {
  const AnchorItem::Point pa = normalised(a);
  const AnchorItem::Point pb = normalised(b);
  return pa.x == pb.x && pa.y == pb.y;
}

Vector4 lerpToward(const Vector4& a, const Vector4& b, float t) {
  return {a.x - (a.x - b.x) * t, a.y - (a.y - b.y) * t, a.z - (a.z - b.z) * t, a.w - (a.w - b.w) * t};
}

}  // namespace

AnchorItem::AnchorItem(int32_t kind, uint32_t flags, std::shared_ptr<Edit::Object> object,
                       std::shared_ptr<Effect::EffectBase> effect, uint32_t id)
    : kind(kind), object(std::move(object)), effect(std::move(effect)), id(id), flags(flags) {
  effectPointer = this->effect.get();
}

AnchorItem::~AnchorItem() = default;

AnchorItem& AnchorList::dummy() {
  // One per thread: the builders run on several render threads and each may scribble into it.
  thread_local AnchorItem item;
  item = AnchorItem{};
  return item;
}

AnchorItem& AnchorList::addPoint(int32_t kind, const ObjectPtr& object, const EffectPtr& effect, uint32_t id,
                                 const Vector4& position, const Matrix4& matrix, uint32_t flags) {
  const Vector4 p = project(position, matrix);
  if (!isVisible(p)) return dummy();
  AnchorItem& item = items.emplace_back(kind, flags | kBuilderPlaced, object, effect, id);
  item.points.push_back(normalised(p));
  item.matrix = matrix;
  item.startPosition = asPoint(position);
  item.currentPosition = item.startPosition;
  return item;
}

AnchorItem& AnchorList::addLargePoint(const ObjectPtr& object, const EffectPtr& effect, uint32_t id,
                                      const Vector4& position, const Matrix4& matrix, uint32_t flags) {
  return addPoint(8, object, effect, id, position, matrix, flags);
}

AnchorItem& AnchorList::addMediumPoint(const ObjectPtr& object, const EffectPtr& effect, uint32_t id,
                                       const Vector4& position, const Matrix4& matrix, uint32_t flags) {
  return addPoint(6, object, effect, id, position, matrix, flags);
}

AnchorItem& AnchorList::addSmallPoint(const ObjectPtr& object, const EffectPtr& effect, uint32_t id,
                                      const Vector4& position, const Matrix4& matrix, uint32_t flags) {
  return addPoint(7, object, effect, id, position, matrix, flags);
}

AnchorItem& AnchorList::addClippedPolygon(const ObjectPtr& object, const EffectPtr& effect, uint32_t id,
                                          const std::array<Vector4, 4>& corners, const Matrix4& matrix,
                                          uint32_t flags) {
  std::array<Vector4, 4> t;
  for (size_t i = 0; i < 4; ++i) t[i] = System::transform(corners[i], matrix);
  // At most two vertices per edge.
  std::array<Vector4, 8> out;
  size_t count = 0;
  for (size_t i = 0; i < 4; ++i) {
    const Vector4& a = t[i];
    const Vector4& b = t[(i + 1) % 4];
    const float da = a.w / a.z - 1.0f;
    const float db = b.w / b.z - 1.0f;
    if (da <= 0 && db <= 0) continue;
    const Vector4 crossing = lerpToward(a, b, da / (da - db));
    if (da > 0) {
      out[count++] = a;
      if (db <= 0) out[count++] = crossing;
    } else {
      out[count++] = crossing;
    }
  }
  if (count < 3) return dummy();
  AnchorItem& item = items.emplace_back(9, flags | kBuilderPlaced, object, effect, id);
  item.points.reserve(count);
  for (size_t i = 0; i < count; ++i) item.points.push_back(normalised(out[i]));
  item.matrix = matrix;
  if (flags & kSnapFlags) {
    const float originZ = matrix.m[3][2];
    for (const Vector4& corner : t) {
      if (corner.z == originZ) item.snapPoints.push_back(normalised(corner));
    }
  }
  return item;
}

void AnchorList::addLineHandle(const Vector4& origin, const Vector4& end, const ObjectPtr& object,
                               const EffectPtr& effect, uint32_t id, const Vector4& position, const Matrix4& matrix,
                               uint32_t flags) {
  if (!isVisible(origin) || !isVisible(end) || sameScreenPlace(origin, end)) return;
  AnchorItem& item = items.emplace_back(4, flags, object, effect, id);
  const AnchorItem::Point p0 = normalised(origin);
  item.points = {p0, normalised(end), {p0.x + 1.0f / origin.w, p0.y}};
  item.matrix = matrix;
  item.startPosition = asPoint(position);
  item.currentPosition = item.startPosition;
}

void AnchorList::addSizeHandles(const ObjectPtr& object, const EffectPtr& effect, uint32_t id, int32_t w, int32_t h,
                                const Vector4& point, const Vector4& value, const Matrix4& dragMatrix,
                                const Matrix4& cornerMatrix, const Matrix4& screenMatrix, uint32_t flags) {
  const float hw = static_cast<float>(w) / 2;
  const float hh = static_cast<float>(h) / 2;
  const std::array<Vector4, 4> local = {{{-hw, -hh, 0, 1}, {hw, -hh, 0, 1}, {hw, hh, 0, 1}, {-hw, hh, 0, 1}}};
  std::array<Vector4, 4> screen;
  std::array<Vector4, 4> place;
  for (size_t k = 0; k < 4; ++k) {
    screen[k] = System::transform(local[k], screenMatrix);
    place[k] = System::transform(local[k], cornerMatrix);
  }
  // Size handle, builder-placed, and the corner's tag.
  constexpr std::array<uint32_t, 4> tags = {0x2080A0, 0x2080C0, 0x208120, 0x208140};
  for (size_t k = 0; k < 4; ++k) {
    addCornerHandle(screen[k], screen[(k + 3) % 4], screen[(k + 1) % 4], object, effect, id, place[k],
                    place[(k + 2) % 4], point, value, dragMatrix, flags | tags[k]);
  }
}

void AnchorList::addCornerHandle(const Vector4& corner, const Vector4& first, const Vector4& second,
                                 const ObjectPtr& object, const EffectPtr& effect, uint32_t id, const Vector4& start,
                                 const Vector4& opposite, const Vector4& point, const Vector4& value,
                                 const Matrix4& matrix, uint32_t flags) {
  if (!isVisible(corner) || !isVisible(first) || !isVisible(second)) return;
  if (sameScreenPlace(corner, first) || sameScreenPlace(corner, second)) return;
  AnchorItem& item = items.emplace_back(5, flags, object, effect, id);
  item.points = {normalised(corner), normalised(first), normalised(second)};
  item.matrix = matrix;
  item.startPosition = start;
  item.currentPosition = start;
  item.extra1 = opposite;
  item.extra2 = value;
  item.extra3 = asPoint(point);
}

void AnchorList::addPath(const Effect::EffectBase* effect, const Vector4* points, size_t count, const Color* color) {
  size_t i = 0;
  while (i < count) {
    while (i < count && !isVisible(points[i])) ++i;
    size_t end = i;
    while (end < count && isVisible(points[end])) ++end;
    if (end - i >= 2) {
      AnchorItem& item = items.emplace_back(color ? 10 : 11, 0, nullptr, nullptr, 0);
      item.effectPointer = effect;
      if (color) item.color = *color;
      item.points.reserve(end - i);
      for (size_t k = i; k < end; ++k) item.points.push_back(normalised(points[k]));
    }
    i = end;
  }
}

void AnchorList::addCrossMarker(const ObjectPtr& object, const EffectPtr& effect, const Vector4& point,
                                const Matrix4& matrix, uint32_t flags) {
  const Vector4 p = project(point, matrix);
  if (!isVisible(p)) return;
  AnchorItem& item = items.emplace_back(2, flags, object, effect, 0);
  item.points.push_back(normalised(p));
  item.matrix = matrix;
  item.startPosition = asPoint(point);
  item.currentPosition = item.startPosition;
  if ((flags & kSnapFlags) && p.z == matrix.m[3][2]) item.snapPoints.push_back(normalised(p));
}

void AnchorList::addMarker(const Effect::EffectBase* effect, const Vector4& point, const Color* color) {
  if (!isVisible(point)) return;
  AnchorItem& item = items.emplace_back(color ? 3 : 2, 0, nullptr, nullptr, 0);
  item.effectPointer = effect;
  if (color) item.color = *color;
  item.points.push_back(normalised(point));
}

void AnchorList::addPlainPoint(const Effect::EffectBase* effect, const Vector4& point) {
  if (!isVisible(point)) return;
  AnchorItem& item = items.emplace_back(12, 0, nullptr, nullptr, 0);
  item.effectPointer = effect;
  item.points.push_back(normalised(point));
}

AnchorItem& AnchorList::addButton(const ObjectPtr& object, const EffectPtr& effect, uint32_t id, int32_t image) {
  AnchorItem& item = items.emplace_back(1, 0x68000, object, effect, id);
  item.image = image;
  item.points = {{0, 0}, {32, 32}};
  return item;
}

System::Vector4 unprojectMoveDelta(const System::Vector4& position, const System::Matrix4& matrix, float dx,
                                   float dy, int32_t imageWidth, int32_t imageHeight) {
  Matrix4 m = matrix;
  if (m.m[2][0] == 0 && m.m[2][1] == 0 && m.m[2][2] == 0 && m.m[2][3] == 0) m.m[2] = {0, 0, 1, 0};
  Vector4 v = System::transform(position, m);
  const float s = std::max(std::fabs(v.w), 1.0f);
  v.x += 2.0f * dx * s / static_cast<float>(std::max(1, imageWidth));
  v.y -= 2.0f * dy * s / static_cast<float>(std::max(1, imageHeight));
  return System::transform(v, System::inverse(m));
}

AnchorDrag AnchorDrag::fromItem(AnchorDragSource* control, const AnchorItem& item, AnchorEventKind event) {
  AnchorDrag drag(control, item.object, item.effect, item.id, item.flags);
  drag.event = event;
  drag.matrix = item.matrix;
  drag.startPosition = item.startPosition;
  drag.currentPosition = item.currentPosition;
  drag.extra1 = item.extra1;
  drag.extra2 = item.extra2;
  drag.extra3 = item.extra3;
  drag.shared = item.shared;
  return drag;
}

bool isSameAnchor(const AnchorItem& item, const AnchorDrag& drag) {
  return item.object == drag.object && item.effectPointer == drag.effect.get() && item.id == drag.id &&
         item.flags == drag.flags;
}

}  // namespace Anchor
