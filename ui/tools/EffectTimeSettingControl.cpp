/*
 * Keeps one number item's time curve as control points and turns mouse input into changes to them.
 * A stored value list becomes points through readControlPoints and goes back through
 * writeControlPoints and writeCurve, which opens the edit scope, stores the list and repaints.
 * hitTest keeps the hovered part, and a press copies it into the drag state, from which later
 * moves are measured. Moved points are first snapped to nearby marks, then constrained to their
 * limits. A press on a part opens an undo group that endDrag has to commit, while a press
 * elsewhere moves the scene's cursor.
 */
#include "ui/tools/EffectTimeSettingControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effect/CurveMath.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "platform/window/Menu.h"
#include "platform/window/WindowTypes.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "ui/control/ControlPaint.h"
#include "ui/tools/EffectTimeSettingComponent.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

using Window::StyleBrushList;

namespace {

// Least time between an inner point and its neighbours while it is dragged, and the step in which
// addControlAnchor looks for a free time.
constexpr double kTimeGap = 1e-7;
// Pixels within which a part counts as hit. Distances are cut to whole pixels and must be below
// this, so 11.9 hits and 12.0 misses.
constexpr float kHitRange = 12.0f;
// Snapping is measured in pixels, so its reach feels the same at any graph size: on a graph 200
// pixels wide it is 8 / 200 = 0.04 of the time.
constexpr double kSnapPixels = 8.0;

// The default handles of the straight line.
constexpr EffectTimeSettingControl::ControlAnchor kStart{0, 0, 0.25, 0.25}, kEnd{1, 1, 0.25, 0.25};

int32_t pixelDistance(float ax, float ay, float bx, float by) {
  return static_cast<int32_t>(std::hypot(ax - bx, ay - by));
}

bool allFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The y of the segment from p to q at time x.
double segmentValue(const EffectTimeSettingControl::ControlAnchor& p, const EffectTimeSettingControl::ControlAnchor& q,
                    double x) {
  // The curve is parametric, so the parameter t that gives time x is solved first and y is
  // evaluated at that t. The inner Bezier points are p plus its handle and q minus its handle. For
  // the straight line at x = 0.5, t is 0.5 and y is 0.09375 + 0.28125 + 0.125 = 0.5.
  const double t = System::solveBezierX(p.x, p.x + p.hx, q.x - q.hx, q.x, x, 1e-6);
  const double u = 1 - t;
  return u * u * u * p.y + 3 * u * u * t * (p.y + p.hy) + 3 * u * t * t * (q.y - q.hy) + t * t * t * q.y;
}

}  // namespace

EffectTimeSettingControl::EffectTimeSettingControl(Window::WindowControlList& list, int32_t y,
                                                   EffectTimeSettingComponent& owner)
    : WindowControlRenderTarget(list, 0, y, 0, 0), owner_(owner) {
  wantsContextMenu = true;
}

EffectTimeSettingControl::~EffectTimeSettingControl() = default;

// ---- the value list ----

EffectTimeSettingControl::ControlAnchorList EffectTimeSettingControl::readControlPoints(
    const std::vector<double>& values) {
  const size_t n = values.size();
  // A list from a file may hold anything: one that cannot be a curve is the straight line.
  if (n < 4 || n % 4 != 0 || !allFinite(values)) return {kStart, kEnd};
  // Four values are the two handles alone; the end points are then taken as (0, 0) and (1, 1).
  if (n == 4) return {{0, 0, values[0], values[1]}, {1, 1, values[2], values[3]}};
  ControlAnchorList points;
  points.reserve(n / 4);
  for (size_t i = 0; i < n; i += 4) {
    // Only the position is clamped here. Handles are taken as stored and are limited by constrain
    // once their point is dragged.
    points.push_back(
        {std::clamp(values[i], 0.0, 1.0), std::clamp(values[i + 1], 0.0, 1.0), values[i + 2], values[i + 3]});
  }
  // Drawing walks the segments by rising x, so the order matters. The sort is stable, so points
  // that share a time stay in list order.
  std::stable_sort(points.begin(), points.end(),
                   [](const ControlAnchor& a, const ControlAnchor& b) { return a.x < b.x; });
  return points;
}

