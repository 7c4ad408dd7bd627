// Delete, split, cut and trim of the command targets.
#include "project/EditCommandObjects.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "effect/EffectBase.h"
#include "foundation/EventService.h"
#include "foundation/Log.h"
#include "project/CommandHooks.h"
#include "project/EditCommand.h"
#include "project/EditCommandClipboard.h"
#include "project/EditService.h"
#include "project/GroupNumbering.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"

namespace Edit::EditCommand {

namespace {

using ObjectPtr = std::shared_ptr<Object>;

Undo::UndoService& undo() { return Undo::UndoService::get(); }

bool hasFrameRange(const Scene& scene) { return scene.rangeStart >= 0 && scene.rangeEnd >= 0; }

// The flags of the commands that take objects or frames away, then the undo group.
void beginRemoval(UpdateSection& scope) {
  scope.relayout = true;
  scope.resetSectionGauge = true;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
}

// The frame-range selection as cut points: m its first frame, o the first frame after it (which
// may lie past the largest frame).
struct CutPoints {
  int32_t m;
  int64_t o;
};

CutPoints cutPointsOf(const Scene& scene) { return {scene.rangeStart, static_cast<int64_t>(scene.rangeEnd) + 1}; }

// Tells a piece's media input which frames of its media the piece now plays.
void sendSplitEvent(UpdateSection& scope, const ObjectPtr& piece, const ObjectPtr& source) {
  Effect::EffectItemEvent event;
  event.kind = Effect::ItemEventKind::Split;
  event.splitSource = source;
  sendInputItemEvent(scope, piece, event);
}

struct Pieces {
  ObjectPtr left;
  ObjectPtr right;
};

// The two pieces of the source split at the frame (start < frame <= end), on its layer. Pieces of a
// split that fails leave the scene again, so that no unrecorded piece overlaps the source.
Pieces split(UpdateSection& scope, const ObjectPtr& source, int32_t frame) {
  Scene& scene = *scope.scene;
  Pieces pieces{scene.cloneObject(source->layer, 0, 0), scene.cloneObject(source->layer, 0, 0)};
  try {
    Object::splitAt(*source, frame, *pieces.left, *pieces.right);
    sendSplitEvent(scope, pieces.left, source);
    sendSplitEvent(scope, pieces.right, source);
  } catch (...) {
    scene.detachObject(*pieces.left);
    scene.detachObject(*pieces.right);
    throw;
  }
  return pieces;
}

// The three pieces of the target split at a and the rest at b (a < b); the rest (the right piece of
// the first split) is a piece of its own, which always leaves the scene again.
struct ThreePieces {
  ObjectPtr before;
  ObjectPtr middle;
  ObjectPtr after;
  ObjectPtr rest;

  // The rest and the given pieces leave the scene.
  void drop(Scene& scene, std::initializer_list<ObjectPtr> pieces) const {
    for (const ObjectPtr& piece : pieces) scene.detachObject(*piece);
    scene.detachObject(*rest);
  }
};

ThreePieces splitTwice(UpdateSection& scope, const ObjectPtr& target, int32_t a, int32_t b) {
  const Pieces first = split(scope, target, a);
  try {
    // The second split's events name the rest as the split object.
    const Pieces second = split(scope, first.right, b);
    return ThreePieces{first.left, second.left, second.right, first.right};
  } catch (...) {
    scope.scene->detachObject(*first.left);
    scope.scene->detachObject(*first.right);
    throw;
  }
}

// The target goes; its delete record first.
void removeRecorded(Scene& scene, const ObjectPtr& target) {
  undo().pushObjectDelete(target);
  scene.detachObject(*target);
}

// A piece that stays in place of the target: its create record, the target's group, and the focus
// when the target had it and the piece is the one to take it.
void keepPiece(UpdateSection& scope, const ObjectPtr& target, const ObjectPtr& piece, bool takesFocus = true) {
  undo().pushObjectCreate(piece);
  if (target->group) {
    undo().pushObjectGroup(piece);
    piece->joinGroup(target->group);
  }
  if (takesFocus && scope.scene->focusObject() == target && scope.scene->focusObject() != piece) {
    scope.scene->setFocusObject(piece);
    scope.notifyFocusObject = true;
  }
}

ObjectList& clipboard() { return EditService::get().objectClipboard; }

// The frame-range selection goes, and the timeline and list 2 hear of it.
void clearFrameRange(Scene& scene) {
  if (scene.rangeStart == -1 && scene.rangeEnd == -1) return;
  scene.rangeStart = -1;
  scene.rangeEnd = -1;
  if (const auto& repaint = CommandHooks::instance().repaintTimeGauge) repaint();
  if (Event::EventService* events = Event::EventService::instance()) events->frameSelectionListeners.fire(-1, -1);
}

// Whether the object spans the frame as a cut point: start < frame <= end.
bool spans(const Object& object, int64_t frame) { return object.start < frame && frame <= object.end; }

}  // namespace

void deleteObject() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::deleteObject", "delete object num=%d", static_cast<int>(targets.size()));
  UpdateSection scope = service.beginEdit();
  scope.relayout = true;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
  for (const ObjectPtr& target : targets) removeRecorded(*scope.scene, target);
  scope.scene->selection.clear();
}

