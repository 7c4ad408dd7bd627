/*
 * Builds the list of on-screen anchors, tests the mouse against them and turns mouse moves back
 * into positions. The builders store points already divided by w and leave out what cannot be
 * seen. updateScreenPoints then maps those points to pixels and adjusts small shapes so that they
 * can be grabbed, and it has to run before hitTest, which reads the pixel points alone. A drag
 * takes copies of an item's fields, and isSameAnchor finds the matching item again by identity
 * rather than by place. The number in kind decides how an item is laid out and hit.
 */
#include "effect/AnchorList.h"

#include <algorithm>
#include <cmath>

namespace Anchor {

namespace {

using System::Matrix4;
using System::Vector4;

// The incoming w is replaced by 1, so the matrix's translation applies in full whatever the caller
// left there.
Vector4 project(const Vector4& position, const Matrix4& matrix) {
  return System::transform({position.x, position.y, position.z, 1.0f}, matrix);
}

Vector4 asPoint(const Vector4& position) { return {position.x, position.y, position.z, 1.0f}; }

// w is not tested here. The point, handle and path builders drop points that fail isVisible before
// dividing them.
AnchorItem::Point normalised(const Vector4& p) { return {p.x / p.w, p.y / p.w}; }

// Compares after the division, so two points at different depths match when they cover the same
// place. A handle between such points would have no direction.
bool sameScreenPlace(const Vector4& a, const Vector4& b) {
  const AnchorItem::Point pa = normalised(a);
  const AnchorItem::Point pb = normalised(b);
  return pa.x == pb.x && pa.y == pb.y;
}

// Interpolates the undivided coordinates, w included, so the result can still be divided later. t
// = 0 gives a and t = 1 gives b.
Vector4 lerpToward(const Vector4& a, const Vector4& b, float t) {
  return {a.x - (a.x - b.x) * t, a.y - (a.y - b.y) * t, a.z - (a.z - b.z) * t, a.w - (a.w - b.w) * t};
}

}  // namespace

AnchorItem::AnchorItem(int32_t kind, uint32_t flags, std::shared_ptr<Edit::Object> object,
                       std::shared_ptr<Effect::EffectBase> effect, uint32_t id)
    : kind(kind), object(std::move(object)), effect(std::move(effect)), id(id), flags(flags) {
  // The parameter of the same name has been moved from by now, so this-> is needed to reach the
  // member. The raw pointer is what isSameAnchor compares; paths and plain markers set it without
  // holding the effect.
  effectPointer = this->effect.get();
}

AnchorItem::~AnchorItem() = default;

namespace {

float distanceSquared(float ax, float ay, float bx, float by) {
  const float dx = ax - bx;
  const float dy = ay - by;
  return dx * dx + dy * dy;
}

// Both sides are squared, which saves the root. The rim counts as a hit: with radius 5, a point
// exactly 5 pixels away is inside.
bool within(const AnchorItem::Point& p, int32_t x, int32_t y, float radius) {
  return distanceSquared(static_cast<float>(x), static_cast<float>(y), p.x, p.y) <= radius * radius;
}

// Non-zero winding with half-open edges: an edge counts for the rows from its lower end up to, but
// not including, its upper end, so a point level with a horizontal edge is decided by its
// neighbours alone.
bool insidePolygon(const std::vector<AnchorItem::Point>& points, int32_t xi, int32_t yi) {
  const auto x = static_cast<float>(xi);
  const auto y = static_cast<float>(yi);
  int32_t winding = 0;
  // Starting from the last point makes the closing edge the first one tested. The list must not be
  // empty; hitTest asks for at least three points.
  const AnchorItem::Point* q = &points.back();
  for (const AnchorItem::Point& p : points) {
    // The half-open test lets no horizontal edge through, so the division by the height difference
    // below never meets zero.
    if (q->y <= y && y < p.y) {
      // Counts edges crossed to the right of the point. For the point (4, 5) in a box from (0, 0)
      // to (10, 20), the edge at x = 10 gives 0 > -6 and counts, the one at x = 0 gives 0 > 4 and
      // does not; the winding is 1, so it is inside.
      if ((p.x - q->x) * (y - q->y) / (p.y - q->y) > x - q->x) ++winding;
    } else if (p.y <= y && y < q->y) {
      if ((p.x - q->x) * (y - q->y) / (p.y - q->y) > x - q->x) --winding;
    }
    q = &p;
  }
  return winding != 0;
}

// Distance from c to the infinite line through a and b; to a itself when the two coincide.
float distanceToLine(const AnchorItem::Point& c, const AnchorItem::Point& a, const AnchorItem::Point& b) {
  const float ex = b.x - a.x;
  const float ey = b.y - a.y;
  const float length = std::sqrt(ex * ex + ey * ey);
  if (length == 0) return std::sqrt(distanceSquared(c.x, c.y, a.x, a.y));
  // The cross product is the area spanned with the edge, and dividing by the edge's length leaves
  // the height. With a (0, 0), b (10, 0) and c (3, 4) that is 40 / 10 = 4.
  return std::fabs(ex * (c.y - a.y) - ey * (c.x - a.x)) / length;
}

}  // namespace

// Coordinates are pixels in the space updateScreenPoints produced. Kinds without a case here, such
// as paths and markers, can be drawn but never grabbed.
bool AnchorItem::hitTest(int32_t x, int32_t y) const {
  switch (kind) {
    case 1:
      if (screenPoints.size() < 2) return false;
      return x >= screenPoints[0].x && x <= screenPoints[1].x && y >= screenPoints[0].y && y <= screenPoints[1].y;
    case 4:
      // A handle laid out with no length has nothing to grab (its extra 1 stays 0).
      if (screenPoints.size() < 2 || extra1.x == 0) return false;
      // Only the far end is grabbed, at the place updateScreenPoints moved it to, not where the
      // builder put it.
      return within(screenPoints[1], x, y, 5);
    case 5:
      if (screenPoints.empty()) return false;
      return std::fabs(static_cast<float>(x) - screenPoints[0].x) <= 6 &&
             std::fabs(static_cast<float>(y) - screenPoints[0].y) <= 6;
    case 6: return !screenPoints.empty() && within(screenPoints[0], x, y, 20);
    case 7: return !screenPoints.empty() && within(screenPoints[0], x, y, 10);
    case 8: return !screenPoints.empty() && within(screenPoints[0], x, y, 36);
    case 9: return screenPoints.size() >= 3 && insidePolygon(screenPoints, x, y);
    default: return false;
  }
}

void AnchorItem::updateScreenPoints(float centreX, float centreY, float scaleX, float scaleY) {
  // Everything is derived afresh from points, so the adjustments below do not pile up over
  // repeated calls. The resize also undoes a four-corner box left by an earlier enlargement.
  screenPoints.resize(points.size());
  centre = {};
  for (size_t i = 0; i < points.size(); ++i) {
    screenPoints[i] = {points[i].x * scaleX + centreX, points[i].y * scaleY + centreY};
    centre.x += screenPoints[i].x;
    centre.y += screenPoints[i].y;
  }
  if (!points.empty()) {
    centre.x /= static_cast<float>(points.size());
    centre.y /= static_cast<float>(points.size());
  }
  radius = 0;
  if (kind == 9 && !screenPoints.empty()) {
    const Point* q = &screenPoints.back();
    for (const Point& p : screenPoints) {
      // Too small means a vertex within one pixel of the centre or an edge line within 8 pixels of
      // it. A box of 10 x 100 has its long sides 5 pixels from the centre, so it is enlarged.
      if (distanceSquared(centre.x, centre.y, p.x, p.y) < 1 || distanceToLine(centre, *q, p) < 8) {
        enlargeSmallPolygon();
        // Leaving at once is required: the enlargement replaced the vector this loop and q point
        // into. The radius is measured afterwards, from the new corners.
        break;
      }
      q = &p;
    }
    for (const Point& p : screenPoints)
      radius = std::max(radius, std::sqrt(distanceSquared(centre.x, centre.y, p.x, p.y)));
  } else if (kind == 5 && screenPoints.size() >= 3) {
    // Both pushes are measured from where the corner was laid out, and they add up.
    const Point p0 = screenPoints[0];
    Point moved = p0;
    for (size_t n = 1; n <= 2; ++n) {
      const float length = std::sqrt(distanceSquared(p0.x, p0.y, screenPoints[n].x, screenPoints[n].y));
      // A neighbour at the very same place gives no direction to push in, and skipping it avoids
      // dividing by zero.
      if (length >= 16 || length == 0) continue;
      // Half of what is missing to 16 pixels, as a fraction of the current length. With neighbours
      // 10 pixels to the right and 10 below, push is 0.3 each time and the corner moves from (0,
      // 0) to (-3, -3). The neighbour's own handle takes the other half.
      const float push = (16 - length) / 2 / length;
      moved.x += (p0.x - screenPoints[n].x) * push;
      moved.y += (p0.y - screenPoints[n].y) * push;
    }
    screenPoints[0] = moved;
  } else if (kind == 4 && screenPoints.size() >= 3) {
    Point& p0 = screenPoints[0];
    Point& p1 = screenPoints[1];
    // The third point lies 1 / w beside the first, so this is the pixel size of one unit at that
    // depth. Dividing by it removes zoom and perspective from the handle's length.
    const float unit = std::sqrt(distanceSquared(screenPoints[2].x, screenPoints[2].y, p0.x, p0.y));
    if (unit > 0) {
      // With p0 (100, 100), p1 (300, 100) and a unit of 4 pixels, p1 becomes (150, 100). The
      // length is then 50 and the scale below 40 / 50 = 0.8.
      p1 = {p0.x + (p1.x - p0.x) / unit, p0.y + (p1.y - p0.y) / unit};
    } else {
      p1 = p0;
    }
    // 40 pixels over the handle's length; a handle with no length gets 0, which the effects read as
    // nothing to scale and the hit test as nothing to grab.
    const float length = std::sqrt(distanceSquared(p0.x, p0.y, p1.x, p1.y));
    const float scale = length > 0 ? 40 / length : 0.0f;
    // A tiny length can overflow the quotient to infinity; that is stored as 0 too, so hitTest
    // refuses the handle.
    extra1 = {std::isfinite(scale) ? scale : 0.0f, 0, 0, 0};
  }
}

// Replaces the pixel points by a box at least 16 pixels wide and high, turned to follow the
// longest edge. points itself stays as built, so the next layout starts from the true shape.
void AnchorItem::enlargeSmallPolygon() {
  if (screenPoints.empty()) return;
  Point edge{};
  // Below any squared length, so the first edge is taken even when it has no length.
  float longest = -1;
  const Point* q = &screenPoints.back();
  for (const Point& p : screenPoints) {
    const float length = distanceSquared(p.x, p.y, q->x, q->y);
    if (length > longest) {
      longest = length;
      edge = {p.x - q->x, p.y - q->y};
    }
    q = &p;
  }
  // No edge reaches one pixel, so there is no direction to follow. An upright 16 x 16 square is
  // used instead: a centre of (50, 50) gives 42 to 58 both ways.
  if (longest < 1) {
    const float cx = centre.x;
    const float cy = centre.y;
    screenPoints = {{cx - 8, cy - 8}, {cx + 8, cy - 8}, {cx + 8, cy + 8}, {cx - 8, cy + 8}};
    return;
  }
  // u runs across the edge and v along it.
  const float angle = std::atan2(edge.x, edge.y);
  // The angle was taken with x first, so the sine is the edge's x share and the cosine its y
  // share. The edge (3, 4) gives u = 3 * 0.8 - 4 * 0.6 = 0 and v = 3 * 0.6 + 4 * 0.8 = 5: all of
  // its length lies along v.
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  float minU = INFINITY, maxU = -INFINITY, minV = INFINITY, maxV = -INFINITY;
  for (const Point& p : screenPoints) {
    const float u = p.x * c - p.y * s;
    const float v = p.x * s + p.y * c;
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
  }
  // Widens evenly on both sides, which keeps the middle in place: 0 to 10 becomes -3 to 13. A
  // range of 16 or more is left alone.
  const auto grow = [](float& low, float& high) {
    const float length = high - low;
    if (length < 16) {
      low -= (16 - length) / 2;
      high += (16 - length) / 2;
    }
  };
  grow(minU, maxU);
  grow(minV, maxV);
  // The transpose of the rotation above, which is its inverse.
  const auto back = [c, s](float u, float v) { return Point{u * c + v * s, -u * s + v * c}; };
  // The corners are listed in order round the box, as insidePolygon needs them. A clipped polygon
  // with more vertices also ends up with four.
  screenPoints = {back(minU, minV), back(maxU, minV), back(maxU, maxV), back(minU, maxV)};
}

AnchorItem& AnchorList::dummy() {
  // One per thread: the builders run on several render threads and each may scribble into it.
  thread_local AnchorItem item;
  // Wiped on each call so that nothing written by one caller reaches the next. It also means a
  // reference from an earlier call on the same thread shows the cleared item.
  item = AnchorItem{};
  return item;
}

// Callers may go on filling the returned item without asking whether the point was visible; when
// it was not, their writes land in the dummy and the list stays unchanged.
AnchorItem& AnchorList::addPoint(int32_t kind, const ObjectPtr& object, const EffectPtr& effect, uint32_t id,
                                 const Vector4& position, const Matrix4& matrix, uint32_t flags) {
  const Vector4 p = project(position, matrix);
  if (!isVisible(p)) return dummy();
  AnchorItem& item = items.emplace_back(kind, flags | kBuilderPlaced, object, effect, id);
  item.points.push_back(normalised(p));
  item.matrix = matrix;
  // Positions for dragging stay in the space before the matrix, while points holds the projected
  // place. Start and current are equal until a drag moves the anchor.
  item.startPosition = asPoint(position);
  item.currentPosition = item.startPosition;
  return item;
}

AnchorItem& AnchorList::addLargePoint(const ObjectPtr& object, const EffectPtr& effect, uint32_t id,
                                      const Vector4& position, const Matrix4& matrix, uint32_t flags) {
  // The large, medium and small points differ in kind alone; hitTest gives them grab radii of 36,
  // 20 and 10 pixels.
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
  // Walks the edges and keeps the corners whose w / z is above 1. If only the last of four corners
  // fails, the output is the first three, the crossing on the way out and the crossing on the way
  // back: five points.
  for (size_t i = 0; i < 4; ++i) {
    const Vector4& a = t[i];
    const Vector4& b = t[(i + 1) % 4];
    const float da = a.w / a.z - 1.0f;
    const float db = b.w / b.z - 1.0f;
    if (da <= 0 && db <= 0) continue;
    // Wherever the crossing is stored, one value is above zero and the other is not, so the
    // divisor is not zero. With both corners kept it may be, but then the result goes unused.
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
    // The z that the matrix gives to the origin. The comparison below is exact, so corners that a
    // tilt moves to another depth offer no snapping.
    const float originZ = matrix.m[3][2];
    for (const Vector4& corner : t) {
      if (corner.z == originZ) item.snapPoints.push_back(normalised(corner));
    }
  }
  return item;
}

// origin and end arrive already projected, whereas position is the untransformed value that a drag
// starts from.
void AnchorList::addLineHandle(const Vector4& origin, const Vector4& end, const ObjectPtr& object,
                               const EffectPtr& effect, uint32_t id, const Vector4& position, const Matrix4& matrix,
                               uint32_t flags) {
  if (!isVisible(origin) || !isVisible(end) || sameScreenPlace(origin, end)) return;
  AnchorItem& item = items.emplace_back(4, flags, object, effect, id);
  const AnchorItem::Point p0 = normalised(origin);
  // The third point is not drawn geometry but a ruler: one unit to the right at the origin's
  // depth, which updateScreenPoints measures to undo the scaling.
  item.points = {p0, normalised(end), {p0.x + 1.0f / origin.w, p0.y}};
  item.matrix = matrix;
  item.startPosition = asPoint(position);
  item.currentPosition = item.startPosition;
}

void AnchorList::addSizeHandles(const ObjectPtr& object, const EffectPtr& effect, uint32_t id, int32_t w, int32_t h,
                                const Vector4& point, const Vector4& value, const Matrix4& dragMatrix,
                                const Matrix4& cornerMatrix, const Matrix4& screenMatrix, uint32_t flags) {
  // Halved as floats, so an odd size keeps its half: a width of 5 runs from -2.5 to 2.5.
  const float hw = static_cast<float>(w) / 2;
  const float hh = static_cast<float>(h) / 2;
  const std::array<Vector4, 4> local = {{{-hw, -hh, 0, 1}, {hw, -hh, 0, 1}, {hw, hh, 0, 1}, {-hw, hh, 0, 1}}};
  std::array<Vector4, 4> screen;
  std::array<Vector4, 4> place;
  for (size_t k = 0; k < 4; ++k) {
    // Each corner is placed twice: through screenMatrix for where it is seen, and through
    // cornerMatrix for the positions a drag works with.
    screen[k] = System::transform(local[k], screenMatrix);
    place[k] = System::transform(local[k], cornerMatrix);
  }
  // Size handle, builder-placed, and the corner's tag.
  constexpr std::array<uint32_t, 4> tags = {0x2080A0, 0x2080C0, 0x208120, 0x208140};
  for (size_t k = 0; k < 4; ++k) {
    // Corners run round the rectangle, so +3 and +1 modulo 4 are the two neighbours and +2 the
    // opposite corner: corner 0 gets 3, 1 and 2. The tag in the flags lets isSameAnchor tell apart
    // four handles that share one id.
    addCornerHandle(screen[k], screen[(k + 3) % 4], screen[(k + 1) % 4], object, effect, id, place[k],
                    place[(k + 2) % 4], point, value, dragMatrix, flags | tags[k]);
  }
}

void AnchorList::addCornerHandle(const Vector4& corner, const Vector4& first, const Vector4& second,
                                 const ObjectPtr& object, const EffectPtr& effect, uint32_t id, const Vector4& start,
                                 const Vector4& opposite, const Vector4& point, const Vector4& value,
                                 const Matrix4& matrix, uint32_t flags) {
  if (!isVisible(corner) || !isVisible(first) || !isVisible(second)) return;
  // A corner lying on its neighbour belongs to a collapsed rectangle and gets no handle.
  if (sameScreenPlace(corner, first) || sameScreenPlace(corner, second)) return;
  AnchorItem& item = items.emplace_back(5, flags, object, effect, id);
  item.points = {normalised(corner), normalised(first), normalised(second)};
  item.matrix = matrix;
  item.startPosition = start;
  item.currentPosition = start;
  // For this kind extra1 holds the opposite corner; for line handles updateScreenPoints writes a
  // scale into it instead.
  item.extra1 = opposite;
  item.extra2 = value;
  item.extra3 = asPoint(point);
}

// Splits the path wherever a point is not visible. With only the third and fifth of seven points
// hidden, the first two and the last two become separate items, and the lone fourth is dropped
// because it makes no line.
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
    // end is past i whenever a visible point was found, and equals count otherwise, so the loop
    // always advances or stops.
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
  // Without a colour this is the same kind as a cross marker, but it carries no object, matrix or
  // snap points.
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
  // Opposite corners of the box hitTest checks, first the smaller coordinates, then the larger.
  // There is no projection or visibility test for a button.
  item.points = {{0, 0}, {32, 32}};
  return item;
}