std::vector<double> EffectTimeSettingControl::writeControlPoints(const ControlAnchorList& points) {
  // Fewer than two points make no segment, so a cleared editor yields the same empty list as the
  // straight line.
  if (points.size() < 2) return {};
  const ControlAnchor& first = points.front();
  const ControlAnchor& last = points.back();
  // The short form can't hold positions, so it needs both ends exactly in their corners; an end
  // dragged to y = 0.1 forces the full form.
  if (points.size() == 2 && first.x == 0 && first.y == 0 && last.x == 1 && last.y == 1) {
    // With hx equal to hy at both ends, x and y run through the same values and the curve is y = x
    // whatever the handle lengths. Those lengths are not kept: handles of 0.4 come back as the
    // default 0.25.
    if (first.hx == first.hy && last.hx == last.hy) return {};
    return {first.hx, first.hy, last.hx, last.hy};
  }
  std::vector<double> values;
  values.reserve(points.size() * 4);
  for (const ControlAnchor& p : points) values.insert(values.end(), {p.x, p.y, p.hx, p.hy});
  return values;
}

// ---- the target ----

bool EffectTimeSettingControl::setTarget(const std::shared_ptr<Edit::Object>& object,
                                         const std::shared_ptr<Effect::EffectBase>& effect,
                                         Effect::EffectItemNumber* item) {
  // An unchanged target leaves the points and the hover alone and skips the repaint.
  if (object == targetObject && effect == targetEffect && item == targetItem) return false;
  targetObject = object;
  targetEffect = effect;
  targetItem = item;
  // The target fields are set before this, because updateCursorPosition below returns early
  // without them. A null item gets an empty list, which shows as the straight line, whereas
  // clearTarget leaves no points at all.
  setControlPoints(item ? item->timeCurve : std::vector<double>{});
  const Edit::Scene* scene = editService->currentScene.get();
  if (scene) updateCursorPosition(scene->cursorFrame);
  paint();
  return true;
}

bool EffectTimeSettingControl::clearTarget() {
  if (!targetItem) return false;
  targetObject.reset();
  targetEffect.reset();
  targetItem = nullptr;
  // The hover names a point in the list that is emptied next, so it has to go with it.
  if (hoverPart != PartNone) {
    hoverPart = PartNone;
    hoverIndex = -1;
  }
  points.clear();
  paint();
  return true;
}

void EffectTimeSettingControl::setControlPoints(const std::vector<double>& values) {
  points = readControlPoints(values);
  // A shorter list can leave the hover on a point that is gone, such as index 3 when only two
  // points remain. An index still in range is kept until the next hitTest.
  if (hoverIndex >= static_cast<int32_t>(points.size())) {
    hoverPart = PartNone;
    hoverIndex = -1;
  }
}

// Common end of the edits. The scope lives until the function returns, so storing and repainting
// happen inside it. Drags pass recordUndo as false because onLeftDown has already recorded the
// effect for the whole drag.
void EffectTimeSettingControl::writeCurve(const std::vector<double>& values, bool recordUndo) {
  if (!targetItem || !targetObject || !editService->currentScene) return;
  Edit::UpdateSection scope = editService->beginEdit();
  scope.target = targetObject;
  scope.notifyObjectChanged = true;
  scope.updateTimeSetting = true;
  if (recordUndo) {
    scope.beginUndo();
    // The effect is handed to the undo service before storeTimeCurve changes it, so this has to
    // stay ahead of the store.
    if (undoService) undoService->pushEffectUpdate(targetEffect);
  }
  storeTimeCurve(values);
  paint();
}

void EffectTimeSettingControl::commitControlPoints(const std::vector<double>& values) {
  if (!targetItem) return;
  // What is stored is what the editor shows: a list that is no curve becomes the straight line.
  setControlPoints(values);
  // Going through the points also normalises the list: {0.5, 0.5, 0.5, 0.5} has both handles on
  // the diagonal and is stored as an empty list.
  writeCurve(writeControlPoints(points), true);
}