void splitObject(int32_t frame) {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::splitObject", "split object num=%d frame=%d", static_cast<int>(targets.size()),
                    frame);
  UpdateSection scope = service.beginEdit();
  Scene& scene = *scope.scene;
  scope.relayout = true;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
  GroupNumbering leftGroups;
  GroupNumbering rightGroups;
  for (const ObjectPtr& target : targets) {
    if (!spans(*target, frame)) continue;
    const Pieces pieces = split(scope, target, frame);
    undo().pushObjectCreate(pieces.left);
    undo().pushObjectCreate(pieces.right);
    if (target->group) {
      // The left pieces of one group's members form one new group, the right pieces another.
      undo().pushObjectGroup(pieces.left);
      pieces.left->joinGroup(leftGroups.groupOf(leftGroups.numberOf(*target->group)));
      undo().pushObjectGroup(pieces.right);
      pieces.right->joinGroup(rightGroups.groupOf(rightGroups.numberOf(*target->group)));
    }
    removeRecorded(scene, target);
    if (scene.focusObject() == target && scene.focusObject() != pieces.right) {
      scene.setFocusObject(pieces.right);
      scope.notifyFocusObject = true;
    }
  }
  scene.selection.clear();
}

void cutObject(bool closeGaps) {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  if (hasFrameRange(*service.currentScene)) {
    System::Log::info("Edit::EditCommand::cutObject", "cut range object num=%d", static_cast<int>(targets.size()));
    cutObjectRange(closeGaps);
    return;
  }
  System::Log::info("Edit::EditCommand::cutObject", "cut object num=%d", static_cast<int>(targets.size()));
  copyObject();
  UpdateSection scope = service.beginEdit();
  beginRemoval(scope);
  for (const ObjectPtr& target : targets) removeRecorded(*scope.scene, target);
  // The copies keep the frames the targets had.
  if (closeGaps) scope.removeObjectFrameRanges(clipboard().objects);
  scope.scene->selection.clear();
}

void cutSelectedRange(bool closeGaps) {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  Scene& scene = *service.currentScene;
  if (!hasFrameRange(scene)) return;
  for (int32_t i = 0; i <= scene.lastLayer; ++i) {
    const LayerEntry& entry = scene.layerEntry(i);
    for (const ObjectPtr& object : entry.objects) {
      if (object->start > scene.rangeEnd) break;
      if (object->end >= scene.rangeStart) scene.selection.add(scene, object);
    }
  }
  cutObject(closeGaps);
}

