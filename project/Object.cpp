/*
 * Edits one object's effect chain and its group membership. The two methods that fill in effect
 * values, replaceEffect and resetEffectToDefault, draw them from the object's EffectLookup and
 * finish with setSectionCount, so the filled items match sectionOffsets. joinGroup and leaveGroup
 * keep two links in step: the object's shared pointer to the group and the raw pointer to the
 * object in the group's members.
 */
#include "project/Object.h"

#include <algorithm>
#include <atomic>

#include "effect/EffectBase.h"
#include "project/Group.h"

namespace Edit {

namespace {
// Raised for every object made, on whatever thread reads a file.
std::atomic<uint64_t> g_lastSerial{0};
}  // namespace

Object::Object(EffectLookup* effectService) : EffectManager(effectService), serial(++g_lastSerial) {}

Object::~Object() { leaveGroup(); }

Object::EffectPtr Object::replaceEffect(const std::wstring& effectName, const Effect::EffectBase* before) {
  EffectLookup& registry = lookup();
  const Effect::EffectBase& definition = registry.findEffect(effectName);
  const bool wasEmpty = effects.empty();
  // Copied before setEffectByDefine changes the chain: only this copy can tell afterwards whether
  // the returned effect is a new instance or one that was already there.
  const EffectChain previous = effects;
  EffectPtr placed = setEffectByDefine(definition);
  const bool isNew = std::find(previous.begin(), previous.end(), placed) == previous.end();
  const int32_t sections = sectionCount();

  // An effect of the same definition that was already in place keeps its values.
  if (isNew && placed->kind != Effect::EffectKind::Output) {
    registry.applyDefaultValues(definition, *placed);
    // An input put into an empty chain can be followed at index 1 by an output. That output takes
    // the remembered values only when the names match, otherwise its own definition's defaults.
    if (wasEmpty && placed->kind == Effect::EffectKind::Input && effects.size() >= 2 &&
        effects[1]->kind == Effect::EffectKind::Output) {
      Effect::EffectBase& output = *effects[1];
      const Effect::EffectBase* remembered = registry.getDefaultOutput(definition);
      if (remembered && std::wstring_view(remembered->name) == output.name) {
        registry.copyItemData(output, *remembered);
      } else {
        registry.applyDefaultValues(registry.findEffect(output.name), output);
      }
      for (Effect::EffectItem* item : output.items) item->setSectionCount(sections);
    }
  }
  for (Effect::EffectItem* item : placed->items) item->setSectionCount(sections);
  if (before) placeAddedFilterEffect(placed.get(), before);
  return placed;
}

void Object::resetEffectToDefault(Object& object, Effect::EffectBase& effect) {
  EffectLookup& registry = object.lookup();
  const Effect::EffectBase* remembered = nullptr;
  if (effect.kind == Effect::EffectKind::Output && !object.effects.empty()) {
    const Effect::EffectBase& input = registry.findEffect(object.effects[0]->name);
    registry.loadDefaultEffectFile(input);
    remembered = registry.getDefaultOutput(input);
    if (remembered && std::wstring_view(remembered->name) != effect.name) remembered = nullptr;
  }
  if (remembered) {
    registry.copyItemData(effect, *remembered);
  } else {
    registry.applyDefaultValues(registry.findEffect(effect.name), effect);
  }
  const int32_t sections = object.sectionCount();
  for (Effect::EffectItem* item : effect.items) item->setSectionCount(sections);
}

void Object::removeEffect(const Effect::EffectBase* effect) {
  if (effects.empty() || !effect) return;
  if (effects[0].get() == effect) {
    // The chain must still begin with a filter afterwards.
    if (effects.size() < 2 || effect->kind != Effect::EffectKind::Filter ||
        effects[1]->kind != Effect::EffectKind::Filter)
      return;
    moveEffectDown(effect);
  }
  removeEffectsIf([effect](const EffectPtr& e) { return e.get() == effect; });
}

void Object::joinGroup(std::shared_ptr<Group> newGroup) {
  // Leaving first keeps the object out of two groups at once. newGroup is held by value, so
  // rejoining the current group works even if this object had the last other reference to it.
  leaveGroup();
  if (!newGroup) return;
  newGroup->members.insert(this);
  group = std::move(newGroup);
}

void Object::leaveGroup() {
  if (!group) return;
  // The erase must come before the reset, which may destroy the group.
  group->members.erase(this);
  group.reset();
}

}  // namespace Edit
