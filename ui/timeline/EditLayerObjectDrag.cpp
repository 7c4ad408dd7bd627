// The object area's presses: what a left or right press starts, each drag move, the keys during a
// press and how the press ends.
#include <algorithm>
#include <cmath>

#include "effect/EffectBase.h"
#include "foundation/Text.h"
#include "platform/window/Window.h"
#include "project/EditCommand.h"
#include "project/EditCommandObjects.h"
#include "project/EditCommandSections.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/EditLayerObjectControl.h"
#include "ui/timeline/TimeAxis.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

using Mouse = Window::WindowMouseService;
namespace VirtualKey = Platform::VirtualKey;

// The default keys of the Edit menu's "オブジェクトを分割" and "オブジェクトの中間点を削除".
constexpr int32_t kSplitObjectKey = 'S';
constexpr int32_t kDeleteSectionKey = Window::KeyCode::Shift | 'P';

}  // namespace

bool EditLayerObjectControl::keyDown(uint32_t key) const { return service && service->system().isKeyDown(key); }

void EditLayerObjectControl::notifySelection() { eventService->selectionListeners.fire(); }

// The first holder wins: while keyHoldTarget is set, a second call changes nothing, so a control
// that already holds a key is not displaced. Without a service nothing is registered.
void EditLayerObjectControl::holdCtrl() {
  if (!service || service->keyHoldTarget) return;
  service->keyHoldTarget = this;
  service->keyHoldKey = VirtualKey::Control;
}

// ---- left press ----

