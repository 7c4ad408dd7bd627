// The object area's editing steps: moving the selection as a block with its collision search,
// moving start and end edges and section points with their clamps, and snapping.
#include <algorithm>
#include <cstdlib>

#include "foundation/Log.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/EditLayerObjectControl.h"
#include "ui/timeline/TempoGrid.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

// The room reported for a Shift drag to the right when no object follows. It is finite and fits
// int32_t, so the result of the clamp does too.
constexpr int32_t kNoNextObject = 2000000000;

// Saturates instead of wrapping. Frame arithmetic here is done in 64 bits and narrowed only at the
// end, so an extreme sum stays at the limit and keeps its sign.
int32_t clampToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// The snapping distance in frames, which shrinks as the zoom value grows: 100 gives 801 frames,
// 10000 gives 9. The added 1 keeps it at least 1, and since snapFrame accepts only strictly
// smaller distances, a radius of 1 means an exact hit only. Without a scene or with a zoom of 0 it
// is also 1.
int32_t EditLayerObjectControl::snapRadius() const {
  const Edit::Scene* s = currentScene();
  return s && s->zoom.value > 0 ? 80000 / s->zoom.value + 1 : 1;
}

// ---- snapping ----

bool EditLayerObjectControl::snapFrame(int32_t f, int32_t& d, bool skipSelected, bool useTempo, bool useCursor) const {
  // On entry d holds the search radius, on success the signed step from f to the nearest
  // candidate. With f = 100, d = 10 and a boundary at 95 it returns true and d = -5. On failure d
  // still holds the radius, so callers must test the result before using it.
  const Edit::Scene* s = currentScene();
  if (!s) return false;
  int64_t r = std::llabs(static_cast<int64_t>(d));
  int64_t best = 0;
  bool found = false;
  const int32_t layers = std::min<int32_t>(s->lastLayer + 1, static_cast<int32_t>(s->layers.size()));
  // r is the best distance so far and shrinks with each hit, which narrows the window for the rows
  // still to come. At 0 nothing can be nearer, so the remaining layers are skipped.
  for (int32_t layer = 0; layer < layers && r >= 1; ++layer) {
    const Edit::LayerEntry& entry = *s->layers[static_cast<size_t>(layer)];
    // Stopping at the first object that starts beyond f + r relies on the row's list being ordered
    // by frame.
    for (auto it = entry.lowerBoundObjectEnd(clampToInt(f - r)); it != entry.objects.end() && (*it)->start <= f + r;
         ++it) {
      const Edit::Object& o = **it;
      if (skipSelected && o.selected) continue;
      const int32_t n = static_cast<int32_t>(o.sectionOffsets.size());
      // Tries two boundaries more than there are section points, so an object without points still
      // offers 0 and 1.
      for (int32_t k = 0; k <= n + 1; ++k) {
        const int64_t b = o.sectionStart(k);
        const int64_t dist = std::llabs(b - f);
        if (dist < r) {
          best = b;
          r = dist;
          found = true;
        }
      }
    }
  }
  // Object boundaries were tried first and the comparison is strict, so a grid line at the same
  // distance loses to them. The cursor below loses ties in the same way.
  if (useTempo && owner_.TempoGrid) {
    if (const std::optional<TempoGrid> grid = TempoGrid::of(*s)) {
      if (const std::optional<int32_t> line = grid->nearestLine(f)) {
        const int64_t dist = std::llabs(static_cast<int64_t>(*line) - f);
        if (dist < r) {
          best = *line;
          r = dist;
          found = true;
        }
      }
    }
  }
  if (useCursor && r > 0 && std::llabs(static_cast<int64_t>(s->cursorFrame) - f) < r) {
    best = s->cursorFrame;
    found = true;
  }
  // Only here does d change its meaning from radius to step; the loops above work on r alone.
  if (found) d = clampToInt(best - f);
  return found;
}

