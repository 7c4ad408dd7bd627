/*
 * Records parts of an object's state and puts them back for undo and redo. Each kind works through
 * the same three steps: snapshot fills a value from the object, differs compares the values from
 * before and after a change, and restore writes one of them back. Apart from the group kind,
 * restore also raises flags on the update scope for what has to be refreshed. Where the order or
 * the layer ranges of a layer may have become stale, it marks that layer's entry dirty instead of
 * repairing it on the spot.
 */
#include "project/ObjectUndo.h"

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit {

namespace {

// Gives null without a scene and for a layer outside the list, including the -1 of an object that
// is in no scene, so a restore can then skip marking the layer.
LayerEntry* entryOf(UpdateSection& scope, int32_t layer) {
  if (!scope.scene || layer < 0 || layer >= static_cast<int32_t>(scope.scene->layers.size())) return nullptr;
  return scope.scene->layers[layer].get();
}

void markEffectsChanged(UpdateSection& scope) {
  scope.resetSettingPanel = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.updateTextSetting = true;
}

}  // namespace

// ---- update ----

void ObjectUndoUpdate::snapshot(Object& object, ObjectUndoUpdate& value) {
  value.layer = object.layer;
  value.start = object.start;
  value.end = object.end;
  value.name = object.name;
  value.hasOffsets = !object.sectionOffsets.empty();
  if (value.hasOffsets) {
    value.sectionOffsets = object.sectionOffsets;
  } else {
    value.sectionOffsets.clear();
  }
}

// Also trims the two values, which is why they are not const. Equal lists are dropped as well:
// moving a point from {10, 20} to {10, 25} keeps both lists, while a mere rename keeps neither.
bool ObjectUndoUpdate::differs(ObjectUndoUpdate& before, ObjectUndoUpdate& after) {
  bool changed = false;
  if (before.hasOffsets && after.hasOffsets && before.sectionOffsets.size() == after.sectionOffsets.size() &&
      before.sectionOffsets != after.sectionOffsets) {
    changed = true;
  } else {
    for (ObjectUndoUpdate* value : {&before, &after}) {
      value->hasOffsets = false;
      value->sectionOffsets.clear();
      // Clearing alone would keep the capacity for as long as the undo record lives.
      value->sectionOffsets.shrink_to_fit();
    }
  }
  return changed || before.layer != after.layer || before.start != after.start || before.end != after.end ||
         before.name != after.name;
}

void ObjectUndoUpdate::restore(const ObjectUndoUpdate& value, UpdateSection& scope,
                               const std::shared_ptr<Object>& object) {
  scope.relayout = true;
  scope.resetSectionGauge = true;
  scope.updateTimeSetting = true;
  object->start = value.start;
  object->end = value.end;
  // This is the layer the object is on now, before any move below. Its start may just have
  // changed, so the layer's list may no longer be in order.
  if (LayerEntry* entry = entryOf(scope, object->layer)) {
    entry->orderDirty = true;
    if (object->layerRange) entry->rangesDirty = true;
  }
  if (object->layer != value.layer && scope.scene) scope.scene->moveObjectToLayer(object, value.layer);
  object->name = value.name;
  // Without recorded offsets the object keeps the points it has; they are not cleared.
  if (value.hasOffsets) object->setSectionOffsets(value.sectionOffsets);
}

// ---- create and delete ----

void ObjectUndoCreateDelete::snapshot(Object& object, ObjectUndoCreateDelete& value) { value.layer = object.layer; }

bool ObjectUndoCreateDelete::differs(ObjectUndoCreateDelete& before, ObjectUndoCreateDelete& after) {
  return before.layer != after.layer;
}

void ObjectUndoCreateDelete::restore(const ObjectUndoCreateDelete& value, UpdateSection& scope,
                                     const std::shared_ptr<Object>& object) {
  scope.relayout = true;
  if (!scope.scene) return;
  // An object created on layer 3 has -1 before and 3 after: undo detaches it and redo moves it
  // back to layer 3. For a deletion the two are the other way round.
  if (value.layer != -1) {
    scope.scene->moveObjectToLayer(object, value.layer);
  } else {
    scope.scene->detachObject(*object);
  }
}

// ---- section points ----

void ObjectUndoSection::snapshot(Object& object, ObjectUndoSection& value) {
  value.sectionOffsets = object.sectionOffsets;
}

bool ObjectUndoSection::differs(ObjectUndoSection& before, ObjectUndoSection& after) {
  return before.sectionOffsets != after.sectionOffsets;
}

void ObjectUndoSection::restore(const ObjectUndoSection& value, UpdateSection& scope,
                                const std::shared_ptr<Object>& object) {
  scope.resetSectionGauge = true;
  scope.updateTimeSetting = true;
  // Unlike the update kind, this hands over an empty list too, so undoing the first point leaves
  // the object with none.
  object->setSectionOffsets(value.sectionOffsets);
}

// ---- group ----

void ObjectUndoGroup::snapshot(Object& object, ObjectUndoGroup& value) { value.group = object.group; }

// Compares pointers, so two groups with the same members still count as different.
bool ObjectUndoGroup::differs(ObjectUndoGroup& before, ObjectUndoGroup& after) { return before.group != after.group; }

void ObjectUndoGroup::restore(const ObjectUndoGroup& value, UpdateSection&, const std::shared_ptr<Object>& object) {
  // The object leaves its present group first, so that it is never a member of two. The record
  // shares ownership of the group, which can therefore be joined again even after its last member
  // has left.
  object->leaveGroup();
  if (value.group) object->joinGroup(value.group);
}

// ---- effect chain ----

void ObjectUndoEffect::snapshot(Object& object, ObjectUndoEffect& value) {
  // Copies the pointers, not the effects. An edit inside an effect shows in both snapshots alike,
  // so only adding, removing, replacing or reordering effects makes a difference here.
  value.effects = object.effects;
  value.layerRange = object.layerRange;
}

bool ObjectUndoEffect::differs(ObjectUndoEffect& before, ObjectUndoEffect& after) {
  return before.effects != after.effects;
}

void ObjectUndoEffect::restore(const ObjectUndoEffect& value, UpdateSection& scope,
                               const std::shared_ptr<Object>& object) {
  markEffectsChanged(scope);
  // Must be read before the chain is replaced: when a restore takes the range effect away, only
  // the old flag tells that the layer's ranges need rebuilding.
  const bool rangeObject = object->layerRange || value.layerRange;
  object->effects = value.effects;
  object->layerRange = value.layerRange;
  // The layer-range records follow the first effect.
  if (LayerEntry* entry = entryOf(scope, object->layer); entry && rangeObject) {
    entry->rangesDirty = true;
    scope.relayout = true;
  }
}

// ---- flags ----

void ObjectUndoFlag::snapshot(Object& object, ObjectUndoFlag& value) {
  value.clipping = object.clipping;
  value.camera = object.camera;
  value.groupControl = object.groupControl;
}

bool ObjectUndoFlag::differs(ObjectUndoFlag& before, ObjectUndoFlag& after) {
  return before.clipping != after.clipping || before.camera != after.camera ||
         before.groupControl != after.groupControl;
}

void ObjectUndoFlag::restore(const ObjectUndoFlag& value, UpdateSection& scope, const std::shared_ptr<Object>& object) {
  markEffectsChanged(scope);
  object->clipping = value.clipping;
  object->camera = value.camera;
  object->groupControl = value.groupControl;
}

// ---- layer range ----

void ObjectUndoLayerRange::snapshot(Object& object, ObjectUndoLayerRange& value) {
  // An object without effects records 0, and restore leaves such an object's chain alone.
  value.value = object.effects.empty() ? 0 : object.effects[0]->getLayerRange().value;
}

bool ObjectUndoLayerRange::differs(ObjectUndoLayerRange& before, ObjectUndoLayerRange& after) {
  return before.value != after.value;
}

void ObjectUndoLayerRange::restore(const ObjectUndoLayerRange& value, UpdateSection& scope,
                                   const std::shared_ptr<Object>& object) {
  scope.relayout = true;
  markEffectsChanged(scope);
  if (LayerEntry* entry = entryOf(scope, object->layer)) entry->rangesDirty = true;
  // Writes to whichever effect is first now, so the chain must already be back in the state it had
  // when the value was recorded.
  if (!object->effects.empty()) object->effects[0]->getLayerRange().value = value.value;
}

}  // namespace Edit