void EditLayerObjectControl::onLeftDown(int32_t x, int32_t y) {
  Edit::Scene* s = currentScene();
  if (!s || !service) return;
  // A negative coordinate leaves the hover as it was. The y < 0 branches further down rely on such
  // presses still arriving here.
  if (x >= 0 && y >= 0) updateHover(x, y);
  const bool ctrl = keyDown(VirtualKey::Control), alt = keyDown(VirtualKey::Menu);
  const bool shift = keyDown(VirtualKey::Shift), doubleClick = service->doubleClick;
  // A shared copy, since the selection, focus and paint calls below may replace hover_ while h is
  // still in use. An object with a negative layer counts as no object, so the press is handled as
  // one on empty space.
  std::shared_ptr<Edit::Object> h = hover_.object;
  if (h && h->layer < 0) h.reset();
  const int32_t part = hover_.part, point = hover_.index;

  if (!h) {
    // Ctrl on empty space opens a band of zero size at the press point. selectInBand adds to the
    // selection and removes nothing from it, so objects selected earlier stay selected.
    if (ctrl) {
      service->beginDrag(0, 0, &Mouse::CursorArrow);
      holdCtrl();
      beginDrag(BandSelect, x, y);
      drag_.bandX = x;
      drag_.bandY = y;
      drag_.bandLeft = drag_.bandRight = x;
      drag_.bandTop = drag_.bandBottom = y;
      drag_.bandWidth = drag_.bandHeight = 0;
    } else if (y < 0 && doubleClick && !shift && s->rangeStart >= 0) {
      // -1 in both fields means that no range is set. This branch begins no drag, so the double
      // click above the rows clears the range and leaves the frame cursor where it is.
      s->rangeStart = s->rangeEnd = -1;
      owner_.timeGauge.paint();
      eventService->frameSelectionListeners.fire(-1, -1);
    } else {
      service->beginDrag(0, 0, &Mouse::CursorArrow);
      // The drag begins before the cursor moves: beginDrag records the view and the frame under
      // the pointer, and moveCursorTo may scroll that view.
      beginDrag(MoveFrameCursor, x, y);
      moveCursorTo(x, y < 0 ? -1 : layerAt(y));
    }
    return;
  }
  // With Alt a press starts no drag and changes neither selection nor focus; a double click alone
  // has an effect.
  if (alt) {
    if (doubleClick) editService->selectSceneOfEffect(*h);
    return;
  }
  if (ctrl && doubleClick) {
    const Edit::LayerEntry& entry = s->layerEntry(h->layer);
    const std::vector<std::shared_ptr<Edit::Object>> row = entry.objects;
    for (const std::shared_ptr<Edit::Object>& o : row) {
      if (o->layer != h->layer) continue;
      // The pressed part picks the side of the row. With objects starting at 0, 100 and 200 and
      // the press on the one at 100, its start edge selects 0 and 100, its end edge selects 100
      // and 200, and the body or a section point selects all three.
      if ((part == StartEdge && o->start > h->start) || (part == EndEdge && o->start < h->start)) continue;
      s->selection.addWithGroup(*s, o);
    }
    if (!s->selection.objects.empty()) {
      holdCtrl();
      notifySelection();
    }
  } else if (!ctrl) {
    if (doubleClick && h == s->focusObject()) {
      editService->setFocusObject(nullptr);
    } else {
      const auto frame = static_cast<int32_t>(std::clamp<int64_t>(frameAt(x), INT32_MIN, INT32_MAX));
      const int32_t section = h->findSectionIndex(frame);
      // A double click focuses the object whatever the setting says. The section is recorded just
      // when h ended up as the focus object, so a single click with the setting off still switches
      // the section of an object that already had the focus.
      if (editService->SingleClickFocusLayerObject || doubleClick) editService->setFocusObject(h);
      if (h == s->focusObject()) editService->setFocusObjectSection(h, section);
    }
  }

  // Ctrl makes an edge or a section point act like the body, so a Ctrl press moves objects and
  // does not resize them.
  if (part == Body || ctrl) {
    service->beginDrag(0, 0, &Mouse::CursorArrow);
    // Runs before clickSelectObject so that h->selected still tells the state from before this
    // press. endPress deselects the selection's ctrlFocus when the press ends without a drag.
    if (ctrl && h->selected && !doubleClick) editService->setSelectionFocusByCtrl(h);
    editService->clickSelectObject(this, h, editService->ClickLayerObjectSelectGroup != 0);
    beginObjectDrag(MoveObjects, x, y);
    return;
  }
  // The prepare calls must come before beginObjectDrag, which takes the undo states, the bounds
  // and the edge frames from the selection they fill. An object added later would have no undo
  // state from this press.
  service->beginDrag(0, 0, &Mouse::CursorSizeWE);
  int32_t mode = MoveSectionPoints;
  if (part == StartEdge) {
    prepareEdgeDrag(h, true);
    mode = MoveStartEdges;
  } else if (part == EndEdge) {
    prepareEdgeDrag(h, false);
    mode = MoveEndEdges;
  } else {
    prepareSectionDrag(h, point);
  }
  beginObjectDrag(mode, x, y);
  // Repainted after the mode is set, because paintHoverTarget reads drag_.mode to draw the line at
  // the grabbed edge or point.
  drawLayer(h->layer);
}

void EditLayerObjectControl::moveCursorTo(int32_t x, int32_t layer) {
  Edit::Scene* s = currentScene();
  if (!s) return;
  auto f = static_cast<int32_t>(std::clamp<int64_t>(frameAt(x), 0, INT32_MAX));
  if (editService->CursorFrameMoveSnap) {
    // d goes in as the search radius and is then used as the offset to the snap target. A distance
    // equal to the radius is not taken: with a radius of 10 and f at 100, an offset of -9 gives
    // 91, while one of 10 leaves 100.
    int32_t d = snapRadius();
    if (snapFrame(f, d, false, false, false) && std::abs(d) < snapRadius()) f += d;
  }
  if (owner_.setScrollAndCursor(s->displayLayer, owner_.getAutoScrollFrame(x), f, layer)) {
    // Passes on the frame the scene holds after the call, not f, so the service and the scene
    // agree whatever setScrollAndCursor made of the value.
    editService->setCursorFrame(s->cursorFrame);
  }
}