// Corrects a drag step so that the object under the mouse lands on a snap target. The whole
// selection then moves by that one corrected step; the other selected objects are not tested
// themselves.
void EditLayerObjectControl::snapDragDelta(int32_t& step) const {
  const Edit::Object* h = hover_.object.get();
  if (!h || !editService->LayerObjectMoveSnap) return;
  const int32_t radius = snapRadius();
  int64_t tries[2];
  int32_t count = 0;
  switch (drag_.mode) {
    case MoveObjects:
      tries[count++] = static_cast<int64_t>(h->start) + step;
      // The end is inclusive, so the boundary to align is the frame after it. For an object on
      // 100..149 and a step of 7 the tries are 107 and 157; targets at 105 and 158 give -2 and +1,
      // and the smaller correction makes the step 8.
      tries[count++] = static_cast<int64_t>(h->end) + 1 + step;
      break;
    case MoveStartEdges: tries[count++] = static_cast<int64_t>(h->start) + step; break;
    case MoveEndEdges: tries[count++] = static_cast<int64_t>(h->end) + 1 + step; break;
    case MoveSectionPoints: tries[count++] = h->sectionStart(hover_.index) + step; break;
    default: return;
  }
  bool found = false;
  int32_t best = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Each try needs a fresh radius, as snapFrame overwrites d. Selected objects are skipped, or
    // the selection would snap to its own boundaries from before the move.
    int32_t d = radius;
    if (snapFrame(clampToInt(tries[i]), d, true, true, true) && (!found || std::abs(d) < std::abs(best))) {
      best = d;
      found = true;
    }
  }
  if (found && std::abs(best) < radius) step += best;
}

// ---- neighbours and clamps ----

EditLayerObjectControl::Neighbours EditLayerObjectControl::neighboursOf(const Edit::Object& object) const {
  // Finds the object by identity in its row's list and takes the nearest entry on either side.
  // Entries whose layer field names another row are passed over. The scene is used unchecked, so
  // callers must have one.
  Neighbours n;
  const Edit::LayerEntry& entry = currentScene()->layerEntry(object.layer);
  auto it = std::find_if(entry.objects.begin(), entry.objects.end(), [&](const auto& o) { return o.get() == &object; });
  if (it == entry.objects.end()) return n;
  for (auto b = it; b != entry.objects.begin();) {
    --b;
    if ((*b)->layer == object.layer) {
      n.before = b->get();
      break;
    }
  }
  for (auto a = it + 1; a != entry.objects.end(); ++a) {
    if ((*a)->layer == object.layer) {
      n.after = a->get();
      break;
    }
  }
  return n;
}

// Limits a step of the start edge. To the left it may reach the frame after the previous object,
// or frame 0; to the right it stops on the end frame, leaving a one-frame object, or one frame
// before the first section point.
int32_t EditLayerObjectControl::startClamp(const Edit::Object& o, int32_t d) const {
  if (d < 0) {
    const Edit::Object* before = neighboursOf(o).before;
    const int64_t low = before ? static_cast<int64_t>(before->end) - o.start + 1 : -static_cast<int64_t>(o.start);
    // With the previous object ending at 49 and a start of 60, low is -10 and the start can reach
    // 50. If the two already overlap low would be positive; capping it at 0 keeps a leftward drag
    // from pushing the start right.
    return clampToInt(std::max<int64_t>(d, std::min<int64_t>(low, 0)));
  }
  const int64_t high = o.sectionOffsets.empty() ? static_cast<int64_t>(o.end) - o.start : o.sectionOffsets.front() - 1;
  return clampToInt(std::min<int64_t>(d, std::max<int64_t>(high, 0)));
}

// Mirror of startClamp for the end edge. To the right the limit is the frame before the next
// object's start, and without a next object the step passes unchanged.
int32_t EditLayerObjectControl::endClamp(const Edit::Object& o, int32_t d) const {
  if (d > 0) {
    const Edit::Object* after = neighboursOf(o).after;
    if (!after) return d;
    return clampToInt(std::min<int64_t>(d, std::max<int64_t>(static_cast<int64_t>(after->start) - o.end - 1, 0)));
  }
  // The end stays at least one frame past the last section point, the same limit
  // moveLayerObjectSectionFrame sets for that point. With start 100, last offset 20 and end 150,
  // low is -29 and the end stops at 121, the point being at 120.
  const int64_t low = o.sectionOffsets.empty() ? static_cast<int64_t>(o.start) - o.end
                                               : static_cast<int64_t>(o.start) + o.sectionOffsets.back() - o.end + 1;
  return clampToInt(std::max<int64_t>(d, std::min<int64_t>(low, 0)));
}