void EffectTimeSettingControl::storeTimeCurve(const std::vector<double>& values) {
  if (!targetItem) return;
  const Effect::EffectItemNumberGroup* group = targetItem->group;
  // Members of a linked group share one curve, so the list goes to each of them. Without a group,
  // or with one that is not linked, only the target item changes. No edit scope is opened here;
  // writeCurve does that around the call.
  if (group && group->linked) {
    for (Effect::EffectItemNumber* member : group->members) member->timeCurve = values;
  } else {
    targetItem->timeCurve = values;
  }
}

void EffectTimeSettingControl::updateCursorPosition(int32_t frame) {
  if (!targetItem || !targetObject) return;
  const int32_t start = targetObject->start, end = targetObject->end;
  // Both end frames count as inside. For an object on frames 100 to 200, frame 150 gives 0.5 and
  // frame 200 gives 1. The divisor is at least 1, so an object whose start and end are equal gives
  // 0.
  if (start <= frame && frame <= end) {
    cursorPosition = static_cast<float>(frame - start) / static_cast<float>(std::max(end - start, 1));
    paint();
  } else if (cursorPosition >= 0) {
    // Only the step from inside to outside needs a repaint, to wipe the cursor line.
    cursorPosition = -1.0f;
    paint();
  } else {
    cursorPosition = -1.0f;
  }
}

void EffectTimeSettingControl::seekToPosition(int32_t x) {
  if (!targetItem || !targetObject) return;
  const int32_t start = targetObject->start, end = targetObject->end;
  // Takes x from the control's left edge and scales it to frames. On a graph 200 pixels wide with
  // frames 100 to 200, x = 60 gives 50 * 100 / 200 = 25, so frame 125.
  const float span = static_cast<float>(x - kMargin) * static_cast<float>(end - start);
  const int64_t frame = start + std::lroundf(span / static_cast<float>(std::max(graphWidth, 1)));
  // A press in the margin or a drag past the graph lands outside the object's frames and is held
  // at its nearest end: x = 0 in the same example gives 95, which becomes 100.
  editService->setCursorFrame(static_cast<int32_t>(std::clamp<int64_t>(frame, start, end)));
}

// ---- editing ----

bool EffectTimeSettingControl::hitTest(int32_t mx, int32_t my) {
  int32_t part = PartNone, index = -1;
  const int32_t count = static_cast<int32_t>(points.size());
  if (targetItem && count >= 2) {
    const float gw = static_cast<float>(graphWidth), gh = static_cast<float>(graphHeight);
    const float fx = static_cast<float>(mx), fy = static_cast<float>(my);
    // The nearest part wins, and a part must be strictly nearer to replace an earlier one. Handles
    // are tested before their own point, so a handle of zero length, which lies on its point, wins
    // the tie and can be pulled out again.
    int32_t best = static_cast<int32_t>(kHitRange);
    for (int32_t i = 0; i < count; ++i) {
      const ControlAnchor& a = points[static_cast<size_t>(i)];
      // Values grow upwards and pixels downwards, so y is flipped here and the handle's vertical
      // part is negated below.
      const float px = gw * static_cast<float>(a.x) + kMargin, py = (1 - static_cast<float>(a.y)) * gh + kMargin;
      const float hx = gw * static_cast<float>(a.hx), hy = -gh * static_cast<float>(a.hy);
      // The last point has no segment after it and the first none before it, so those handle ends
      // are neither hit here nor drawn by paint.
      if (i < count - 1) {
        const int32_t d = pixelDistance(px + hx, py + hy, fx, fy);
        if (d < best) part = PartHandleAfter, index = i, best = d;
      }
      if (i > 0) {
        const int32_t d = pixelDistance(px - hx, py - hy, fx, fy);
        if (d < best) part = PartHandleBefore, index = i, best = d;
      }
      const int32_t d = pixelDistance(px, py, fx, fy);
      if (d < best) part = (i > 0 && i < count - 1) ? PartInnerPoint : PartEndPoint, index = i, best = d;
    }
  }
  // The result tells onMouseMove whether a repaint is needed, so moves within the same part cost
  // none.
  if (part == hoverPart && index == hoverIndex) return false;
  hoverPart = part;
  hoverIndex = index;
  return true;
}

