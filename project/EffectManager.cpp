/*
 * Builds and edits an object's effect chain, in which the first effect decides what may follow.
 * setEffectByDefine routes a definition by its kind to one of four setters, which test it against
 * the effects already there and place an instance made by newInstance. setInputEffect and
 * setDefaultOutputEffect both go through setOutputEffect to complete a media object, so they need
 * the lookup service installed. fitsMedia decides what may be added and keepsMedia what survives
 * pruning.
 */
#include "project/EffectManager.h"

#include <algorithm>
#include <cwchar>

#include "effect/EffectBase.h"
#include "foundation/Exception.h"
#include "project/EffectLookup.h"

namespace Edit {

namespace {

// The media tables compare media with menu classes, which share their numbers; class 5 marks a
// control effect another control effect may replace.
constexpr uint8_t kReplaceableControl = static_cast<uint8_t>(Effect::EffectMenuClass::SceneChange);

uint8_t code(Effect::EffectMedia media) { return static_cast<uint8_t>(media); }

// The media of the object an effect makes as its first effect; the class keeps it in its flag.
uint8_t objectMediaOf(const Effect::EffectBase& effect) { return static_cast<uint8_t>(effect.flag); }

// Definitions are compared by name because the chain holds instances, whose addresses differ from
// the registry's prototypes.
bool sameDefinition(const Effect::EffectBase& a, const Effect::EffectBase& b) {
  return std::wcscmp(a.name, b.name) == 0;
}

// Being noreturn, it lets functions that return a value end in a failure without a dummy return.
[[noreturn]] void fail(const char* place, const char* message) { throw System::makeException(place, message); }

}  // namespace

// m is the media of the effect to add, c the object media of the first effect. For c = 1 the
// values 0, 1 and 3 pass; for c = 3 everything but 4 and 5 passes; for c = 0 just 0 does.
bool EffectManager::fitsMedia(uint8_t m, uint8_t c) {
  return m != kReplaceableControl && (m == c || m == 0 || ((c == 1 || c == 2) && m == 3) || (c == 3 && m != 4));
}

// b is the effect's media and x the value it is held against. It is wider than fitsMedia: with x =
// 0 every b stays, while fitsMedia with c = 0 accepts 0 alone. An x of 5 keeps nothing.
bool EffectManager::keepsMedia(uint8_t b, uint8_t x) {
  // An effect for any media (0) stays wherever it fits: pruning must not take away a filter that
  // placing it just accepted.
  return x != kReplaceableControl &&
         (x == b || x == 0 || b == 0 || ((b == 1 || b == 2) && x == 3) || (b == 3 && x != 4));
}

bool EffectManager::isLayerRangeDefine(const Effect::EffectBase& d) {
  static constexpr const wchar_t* kControls[] = {L"グループ制御", L"カメラ制御", L"グループ制御(音声)",
                                                 L"時間制御(オブジェクト)"};
  // The kind is tested along with the name, so an effect of another kind that bears one of these
  // names does not count.
  if (d.kind == Effect::EffectKind::Input) return std::wcscmp(d.name, L"画像合成(オブジェクト)") == 0;
  if (d.kind != Effect::EffectKind::Control) return false;
  return std::any_of(std::begin(kControls), std::end(kControls),
                     [&](const wchar_t* name) { return std::wcscmp(d.name, name) == 0; });
}

// The new instance is bound to the prototype's resources before anyone else sees it.
EffectManager::EffectPtr EffectManager::newInstance(const Effect::EffectBase& definition) {
  EffectPtr effect = definition.create();
  effect->shareResource(definition);
  return effect;
}

EffectLookup& EffectManager::lookup() const {
  if (!effectService) fail("Effect::EffectService::findEffect", "not found effect.");
  return *effectService;
}

// The returned reference is a slot of the effects vector: the next insertion or removal may
// invalidate it, so copy the pointer to keep the effect.
EffectManager::EffectPtr& EffectManager::setEffectByDefine(const Effect::EffectBase& definition) {
  switch (definition.kind) {
    case Effect::EffectKind::Input: return setInputEffect(definition);
    case Effect::EffectKind::Output: return setOutputEffect(definition);
    case Effect::EffectKind::Filter: return setFilterEffect(definition);
    case Effect::EffectKind::Control: return setControlEffect(definition);
    default: fail("Edit::EffectManager::setEffectByDefine", "invalid effect type.");
  }
}

EffectManager::EffectPtr& EffectManager::setInputEffect(const Effect::EffectBase& definition) {
  constexpr const char* kPlace = "Edit::EffectManager::setInputEffect";
  if (effects.empty()) {
    // Saved because the flag is set before the output is known to exist; the catch block puts it
    // back.
    const bool previousRange = layerRange;
    layerRange = isLayerRangeDefine(definition);
    effects.push_back(newInstance(definition));
    try {
      setOutputEffect(lookup().getOutputEffect(definition));
    } catch (...) {
      // Without its output the input would make a broken media object.
      effects.clear();
      layerRange = previousRange;
      throw;
    }
    // Indexed afresh, since adding the output may have reallocated the vector.
    return effects[0];
  }
  if (effects[0]->kind != Effect::EffectKind::Input) fail(kPlace, "different effect type.");
  // The same definition again keeps the present instance, and with it the values the user has set.
  if (sameDefinition(*effects[0], definition)) return effects[0];
  const uint8_t c = objectMediaOf(*effects[0]);
  for (size_t i = 1; i < effects.size(); ++i) {
    if (!fitsMedia(code(effects[i]->media), c)) fail(kPlace, "different filter effect type.");
  }
  effects[0] = newInstance(definition);
  return effects[0];
}

EffectManager::EffectPtr& EffectManager::setOutputEffect(const Effect::EffectBase& definition) {
  constexpr const char* kPlace = "Edit::EffectManager::setOutputEffect";
  if (effects.empty()) {
    if (definition.media != Effect::EffectMedia::Video) fail(kPlace, "not exist input effect.");
    // An output on an empty chain brings its own input along. A null answer means the output names
    // none, and nothing has been added yet at that point.
    const Effect::EffectBase* input = lookup().getRequiredInput(definition);
    if (!input) fail(kPlace, "not exist input effect.");
    layerRange = isLayerRangeDefine(*input);
    effects.push_back(newInstance(*input));
  }
  if (effects[0]->kind != Effect::EffectKind::Input) fail(kPlace, "different effect type.");
  if (!fitsMedia(code(definition.media), objectMediaOf(*effects[0]))) fail(kPlace, "different effect type.");
  // Only the input is there, so the output becomes the second effect.
  if (effects.size() == 1) {
    effects.push_back(newInstance(definition));
    return effects.back();
  }
  if (effects[1]->kind != Effect::EffectKind::Output) {
    // A chain that lost its output gets it back in front of its filters; no filter is replaced.
    return *effects.insert(effects.begin() + 1, newInstance(definition));
  }
  // As with the input, an output of the same name keeps its instance. Otherwise the new one is
  // made before the slot is overwritten, so a throw leaves the old output in place.
  if (!sameDefinition(*effects[1], definition)) effects[1] = newInstance(definition);
  return effects[1];
}

EffectManager::EffectPtr& EffectManager::setFilterEffect(const Effect::EffectBase& definition) {
  // An empty chain takes a filter of any media: that filter becomes the first effect, and its flag
  // then governs the ones added after it.
  if (!effects.empty() && !fitsMedia(code(definition.media), objectMediaOf(*effects[0]))) {
    fail("Edit::EffectManager::setFilterEffect", "different effect type.");
  }
  effects.push_back(newInstance(definition));
  return effects.back();
}

EffectManager::EffectPtr& EffectManager::setControlEffect(const Effect::EffectBase& definition) {
  if (!effects.empty()) {
    // The whole chain is replaced, filters included, so this is allowed only when it starts with a
    // control effect of the replaceable class.
    if (effects[0]->kind != Effect::EffectKind::Control || objectMediaOf(*effects[0]) != kReplaceableControl) {
      fail("Edit::EffectManager::setControlEffect", "can not change control effect.");
    }
  }
  // Made before the chain is cleared: if creation throws, the old chain is still complete.
  EffectPtr effect = newInstance(definition);
  effects.clear();
  layerRange = isLayerRangeDefine(definition);
  effects.push_back(std::move(effect));
  return effects.back();
}

void EffectManager::setDefaultOutputEffect() {
  if (effects.empty()) return;
  const Effect::EffectBase* first = effects[0].get();
  const uint8_t x = objectMediaOf(*first);
  // Taken by value before pruning, because the output itself may be among the effects removed.
  // Without an output, y equals x and the second test adds nothing.
  const uint8_t y = effects.size() >= 2 && effects[1]->kind == Effect::EffectKind::Output ? code(effects[1]->media) : x;
  // An effect must suit both the first effect and the output. With x = 3 and y = 1, a filter of
  // media 2 passes against 3 but fails against 1, so it goes.
  removeEffectsIf([&](const EffectPtr& e) {
    return e.get() != first && !(keepsMedia(code(e->media), x) && keepsMedia(code(e->media), y));
  });
  if (first->kind == Effect::EffectKind::Input &&
      (effects.size() < 2 || effects[1]->kind != Effect::EffectKind::Output)) {
    EffectLookup& registry = lookup();
    // The output is looked up from the registry's prototype of the first effect, found by name,
    // not from the instance in the chain.
    setOutputEffect(registry.getOutputEffect(registry.findEffect(first->name)));
  }
}

void EffectManager::moveEffectUp(const Effect::EffectBase* effect) {
  const auto it = std::find_if(effects.begin(), effects.end(), [&](const EffectPtr& e) { return e.get() == effect; });
  // An effect that is not in the chain, or is already first, is left alone; this also keeps it - 1
  // within the vector.
  if (it == effects.end() || it == effects.begin()) return;
  if ((*it)->kind == Effect::EffectKind::Filter && (*(it - 1))->kind == Effect::EffectKind::Filter)
    std::iter_swap(it, it - 1);
}

void EffectManager::moveEffectDown(const Effect::EffectBase* effect) {
  const auto it = std::find_if(effects.begin(), effects.end(), [&](const EffectPtr& e) { return e.get() == effect; });
  if (it == effects.end() || it + 1 == effects.end()) return;
  if ((*it)->kind == Effect::EffectKind::Filter && (*(it + 1))->kind == Effect::EffectKind::Filter)
    std::iter_swap(it, it + 1);
}

void EffectManager::placeAddedFilterEffect(const Effect::EffectBase* added, const Effect::EffectBase* before) {
  // Works only on a filter that is still the last effect, so call it right after appending.
  if (!added || effects.empty() || effects.back().get() != added || added->kind != Effect::EffectKind::Filter) return;
  // Swaps the new filter forward one place at a time, which keeps the others in order. From input,
  // output, F1, F2, A with before = F1, A passes F2, then F1, and stops. If before is never met,
  // the output or control effect ends the walk, or the start of the chain in a filter object.
  for (size_t n = effects.size() - 1; n-- > 0;) {
    if (effects[n]->kind != Effect::EffectKind::Filter) break;
    const bool passed = effects[n].get() == before;
    std::swap(effects[n], effects[n + 1]);
    if (passed) break;
  }
}

void EffectManager::removeEffectsIf(const std::function<bool(const EffectPtr&)>& predicate) {
  std::erase_if(effects, predicate);
}

void EffectManager::copyEffectsTo(EffectManager& target) const {
  EffectLookup& registry = lookup();
  // Built aside first: a definition that is gone leaves the target untouched.
  EffectChain copies;
  copies.reserve(effects.size());
  for (const EffectPtr& source : effects) {
    // The definition is found by name in the registry, so the copy starts from the prototype and
    // then receives the source's values and flags.
    EffectPtr copy = newInstance(registry.findEffect(source->name));
    registry.copyItemData(*copy, *source);
    copy->disabled = source->disabled;
    copy->hidden = source->hidden;
    copy->locked = source->locked;
    copies.push_back(std::move(copy));
  }
  // From here on nothing looks up or creates effects; the target's previous chain is released.
  target.effects = std::move(copies);
  target.layerRange = layerRange;
}

// occurrence counts from 0 and runs on across effects: if two effects of that name each hold the
// label once, 1 gives the item of the second. A negative number finds nothing.
Effect::EffectItem* EffectManager::findItem(std::wstring_view label, std::wstring_view effectName,
                                            int32_t occurrence) const {
  constexpr uint8_t kFirstHiddenKind = 199;  // hidden integers, groups and buttons from here on
  for (const EffectPtr& effect : effects) {
    if (effectName != effect->name) continue;
    for (Effect::EffectItem* item : effect->items) {
      if (item->type >= kFirstHiddenKind || item->label != label) continue;
      if (occurrence == 0) return item;
      --occurrence;
    }
  }
  return nullptr;
}

EffectManager::EffectPtr EffectManager::findSharedEffect(const Effect::EffectBase* effect) const {
  if (!effect) return nullptr;
  const auto it = std::find_if(effects.begin(), effects.end(), [&](const EffectPtr& e) { return e.get() == effect; });
  return it == effects.end() ? nullptr : *it;
}

int32_t EffectManager::getObjectType() const {
  constexpr const char* kPlace = "Edit::EffectManager::getObjectType";
  if (effects.empty()) fail(kPlace, "not exist effect.");
  const Effect::EffectBase& first = *effects[0];
  const Effect::EffectBase* second = effects.size() > 1 ? effects[1].get() : nullptr;
  if (first.kind == Effect::EffectKind::Input) {
    // The output's media decides first. An input without one yields None here, so it is 2 if the
    // input itself is audio and 3 otherwise, even for a video input.
    const Effect::EffectMedia media = second ? second->media : Effect::EffectMedia::None;
    if (media == Effect::EffectMedia::Video) return 1;
    if (media == Effect::EffectMedia::Audio) return 2;
    return first.media == Effect::EffectMedia::Audio ? 2 : 3;
  }
  // Tested by name before the kind checks below, so that this effect gives 4 to 6 and not 7 to 10.
  // The effect after it decides the media, or its own media when it stands alone.
  if (std::wcscmp(first.name, L"フィルタオブジェクト") == 0) {
    const Effect::EffectMedia media = (second ? *second : first).media;
    if (media == Effect::EffectMedia::Video) return 4;
    if (media == Effect::EffectMedia::Audio) return 5;
    return 6;
  }
  if (first.kind == Effect::EffectKind::Filter) {
    if (first.media == Effect::EffectMedia::Video) return 7;
    if (first.media == Effect::EffectMedia::Audio) return 8;
    return 9;
  }
  if (first.kind == Effect::EffectKind::Control) return 10;
  // Reached, for example, when an output stands first.
  fail(kPlace, "illegal top effect.");
}

}  // namespace Edit
