/*
 * Picks the object that renders at a layer and frame by narrowing in steps: a visible layer, an
 * object at the frame, an enabled effect, a fitting media. The two lookups share mediaFitsMode but
 * differ for filter objects: findActiveObject judges the first effect's media, getLayerObject that
 * of the first enabled effect, found by decidingEffect. A miss returns the shared empty slot, so
 * callers test the pointer.
 */
#include <algorithm>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

// The modes 1 to 4 are the media numbers; 0 takes any media and 5 none.
bool Scene::mediaFitsMode(Effect::EffectMedia media, int32_t mode) {
  using Effect::EffectMedia;
  constexpr auto modeOf = [](EffectMedia m) { return static_cast<int32_t>(m); };
  if (mode == 5) return false;
  if (mode == 0 || mode == modeOf(media)) return true;
  if ((media == EffectMedia::Video || media == EffectMedia::Audio) && mode == modeOf(EffectMedia::VideoAudio))
    return true;
  // An effect with both video and audio fits modes 1, 2 and 3. Mode 5 has already returned above,
  // so 4 is the one left to refuse.
  return media == EffectMedia::VideoAudio && mode != modeOf(EffectMedia::CameraLight);
}

const std::shared_ptr<Object>& Scene::findActiveObject(int32_t layer, int32_t frame, int32_t mode) const {
  const LayerEntry& entry = layerEntry(layer);
  if (!entry.layer || entry.layer->hide) return LayerEntry::emptySlot();
  const std::shared_ptr<Object>& object = entry.objectAtFrame(frame);
  if (!object || object->effects.empty()) return LayerEntry::emptySlot();
  const Effect::EffectBase& first = *object->effects.front();
  const bool active =
      first.kind == Effect::EffectKind::Filter
          ? std::any_of(object->effects.begin(), object->effects.end(), [](const auto& e) { return e && !e->disabled; })
          : !first.disabled;
  // A filter object with a disabled first effect and an enabled second one gets this far and is
  // judged by the first one's media.
  if (!active || !mediaFitsMode(first.media, mode)) return LayerEntry::emptySlot();
  return object;
}

const Effect::EffectBase* Scene::decidingEffect(const Object& object) {
  if (object.effects.empty()) return nullptr;
  const Effect::EffectBase* first = object.effects.front().get();
  // Other objects stand or fall with their first effect: when it is disabled, no later effect
  // takes its place.
  if (first->kind != Effect::EffectKind::Filter) return first->disabled ? nullptr : first;
  const auto enabled =
      std::find_if(object.effects.begin(), object.effects.end(), [](const auto& e) { return e && !e->disabled; });
  return enabled == object.effects.end() ? nullptr : enabled->get();
}

const std::shared_ptr<Object>& Scene::getLayerObject(int32_t layer, int32_t frame, int32_t mediaFilter) const {
  const LayerEntry& entry = layerEntry(layer);
  if (!entry.layer || entry.layer->hide) return LayerEntry::emptySlot();
  const std::shared_ptr<Object>& object = entry.objectAtFrame(frame);
  if (!object) return LayerEntry::emptySlot();
  const Effect::EffectBase* decider = decidingEffect(*object);
  if (!decider || !mediaFitsMode(decider->media, mediaFilter)) return LayerEntry::emptySlot();
  return object;
}

}  // namespace Edit