std::vector<double> EffectTimeSettingControl::sectionTimes() const {
  std::vector<double> times;
  if (!targetObject) return times;
  // Offsets count frames from the object's start, so 30 in an object on frames 100 to 220 is 30 /
  // 120 = 0.25. The minimum of 1 avoids a division by zero.
  const double length = std::max(targetObject->end - targetObject->start, 1);
  times.reserve(targetObject->sectionOffsets.size());
  for (int32_t offset : targetObject->sectionOffsets) times.push_back(offset / length);
  return times;
}

std::vector<double> EffectTimeSettingControl::sectionProgress() const {
  if (!targetItem || !targetObject) return {};
  return targetItem->movement->getSectionPositions(*targetObject, *targetItem);
}

void EffectTimeSettingControl::snapTime(ControlAnchor& point) const {
  // With the cursor outside the object this is -1, at least 1 away from any time in 0..1, which is
  // out of reach on a graph 8 or more pixels wide.
  double best = cursorPosition;
  double distance = std::abs(point.x - best);
  if (owner_.DisplaySectionTime == 1) {
    for (double time : sectionTimes()) {
      const double d = std::abs(point.x - time);
      if (d < distance) best = time, distance = d;
    }
  }
  // The nearest candidate is chosen first and only then tested against the pixel reach, so at most
  // one snap is applied.
  if (graphWidth * distance < kSnapPixels) point.x = best;
}

void EffectTimeSettingControl::snapValue(ControlAnchor& point, int32_t index) const {
  // The nearer edge of the graph is the first candidate; a value of exactly 0.5 starts with the
  // upper one. Section progress and the other points then replace it only when strictly nearer.
  double best = point.y < 0.5 ? 0 : 1;
  double distance = std::abs(point.y - best);
  const auto offer = [&](double value) {
    const double d = std::abs(point.y - value);
    if (d < distance) best = value, distance = d;
  };
  if (owner_.DisplaySectionPosition == 1) {
    for (double progress : sectionProgress()) offer(progress);
  }
  for (size_t i = 0; i < points.size(); ++i) {
    // The point's own y is left out: at distance 0 it would always win and block the other snaps.
    if (static_cast<int32_t>(i) != index) offer(points[i].y);
  }
  if (graphHeight * distance < kSnapPixels) point.y = best;
}

// Brings a dragged point back into its limits after snapping. Inner points stay between their
// neighbours, so a drag doesn't change the order of the points and dragIndex keeps naming the same
// one.
void EffectTimeSettingControl::constrain(int32_t index) {
  const int32_t count = static_cast<int32_t>(points.size());
  ControlAnchor& p = points[static_cast<size_t>(index)];
  if (index == 0) {
    // End points are pinned in time, which also undoes what snapTime did to them.
    p.x = 0;
  } else if (index == count - 1) {
    p.x = 1;
  } else {
    double low = points[static_cast<size_t>(index - 1)].x + kTimeGap;
    double high = points[static_cast<size_t>(index + 1)].x - kTimeGap;
    // Neighbours closer than two gaps leave no valid range, and std::clamp needs low not above
    // high. Both limits then become the middle: two neighbours at 0.5 put the point at 0.5.
    if (low > high) low = high = (low + high) / 2;
    p.x = std::clamp(p.x, low, high);
  }
  p.y = std::clamp(p.y, 0.0, 1.0);
  // A negative hx would swap the sides of the handle and let the curve run backwards in time.
  p.hx = std::max(p.hx, 0.0);
  if (index == 0) {
    p.hx = std::clamp(p.hx, 0.0, 1.0);
    // The handle's visible end is what gets clamped, not the vector: y = 0.8 with hy = 0.5 ends at
    // 1.3, is held at 1 and leaves hy at 0.2. The last point does the same with its end before it.
    p.hy = std::clamp(p.y + p.hy, 0.0, 1.0) - p.y;
  } else if (index == count - 1) {
    p.hx = std::clamp(p.hx, 0.0, 1.0);
    p.hy = p.y - std::clamp(p.y - p.hy, 0.0, 1.0);
  } else {
    // Of the handle's two halves clamped to the graph, the longer one is kept.
    double a = std::clamp(p.x + p.hx, 0.0, 1.0) - p.x;
    double b = p.x - std::clamp(p.x - p.hx, 0.0, 1.0);
    // At x = 0.9 with hx = 0.3, the half after the point is cut to 0.1 and the half before it
    // keeps 0.3, so hx stays 0.3 and the end after the point may reach past the graph.
    p.hx = std::abs(b) < std::abs(a) ? a : b;
    a = std::clamp(p.y + p.hy, 0.0, 1.0) - p.y;
    b = p.y - std::clamp(p.y - p.hy, 0.0, 1.0);
    p.hy = std::abs(b) < std::abs(a) ? a : b;
  }
}

