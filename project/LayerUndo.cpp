/*
 * Takes, compares and puts back the layer states kept for undo, for three kinds of change:
 * settings, position and presence in the scene. Each kind follows the same path: snapshot copies
 * from the layer, differs compares two copies, and restore raises flags on the update scope and
 * applies one copy. Settings are written straight into the layer, while the other two kinds act
 * through the scope's scene and change nothing when it has none.
 */
#include "project/LayerUndo.h"

#include <cmath>

#include "project/Layer.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit {

namespace {

bool floatChanged(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

// For the two kinds that change layer positions. The settings restore raises the same flags except
// relayout.
void markLayersChanged(UpdateSection& scope) {
  scope.relayout = true;
  scope.notifyObjectChanged = true;
  scope.notifyChanged = true;
  scope.updateTimeSetting = true;
}

}  // namespace

// The layer's number is left out, so restoring settings never moves the layer.
void LayerUndoUpdate::snapshot(Layer& layer, LayerUndoUpdate& value) {
  value.x = layer.x;
  value.y = layer.y;
  value.volume = layer.volume;
  value.balance = layer.balance;
  value.hide = layer.hide;
  value.lock = layer.lock;
  value.name = layer.name;
}

bool LayerUndoUpdate::differs(LayerUndoUpdate& before, LayerUndoUpdate& after) {
  return before.x != after.x || before.y != after.y || floatChanged(before.volume, after.volume) ||
         floatChanged(before.balance, after.balance) || before.hide != after.hide || before.lock != after.lock ||
         before.name != after.name;
}

void LayerUndoUpdate::restore(const LayerUndoUpdate& value, UpdateSection& scope, const std::shared_ptr<Layer>& layer) {
  scope.notifyObjectChanged = true;
  scope.notifyChanged = true;
  scope.updateTimeSetting = true;
  layer->x = value.x;
  layer->y = value.y;
  layer->volume = value.volume;
  layer->balance = value.balance;
  layer->hide = value.hide;
  layer->lock = value.lock;
  layer->name = value.name;
}

void LayerUndoMove::snapshot(Layer& layer, LayerUndoMove& value) { value.number = layer.number; }

bool LayerUndoMove::differs(LayerUndoMove& before, LayerUndoMove& after) { return before.number != after.number; }

void LayerUndoMove::restore(const LayerUndoMove& value, UpdateSection& scope, const std::shared_ptr<Layer>& layer) {
  markLayersChanged(scope);
  // The layer's present number is the source and the saved one the target: a layer moved from 2 to
  // 5 is undone by moveLayer(5, 2).
  if (scope.scene) scope.scene->moveLayer(layer->number, value.number);
}

void LayerUndoCreateDelete::snapshot(Layer& layer, LayerUndoCreateDelete& value) { value.number = layer.number; }

bool LayerUndoCreateDelete::differs(LayerUndoCreateDelete& before, LayerUndoCreateDelete& after) {
  return before.number != after.number;
}

void LayerUndoCreateDelete::restore(const LayerUndoCreateDelete& value, UpdateSection& scope,
                                    const std::shared_ptr<Layer>& layer) {
  markLayersChanged(scope);
  if (!scope.scene) return;
  // For a layer created at 3, the state before holds -1 and the state after holds 3, so undo
  // deletes it at its present number and redo inserts it at 3.
  if (value.number == -1) {
    scope.scene->deleteLayer(layer->number);
  } else {
    // The record gets its number back before it is handed to the scene.
    layer->number = value.number;
    scope.scene->insertLayer(value.number, layer);
  }
}

}  // namespace Edit