// Only raises flags on the object's current row; nothing is sorted here. After a change of layer
// it therefore marks the new row, and the old one has to be handled by the caller.
void EditLayerObjectControl::markMoved(const Edit::Object& object) {
  Edit::Scene* s = currentScene();
  if (object.layer < 0 || object.layer >= static_cast<int32_t>(s->layers.size())) return;
  Edit::LayerEntry& entry = *s->layers[static_cast<size_t>(object.layer)];
  entry.orderDirty = true;
  if (object.layerRange) entry.rangesDirty = true;
}

// Callers name a layer only when the edit stayed on it and the scene's last frame is unchanged;
// otherwise they pass -1.
void EditLayerObjectControl::refreshAfterEdit(int32_t layer) { owner_.refreshLayer(layer); }

// ---- moving the selection ----

const Edit::Object* EditLayerObjectControl::findCollision(int32_t layerOffset, int64_t frameOffset,
                                                          LayerBounds& bounds) const {
  // Both offsets count from the positions at the press, because the spans in sourceLayers are not
  // updated during a drag. A span is tested as one solid piece. Selected objects never count as
  // obstacles since they move along.
  const Edit::Scene* s = currentScene();
  for (const auto& [source, b] : drag_.sourceLayers) {
    const Edit::LayerEntry& entry = s->layerEntry(source + layerOffset);
    const int64_t from = b.start + frameOffset, to = b.end + frameOffset;
    for (auto it = entry.lowerBoundObjectEnd(clampToInt(from)); it != entry.objects.end() && (*it)->start <= to; ++it) {
      if (!(*it)->selected && (*it)->layer == source + layerOffset) {
        // Reports the span that was hit, which findFreeOffset needs to work out how far this part
        // of the block must shift. Without a collision bounds is left alone.
        bounds = b;
        return it->get();
      }
    }
  }
  return nullptr;
}

// Looks for the offset nearest to total at which the block fits, hopping over obstacles to the
// left and to the right separately. Returns false and leaves result untouched when neither
// direction has room.
bool EditLayerObjectControl::findFreeOffset(int32_t layerOffset, int64_t total, int64_t& result) const {
  const Edit::Scene* s = currentScene();
  // Hops to the left may neither put the earliest start before frame 0 nor take the block wholly
  // off the left of the view; rightBound does the same for the right. Both limit only the hops: a
  // total that fits at once is accepted as it is.
  const int64_t leftBound = std::max<int64_t>(-static_cast<int64_t>(drag_.earliestStart),
                                              static_cast<int64_t>(s->displayFrame) - drag_.latestEnd);
  const int64_t rightBound = static_cast<int64_t>(s->displayFrame) + owner_.visibleFrames() - drag_.earliestStart;
  LayerBounds b;
  bool leftFound = false, rightFound = false;
  int64_t left = total, right = total;
  for (;;) {
    const Edit::Object* obstacle = findCollision(layerOffset, left, b);
    if (!obstacle) {
      leftFound = true;
      break;
    }
    // Puts the span's end just before the obstacle. For a span 0..9, total 20 and an obstacle on
    // 25..34, this gives 15, and the right-hand search gives 35; 15 is nearer and wins.
    const int64_t next = static_cast<int64_t>(obstacle->start) - 1 - b.end;
    // Each hop must make progress to the left, which guarantees that the loop ends.
    if (next >= left || next < leftBound) break;
    left = next;
  }
  for (;;) {
    const Edit::Object* obstacle = findCollision(layerOffset, right, b);
    if (!obstacle) {
      rightFound = true;
      break;
    }
    const int64_t next = static_cast<int64_t>(obstacle->end) + 1 - b.start;
    if (next <= right || next > rightBound) break;
    right = next;
  }
  if (leftFound && rightFound) {
    // At equal distance the right side wins.
    result = total - left < right - total ? left : right;
  } else if (leftFound || rightFound) {
    result = leftFound ? left : right;
  }
  return leftFound || rightFound;
}