bool EffectTimeSettingControl::shiftHeld() const {
  // Without a mouse service the key counts as not held.
  Window::WindowMouseService* mouse = service;
  return mouse && mouse->system().isKeyDown(Platform::VirtualKey::Shift);
}

void EffectTimeSettingControl::dragControlAnchor(int32_t dx, int32_t dy) {
  // An empty graph has no scale to turn pixels into times and values.
  if (dragPart == PartNone || hoverPart == PartNone || points.size() < 2 || graphWidth <= 0 || graphHeight <= 0) return;
  // The points can be replaced through setTarget or setControlPoints during a drag, so the index
  // is checked again on each move.
  if (dragIndex < 0 || dragIndex >= static_cast<int32_t>(points.size())) return;
  const double gw = graphWidth, gh = graphHeight;
  ControlAnchor& p = points[static_cast<size_t>(dragIndex)];
  const bool shift = shiftHeld();
  switch (dragPart) {
    case PartEndPoint:
      // Positions are worked out from dragStart rather than from the current point, so snaps and
      // clamps don't add up and moving back restores the start. On a graph 200 pixels high, 50
      // pixels up adds 0.25.
      p.y = dragStart.y - dy / gh;
      snapTime(p);
      snapValue(p, dragIndex);
      break;
    case PartInnerPoint:
      if (shift) {
        // Shift keeps the axis with the larger move; on a tie the horizontal one stays.
        if (std::abs(dx) < std::abs(dy)) {
          dx = 0;
        } else {
          dy = 0;
        }
      }
      p.x = dragStart.x + dx / gw;
      p.y = dragStart.y - dy / gh;
      snapTime(p);
      snapValue(p, dragIndex);
      break;
    case PartHandleBefore:
      // This end lies at (x - hx, y - hy), so both signs are the reverse of the handle after the
      // point: moving it right shortens hx and moving it down raises hy.
      p.hx = dragStart.hx - dx / gw;
      p.hy = dragStart.hy + dy / gh;
      break;
    case PartHandleAfter:
      p.hx = dragStart.hx + dx / gw;
      p.hy = dragStart.hy - dy / gh;
      break;
    default: return;
  }
  if (shift && (dragPart == PartHandleBefore || dragPart == PartHandleAfter)) {
    // For handles, shift straightens the whole vector, not just the move. Lengths are compared in
    // pixels because the graph need not be square; on a tie the handle becomes horizontal.
    if (std::abs(static_cast<float>(gh * p.hy)) > std::abs(static_cast<float>(gw * p.hx))) {
      p.hx = 0;
    } else {
      p.hy = 0;
    }
  }
  constrain(dragIndex);
  writeCurve(getControlPoints(), false);
}

void EffectTimeSettingControl::addControlAnchor(double x, double y) {
  if (!targetItem) return;
  // An added point is an inner one, so it is kept off both ends of the time range.
  const double clamped = std::clamp(x, kTimeGap, 1 - kTimeGap);
  const auto used = [this](double t) {
    return std::any_of(points.begin(), points.end(), [t](const ControlAnchor& p) { return p.x == t; });
  };
  double t = clamped;
  while (used(t) && t + kTimeGap < 1) t += kTimeGap;
  // No free time up to the right end, so the search starts again towards the left. If that fails
  // too, the wanted time is used although it is taken.
  if (used(t)) {
    t = clamped;
    while (used(t) && t - kTimeGap > 0) t -= kTimeGap;
    if (used(t)) t = clamped;
  }
  const double count = static_cast<double>(points.size());
  // The new handle is horizontal and gets shorter as points are added: 1 / 5 = 0.2 with two points
  // present, 1 / 6 with three.
  points.push_back({t, std::clamp(y, 0.0, 1.0), 1 / (count + 3), 0});
  std::stable_sort(points.begin(), points.end(),
                   [](const ControlAnchor& a, const ControlAnchor& b) { return a.x < b.x; });
  writeCurve(getControlPoints(), true);
}