// Returns the whole moved position, not the difference. Only x and y change after the transform,
// so the point keeps its projected depth.
System::Vector4 unprojectMoveDelta(const System::Vector4& position, const System::Matrix4& matrix, float dx, float dy,
                                   int32_t imageWidth, int32_t imageHeight) {
  Matrix4 m = matrix;
  // A matrix that flattens z has an empty third row and no inverse. Letting z pass through
  // unchanged makes it invertible and leaves x, y and w as they were.
  if (m.m[2][0] == 0 && m.m[2][1] == 0 && m.m[2][2] == 0 && m.m[2][3] == 0) m.m[2] = {0, 0, 1, 0};
  Vector4 v = System::transform(position, m);
  const float s = std::max(std::fabs(v.w), 1.0f);
  // The image spans 2 units across, hence the factor 2, and w undoes the later perspective
  // division. At w = 1, 96 pixels on a width of 1920 are 0.1; y is subtracted because it grows
  // downwards in pixels.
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

// The position is left out on purpose of matching: an anchor that moved during the drag still
// counts as the same one.
bool isSameAnchor(const AnchorItem& item, const AnchorDrag& drag) {
  return item.object == drag.object && item.effectPointer == drag.effect.get() && item.id == drag.id &&
         item.flags == drag.flags;
}

}  // namespace Anchor