// Moves the selection by up to dy rows and dx frames and returns what was really applied, which
// may differ from the request in both.
std::pair<int32_t, int32_t> EditLayerObjectControl::moveSelection(int32_t dy, int32_t dx) {
  Edit::Scene* s = currentScene();
  if (!s || s->selection.objects.empty() || (dy == 0 && dx == 0)) return {0, 0};
  // The bounds are those of the press; what moved since is added.
  const int32_t low = drag_.lowLayer + drag_.movedLayers, high = drag_.highLayer + drag_.movedLayers;
  const int32_t lastLayer = std::min(owner_.layerScrollMaximum(), Edit::Scene::kLayerLimit) - 1;
  // Keeps the block's top row at 0 or more and its bottom row within the last layer; the max with
  // 0 keeps the range valid when the block already reaches beyond it.
  dy = std::clamp(dy, -low, std::max(lastLayer - high, 0));
  const int64_t earliest = static_cast<int64_t>(drag_.earliestStart) + drag_.movedFrames;
  if (dx < 0) dx = static_cast<int32_t>(std::max<int64_t>(dx, -earliest));
  int64_t total = 0;
  bool fits = false;
  // Tries the wanted row first, then rows ever closer to the present one: a dy of 3 tries 3, 2, 1
  // and 0. Row 0 is the last attempt, so a blocked vertical move can still end as a horizontal
  // one.
  for (int32_t step = dy;; step += step > 0 ? -1 : 1) {
    if (findFreeOffset(drag_.movedLayers + step, static_cast<int64_t>(drag_.movedFrames) + dx, total)) {
      dy = step;
      fits = true;
      break;
    }
    if (step == 0) break;
  }
  if (!fits) {
    owner_.setScrollPosition(s->displayLayer, s->displayFrame);
    return {0, 0};
  }
  // total counts from the press, the objects from where they are now. With 5 frames already moved
  // and a total of 12, dx becomes 7.
  dx = clampToInt(total - drag_.movedFrames);
  if (dy == 0 && dx == 0) return {0, 0};
  const int32_t lastFrame = s->lastFrame;
  bool oneLayer = dy == 0 && drag_.sourceLayers.size() == 1 && !s->selection.hasLayerRange;
  {
    // The braces end this scope before lastFrame is compared below, so the comparison sees the
    // scene after the edit has closed.
    Edit::UpdateSection scope = editService->beginEdit();
    scope.relayout = true;
    scope.resetSectionGauge = true;
    scope.updateTimeSetting = true;
    for (const auto& o : s->selection.objects) {
      if (dy != 0) {
        // Must come before the layer changes, since markMoved below flags only the row the object
        // arrives in.
        if (o->layerRange) s->layers[static_cast<size_t>(o->layer)]->rangesDirty = true;
        s->moveObjectToLayer(o, o->layer + dy);
      }
      o->start += dx;
      o->end += dx;
      markMoved(*o);
    }
  }
  // Keeps the running sums in step with the objects; the next call adds them to the bounds of the
  // press.
  drag_.movedLayers += dy;
  drag_.movedFrames += dx;
  oneLayer = oneLayer && s->lastFrame == lastFrame;
  refreshAfterEdit(oneLayer ? s->selection.objects.front()->layer : -1);
  return {dy, dx};
}

// ---- edges ----

int32_t EditLayerObjectControl::moveStartEdges(int32_t d) { return moveEdges(true, d); }

int32_t EditLayerObjectControl::moveEndEdges(int32_t d) { return moveEdges(false, d); }