void cutObjectRange(bool closeGaps) {
  EditService& service = EditService::get();
  if (!service.currentScene || !hasFrameRange(*service.currentScene)) return;
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  clipboard().clear();
  UpdateSection scope = service.beginEdit();
  Scene& scene = *scope.scene;
  beginRemoval(scope);
  const auto [m, o] = cutPointsOf(scene);
  for (const ObjectPtr& target : targets) {
    const bool spansStart = spans(*target, m);
    const bool spansEnd = spans(*target, o);
    // o lies inside the target whenever it spans it, so it fits a frame there.
    if (spansStart && spansEnd) {
      cutOutRange(scope, target, m, static_cast<int32_t>(o));
    } else if (spansStart) {
      keepBefore(scope, target, m);
    } else if (spansEnd) {
      keepFrom(scope, target, static_cast<int32_t>(o));
    } else if (m <= target->start && target->end < o) {
      clipboard().addCopy(*target);
      removeRecorded(scene, target);
    }
  }
  scene.selection.clear();
  if (!closeGaps) return;
  scope.removeObjectFrameRanges(clipboard().objects);
  if (scene.cursorFrame > m) {
    // Limited by the extents before the gaps closed, as the removal's relayout left them.
    const int64_t moved = scene.cursorFrame > o ? scene.cursorFrame - (o - m) : m;
    scene.cursorFrame = static_cast<int32_t>(std::clamp<int64_t>(moved, 0, std::max(scene.lastFrame, 0)));
    scope.notifyCursorFrame = true;
  }
  clearFrameRange(scene);
}

void trimObject() {
  EditService& service = EditService::get();
  if (!service.currentScene || !hasFrameRange(*service.currentScene)) return;
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::trimObject", "clip object num=%d", static_cast<int>(targets.size()));
  clipboard().clear();
  UpdateSection scope = service.beginEdit();
  Scene& scene = *scope.scene;
  beginRemoval(scope);
  const auto [m, o] = cutPointsOf(scene);
  // Where each target began: the part that stays moves back there.
  std::vector<std::tuple<int32_t, int32_t, int32_t>> notes;
  for (const ObjectPtr& target : targets) {
    const bool spansStart = spans(*target, m);
    const bool spansEnd = spans(*target, o);
    if (spansStart) notes.emplace_back(target->layer, target->start, target->end);
    if (spansStart && spansEnd) {
      keepRange(scope, target, m, static_cast<int32_t>(o));
    } else if (spansStart) {
      keepFrom(scope, target, m);
    } else if (spansEnd) {
      keepBefore(scope, target, static_cast<int32_t>(o));
    }
  }
  scene.selection.clear();
  scene.relayoutObjects();
  for (const auto& [layer, start, end] : notes) {
    const ObjectPtr kept = scene.layerEntry(layer).findNearestObject(start, end);
    if (!kept) continue;
    undo().pushObjectUpdate(kept);
    const int64_t shift = static_cast<int64_t>(start) - kept->start;
    kept->start = static_cast<int32_t>(kept->start + shift);
    kept->end = static_cast<int32_t>(kept->end + shift);
    LayerEntry& entry = *scene.layers[layer];
    entry.orderDirty = true;
    if (kept->layerRange) entry.rangesDirty = true;
  }
  clearFrameRange(scene);
}

void keepBefore(UpdateSection& scope, const ObjectPtr& target, int32_t a) {
  const Pieces pieces = split(scope, target, a);
  keepPiece(scope, target, pieces.left);
  clipboard().addCopy(*pieces.right);
  removeRecorded(*scope.scene, target);
  scope.scene->detachObject(*pieces.right);
}

void keepFrom(UpdateSection& scope, const ObjectPtr& target, int32_t a) {
  const Pieces pieces = split(scope, target, a);
  keepPiece(scope, target, pieces.right);
  clipboard().addCopy(*pieces.left);
  removeRecorded(*scope.scene, target);
  scope.scene->detachObject(*pieces.left);
}

void cutOutRange(UpdateSection& scope, const ObjectPtr& target, int32_t a, int32_t b) {
  const ThreePieces pieces = splitTwice(scope, target, a, b);
  keepPiece(scope, target, pieces.before, false);
  keepPiece(scope, target, pieces.after);
  clipboard().addCopy(*pieces.middle);
  removeRecorded(*scope.scene, target);
  pieces.drop(*scope.scene, {pieces.middle});
}

void keepRange(UpdateSection& scope, const ObjectPtr& target, int32_t a, int32_t b) {
  const ThreePieces pieces = splitTwice(scope, target, a, b);
  keepPiece(scope, target, pieces.middle);
  clipboard().addCopy(*pieces.before);
  clipboard().addCopy(*pieces.after);
  removeRecorded(*scope.scene, target);
  pieces.drop(*scope.scene, {pieces.before, pieces.after});
}

}  // namespace Edit::EditCommand
