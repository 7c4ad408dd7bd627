/*
 * Builds a scene from the project settings, grows its layer list and adds, moves and detaches
 * objects. An object's own layer number decides where it is: moving or detaching changes it at
 * once, while the old layer's list keeps the entry and is merely marked as having removals
 * pending. Code that walks a list in that state must compare the object's layer with the list's
 * index. The other marks tell that a list's order or layer ranges are out of date.
 */
#include "project/Scene.h"

#include <algorithm>

#include "foundation/Exception.h"
#include "foundation/FrameRate.h"
#include "foundation/NumberText.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "project/DefaultNames.h"
#include "project/Object.h"

namespace Edit {

namespace {

// "16,-16": the entries that are numbers, in order.
std::vector<int32_t> parseGridLines(const std::wstring& text) {
  std::vector<int32_t> lines;
  for (const std::string& field : System::splitCommaList(System::toNarrow(text))) {
    if (const auto value = System::NumberText::parseInt32(field.c_str())) lines.push_back(*value);
  }
  return lines;
}

}  // namespace

Scene::Scene(int32_t id, int32_t displayOrder) : name(defaultSceneName(id)), id(id), displayOrder(displayOrder) {
  layers.push_back(std::make_unique<LayerEntry>(0));
  if (const Setting::SettingService* settings = Setting::SettingService::instance()) {
    videoRate = settings->ProjectVideoRate;
    videoScale = settings->ProjectVideoScale;
    width = settings->ProjectWidth;
    height = settings->ProjectHeight;
    audioRate = settings->ProjectAudioRate;
    tempoBpm = settings->TempoBeatPerMinute;
    tempoBeat = settings->TempoBeatTime;
    tempoOffset = settings->TempoOffsetTime;
    gridX = parseGridLines(settings->GridX);
    gridY = parseGridLines(settings->GridY);
    gridWidth = settings->GridWidth;
    gridHeight = settings->GridHeight;
    gridStep = settings->GridStep;
    gridRange = settings->GridRange;
  } else {
    gridX = {16, -16};
    gridY = {16, -16};
  }
}

Scene::~Scene() = default;

const LayerEntry& Scene::layerEntry(int32_t index) const {
  // An index outside the list gives an empty entry and creates nothing, so callers need no range
  // check.
  if (index < 0 || index >= static_cast<int32_t>(layers.size())) return LayerEntry::emptyEntry();
  return *layers[index];
}

LayerEntry* Scene::entryAt(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(layers.size())) return nullptr;
  return layers[index].get();
}

void Scene::ensureLayer(int32_t index) {
  if (index < 0) return;
  if (index >= kLayerLimit) {
    throw System::makeFormatException("Edit::Scene::ensureLayer", "invalid layer number.", L"layer=%d", index);
  }
  // For index 4 in a scene with two layers, the layers 2, 3 and 4 are added.
  const size_t wanted = static_cast<size_t>(index) + 1;
  if (layers.size() >= wanted) return;
  layers.reserve(wanted);
  while (layers.size() < wanted) layers.push_back(std::make_unique<LayerEntry>(static_cast<int32_t>(layers.size())));
}

// The result refers to a slot of the layer's vector, so it may dangle once that list changes; copy
// the pointer to keep the object. No effect is put on the new object here.
std::shared_ptr<Object>& Scene::cloneObject(int32_t layer, int32_t start, int32_t end) {
  layer = std::max(layer, 0);
  ensureLayer(layer);
  LayerEntry& entry = *layers[layer];
  auto object = std::make_shared<Object>();
  object->start = start;
  object->end = end;
  object->layer = layer;
  entry.objects.push_back(std::move(object));
  entry.orderDirty = true;
  entry.rangesDirty = true;
  return entry.objects.back();
}

std::shared_ptr<Object>& Scene::createObject(const std::wstring& effectName, int32_t layer, int32_t start,
                                             int32_t end) {
  layer = std::max(layer, 0);
  ensureLayer(layer);
  LayerEntry& entry = *layers[layer];
  entry.orderDirty = true;
  auto object = std::make_shared<Object>();
  object->start = start;
  object->end = end;
  object->layer = layer;
  entry.objects.push_back(object);
  // The object is already in the list while its effect is set; if that throws, it is taken out
  // again and gets layer -1, so no half-made object stays in the scene.
  try {
    object->replaceEffect(effectName, nullptr);
  } catch (...) {
    entry.removeObject(object.get());
    object->layer = -1;
    throw;
  }
  if (object->layerRange) entry.rangesDirty = true;
  return entry.objects.back();
}

void Scene::moveObjectToLayer(const std::shared_ptr<Object>& object, int32_t layer) {
  if (layer < 0) {
    detachObject(*object);
    return;
  }
  ensureLayer(layer);
  if (object->layer == layer) {
    // The layer is the same, but the caller may have changed the object's position, so the order
    // is marked.
    layers[layer]->orderDirty = true;
    return;
  }
  if (LayerEntry* old = entryAt(object->layer)) {
    // The old list keeps its entry; the layer number set below no longer matches that list, which
    // is how such entries are told apart.
    old->removalsPending = true;
    if (object->layerRange) old->rangesDirty = true;
  }
  object->layer = layer;
  LayerEntry& target = *layers[layer];
  target.orderDirty = true;
  if (object->layerRange) target.rangesDirty = true;
  // An object that comes back to a list it left in this scope is still in it: listing it twice
  // would place it twice.
  if (target.removalsPending &&
      std::find(target.objects.begin(), target.objects.end(), object) != target.objects.end()) {
    return;
  }
  target.objects.push_back(object);
}

void Scene::detachObject(Object& object) {
  // An object already at -1 has no entry, so detaching it twice does nothing more.
  if (LayerEntry* entry = entryAt(object.layer)) {
    entry->removalsPending = true;
    if (object.layerRange) entry->rangesDirty = true;
  }
  object.layer = -1;
}

void Scene::setFocusObject(std::shared_ptr<Object> object) {
  // Serial 0 stands for no focus. It is stored apart from the pointer, with release order, so it
  // can be read without touching the pointer.
  focusSerial_.store(object ? object->serial : 0, std::memory_order_release);
  focusObject_ = std::move(object);
}

std::wstring Scene::getInformationText() const {
  // The fallbacks keep the division below from a rate of 0.
  const int32_t rate = videoRate > 0 ? videoRate : 30;
  const int32_t scale = videoScale > 0 ? videoScale : 1;
  wchar_t time[16];
  // lastFrame counts from 0, so 299 at rate 30 and scale 1 is 300 frames, or 10 seconds.
  System::formatTimeSeconds(time, static_cast<double>(lastFrame + 1) * scale / rate);
  std::wstring text = System::formatString(L"%ls\nTotalTime: %ls\n", name.c_str(), time);
  text += System::formatString(L"Video: %d x %d / %lsfps\n", width, height,
                               System::formatNumberShort(toFrameRate(rate, scale)).c_str());
  text += System::formatString(L"Audio: %lskhz\n", System::formatNumberShort(audioRate / 1000.0).c_str());
  return text;
}

}  // namespace Edit