// Moves the chosen edge of the selection to one common frame and returns the step the reference,
// the first selected object, achieved. Objects flagged moveWithRelated are neighbours instead:
// their opposite edge follows so that the two stay adjacent.
int32_t EditLayerObjectControl::moveEdges(bool startEdge, int32_t d) {
  Edit::Scene* s = currentScene();
  if (!s || s->selection.objects.empty()) return 0;
  const std::vector<std::shared_ptr<Edit::Object>>& selection = s->selection.objects;
  const Edit::Object& reference = *selection.front();
  const auto edgeOf = [startEdge](const Edit::Object& o) { return startEdge ? o.start : o.end; };
  const auto ownClamp = [&](const Edit::Object& o, int32_t step) {
    return startEdge ? startClamp(o, step) : endClamp(o, step);
  };
  const auto facingClamp = [&](const Edit::Object& o, int32_t step) {
    return startEdge ? endClamp(o, step) : startClamp(o, step);
  };
  // A start moves with its points keeping their frames.
  const auto moveEdge = [](Edit::Object& o, bool start, int32_t step) {
    if (!start) {
      o.end += step;
      return;
    }
    o.start += step;
    // Offsets count from the start, so they shrink by what the start gains: start 100 with offset
    // 20 and a step of 5 gives 105 and 15, still frame 120.
    for (int32_t& offset : o.sectionOffsets) offset -= step;
  };
  // Growing: towards the neighbour on the dragged side.
  const auto growing = [startEdge](int32_t step) { return startEdge ? step < 0 : step > 0; };
  const auto shrinking = [startEdge](int32_t step) { return startEdge ? step > 0 : step < 0; };
  // Copied before anything moves, because the targets below are all measured from the old edge.
  const int32_t edge = edgeOf(reference);
  // The neighbours' facing edge lies one frame outside the dragged one.
  const int32_t outside = startEdge ? -1 : 1;
  // The second selected object on the same row has to give way here, so the room is what it can
  // yield, not the gap up to it.
  if (growing(d) && selection.size() > 1 && selection[1]->layer == reference.layer) {
    d = facingClamp(*selection[1], d);
  } else {
    d = ownClamp(reference, d);
  }
  if (d == 0) return 0;
  const bool shift = keyDown(Platform::VirtualKey::Shift);
  const int32_t lastFrame = s->lastFrame;
  {
    Edit::UpdateSection scope = editService->beginEdit();
    scope.relayout = true;
    scope.resetSectionGauge = true;
    scope.updateTimeSetting = true;
    bool first = true;
    const auto neighboursFollow = [&] {
      for (const auto& o : selection) {
        if (!o->moveWithRelated) continue;
        const int32_t facing = startEdge ? o->end : o->start;
        moveEdge(*o, !startEdge, facingClamp(*o, edge + outside + d - facing));
        // The first neighbour may be clamped short; its real step becomes d, so the dragged edges
        // stop next to it.
        if (first) d = (startEdge ? o->end : o->start) - edge - outside;
        first = false;
        markMoved(*o);
      }
    };
    // The order matters as each clamp looks at the current neighbours. When growing, the
    // neighbours must withdraw first or the dragged edge would be stopped by them; when shrinking,
    // they can follow only after the edge has left.
    if (growing(d)) neighboursFollow();
    first = true;
    for (const auto& o : selection) {
      if (o->moveWithRelated) continue;
      // Measured to the common target, so edges that differ at first line up. With reference end
      // 99, another end 95 and d = 5, the second one steps 9 to reach 104.
      int32_t step = edge + d - edgeOf(*o);
      // With Shift the whole object slides and keeps its length, so only the side it moves towards
      // is clamped.
      if (shift) {
        step = step < 0 ? startClamp(*o, step) : endClamp(*o, step);
        o->start += step;
        o->end += step;
      } else {
        moveEdge(*o, startEdge, ownClamp(*o, step));
      }
      if (first && o.get() == &reference) d = edgeOf(*o) - edge;
      first = false;
      markMoved(*o);
    }
    if (shrinking(d)) {
      // The edge is already set, so the neighbours must no longer alter d.
      first = false;
      neighboursFollow();
    }
  }
  // With Shift a start step moves the end too: the scene's end may change either way.
  const bool oneLayer = selection.size() == 1 && !reference.layerRange && s->lastFrame == lastFrame;
  refreshAfterEdit(oneLayer ? reference.layer : -1);
  showDragTimeTip();
  return d;
}

// ---- section points ----

