#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Edit {

struct Group;
class Object;
class UpdateSection;

// The undo kinds of an object (see Undo::UndoItemTemplate): each is the snapshot value with its
// snapshot, comparison and restore.

// Layer, frames and name, and the section offsets when the object has any.
struct ObjectUndoUpdate {
  int32_t layer = -1;
  int32_t start = 0;
  int32_t end = 0;
  std::wstring name;
  bool hasOffsets = false;
  std::vector<int32_t> sectionOffsets;

  static void snapshot(Object& object, ObjectUndoUpdate& value);
  // Offsets count only when both snapshots hold the same number of them; otherwise both lists are
  // dropped (a change in the number of points is recorded by ObjectUndoSection).
  static bool differs(ObjectUndoUpdate& before, ObjectUndoUpdate& after);
  static void restore(const ObjectUndoUpdate& value, UpdateSection& scope, const std::shared_ptr<Object>& object);
};

// Whether the object is in the scene: its layer, -1 when it is not.
struct ObjectUndoCreateDelete {
  int32_t layer = -1;

  static void snapshot(Object& object, ObjectUndoCreateDelete& value);
  static bool differs(ObjectUndoCreateDelete& before, ObjectUndoCreateDelete& after);
  static void restore(const ObjectUndoCreateDelete& value, UpdateSection& scope, const std::shared_ptr<Object>& object);
};

struct ObjectUndoSection {
  std::vector<int32_t> sectionOffsets;

  static void snapshot(Object& object, ObjectUndoSection& value);
  static bool differs(ObjectUndoSection& before, ObjectUndoSection& after);
  static void restore(const ObjectUndoSection& value, UpdateSection& scope, const std::shared_ptr<Object>& object);
};

// The group by identity (none: no group).
struct ObjectUndoGroup {
  std::shared_ptr<Group> group;

  static void snapshot(Object& object, ObjectUndoGroup& value);
  static bool differs(ObjectUndoGroup& before, ObjectUndoGroup& after);
  static void restore(const ObjectUndoGroup& value, UpdateSection& scope, const std::shared_ptr<Object>& object);
};

// The effect chain as the instances themselves, which the record keeps alive, and whether its
// first effect acts on the layers below (which goes with the chain).
struct ObjectUndoEffect {
  std::vector<std::shared_ptr<Effect::EffectBase>> effects;
  bool layerRange = false;

  static void snapshot(Object& object, ObjectUndoEffect& value);
  static bool differs(ObjectUndoEffect& before, ObjectUndoEffect& after);
  static void restore(const ObjectUndoEffect& value, UpdateSection& scope, const std::shared_ptr<Object>& object);
};

// The after value starts with the flags' defaults and is replaced at commit.
struct ObjectUndoFlag {
  bool clipping = false;
  bool camera = true;
  bool groupControl = true;

  static void snapshot(Object& object, ObjectUndoFlag& value);
  static bool differs(ObjectUndoFlag& before, ObjectUndoFlag& after);
  static void restore(const ObjectUndoFlag& value, UpdateSection& scope, const std::shared_ptr<Object>& object);
};

// The value of the layer-range item of the object's first effect.
struct ObjectUndoLayerRange {
  int32_t value = 0;

  static void snapshot(Object& object, ObjectUndoLayerRange& value);
  static bool differs(ObjectUndoLayerRange& before, ObjectUndoLayerRange& after);
  static void restore(const ObjectUndoLayerRange& value, UpdateSection& scope, const std::shared_ptr<Object>& object);
};

}  // namespace Edit