// Chooses what an edge drag moves. An existing selection is taken as it is; otherwise h is
// selected, then the neighbour touching the dragged edge if the setting asks for it, then the
// members of h's group that share or touch that edge. moveWithRelated marks those that move by
// their opposite edge.
void EditLayerObjectControl::prepareEdgeDrag(const std::shared_ptr<Edit::Object>& h, bool startEdge) {
  Edit::Scene* s = currentScene();
  Edit::Selection& selection = s->selection;
  if (!selection.objects.empty()) {
    // The selection takes part as it is; a neighbour mark of an earlier drag must not move the
    // opposite edge of an object added to it since.
    for (const auto& o : selection.objects) o->moveWithRelated = false;
    return;
  }
  selection.add(*s, h);
  h->moveWithRelated = false;
  const bool related = editService->MoveStartEndWithRelatedObject != 0;
  const auto adjacent = [&](const Edit::Object& o) {
    // Ends are inclusive, so an object ending at 99 touches one starting at 100. The sum is made
    // in 64 bits because end + 1 would overflow at INT32_MAX.
    return startEdge ? static_cast<int64_t>(o.end) + 1 == h->start : o.start == static_cast<int64_t>(h->end) + 1;
  };
  if (related) {
    const Edit::LayerEntry& entry = s->layerEntry(h->layer);
    const Neighbours n = neighboursOf(*h);
    const Edit::Object* next = startEdge ? n.before : n.after;
    if (next && adjacent(*next) && !entry.layer->lock) {
      // neighboursOf gives a plain pointer, while the selection takes a shared one, so the row's
      // list is searched for the entry that owns the same object.
      for (const auto& o : entry.objects) {
        if (o.get() != next) continue;
        selection.add(*s, o);
        o->moveWithRelated = true;
      }
    }
  }
  if (h->group) {
    for (const std::shared_ptr<Edit::Object>& m : Edit::Object::collectGroupObjects(*h, *s)) {
      if (m == h) continue;
      if (startEdge ? m->start == h->start : m->end == h->end) {
        selection.add(*s, m);
        // The mark is set only if add really selected the member; one that was not taken keeps its
        // old mark.
        if (m->selected) m->moveWithRelated = false;
      } else if (related && adjacent(*m)) {
        selection.add(*s, m);
        if (m->selected) m->moveWithRelated = true;
      }
    }
  }
  if (!selection.objects.empty()) notifySelection();
}

void EditLayerObjectControl::prepareSectionDrag(const std::shared_ptr<Edit::Object>& h, int32_t point) {
  Edit::Scene* s = currentScene();
  Edit::Selection& selection = s->selection;
  // Works like prepareEdgeDrag: an existing selection is left alone. Otherwise drag_.sections gets
  // the point of h first and then one entry per added group member, in the order in which they
  // joined the selection.
  if (!selection.objects.empty()) return;
  drag_.sections.clear();
  selection.add(*s, h);
  drag_.sections.push_back(point);
  const int64_t f = h->sectionStart(point);
  if (h->group) {
    for (const std::shared_ptr<Edit::Object>& m : Edit::Object::collectGroupObjects(*h, *s)) {
      if (m == h || f < INT32_MIN || f > INT32_MAX) continue;
      const int32_t k = m->findSectionIndex(static_cast<int32_t>(f));
      // A member joins when one of its own points lies on exactly the same frame. With f at 150, a
      // member starting at 100 with an offset of 50 matches at k = 1, while an offset of 40 puts
      // its point at 140 and does not. k = 0 is the object's start and not a movable point.
      if (k > 0 && k <= static_cast<int32_t>(m->sectionOffsets.size()) && m->sectionStart(k) == f) {
        selection.add(*s, m);
        if (m->selected) drag_.sections.push_back(k);
      }
    }
  }
  if (!selection.objects.empty()) notifySelection();
}

