/*
 * Keeps a scene's selection as a list plus a flag on each object, and answers questions about the
 * objects in it. Changes go through add, deselectObject and clear, which update list and flag
 * together. The effect queries share one walk that pairs effects by chain position and definition
 * name.
 */
#include "project/Selection.h"

#include <algorithm>
#include <string_view>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

namespace {

// Effects of one definition carry its name, the registry's key.
bool sameDefinition(const Effect::EffectBase& a, const Effect::EffectBase& b) {
  // Compares the text of the names, so two instances of one definition match.
  return std::wstring_view(a.name) == std::wstring_view(b.name);
}

}  // namespace

// The focus object counts only when nothing is selected; a selection without a match gives false.
// A focus object on layer -1 is not placed and is ignored.
bool Selection::anyObject(const Scene& scene, const std::function<bool(const Object&)>& predicate) const {
  if (!objects.empty()) {
    for (const ObjectPtr& o : objects) {
      if (predicate(*o)) return true;
    }
    return false;
  }
  const ObjectPtr& focus = scene.focusObject();
  return focus && focus->layer != -1 && predicate(*focus);
}

// An effect at index 2 is compared only with index 2 of the other chains, so a chain of two
// effects is skipped. An effect that is not in the object's own chain matches nothing.
template <typename Visit>
void Selection::forEachMatchingEffect(const Object& object, const Effect::EffectBase& effect, Visit visit) const {
  if (objects.empty()) return;
  const int32_t i = object.findEffectIndex([&effect](const EffectPtr& e) { return e.get() == &effect; });
  if (i < 0) return;
  for (const ObjectPtr& o : objects) {
    if (o.get() == &object || static_cast<int32_t>(o->effects.size()) <= i) continue;
    const EffectPtr& candidate = o->effects[i];
    if (sameDefinition(*candidate, effect)) visit(o, candidate);
  }
}

std::vector<Selection::EffectPtr> Selection::findSameEffects(const Object& object,
                                                             const Effect::EffectBase& effect) const {
  std::vector<EffectPtr> found;
  forEachMatchingEffect(object, effect, [&](const ObjectPtr&, const EffectPtr& e) { found.push_back(e); });
  return found;
}

Selection::SharedEffects Selection::findEffectsWithSameDefine(const Object& object,
                                                              const Effect::EffectBase& effect) const {
  SharedEffects found;
  forEachMatchingEffect(object, effect, [&](const ObjectPtr& o, const EffectPtr& e) { found.emplace_back(o, e); });
  return found;
}

Selection::SharedEffects Selection::findObjectsWithSameInput(const Object& object) const {
  SharedEffects found;
  if (objects.empty() || object.effects.empty()) return found;
  const Effect::EffectBase& input = *object.effects.front();
  for (const ObjectPtr& o : objects) {
    if (o.get() == &object || o->effects.empty()) continue;
    if (sameDefinition(*o->effects.front(), input)) found.emplace_back(o, nullptr);
  }
  return found;
}

// Testing the flag first keeps duplicates out of the list.
void Selection::add(const Scene& scene, const ObjectPtr& object) {
  if (object->selected || scene.layerEntry(object->layer).layer->lock) return;
  if (object->layerRange) hasLayerRange = true;
  maxLayer = std::max(maxLayer, object->layer);
  ctrlFocus = nullptr;
  object->selected = true;
  objects.push_back(object);
}

void Selection::deselectObject(Object& object) {
  if (!object.selected) return;
  ctrlFocus = nullptr;
  object.selected = false;
  // Runs after the flag is written, since the list may hold the last reference to the object.
  std::erase_if(objects, [&object](const ObjectPtr& o) { return o.get() == &object; });
}

// True does not promise a selection: add still refuses objects on locked layers.
bool Selection::addWithGroup(const Scene& scene, const ObjectPtr& object) {
  if (object->selected) return false;
  if (!object->group) {
    add(scene, object);
    return true;
  }
  for (const ObjectPtr& member : Object::collectGroupObjects(*object, scene)) add(scene, member);
  return true;
}

void Selection::clear() {
  if (objects.empty()) return;
  for (const ObjectPtr& o : objects) o->selected = false;
  objects.clear();
  ctrlFocus = nullptr;
  hasLayerRange = false;
  maxLayer = 0;
}

}  // namespace Edit
