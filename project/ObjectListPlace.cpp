// Placing the copies of an object list in the current scene.
#include <limits>

#include "foundation/Exception.h"
#include "project/EditService.h"
#include "project/GroupNumbering.h"
#include "project/Object.h"
#include "project/ObjectList.h"
#include "project/Scene.h"
#include "project/UndoService.h"

namespace Edit {

void ObjectList::place(int32_t layerOffset, int32_t frameOffset, bool focus) {
  // placeObjects raises only the focus notification on the scope. The other flags are raised here,
  // and a caller that passes its own scope has to choose them itself.
  UpdateSection scope = EditService::get().beginEdit();
  scope.relayout = true;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  placeObjects(scope, layerOffset, frameOffset, focus);
}

std::shared_ptr<Object> ObjectList::placeObjects(UpdateSection& scope, int32_t layerOffset, int32_t frameOffset,
                                                 bool focus) {
  // Refused before anything changes: no copy may land before frame 0, past the largest frame, above
  // the first layer or below the last one.
  for (const std::shared_ptr<Object>& copy : objects) {
    // The sums are 64-bit so that they cannot wrap: 2147483000 moved by 1000 is seen as too large.
    // Checking every copy first also keeps a refusal from leaving half of the list placed.
    const int64_t start = static_cast<int64_t>(copy->start) + frameOffset;
    const int64_t end = static_cast<int64_t>(copy->end) + frameOffset;
    if (start < 0 || end > std::numeric_limits<int32_t>::max() ||
        !Scene::isValidLayer(static_cast<int64_t>(copy->layer) + layerOffset)) {
      throw System::makeException("Edit::ObjectList::placeObjects", "invalid object range");
    }
  }
  scope.beginUndo();
  Undo::UndoService& undo = Undo::UndoService::get();
  Scene& scene = *scope.scene;
  // One numbering serves the whole call, so copies that refer to the same group join the same new
  // group.
  GroupNumbering numbering;
  std::shared_ptr<Object> first;
  for (const std::shared_ptr<Object>& copy : objects) {
    const int32_t layer = copy->layer + layerOffset;
    const std::shared_ptr<Object> placed = scene.cloneObject(layer, 0, 0);
    // The content copy carries no layer, frames or group, so these are set separately.
    copy->copyContentTo(*placed);
    placed->layer = layer;
    placed->start = copy->start + frameOffset;
    placed->end = copy->end + frameOffset;
    undo.pushObjectCreate(placed);
    if (copy->group) {
      // The group record is pushed before the join, while the object is still without a group.
      undo.pushObjectGroup(placed);
      placed->joinGroup(numbering.groupOf(numbering.numberOf(*copy->group)));
    }
    if (!first) {
      first = placed;
      if (focus && scene.focusObject() != placed) {
        scene.setFocusObject(placed);
        scope.notifyFocusObject = true;
      }
    }
  }
  // The copies stay for another placement, but getBounds must run again before the canPlace tests.
  layerExtents.clear();
  return first;
}

}  // namespace Edit