// ---- right press ----

void EditLayerObjectControl::onRightDown(int32_t x, int32_t y) {
  if (!currentScene() || !service) return;
  // The press point is passed as the origin, so dragMove gets distances from the press for the
  // three right-button modes. The left drags pass 0, 0 and get positions in the area.
  service->beginDrag(x, y, &Mouse::CursorSizeAll);
  int32_t mode = ScrollView;
  if (keyDown(VirtualKey::Control)) mode = x < 0 ? RowHeight : ZoomView;
  beginDrag(mode, x, y);
}

// ---- drags ----

void EditLayerObjectControl::beginDrag(int32_t mode, int32_t x, int32_t y) {
  const Edit::Scene* s = currentScene();
  // Needs a current scene; the callers have checked for one. The press values stay fixed during
  // the drag, while appliedLayer and appliedFrame follow what the moves really achieved and are
  // the base of the next step.
  drag_.mode = mode;
  drag_.beginLayer = s->displayLayer;
  drag_.beginFrame = s->displayFrame;
  drag_.pressX = x;
  drag_.pressY = y;
  drag_.pressLayer = layerAt(y);
  drag_.pressFrame = static_cast<int32_t>(std::clamp<int64_t>(frameAt(x), INT32_MIN, INT32_MAX));
  drag_.appliedLayer = drag_.pressLayer;
  drag_.appliedFrame = drag_.pressFrame;
  drag_.movedLayers = drag_.movedFrames = 0;
  drag_.beginZoom = s->zoom.value;
  drag_.beginRowHeight = rowHeight_;
  drag_.moved = false;
  if (mode == MoveStartEdges || mode == MoveEndEdges || mode == MoveSectionPoints) showDragTimeTip();
}

void EditLayerObjectControl::beginObjectDrag(int32_t mode, int32_t x, int32_t y) {
  beginDrag(mode, x, y);
  const Edit::Scene* s = currentScene();
  if (mode < MoveObjects || mode > MoveSectionPoints) return;
  // The undo states are taken before anything moves. The group stays open over the whole drag, and
  // finishDrag commits it when undoGroup is set, so a drag is undone in one step.
  if (undoService) {
    undoService->beginGroup();
    drag_.undoGroup = true;
    for (const auto& o : s->selection.objects) undoService->pushObjectUpdate(o);
  }
  computeBounds();
  drag_.edgeFrames.clear();
  if (mode == MoveStartEdges || mode == MoveEndEdges) {
    // One frame per selected object, in the order of the selection: finishDrag pairs both lists by
    // index, and paintWaveform reads the first entry.
    for (const auto& o : s->selection.objects) drag_.edgeFrames.push_back(mode == MoveStartEdges ? o->start : o->end);
  } else if (mode == MoveSectionPoints && hover_.object) {
    drag_.pressedRightOfPoint = x >= xOf(hover_.object->sectionStart(hover_.index));
  }
  // A drag moves the selection only: the selection listeners repainted it at the press.
}

void EditLayerObjectControl::computeBounds() {
  const Edit::Scene* s = currentScene();
  // An empty selection empties sourceLayers and leaves the other bounds at their old values.
  // Objects at 10-50 and 80-120 on layer 2 and 0-30 on layer 4 give layers 2 to 4, frames 0 to
  // 120, and the entries 2: 10-120 and 4: 0-30.
  drag_.sourceLayers.clear();
  bool first = true;
  for (const auto& o : s->selection.objects) {
    if (first) {
      drag_.lowLayer = drag_.highLayer = o->layer;
      drag_.earliestStart = o->start;
      drag_.latestEnd = o->end;
      first = false;
    }
    drag_.lowLayer = std::min(drag_.lowLayer, o->layer);
    drag_.highLayer = std::max(drag_.highLayer, o->layer);
    drag_.earliestStart = std::min(drag_.earliestStart, o->start);
    drag_.latestEnd = std::max(drag_.latestEnd, o->end);
    auto [it, added] = drag_.sourceLayers.try_emplace(o->layer, LayerBounds{o->start, o->end});
    if (!added) {
      it->second.start = std::min(it->second.start, o->start);
      it->second.end = std::max(it->second.end, o->end);
    }
  }
}