void EditLayerObjectControl::moveLayerObjectSectionFrame(const Edit::Object& o, bool shift, int32_t k,
                                                         int32_t& d) const {
  // Only limits d and changes no object. Section numbers start at 1, so point k is stored at
  // offset k - 1.
  const int32_t n = static_cast<int32_t>(o.sectionOffsets.size());
  if (k < 1 || k > n) {
    System::Log::warn("Component::EditLayerObjectControl::moveLayerObjectSectionFrame",
                      "invalid section number.(move point)");
    d = 0;
    return;
  }
  const std::vector<int32_t>& offsets = o.sectionOffsets;
  const int64_t point = offsets[static_cast<size_t>(k - 1)];
  // A point stays at least one frame away from the points beside it, the start and the end. With
  // offsets 10, 20, 30 and k = 2 the step may run from -9 to 9.
  int64_t lower = (k == 1 ? 1 : offsets[static_cast<size_t>(k - 2)] + 1) - point;
  int64_t upper = (k < n ? offsets[static_cast<size_t>(k)] : static_cast<int64_t>(o.end) - o.start) - point - 1;
  // With Shift everything on the pressed side of the point moves along, so on that side the
  // neighbouring object, or frame 0, is the limit. On the other side the next point still is.
  if (shift) {
    const Neighbours around = neighboursOf(o);
    if (drag_.pressedRightOfPoint) {
      upper = around.after ? static_cast<int64_t>(around.after->start) - 1 - o.end : kNoNextObject;
    } else {
      lower = around.before ? static_cast<int64_t>(around.before->end) + 1 - o.start : -static_cast<int64_t>(o.start);
    }
  }
  // std::clamp needs an ordered range; when there is no room at all the point stays put.
  if (upper < lower) upper = lower = 0;
  d = clampToInt(std::clamp<int64_t>(d, lower, upper));
}

int32_t EditLayerObjectControl::moveObjectSectionFrame(int32_t d) {
  Edit::Scene* s = currentScene();
  if (!s) return 0;
  const std::vector<std::shared_ptr<Edit::Object>>& selection = s->selection.objects;
  // sections runs parallel to the selection, one section number for each object, and is indexed
  // together with it below.
  if (drag_.sections.size() != selection.size() || selection.empty()) {
    System::Log::warn("Component::EditLayerObjectControl::moveObjectSectionFrame", "invalid section num.(move point)");
    return 0;
  }
  const bool shift = keyDown(Platform::VirtualKey::Shift);
  const Edit::Object& reference = *selection.front();
  // Taken before the edit, as the loop moves the reference itself first.
  const int64_t frame = reference.sectionStart(drag_.sections.front());
  moveLayerObjectSectionFrame(reference, shift, drag_.sections.front(), d);
  if (d == 0) return 0;
  const int32_t lastFrame = s->lastFrame;
  {
    Edit::UpdateSection scope = editService->beginEdit();
    // Without Shift only points inside the objects move and their start and end stay as they are.
    scope.relayout = shift;
    scope.resetSectionGauge = true;
    scope.updateTimeSetting = true;
    for (size_t i = 0; i < selection.size(); ++i) {
      Edit::Object& o = *selection[i];
      const int32_t k = drag_.sections[i];
      // Aims at the frame the reference point reaches. Each object is then held to its own limits,
      // so it may stop short of that frame.
      int32_t step = clampToInt(frame + d - o.sectionStart(k));
      moveLayerObjectSectionFrame(o, shift, k, step);
      if (step == 0) continue;
      std::vector<int32_t>& offsets = o.sectionOffsets;
      const auto index = static_cast<size_t>(k - 1);
      if (!shift) {
        offsets[index] += step;
      } else if (drag_.pressedRightOfPoint) {
        for (size_t j = index; j < offsets.size(); ++j) offsets[j] += step;
        o.end += step;
      } else {
        // Moving the start carries the point and those before it along, as their offsets are
        // unchanged. Later points lose the step and so keep their frames, as does the end.
        o.start += step;
        for (size_t j = index + 1; j < offsets.size(); ++j) offsets[j] -= step;
      }
      markMoved(o);
    }
  }
  const bool oneLayer = selection.size() == 1 && s->lastFrame == lastFrame && !reference.layerRange;
  refreshAfterEdit(oneLayer ? reference.layer : -1);
  showDragTimeTip();
  return d;
}

}  // namespace Component
