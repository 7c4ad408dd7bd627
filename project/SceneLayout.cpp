// Relayout and the layer operations of a scene.
#include <algorithm>
#include <exception>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

namespace {

constexpr int32_t kAllLayersBelow = 1000000;

// An object is a true member of the list at index i only while its own layer says so; the lists
// keep objects that moved away until the next relayout.
bool belongs(const std::shared_ptr<Object>& object, int32_t index) { return object->layer == index; }

}  // namespace

void Scene::relayoutObjects() {
  lastLayer = 0;
  lastFrame = 0;
  // A layer-range object whose effect cannot tell its range gets no record; every layer is still
  // laid out before the failure is passed on.
  std::exception_ptr failure;
  for (int32_t i = 0; i < static_cast<int32_t>(layers.size()); ++i) {
    LayerEntry& entry = *layers[i];
    if (entry.removalsPending) {
      std::erase_if(entry.objects, [i](const std::shared_ptr<Object>& o) { return !belongs(o, i); });
      entry.removalsPending = false;
    }
    if (entry.orderDirty) {
      std::sort(entry.objects.begin(), entry.objects.end(),
                [](const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b) { return a->start < b->start; });
      entry.orderDirty = false;
    }
    if (entry.rangesDirty) {
      entry.ranges.clear();
      for (const std::shared_ptr<Object>& object : entry.objects) {
        if (!object->layerRange || object->effects.empty()) continue;
        try {
          const int32_t count = object->effects[0]->getLayerRange().value;
          entry.ranges.push_back({object->start, object->end, count == 0 ? kAllLayersBelow : count});
        } catch (...) {
          if (!failure) failure = std::current_exception();
        }
      }
      entry.rangesDirty = false;
    }
    if (!entry.objects.empty()) {
      lastFrame = std::max(lastFrame, entry.objects.back()->end);
      lastLayer = i;
    }
  }
  if (failure) std::rethrow_exception(failure);
}

int32_t Scene::lastUsedLayer() const {
  for (int32_t i = static_cast<int32_t>(layers.size()) - 1; i > 0; --i) {
    const auto& objects = layers[i]->objects;
    if (!layers[i]->layer->isDefault() ||
        std::any_of(objects.begin(), objects.end(), [i](const std::shared_ptr<Object>& o) { return belongs(o, i); })) {
      return i;
    }
  }
  return 0;
}

bool Scene::moveLayer(int32_t from, int32_t to) {
  const int32_t count = static_cast<int32_t>(layers.size());
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return false;
  const int32_t step = to > from ? 1 : -1;
  std::vector<Object*> movedBack;
  for (int32_t i = from; i != to; i += step) {
    const int32_t j = i + step;
    LayerEntry& a = *layers[i];
    LayerEntry& b = *layers[j];
    // Collected first: an object that moved from one of the two lists to the other is listed in
    // both, and must follow only the entry it belongs to.
    movedBack.clear();
    for (const auto& o : b.objects) {
      if (belongs(o, j)) movedBack.push_back(o.get());
    }
    for (const auto& o : a.objects) {
      if (belongs(o, i)) o->layer = j;
    }
    for (Object* o : movedBack) o->layer = i;
    std::swap(a.layer->number, b.layer->number);
    std::swap(layers[i], layers[j]);
  }
  return true;
}

std::shared_ptr<Layer>& Scene::insertLayer(int32_t at, std::shared_ptr<Layer> layerSettings) {
  at = std::max(at, 0);
  const int32_t spare = lastUsedLayer() + 1;
  ensureLayer(spare);
  int32_t index = at;
  if (at < spare) {
    moveLayer(spare, at);
  } else {
    // Every entry from the spare one on is empty already: nothing needs to move.
    ensureLayer(at);
  }
  LayerEntry& entry = *layers[index];
  if (layerSettings) {
    layerSettings->number = index;
    entry.layer = std::move(layerSettings);
  } else {
    entry.resetLayer();
  }
  return entry.layer;
}

void Scene::deleteLayer(int32_t index) {
  LayerEntry* entry = entryAt(index);
  if (!entry) return;
  const int32_t last = lastUsedLayer();
  for (const auto& o : entry->objects) {
    if (belongs(o, index)) o->layer = -1;
  }
  entry->objects.clear();
  entry->ranges.clear();
  entry->orderDirty = entry->removalsPending = entry->rangesDirty = false;
  // The layers below move up by one. Below the last used layer there is nothing to move up.
  if (index < last) moveLayer(index, last);
  layers[std::max(index, last)]->resetLayer();
}

void Scene::clear() {
  for (const auto& entry : layers) {
    for (const auto& o : entry->objects) o->layer = -1;
  }
  layers.clear();
  layers.push_back(std::make_unique<LayerEntry>(0));
  for (const auto& o : selection.objects) o->selected = false;
  selection = Selection{};
  setFocusObject(nullptr);
  relayoutObjects();
}

void Scene::markOrderChanged(const Object& object) {
  if (LayerEntry* entry = entryAt(object.layer)) {
    entry->orderDirty = true;
    if (object.layerRange) entry->rangesDirty = true;
  }
}

}  // namespace Edit