void EditLayerObjectControl::onDragMove(int32_t x, int32_t y) {
  Edit::Scene* s = currentScene();
  if (!s || drag_.mode == None) return;
  // Set on any pointer move, even if no frame changes; endPress uses it to tell a drag from a
  // plain click.
  if (drag_.mode >= MoveObjects && drag_.mode <= MoveSectionPoints) drag_.moved = true;
  dragMove(x, y);
}

void EditLayerObjectControl::dragMove(int32_t x, int32_t y) {
  Edit::Scene* s = currentScene();
  const int32_t zoom = std::max(s->zoom.value, 1);
  const auto frameUnder = static_cast<int32_t>(std::clamp<int64_t>(frameAt(x), INT32_MIN, INT32_MAX));
  switch (drag_.mode) {
    case MoveObjects: dragObjects(x, y, frameUnder); return;
    case MoveStartEdges:
    case MoveEndEdges:
    case MoveSectionPoints: {
      // The step counts from the frame reached so far, and just the part really moved is added.
      // With appliedFrame at 100 and the pointer at 110, a move that achieves 6 leaves 106, and
      // the next event at 110 asks for the remaining 4.
      int32_t step = frameUnder - drag_.appliedFrame;
      snapDragDelta(step);
      if (drag_.mode == MoveStartEdges) {
        drag_.appliedFrame += moveStartEdges(step);
      } else if (drag_.mode == MoveEndEdges) {
        drag_.appliedFrame += moveEndEdges(step);
      } else {
        drag_.appliedFrame += moveObjectSectionFrame(step);
      }
      return;
    }
    case MoveFrameCursor: dragFrameCursor(x, frameUnder); return;
    case BandSelect: dragBand(x, y); return;
    case ScrollView: {
      // The content follows the hand: with rows 20 pixels high, 50 pixels down lowers the first
      // layer from 5 to 3. The outer max keeps the upper limit at 0 or more, as std::clamp is
      // undefined when it lies below the lower one.
      const int32_t layer = std::clamp(drag_.beginLayer - y / rowHeight_, 0,
                                       std::max(owner_.layerScrollMaximum() - owner_.visibleLayers(), 0));
      const int64_t frame =
          std::clamp<int64_t>(static_cast<int64_t>(drag_.beginFrame) - static_cast<int64_t>(x) * 10000 / zoom, 0,
                              std::max(owner_.frameScrollMaximum() - owner_.visibleFrames(), 0));
      owner_.setScrollPosition(layer, static_cast<int32_t>(frame));
      return;
    }
    case ZoomView: {
      // The zoom grows with the pointer's distance from the left border: a press at 200 dragged to
      // 300 gives 1.5 times the old value. Both distances are at least 1, which rules out a
      // division by zero and a negative zoom. RowHeight works the same way from the top.
      const int32_t px = drag_.pressX + x, p0 = drag_.pressX;
      const int64_t value = std::llround(static_cast<double>(drag_.beginZoom) * std::max(1, px) / std::max(1, p0));
      owner_.setZoomAtFrame(Edit::FrameZoom(static_cast<int32_t>(std::clamp<int64_t>(value, 1, INT32_MAX))),
                            drag_.beginFrame, true);
      return;
    }
    case RowHeight: {
      const int32_t py = drag_.pressY + y, p0 = drag_.pressY;
      const double height = static_cast<double>(std::max(1, py)) / std::max(1, p0) * drag_.beginRowHeight;
      owner_.setLayerHeight(static_cast<int32_t>(std::clamp<int64_t>(std::llround(height), 1, INT32_MAX)));
      return;
    }
    default: return;
  }
}