void EffectTimeSettingControl::removeControlAnchor(int32_t index) {
  // The first and last index are refused, so a curve keeps its two ends.
  if (!targetItem || index <= 0 || index >= static_cast<int32_t>(points.size()) - 1) return;
  points.erase(points.begin() + index);
  // Later points move down by one, so the old hover index would name a different point.
  hoverPart = PartNone;
  hoverIndex = -1;
  writeCurve(getControlPoints(), true);
}

// ---- mouse ----

void EffectTimeSettingControl::onMouseMove(int32_t x, int32_t y) {
  // The event's position counts from the visible part of the control. Adding the hidden offset
  // gives the position from the control's own corner, which hitTest expects.
  if (hitTest(x + visibleRect.left - controlRect.left, y + visibleRect.top - controlRect.top)) paint();
}

void EffectTimeSettingControl::onLeftDown(int32_t x, int32_t y) {
  if (!service) return;
  // What a press does depends on the hover left by the last move: over a part it starts a drag,
  // elsewhere it seeks.
  if (hoverPart != PartNone && dragPart == PartNone && targetItem && hoverIndex < static_cast<int32_t>(points.size())) {
    dragPart = hoverPart;
    dragIndex = hoverIndex;
    dragStart = points[static_cast<size_t>(dragIndex)];
    // The pointer stays where it was pressed; the moves report the distance from there.
    service->beginDrag(x, y, &Window::WindowMouseService::CursorHidden, true);
    if (undoService) {
      // The group opened here spans the whole drag and is closed by the commit in endDrag. The
      // effect is recorded now, before the first move changes it.
      undoService->beginGroup();
      undoService->pushEffectUpdate(targetEffect);
    }
  } else if (targetItem) {
    // dragPart stays PartNone here, which is how onDragMove knows to go on seeking.
    service->beginDrag(0, 0, service->defaultCursor);
    seekToPosition(x + visibleRect.left - controlRect.left);
  }
}

// The arguments differ by kind of drag: for a dragged part they are the distance from the press,
// for seeking a position in the visible part.
void EffectTimeSettingControl::onDragMove(int32_t x, int32_t y) {
  if (dragPart != PartNone) {
    dragControlAnchor(x, y);
  } else if (targetItem) {
    seekToPosition(x + visibleRect.left - controlRect.left);
  }
}

// A release, a cancelled press and an interrupted drag all end the same way, so the undo group is
// closed in each case.
void EffectTimeSettingControl::onLeftUp(int32_t, int32_t) { endDrag(); }
void EffectTimeSettingControl::onPressCancelled() { endDrag(); }
void EffectTimeSettingControl::onDragInterrupted() { endDrag(); }

void EffectTimeSettingControl::endDrag() {
  // Seeking opened no undo group, so there is nothing to commit. Clearing dragPart first also
  // makes a second call harmless.
  if (dragPart == PartNone) return;
  dragPart = PartNone;
  dragIndex = -1;
  if (undoService) undoService->commit();
  if (!service) return;
  // The hover was not updated during the drag, so it is worked out again from where the pointer
  // now is.
  const Platform::Point client = service->system().screenToClient(window, service->system().getCursorPos());
  onMouseMove(client.x - area->left, client.y - area->top);
}

void EffectTimeSettingControl::onContextMenu(int32_t mx, int32_t my) {
  Window::PopupMenu menu;
  fillContextMenu(menu, mx + visibleRect.left - controlRect.left, my + visibleRect.top - controlRect.top);
  menu.show();
}

