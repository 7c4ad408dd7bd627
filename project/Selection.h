#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Edit {

class Object;
class Scene;

// The selected objects of a scene. An object is in `objects` exactly when its `selected` is set.
// The queries read the model and change nothing; add and addWithGroup notify nobody (callers that
// want the selection listeners to hear of it fire them).
// Threads: UI thread only, changed without a scope.
struct Selection {
  using ObjectPtr = std::shared_ptr<Object>;
  using EffectPtr = std::shared_ptr<Effect::EffectBase>;
  using SharedEffects = std::vector<std::pair<ObjectPtr, EffectPtr>>;

  // Whether the predicate holds for a selected object, or, with nothing selected, for the scene's
  // placed focus object.
  bool anyObject(const Scene& scene, const std::function<bool(const Object&)>& predicate) const;
  // The effects of the other selected objects that stand at the effect's place in their chains
  // and come from the same definition, in selection order.
  std::vector<EffectPtr> findSameEffects(const Object& object, const Effect::EffectBase& effect) const;
  // The same walk, giving each match with its object.
  SharedEffects findEffectsWithSameDefine(const Object& object, const Effect::EffectBase& effect) const;
  // The other selected objects whose first effect has the definition of the object's first effect,
  // each with an empty effect.
  SharedEffects findObjectsWithSameInput(const Object& object) const;
  // Selects the object unless it is selected already or its layer is locked.
  void add(const Scene& scene, const ObjectPtr& object);
  // Selects the object, or every member of its group found on the layers, each as add does. False
  // when the object was selected already.
  bool addWithGroup(const Scene& scene, const ObjectPtr& object);
  // Unselects everything, without notifying.
  void clear();
  // Unselects one selected object: its pending toggle goes and its entries leave the list (the
  // others keep their order). Nothing for an object that is not selected; notifies nobody.
  void deselectObject(Object& object);

  std::vector<ObjectPtr> objects;
  Object* ctrlFocus = nullptr;  // the selected object last clicked with Ctrl
  bool hasLayerRange = false;   // some selected object is a layer-range object
  int32_t maxLayer = 0;         // the largest layer selected since the selection was last cleared

 private:
  template <typename Visit>
  void forEachMatchingEffect(const Object& object, const Effect::EffectBase& effect, Visit visit) const;
};

}  // namespace Edit