void EditLayerObjectControl::dragObjects(int32_t x, int32_t y, int32_t frameUnder) {
  Edit::Scene* s = currentScene();
  if (s->selection.objects.empty()) {
    if (service) service->requestedCursor = &Mouse::CursorNo;
    return;
  }
  int32_t dy = (y + rowOffset_) / rowHeight_ + s->displayLayer - drag_.appliedLayer;
  int32_t dx = frameUnder - drag_.appliedFrame;
  snapDragDelta(dx);
  if (keyDown(VirtualKey::Shift)) {
    // Only along the axis the pointer has gone further on since the press.
    const int32_t zoom = std::max(s->zoom.value, 1);
    const int64_t framePixels =
        std::llround(static_cast<double>(drag_.appliedFrame + dx - drag_.pressFrame) * zoom / 10000.0);
    const int64_t layerPixels = static_cast<int64_t>(drag_.appliedLayer + dy - drag_.pressLayer) * rowHeight_;
    // Compares the whole way since the press, in pixels. At 30 pixels sideways and 20 down, dy
    // takes the objects back to the pressed layer, undoing any layer step already applied; a tie
    // also keeps the frame direction.
    if (std::llabs(framePixels) < std::llabs(layerPixels)) {
      dx = drag_.pressFrame - drag_.appliedFrame;
    } else {
      dy = drag_.pressLayer - drag_.appliedLayer;
    }
  }
  // Scrolls after dx and dy are worked out, since both belong to the view the pointer position was
  // measured in.
  autoScrollLayers(x, y);
  const auto [movedLayers, movedFrames] = moveSelection(dy, dx);
  drag_.appliedLayer += movedLayers;
  drag_.appliedFrame += movedFrames;
}

void EditLayerObjectControl::dragFrameCursor(int32_t x, int32_t frameUnder) {
  Edit::Scene* s = currentScene();
  auto f = std::max(frameUnder, 0);
  if (editService->CursorFrameMoveSnap) {
    int32_t d = snapRadius();
    if (snapFrame(f, d, false, false, false) && std::abs(d) < snapRadius()) f += d;
  }
  if (f != s->cursorFrame && owner_.setScrollAndCursor(s->displayLayer, owner_.getAutoScrollFrame(x), f, -1)) {
    editService->setCursorFrame(s->cursorFrame);
  }
}

void EditLayerObjectControl::dragBand(int32_t x, int32_t y) {
  // Width and height keep their sign, while the four borders are put in order: a press at 100
  // dragged to 60 has width -40, left 60 and right 100.
  drag_.bandWidth = x - drag_.bandX;
  drag_.bandHeight = y - drag_.bandY;
  drag_.bandLeft = std::min(x, drag_.bandX);
  drag_.bandRight = std::max(x, drag_.bandX);
  drag_.bandTop = std::min(y, drag_.bandY);
  drag_.bandBottom = std::max(y, drag_.bandY);
  selectInBand();
}

void EditLayerObjectControl::autoScrollLayers(int32_t x, int32_t y) {
  Edit::Scene* s = currentScene();
  const int32_t rows = owner_.visibleLayers();
  const int32_t step =
      TimeAxis::autoScrollRows(y + rowOffset_, rowHeight_, rows, Setting::SettingService::get().DragAutoScrollRatio);
  const int32_t layer = std::clamp(s->displayLayer + step, 0, std::max(owner_.layerScrollMaximum() - rows, 0));
  owner_.setScrollPosition(layer, owner_.getAutoScrollFrame(x));
}

