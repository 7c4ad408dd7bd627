#include <algorithm>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

bool Scene::mediaFitsMode(uint8_t media, int32_t mode) {
  if (mode == 5) return false;
  if (mode == 0 || mode == media) return true;
  if ((media == 1 || media == 2) && mode == 3) return true;
  return media == 3 && mode != 4;
}

const std::shared_ptr<Object>& Scene::findActiveObject(int32_t layer, int32_t frame, int32_t mode) const {
  const LayerEntry& entry = layerEntry(layer);
  if (!entry.layer || entry.layer->hide) return LayerEntry::emptySlot();
  const std::shared_ptr<Object>& object = entry.objectAtFrame(frame);
  if (!object || object->effects.empty()) return LayerEntry::emptySlot();
  const Effect::EffectBase& first = *object->effects.front();
  const bool active = first.kind == 3
                          ? std::any_of(object->effects.begin(), object->effects.end(),
                                        [](const auto& e) { return e && !e->disabled; })
                          : !first.disabled;
  if (!active || !mediaFitsMode(first.media, mode)) return LayerEntry::emptySlot();
  return object;
}

}  // namespace Edit