void EffectTimeSettingControl::fillContextMenu(Window::BaseMenu& menu, int32_t lx, int32_t ly) {
  const bool target = targetItem != nullptr;
  // The index is copied while the menu is built, since the hover can change before the action
  // runs.
  const int32_t removable = hoverPart == PartInnerPoint ? hoverIndex : -1;
  const auto item = [&](const wchar_t* text, bool enabled, std::function<void()> action) {
    const Window::MenuItem made = menu.insertItem(text, std::move(action));
    Platform::enableMenuItem(made.menu, static_cast<uint32_t>(made.id), enabled);
  };
  item(L"制御点を追加", target, [this, lx, ly] {
    // Reverses the mapping hitTest uses: on a graph 200 pixels wide, lx = 110 gives 0.5. The
    // minimum of 1 avoids dividing by zero, and addControlAnchor clamps a press in the margin.
    const double w = std::max(graphWidth, 1), h = std::max(graphHeight, 1);
    addControlAnchor((lx - kMargin) / w, 1 - (ly - kMargin) / h);
  });
  item(L"制御点を削除", target && removable >= 0, [this, removable] { removeControlAnchor(removable); });
  menu.insertSeparator();
  item(L"コピー", target, [this] { clipboard = getControlPoints(); });
  // The clipboard starts empty and an empty list reads as the straight line, so a paste before any
  // copy resets the curve.
  item(L"貼り付け", target, [this] { commitControlPoints(clipboard); });
  menu.insertSeparator();
  owner_.appendWindowMenu(menu);
}

// ---- drawing ----

void EffectTimeSettingControl::resize() {
  // A control under 20 pixels gives a negative size here; paint and dragControlAnchor test for
  // that before they use it.
  graphWidth = controlRect.width - 2 * kMargin;
  graphHeight = controlRect.height - 2 * kMargin;
}

void EffectTimeSettingControl::drawControlAnchor(const ControlAnchor& point, bool hasAfter, bool hasBefore,
                                                 int32_t highlight) {
  const float gw = static_cast<float>(graphWidth), gh = static_cast<float>(graphHeight);
  const float px = gw * static_cast<float>(point.x) + kMargin, py = (1 - static_cast<float>(point.y)) * gh + kMargin;
  const float hx = gw * static_cast<float>(point.hx), hy = -gh * static_cast<float>(point.hy);
  const float length = std::hypot(hx, hy);
  const float k = length >= 4 ? 1 - 4 / length : 0;
  fillCircle(px, py, 4, brushes[StyleBrushList::Anchor]);
  const Platform::Draw::Brush& line = brushes[highlight != 0 ? StyleBrushList::AnchorSelect : StyleBrushList::Anchor];
  if (hasBefore) {
    drawLine(px - k * hx, py - k * hy, px, py, line, 2);
    drawCircle(px - hx, py - hy, 3.5f, brushes[StyleBrushList::AnchorOut], 2);
  }
  if (hasAfter) {
    drawLine(px + k * hx, py + k * hy, px, py, line, 2);
    drawCircle(px + hx, py + hy, 3.5f, brushes[StyleBrushList::AnchorIn], 2);
  }
  // The hovered part is filled over the shapes already drawn. A highlight of 0, used for the plain
  // pass, matches none of these cases.
  if (highlight == PartHandleAfter) {
    fillCircle(px + hx, py + hy, 4.5f, brushes[StyleBrushList::AnchorIn]);
  } else if (highlight == PartHandleBefore) {
    fillCircle(px - hx, py - hy, 4.5f, brushes[StyleBrushList::AnchorOut]);
  } else if (highlight == PartEndPoint || highlight == PartInnerPoint) {
    fillCircle(px, py, 5.0f, brushes[StyleBrushList::AnchorSelect]);
  }
}