void EditLayerObjectControl::selectInBand() {
  Edit::Scene* s = currentScene();
  // Parts of the band outside the area are cut off. With rows of 20 pixels, first layer 3 and a
  // band from 25 to 65, layers 4 to 6 are searched.
  const int32_t firstLayer = s->displayLayer + std::max(0, drag_.bandTop) / rowHeight_;
  const int32_t lastLayer = s->displayLayer + std::min(drag_.bandBottom, controlRect.height) / rowHeight_;
  const int64_t a = frameAt(std::max(0, drag_.bandLeft)), b = frameAt(std::min(drag_.bandRight, controlRect.width));
  const int32_t layers = static_cast<int32_t>(s->layers.size());
  for (int32_t layer = std::max(firstLayer, 0); layer <= lastLayer && layer < layers; ++layer) {
    const Edit::LayerEntry& entry = s->layerEntry(layer);
    if (entry.layer->lock) continue;
    const int32_t from = static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
    // Relies on the row being sorted by time: the search enters at the first object reaching the
    // band and stops at the first one starting after it.
    for (auto it = entry.lowerBoundObjectEnd(from); it != entry.objects.end() && (*it)->start <= b; ++it) {
      if (!(*it)->selected && (*it)->layer == layer) s->selection.add(*s, *it);
    }
  }
  notifySelection();
}

// ---- keys ----

bool EditLayerObjectControl::onDragKey(uint32_t virtualKey) {
  Edit::Scene* s = currentScene();
  if (!s) return false;
  if (drag_.mode == MoveSectionPoints && hover_.object) {
    Window::ShortcutManager* shortcuts = Window::ShortcutManager::instance();
    const int32_t code = shortcuts ? shortcuts->findCommandId(virtualKey) : 0;
    if (code == kSplitObjectKey || code == kDeleteSectionKey) {
      // Object, point and frame are copied out first because releaseHover gives up hover_. The
      // drag is ended before the edit so that its undo group is committed and the split or
      // deletion does not fall into it.
      const std::shared_ptr<Edit::Object> object = hover_.object;
      const int32_t point = hover_.index;
      const auto frame = static_cast<int32_t>(object->sectionStart(point));
      onDragInterrupted();
      releaseHover();
      if (code == kSplitObjectKey) {
        Edit::EditCommand::splitObject(frame);
      } else {
        Edit::EditCommand::deleteSection(object, point);
      }
      return true;
    }
  }
  if (virtualKey != VirtualKey::Left && virtualKey != VirtualKey::Right) return false;
  if (drag_.mode < MoveObjects || drag_.mode > MoveSectionPoints) return false;
  // An arrow key moves by one frame without snapping. The result goes into appliedFrame like a
  // pointer step, so the next pointer move counts from there.
  const int32_t step = virtualKey == VirtualKey::Left ? -1 : 1;
  drag_.moved = true;
  switch (drag_.mode) {
    case MoveObjects: drag_.appliedFrame += moveSelection(0, step).second; break;
    case MoveStartEdges: drag_.appliedFrame += moveStartEdges(step); break;
    case MoveEndEdges: drag_.appliedFrame += moveEndEdges(step); break;
    default: drag_.appliedFrame += moveObjectSectionFrame(step); break;
  }
  return true;
}

// ---- the end of a press ----

void EditLayerObjectControl::onPressCancelled() {
  // For an object drag endPress has already called finishDrag. The second call resets the other
  // modes, and also covers a missing scene, where endPress returns early; repeated, it finds mode
  // None and no open undo group.
  endPress(true);
  finishDrag();
}

void EditLayerObjectControl::onDragInterrupted() {
  endPress(false);
  finishDrag();
}

void EditLayerObjectControl::onKeyHoldEnd() { endPress(true); }

void EditLayerObjectControl::endPress(bool endSelection) {
  Edit::Scene* s = currentScene();
  if (!s) return;
  bool bandCleared = false;
  if (drag_.mode == BandSelect || bandActive()) {
    bandCleared = bandActive();
    drag_.bandWidth = drag_.bandHeight = 0;
  }
  const bool objectDrag = drag_.mode >= MoveObjects && drag_.mode <= MoveSectionPoints;
  const bool started = objectDrag && (drag_.moved || (service && service->dragStarted));
  if (objectDrag) {
    // A Ctrl click on a selected object deselects it only here, at the end of the press, because
    // until then the press could still have become a drag of the whole selection.
    if (!started && s->selection.ctrlFocus) {
      s->selection.deselectObject(*s->selection.ctrlFocus);
      notifySelection();
    }
    finishDrag();
  }
  if (endSelection) editService->holdSelection(this);
  if (started) {
    eventService->objectListeners.fire(nullptr);
  } else if (bandCleared) {
    owner_.paint();
  }
}

void EditLayerObjectControl::finishDrag() {
  Edit::Scene* s = currentScene();
  const int32_t mode = drag_.mode;
  // The frames are matched to the objects by index, so no events are sent if the selection changed
  // its size since the press.
  if (s && (mode == MoveStartEdges || mode == MoveEndEdges) && !s->selection.objects.empty() &&
      drag_.edgeFrames.size() == s->selection.objects.size()) {
    // Copied: an effect's reaction may change the selection.
    const std::vector<std::shared_ptr<Edit::Object>> objects = s->selection.objects;
    const std::vector<int32_t> frames = drag_.edgeFrames;
    // The edit scope closes with this block, before the commit below, so the effects receive the
    // frame from before the drag while the drag's undo group is still open.
    Edit::UpdateSection scope = editService->beginEdit();
    for (size_t i = 0; i < objects.size(); ++i) {
      Effect::EffectItemEvent event;
      event.kind = mode == MoveStartEdges ? Effect::ItemEventKind::DragStart : Effect::ItemEventKind::DragEnd;
      event.value = frames[i];
      Edit::EditCommand::sendInputItemEvent(scope, objects[i], event);
    }
  }
  if (drag_.undoGroup) {
    // Cleared before the commit, so that a repeated call cannot commit twice.
    drag_.undoGroup = false;
    if (undoService) undoService->commit();
  }
  drag_.mode = None;
  drag_.sourceLayers.clear();
  drag_.edgeFrames.clear();
  drag_.sections.clear();
  drag_.movedLayers = drag_.movedFrames = 0;
  if (mode == MoveStartEdges || mode == MoveEndEdges || mode == MoveSectionPoints) Window::ToolTips::hide();
}

// ---- the time of a dragged edge ----

void EditLayerObjectControl::showDragTimeTip() {
  const Edit::Scene* s = currentScene();
  const Edit::Object* o = hover_.object.get();
  if (!s || !o || !owner_.ShowMoveObjectTime || hover_.part == Body || s->videoRate <= 0) return;
  int64_t b = o->start;
  if (hover_.part == SectionPoint) {
    b = o->sectionStart(hover_.index);
  } else if (hover_.part == EndEdge) {
    // An end edge shows the border after the last frame: an object covering 0 to 29 at 30 frames
    // per second reads as one second long. Seconds are frames times scale over rate, so 300 frames
    // at 30000/1001 are 10.01.
    b = static_cast<int64_t>(o->end) + 1;
  }
  const double rate = s->videoRate, scale = s->videoScale;
  wchar_t absolute[16];
  System::formatTime(absolute, static_cast<double>(b) * scale / rate);
  const std::wstring text = System::formatString(
      L"%ls ( %ls )", absolute, formatObjectLength(static_cast<double>(b - o->start) * scale / rate).c_str());
  // The tip sits 3 pixels below the object's row: with layer 4, first shown layer 2 and rows of 20
  // pixels, its top is 63 pixels down in the area.
  const Platform::Point screen = Platform::clientToScreen(
      window, {controlRect.left + xOf(b), controlRect.top + (o->layer - s->displayLayer + 1) * rowHeight_ + 3});
  Window::ToolTips::show(screen, text, 0);
}

}  // namespace Component