void EffectTimeSettingControl::paint() {
  if (!Control::canPaint(*this) || controlRect.width <= 0 || controlRect.height <= 0) return;
  Control::PaintScope scope(*this);
  fillArea(brushes[StyleBrushList::Background]);
  const int32_t gw = graphWidth, gh = graphHeight;
  const float right = static_cast<float>(gw + kMargin), bottom = static_cast<float>(gh + kMargin);
  if (gw > 0 && gh > 0) {
    fillRectangle(kMargin, kMargin, static_cast<float>(gw + kMargin + 1), static_cast<float>(gh + kMargin + 1),
                  brushes[StyleBrushList::Grouping]);
    drawRectangle(kMargin, kMargin, gw + kMargin + 1, gh + kMargin + 1, brushes[StyleBrushList::Border], 1);
  }
  const Platform::Draw::Brush& half = brushes[StyleBrushList::BorderHalf];
  const Platform::Draw::StrokeStyle* dashes = strokeStyleList ? strokeStyleList->get(0) : nullptr;
  const float middleY = static_cast<float>((gh + 2 * kMargin) / 2),
              middleX = static_cast<float>((gw + 2 * kMargin) / 2);
  drawLine(kMargin, middleY, right, middleY, half, 1, dashes);
  drawLine(middleX, kMargin, middleX, bottom, half, 1, dashes);

  const int32_t count = static_cast<int32_t>(points.size());
  // A cleared editor shows only the frame and the middle lines.
  if (count < 2) return;
  if (targetItem) {
    const std::vector<double> times = owner_.DisplaySectionTime == 1 ? sectionTimes() : std::vector<double>{};
    for (double time : times) {
      const float x = static_cast<float>(std::lroundf(static_cast<float>(time) * gw + kMargin));
      drawLine(x, kMargin, x, bottom, half, 1);
    }
    if (owner_.DisplaySectionPosition == 1) {
      const std::vector<double> progress = sectionProgress();
      for (double p : progress) {
        const float y = static_cast<float>(std::lroundf((1 - static_cast<float>(p)) * gh + kMargin));
        drawLine(kMargin, y, right, y, half, 1);
      }
      // Times and progress come from different sources, so they are paired by index only when
      // their counts agree.
      if (owner_.DisplaySectionTime == 1 && times.size() == progress.size()) {
        for (size_t j = 0; j < times.size(); ++j) {
          // Rounded exactly as the lines above are, so the dot sits on their crossing.
          const float x = static_cast<float>(std::lroundf(static_cast<float>(times[j]) * gw + kMargin));
          const float y = static_cast<float>(std::lroundf((1 - static_cast<float>(progress[j])) * gh + kMargin));
          fillCircle(x, y, 3, half);
        }
      }
    }
  }
  // A negative position means the scene's cursor is outside the object. The line covers the
  // control's full height, margins included.
  if (cursorPosition >= 0) {
    const float x = static_cast<float>(std::lroundf(static_cast<float>(gw) * cursorPosition) + kMargin);
    drawLine(x, 0, x, static_cast<float>(controlRect.height), brushes[StyleBrushList::FrameCursor], 1);
  }
  // Under three pixels of width there is no step to draw the curve with.
  const int32_t steps = gw / 3;
  if (steps >= 1) {
    const Platform::Draw::Brush& curve = brushes[StyleBrushList::Anchor];
    float lastX = 0, lastY = 0;
    size_t segment = 0;
    // The curve is sampled about every three pixels: a width of 200 gives 66 steps and 67 samples.
    // As d only grows, the segment index only moves forward, and it stops at the last pair of
    // points.
    for (int32_t j = 0; j <= steps; ++j) {
      const double d = static_cast<double>(j) / steps;
      while (segment + 2 < points.size() && d > points[segment + 1].x) ++segment;
      const double value = segmentValue(points[segment], points[segment + 1], d);
      const float x = static_cast<float>(gw * d + kMargin), y = static_cast<float>((1 - value) * gh + kMargin);
      if (j > 0) drawLine(lastX, lastY, x, y, curve, 1.0f);
      lastX = x;
      lastY = y;
    }
  }
  for (int32_t i = 0; i < count; ++i) drawControlAnchor(points[static_cast<size_t>(i)], i<count - 1, i> 0, 0);
  // The hovered point is drawn a second time, after the others, so its highlight isn't covered by
  // a neighbour.
  if (hoverPart != PartNone && hoverIndex >= 0 && hoverIndex < count) {
    drawControlAnchor(points[static_cast<size_t>(hoverIndex)], hoverIndex<count - 1, hoverIndex> 0, hoverPart);
  }
}

}  // namespace Component
