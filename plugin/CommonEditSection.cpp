// The EDIT_SECTION functions: what a general plug-in's edit callback reads and changes. They act
// on the update scope of the running callback; outside one they do nothing. Objects are reached
// through the handle table, so a handle of an object that has gone answers null or false.
#include <algorithm>
#include <cstring>
#include <limits>

#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectService.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "plugin/CommonEditFunctions.h"
#include "plugin/CommonPluginService.h"
#include "plugin/PluginGuard.h"
#include "project/EditService.h"
#include "project/GroupNumbering.h"
#include "project/Layer.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectList.h"
#include "project/Scene.h"
#include "project/SectionLines.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"

namespace Plugin {

namespace {

using ObjectPtr = std::shared_ptr<Edit::Object>;

// A new object without a length covers 80 pixels of the timeline.
constexpr int64_t kDefaultSpan = 800000;
// Item type codes above this never match by label: hidden integers, number groups, buttons, group labels.
constexpr uint8_t kLastMatchedItemType = 198;
// Items of this type set which layers an object reaches, so a new value makes setObjectItemValue
// mark the layer's ranges dirty and lay the scene out again.
constexpr uint8_t kLayerRangeItem = 14;
// Both limits are inclusive: a side of 16384 is accepted and 16385 is refused by setSceneSize.
constexpr int32_t kMaxSceneSide = 16384;
constexpr int32_t kMaxAudioRate = 3072000;

// Points into the service itself, so the result must not be kept past the service. It is null when
// no service exists, and the helpers below pass that on as null or false.
CommonPluginService::EditState* editState() {
  CommonPluginService* service = CommonPluginService::instance();
  return service ? &service->edit : nullptr;
}

// The running callback's scope, or null outside one.
Edit::UpdateSection* openScope() {
  // All three links are tested because the callers go straight on to scope->scene without a check
  // of their own.
  CommonPluginService::EditState* state = editState();
  if (!state || !state->scope || !state->scope->scene) return nullptr;
  return state->scope;
}

// Hands back a shared pointer, so the object stays alive for the rest of the call even if the call
// takes it out of the scene.
ObjectPtr findHandle(OBJECT_HANDLE handle) {
  CommonPluginService::EditState* state = editState();
  return state ? state->handles.find(handle) : nullptr;
}

// A null object gives a null handle, so callers can pass a lookup result, such as the focus
// object, straight in.
OBJECT_HANDLE handleOf(const ObjectPtr& object) {
  CommonPluginService::EditState* state = editState();
  return state && object ? state->handles.handleOf(object) : nullptr;
}

// True the first time the target is named in this callback: its undo record is taken then.
bool firstChange(const void* target) {
  // The set holds plain addresses of objects, effects and layer settings side by side. A rename
  // and a move of one object therefore share one record: the second call finds the address already
  // there and gets false. Call this before the change, or the record is taken too late to hold the
  // old state.
  CommonPluginService::EditState* state = editState();
  return state && state->undone.insert(target).second;
}

// May be null. Callers then make the change without an undo record instead of refusing it.
Undo::UndoService* undo() { return Undo::UndoService::instance(); }

// A null pointer becomes an empty string, which is why setObjectName and setLayerName clear the
// name when they are given null.
std::wstring textOf(const KCHAR* text) { return text ? System::fromUtf16(text) : std::wstring(); }

// The text lives in one buffer of the edit state, because a plain pointer crosses to the plug-in
// and something must own the characters. The next call that returns wide text, be it an object,
// layer or scene name, replaces it, so a caller has to copy the text first.
const KCHAR* wideResult(const std::wstring& text) {
  CommonPluginService::EditState* state = editState();
  if (!state) return nullptr;
  state->textResult = System::toUtf16(text);
  return state->textResult.c_str();
}

// Works as wideResult does, with a second buffer that getObjectAlias and getObjectItemValue share.
// Reading two item values in a row leaves just the later one valid, while a wide name fetched in
// between does not disturb it.
const char* narrowResult(std::string text) {
  CommonPluginService::EditState* state = editState();
  if (!state) return nullptr;
  state->utf8Result = std::move(text);
  return state->utf8Result.c_str();
}

// Layer indexes that the project can hold; others are refused with a WARN line.
bool acceptLayer(int32_t layer, const char* place) {
  if (Edit::Scene::isValidLayer(layer)) return true;
  // A negative layer is refused quietly; the log line is for numbers that are too high.
  if (layer >= 0) System::Log::warn(place, "invalid layer number (%d)", layer);
  return false;
}

// Call this after the object lists and frames have been changed, since the scene is laid out from
// what they hold at that moment. The flag tells the owner of the scope that it happened.
void relayout(Edit::UpdateSection& scope) {
  scope.scene->relayoutObjects();
  scope.relayout = true;
}

// The scope keeps one target, so when a callback changes several objects the last one marked is
// the one it names.
void markObjectChanged(Edit::UpdateSection& scope, const ObjectPtr& object) {
  scope.notifyObjectChanged = true;
  scope.updateTimeSetting = true;
  scope.target = object;
}

// A layer number can be valid for the project and still have no entry, because the list may be
// shorter than the highest valid layer. Callers must treat null as an empty layer or create the
// entry with ensureLayer.
Edit::LayerEntry* entryOf(Edit::Scene& scene, int32_t layer) {
  if (layer < 0 || static_cast<size_t>(layer) >= scene.layers.size()) return nullptr;
  return scene.layers[static_cast<size_t>(layer)].get();
}

// Whether an object of the layer other than `except` lies within [from, to].
bool overlaps(Edit::Scene& scene, int32_t layer, int32_t from, int32_t to, const Edit::Object* except) {
  // Both ends are inclusive. With an object on 0 to 9, a range from 9 overlaps and a range from 10
  // does not. moveObject passes the moving object as `except`, or a short shift would collide with
  // its own old place.
  Edit::LayerEntry* entry = entryOf(scene, layer);
  if (!entry) return false;
  // The search starts at the first object that ends at or after `from` and stops at the first that
  // starts after `to`. This relies on the layer's list being in frame order.
  for (auto it = entry->lowerBoundObjectEnd(from); it != entry->objects.end() && (*it)->start <= to; ++it) {
    if (it->get() != except && (*it)->layer == layer) return true;
  }
  return false;
}

int32_t defaultEnd(const Edit::Scene& scene, int32_t start) {
  // Zoom is in ten-thousandths of a pixel per frame: at 10000 the span is 80 frames, at 20000 it
  // is 40. The sum is made in 64 bits and then capped, so a start near the top of the range cannot
  // wrap round to a negative end.
  const int64_t end = start + kDefaultSpan / std::max<int32_t>(1, scene.zoom.value);
  return static_cast<int32_t>(std::min<int64_t>(end, std::numeric_limits<int32_t>::max()));
}

// "name:N" addresses the N-th effect of that name; without a number the first.
std::pair<std::wstring, int32_t> parseIndexedName(const std::wstring& text) {
  // The last colon counts, so a name may hold colons of its own. "Blur:2" gives "Blur" and 2,
  // while "Blur:" and "A:B" are taken whole as names with index 0. Numbers start at 0, so "Blur:2"
  // means the third Blur.
  const size_t colon = text.rfind(L':');
  if (colon == std::wstring::npos || colon + 1 >= text.size()) return {text, 0};
  int32_t index = 0;
  for (size_t i = colon + 1; i < text.size(); ++i) {
    // One character that is not a digit turns the whole text back into a plain name. The limit on
    // the index keeps the next step in range: at most 100000000 * 10 + 9, which fits in 32 bits.
    if (text[i] < L'0' || text[i] > L'9' || index > 100000000) return {text, 0};
    index = index * 10 + (text[i] - L'0');
  }
  return {text.substr(0, colon), index};
}

// The item pointer comes from the effect's own list, so the effect is held beside it to keep it
// alive while the item is used. A null item means nothing was found.
struct FoundItem {
  std::shared_ptr<Effect::EffectBase> effect;
  Effect::EffectItem* item = nullptr;
};

FoundItem findItem(const Edit::Object& object, const KCHAR* effectName, const KCHAR* itemName) {
  if (!effectName || !itemName) return {};
  const auto [name, index] = parseIndexedName(textOf(effectName));
  const std::wstring label = textOf(itemName);
  int32_t seen = 0;
  for (const auto& effect : object.effects) {
    if (!effect || name != effect->name) continue;
    // Counts effects of this name alone. For "Blur:1" on an object with Blur, Glow, Blur, the
    // first Blur has count 0 and is skipped, Glow is never counted, and the last Blur matches.
    if (seen++ != index) continue;
    for (Effect::EffectItem* item : effect->items) {
      if (item && item->type <= kLastMatchedItemType && item->label == label) return {effect, item};
    }
    // The addressed effect was found but has no such item. The search ends here, so a later effect
    // of the same name never answers in its place.
    return {};
  }
  return {};
}

// Copies what the host filled into the plug-in's record, at most size bytes (none for 0 or less).
template <typename Record>
void copyOut(Record* target, const Record& source, int32_t size, const char* place) {
  if (!target || size <= 0) return;
  // The smaller of the two sizes is copied: a plug-in built with a shorter record gets its leading
  // fields, and one that states a larger size does not make the copy read past the host's record.
  const size_t bytes = std::min<size_t>(static_cast<size_t>(size), sizeof(Record));
  const Record* from = &source;
  // The target address comes from the plug-in, so the write goes through the guard and not through
  // a bare copy.
  callPluginGuarded([target, from, bytes] { std::memcpy(target, from, bytes); }, "memcpy", place,
                    std::wstring(L"unknown"));
}

// ---- objects ----

// Where a new object without a length goes: past the objects that cover its start, cut before the
// next one.
void slideToFreeRange(Edit::Scene& scene, int32_t layer, int32_t& start, int32_t& end) {
  Edit::LayerEntry* entry = entryOf(scene, layer);
  if (!entry) return;
  // Begins at the first object that ends at or after the start; earlier ones cannot be in the way.
  auto it = entry->lowerBoundObjectEnd(start);
  for (; it != entry->objects.end() && (*it)->start <= start; ++it) {
    // Moving both ends by the same amount keeps the length. With objects on 0 to 49, 50 to 59 and
    // 90 to 120, a range of 10 to 90 moves to 50 to 130 and then to 60 to 140.
    const int32_t shift = (*it)->end + 1 - start;
    start += shift;
    end += shift;
  }
  // In that example the object at 90 cuts the end to 89. The loop stopped at an object that starts
  // after the new start, so at least one frame is left.
  if (it != entry->objects.end() && (*it)->start <= end) end = (*it)->start - 1;
}

// Shared by createObject and createObjectFromMediaFile. It reports trouble by throwing, and both
// callers turn that into a warning and a null handle. The checks come before createObject on the
// scene, so a refused range leaves the scene as it was.
ObjectPtr createEffectObject(Edit::UpdateSection& scope, const std::wstring& effectName, const std::wstring* file,
                             int32_t layer, int32_t frame, int32_t length) {
  Edit::Scene& scene = *scope.scene;
  if (frame < 0) throw System::makeException("Plugin::CommonEditSection::create_object", "invalid frame number.");
  int32_t start = frame;
  int32_t end = 0;
  if (length >= 1) {
    // The end frame belongs to the object, hence the minus one: frame 10 with length 5 covers 10
    // to 14. A given length is kept as it is, so a collision is an error here and not a reason to
    // slide.
    end = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(start) + length - 1, std::numeric_limits<int32_t>::max()));
  } else {
    end = defaultEnd(scene, start);
    slideToFreeRange(scene, layer, start, end);
  }
  if (overlaps(scene, layer, start, end, nullptr)) throw System::Error("object overlap");
  const ObjectPtr object = scene.createObject(effectName, layer, start, end);
  if (file && !object->effects.empty()) {
    for (Effect::EffectItem* item : object->effects.front()->items) {
      // The path goes to the first item of one of these types in the first effect. The break
      // leaves later file items at their defaults.
      if (item && (item->type == 9 || item->type == 15 || item->type == 17 || item->type == 22)) {
        item->setFilePath(*file);
        break;
      }
    }
  }
  // Pushed once the file path is set, so the record is made for the finished object.
  if (Undo::UndoService* u = undo()) u->pushObjectCreate(object);
  relayout(scope);
  markObjectChanged(scope, object);
  return object;
}

OBJECT_HANDLE createObject(const KCHAR* effect, int32_t layer, int32_t frame, int32_t length) {
  return hostCall<OBJECT_HANDLE>(nullptr, [&]() -> OBJECT_HANDLE {
    constexpr const char* place = "Plugin::CommonEditSection::create_object";
    Edit::UpdateSection* scope = openScope();
    if (!scope || !effect || !acceptLayer(layer, place)) return nullptr;
    try {
      return handleOf(createEffectObject(*scope, textOf(effect), nullptr, layer, frame, length));
    } catch (const std::exception& e) {
      System::Log::warn(place, "create object failed (%s)", e.what());
      return nullptr;
    }
  });
}

OBJECT_HANDLE createObjectFromMediaFile(const KCHAR* file, int32_t layer, int32_t frame, int32_t length) {
  return hostCall<OBJECT_HANDLE>(nullptr, [&]() -> OBJECT_HANDLE {
    constexpr const char* place = "Plugin::CommonEditSection::create_object_from_media_file";
    Edit::UpdateSection* scope = openScope();
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!scope || !file || !effects || !acceptLayer(layer, place)) return nullptr;
    // Converted once and passed on by address, because the same path picks the effect here and
    // then fills its file item in createEffectObject.
    const std::wstring path = textOf(file);
    try {
      // Two separate questions: whether the file counts as media, and which effect takes it. A no
      // to either returns null without a log line, unlike an exception below.
      if (!effects->isMediaFile(path)) return nullptr;
      const std::optional<std::wstring> name = effects->getEffectNameForFile(path);
      if (!name) return nullptr;
      return handleOf(createEffectObject(*scope, *name, &path, layer, frame, length));
    } catch (const std::exception& e) {
      System::Log::warn(place, "create media file object failed (%s)", e.what());
      return nullptr;
    }
  });
}

ObjectPtr placeAliasList(Edit::UpdateSection& scope, const System::IniFile& ini, int32_t layer, int32_t frame,
                         int32_t length) {
  constexpr const char* place = "Plugin::CommonEditSection::create_object_from_alias";
  Edit::Scene& scene = *scope.scene;
  Edit::ObjectList list = Edit::ObjectList::buildFromAlias(ini);
  if (list.objects.empty()) throw System::makeException(place, "no object section.");
  // Must run before getBounds, so that the smallest layer and start used below are those of the
  // objects that remain.
  list.dropOverlappingCopies(place);
  list.getBounds();
  // The list moves as one block: with its smallest layer at 2 and a request for layer 5, each
  // object goes down by 3 layers. The frame offset is formed the same way from the smallest start.
  const int32_t layerOffset = layer - list.minLayer;
  if (!list.fitsLayers(layerOffset)) throw System::makeException(place, "invalid layer number.");
  const int64_t requested = static_cast<int64_t>(frame) - list.minStart;
  int64_t frameOffset = requested;
  // canPlaceAt works on frameOffset itself, so the offset may differ from the requested one after
  // the loop. The fitsFrames test ends the search once the list would leave the valid frame range.
  while (!list.canPlaceAt(scene, layerOffset, frameOffset)) {
    if (!list.fitsFrames(frameOffset)) throw System::makeException(place, "invalid frame number list.");
  }
  // Needed again because the loop can end at once, or right after the offset changed, without this
  // check having seen the final value.
  if (!list.fitsFrames(frameOffset)) throw System::makeException(place, "invalid frame number list.");
  // With a length of 1 or more the caller wants exactly this place, so a list that had to shift is
  // given up before anything is put in the scene. Without a length, the shifted place is accepted.
  if (length >= 1 && frameOffset != requested) return nullptr;
  return list.placeObjects(scope, layerOffset, static_cast<int32_t>(frameOffset), false);
}

OBJECT_HANDLE createObjectFromAlias(const char* alias, int32_t layer, int32_t frame, int32_t length) {
  return hostCall<OBJECT_HANDLE>(nullptr, [&]() -> OBJECT_HANDLE {
    constexpr const char* place = "Plugin::CommonEditSection::create_object_from_alias";
    Edit::UpdateSection* scope = openScope();
    if (!scope || !alias || !acceptLayer(layer, place)) return nullptr;
    try {
      if (frame < 0) throw System::makeException(place, "invalid frame number.");
      System::IniFile ini;
      ini.loadMemory(alias);
      Edit::Scene& scene = *scope->scene;
      ObjectPtr object;
      // An "Object" section marks an alias of a single object, the form getObjectAlias writes.
      // Otherwise the text is read as a list of objects, and the handle returned is for the one
      // object that placeObjects gives back.
      if (ini.sections().find("Object")) {
        object = Edit::LayerObjectManager::loadObjectAliasFile(scene, ini, layer, frame, defaultEnd(scene, frame),
                                                               length < 1);
        if (Undo::UndoService* u = undo()) u->pushObjectCreate(object);
        relayout(*scope);
      } else {
        object = placeAliasList(*scope, ini, layer, frame, length);
        // Null means the list was not placed, so the layout has not changed and needs no new pass.
        if (object) relayout(*scope);
      }
      scope->notifyObjectChanged = true;
      scope->updateTimeSetting = true;
      return handleOf(object);
    } catch (const std::exception& e) {
      System::Log::warn(place, "create object alias failed (%s)", e.what());
      return nullptr;
    }
  });
}

OBJECT_HANDLE findObject(int32_t layer, int32_t frame) {
  return hostCall<OBJECT_HANDLE>(nullptr, [&]() -> OBJECT_HANDLE {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return nullptr;
    Edit::LayerEntry* entry = entryOf(*scope->scene, layer);
    if (!entry) return nullptr;
    // Finds the first object that ends at or after the frame. It need not cover the frame: with
    // objects on 0 to 9 and 50 to 59, frame 20 answers the second one. A plug-in can walk a layer
    // by asking again from the found end plus one.
    const auto it = entry->lowerBoundObjectEnd(frame);
    return it == entry->objects.end() ? nullptr : handleOf(*it);
  });
}

int32_t countObjectEffect(OBJECT_HANDLE handle, const KCHAR* effect) {
  return hostCall<int32_t>(0, [&] {
    const ObjectPtr object = findHandle(handle);
    if (!object || !effect || !openScope()) return 0;
    // The name is compared whole. An index such as ":1", which the item functions accept, is not
    // split off here.
    const std::wstring name = textOf(effect);
    return static_cast<int32_t>(std::count_if(object->effects.begin(), object->effects.end(),
                                              [&name](const auto& e) { return e && name == e->name; }));
  });
}

OBJECT_LAYER_FRAME getObjectLayerFrame(OBJECT_HANDLE handle) {
  return hostCall<OBJECT_LAYER_FRAME>({-1, -1, 0}, [&]() -> OBJECT_LAYER_FRAME {
    const ObjectPtr object = findHandle(handle);
    if (!object) {
      System::Log::warn("Plugin::CommonEditSection::get_object_layer_frame", "invalid object handle");
      return {-1, -1, 0};
    }
    // The end is the last frame that belongs to the object, so its length is end - start + 1.
    return {object->layer, object->start, object->end};
  });
}

const char* getObjectAlias(OBJECT_HANDLE handle) {
  return hostCall<const char*>(nullptr, [&]() -> const char* {
    const ObjectPtr object = findHandle(handle);
    if (!object || !openScope()) return nullptr;
    try {
      System::File text;
      text.openMemory();
      std::string line;
      // The section header must be written first, as the frame list and flags that follow belong
      // to it. The same name is then given to the effect writer, and it is the one
      // createObjectFromAlias looks for, so the text can be passed back there.
      Edit::SectionLines::addSection(line, "Object");
      text.write(line);
      Edit::Object::writeFrameList(*object, text);
      Edit::Object::writeObjectFlags(*object, text);
      Edit::Object::writeEffectSection(*object, text, "Object");
      return narrowResult(text.takeMemory());
    } catch (const std::exception& e) {
      System::Log::warn("Plugin::CommonEditSection::get_object_alias", "%s", e.what());
      return nullptr;
    }
  });
}

const char* getObjectItemValue(OBJECT_HANDLE handle, const KCHAR* effect, const KCHAR* item) {
  return hostCall<const char*>(nullptr, [&]() -> const char* {
    const ObjectPtr object = findHandle(handle);
    if (!object || !openScope()) return nullptr;
    const FoundItem found = findItem(*object, effect, item);
    // The value is returned as text in the shared narrow buffer, in the form the item's own
    // toString gives it.
    return found.item ? narrowResult(found.item->toString()) : nullptr;
  });
}

bool setObjectItemValue(OBJECT_HANDLE handle, const KCHAR* effect, const KCHAR* item, const char* value) {
  return hostCall(false, [&] {
    Edit::UpdateSection* scope = openScope();
    const ObjectPtr object = findHandle(handle);
    if (!scope || !object || !value) return false;
    const FoundItem found = findItem(*object, effect, item);
    if (!found.item) return false;
    Edit::Scene& scene = *scope->scene;
    markObjectChanged(*scope, object);
    // The setting panel shows the focus object, so edits to other objects do not reset it.
    if (scene.focusObject() == object) {
      scope->resetSettingPanel = true;
      scope->updateColorSetting = true;
      scope->updateTextSetting = true;
    }
    // The key is the effect and not the item: setting five items of one effect in a callback takes
    // one record, and one undo step brings them all back. It must come before fromString, which
    // overwrites the old value.
    if (firstChange(found.effect.get())) {
      if (Undo::UndoService* u = undo()) u->pushEffectUpdate(found.effect);
    }
    found.item->fromString(value);
    // Sent after the value is stored, so the effect's handler sees the new one. The kind tells it
    // that a plug-in made the change.
    if (found.item->reportsEvents) {
      Effect::EffectItemEvent event;
      event.kind = Effect::ItemEventKind::PluginSet;
      event.scope = scope;
      event.item = found.item;
      event.object = object;
      event.effect = found.effect;
      found.effect->onItemEvent(event);
    }
    if (found.item->type == kLayerRangeItem) {
      // The dirty mark goes on the object's own layer and must precede relayout, which is what
      // acts on it.
      if (Edit::LayerEntry* entry = entryOf(scene, object->layer)) entry->rangesDirty = true;
      relayout(*scope);
    }
    return true;
  });
}

bool moveObject(OBJECT_HANDLE handle, int32_t layer, int32_t frame) {
  return hostCall(false, [&] {
    constexpr const char* place = "Plugin::CommonEditSection::move_object";
    Edit::UpdateSection* scope = openScope();
    const ObjectPtr object = findHandle(handle);
    if (!scope || !object || frame < 0 || !acceptLayer(layer, place)) return false;
    Edit::Scene& scene = *scope->scene;
    // Keeps the length: an object on 100 to 149 moved to frame 200 ends at 249. The sum is made in
    // 64 bits so the range test below sees the true value. All refusals come before the first
    // change, so a false answer leaves object and undo list untouched.
    const int64_t end = static_cast<int64_t>(object->end) + frame - object->start;
    if (end > std::numeric_limits<int32_t>::max()) return false;
    if (overlaps(scene, layer, frame, static_cast<int32_t>(end), object.get())) return false;
    markObjectChanged(*scope, object);
    scope->resetSectionGauge = true;
    if (firstChange(object.get())) {
      if (Undo::UndoService* u = undo()) u->pushObjectUpdate(object);
    }
    // Marks the layer the object leaves, so it must run while object->layer still names the old
    // one. The target layer is marked separately below.
    if (Edit::LayerEntry* from = entryOf(scene, object->layer); from && object->layerRange) from->rangesDirty = true;
    if (layer != object->layer) scene.moveObjectToLayer(object, layer);
    object->start = frame;
    object->end = static_cast<int32_t>(end);
    // Looked up after the move, not before, because a valid layer may have had no entry until
    // then. The order mark is needed even within one layer, as a new start can change the object's
    // place in the list that the searches rely on.
    if (Edit::LayerEntry* entry = entryOf(scene, layer)) {
      entry->orderDirty = true;
      if (object->layerRange) entry->rangesDirty = true;
    }
    relayout(*scope);
    return true;
  });
}

void deleteObject(OBJECT_HANDLE handle) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    const ObjectPtr object = findHandle(handle);
    if (!scope || !object) return;
    Edit::Scene& scene = *scope->scene;
    Edit::LayerEntry* entry = entryOf(scene, object->layer);
    // A handle can still lead to an object that is no longer in its layer's list. Leaving here
    // keeps a repeated delete from pushing a second undo record.
    if (!entry || std::find(entry->objects.begin(), entry->objects.end(), object) == entry->objects.end()) return;
    markObjectChanged(*scope, object);
    // Pushed before detachObject, while the object is still in its layer.
    if (Undo::UndoService* u = undo()) u->pushObjectDelete(object);
    if (object->layerRange) entry->rangesDirty = true;
    scene.detachObject(*object);
    relayout(*scope);
  });
}

OBJECT_HANDLE getFocusObject() {
  return hostCall<OBJECT_HANDLE>(nullptr, [] {
    Edit::UpdateSection* scope = openScope();
    return scope ? handleOf(scope->scene->focusObject()) : nullptr;
  });
}

void setFocusObject(OBJECT_HANDLE handle) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    const ObjectPtr object = findHandle(handle);
    // Setting the focus to the object that already has it sends no notice. A null handle finds no
    // object and also ends here, so this function cannot clear the focus.
    if (!scope || !object || scope->scene->focusObject() == object) return;
    scope->scene->setFocusObject(object);
    scope->notifyFocusObject = true;
  });
}

PROJECT_FILE* getProjectFile(EDIT_ACCESS_TABLE* handle) {
  return hostCall<PROJECT_FILE*>(nullptr, [handle]() -> PROJECT_FILE* {
    CommonPluginService* service = CommonPluginService::instance();
    if (!service || !handle) return nullptr;
    // Only a handle this service made names a plug-in.
    const CommonPlugin* owner = service->ownerOfEditHandle(handle);
    if (!owner) return nullptr;
    // All plug-ins get the same function table, so the owner's key set here is what leads its
    // functions to the right entry. A later call with another plug-in's handle switches the owner
    // for holders of the earlier pointer too.
    service->edit.dataOwner = System::toNarrow(owner->key);
    return &service->projectFile;
  });
}

// Valid indexes run from 0 to getSelectedObjectNum() - 1; others give null.
OBJECT_HANDLE getSelectedObject(int32_t index) {
  return hostCall<OBJECT_HANDLE>(nullptr, [index]() -> OBJECT_HANDLE {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return nullptr;
    const auto& selected = scope->scene->selection.objects;
    if (index < 0 || static_cast<size_t>(index) >= selected.size()) return nullptr;
    return handleOf(selected[static_cast<size_t>(index)]);
  });
}

int32_t getSelectedObjectNum() {
  return hostCall<int32_t>(0, [] {
    Edit::UpdateSection* scope = openScope();
    return scope ? static_cast<int32_t>(scope->scene->selection.objects.size()) : 0;
  });
}

// ---- the timeline ----

bool layerFrameAt(const Edit::Scene& scene, const TimelineAccess& timeline, int32_t x, int32_t y, int32_t& layer,
                  int32_t& frame) {
  const TimelineAccess::Geometry g = timeline.geometry();
  // With the area's top at 40, layers 30 high and layer 2 shown first, y = 110 gives 2 + 70 / 30 =
  // 4. The lower bound of 1 on height and zoom prevents a division by zero.
  const int64_t l = scene.displayLayer + (static_cast<int64_t>(y) - g.areaTop) / std::max<int32_t>(1, g.layerHeight);
  // At zoom 20000, a point 150 pixels right of the area's left edge is 150 * 10000 / 20000 = 75
  // frames past the first shown frame. The product is made in 64 bits.
  const int64_t f =
      scene.displayFrame + (static_cast<int64_t>(x) - g.areaLeft) * 10000 / std::max<int32_t>(1, scene.zoom.value);
  layer = static_cast<int32_t>(std::clamp<int64_t>(l, 0, std::numeric_limits<int32_t>::max()));
  frame = static_cast<int32_t>(std::clamp<int64_t>(f, 0, std::numeric_limits<int32_t>::max()));
  // Right and bottom edges lie outside the area. Layer and frame are filled in either way, so a
  // point outside still gives a clamped position along with false.
  return x >= g.areaLeft && x < g.areaRight && y >= g.areaTop && y < g.areaBottom;
}

template <typename Value>
void writeOut(Value* target, Value value) {
  // A plug-in may pass null for a value it does not need.
  if (!target) return;
  callPluginGuarded([target, value] { *target = value; }, "memcpy", "Plugin::CommonEditSection::get_mouse_layer_frame",
                    std::wstring(L"unknown"));
}

bool getMouseLayerFrame(int32_t* layer, int32_t* frame) {
  return hostCall(false, [&] {
    Edit::UpdateSection* scope = openScope();
    CommonPluginService::EditState* state = editState();
    if (!scope || !state) return false;
    int32_t l = 0;
    int32_t f = 0;
    bool inside = false;
    // While a drop is being handled its stored position takes precedence over the mouse, and it
    // counts as inside. One value that is not negative is enough to choose this branch.
    if (state->dropLayer >= 0 || state->dropFrame >= 0) {
      l = state->dropLayer;
      f = state->dropFrame;
      inside = true;
    } else if (const TimelineAccess* timeline = CommonPluginHooks::instance().timeline) {
      int32_t x = 0;
      int32_t y = 0;
      if (!timeline->lastMousePosition(x, y)) return false;
      inside = layerFrameAt(*scope->scene, *timeline, x, y, l, f);
    } else {
      return false;
    }
    // Written even when the point is outside the timeline, so the return value, not the outputs,
    // tells whether the mouse is over it. The early returns above leave both outputs untouched.
    writeOut(layer, l);
    writeOut(frame, f);
    return inside;
  });
}

bool posToLayerFrame(int32_t x, int32_t y, int32_t* layer, int32_t* frame) {
  return hostCall(false, [&] {
    Edit::UpdateSection* scope = openScope();
    const TimelineAccess* timeline = CommonPluginHooks::instance().timeline;
    if (!scope || !timeline) return false;
    // The plug-in gives screen coordinates, while the geometry is in the timeline's own. The call
    // converts x and y in place, so it has to come before layerFrameAt.
    timeline->screenToClient(x, y);
    int32_t l = 0;
    int32_t f = 0;
    const bool inside = layerFrameAt(*scope->scene, *timeline, x, y, l, f);
    writeOut(layer, l);
    writeOut(frame, f);
    return inside;
  });
}

void setCursorLayerFrame(int32_t layer, int32_t frame) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return;
    Edit::Scene& scene = *scope->scene;
    // Counts as at least 1, so the upper bound of the clamp cannot fall below its lower bound when
    // the scene has no layers yet. lastFrame is held at 0 or more for the same reason.
    const int32_t layers = std::max<int32_t>(1, static_cast<int32_t>(scene.layers.size()));
    scene.cursorLayer = std::clamp(layer, 0, layers - 1);
    scene.cursorFrame = std::clamp(frame, 0, std::max(0, scene.lastFrame));
    scope->notifyCursorFrame = true;
    scope->notifyCursorLayer = true;
  });
}

void setDisplayLayerFrame(int32_t layer, int32_t frame) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return;
    if (TimelineAccess* timeline = CommonPluginHooks::instance().timeline) {
      const TimelineAccess::Geometry g = timeline->geometry();
      // The limit is the last position that still fills the view: with 100 layers and 20 visible,
      // layer 95 becomes 80. If everything fits, the limit is 0.
      timeline->setScrollPosition(std::clamp(layer, 0, std::max(0, g.layerCount - g.visibleLayers)),
                                  std::clamp(frame, 0, std::max(0, g.frameScrollRange)));
    } else {
      // Without a timeline there is no view size to limit by, so just negative values are
      // corrected.
      scope->scene->displayLayer = std::max(0, layer);
      scope->scene->displayFrame = std::max(0, frame);
    }
  });
}

void setSelectRange(int32_t start, int32_t end) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return;
    Edit::Scene& scene = *scope->scene;
    // With both ends negative, nothing is filled in and the pair is passed on as it is.
    if (start >= 0 || end >= 0) {
      const int32_t givenStart = start;
      const int32_t givenEnd = end;
      // One missing end is taken from the current range if that fits the given end. For (-1, 50),
      // a range starting at 10 gives 10 to 50, but one starting at 70 gives 0 to 50.
      if (givenStart < 0) start = scene.rangeStart >= 0 && scene.rangeStart <= givenEnd ? scene.rangeStart : 0;
      if (givenEnd < 0) end = scene.rangeEnd >= 0 && scene.rangeEnd >= givenStart ? scene.rangeEnd : scene.lastFrame;
      // The filled-in end can still lie before the start, as when the start is past the scene's
      // last frame, so the pair is put in order last.
      if (start > end) std::swap(start, end);
    }
    if (TimelineAccess* timeline = CommonPluginHooks::instance().timeline) {
      // With a timeline, the selection is handed over to it; the scene fields and listeners below
      // are for running without one.
      timeline->setFrameRangeSelection(start, end);
      return;
    }
    // An unchanged range fires no event, which spares the listeners needless work.
    if (scene.rangeStart == start && scene.rangeEnd == end) return;
    scene.rangeStart = start;
    scene.rangeEnd = end;
    if (Event::EventService* events = Event::EventService::instance()) events->frameSelectionListeners.fire(start, end);
  });
}

void setGridBpm(float tempo, int32_t beat, float offset) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return;
    Edit::Scene& scene = *scope->scene;
    scene.tempoBpm = tempo;
    scene.tempoBeat = beat;
    scene.tempoOffset = offset;
    // The grid is kept both in the scene and in the settings, so the two must be written together
    // to stay equal.
    if (Setting::SettingService* settings = Setting::SettingService::instance()) {
      settings->TempoBeatPerMinute = tempo;
      settings->TempoBeatTime = beat;
      settings->TempoOffsetTime = offset;
    }
    scope->notifySceneChanged = true;
    scope->value = scene.id;
  });
}

// ---- media files ----

bool isSupportMediaFile(const KCHAR* file, bool strict) {
  return hostCall(false, [&] {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!file || !effects) return false;
    const std::wstring path = textOf(file);
    // The strict form needs an effect that takes the file; the other asks just whether it counts
    // as media. Neither touches the scene, so this works without a running callback.
    return strict ? effects->getEffectNameForFile(path).has_value() : effects->isMediaFile(path);
  });
}

bool getMediaInfo(const KCHAR* file, MEDIA_INFO* info, int32_t size) {
  return hostCall(false, [&] {
    InputService* input = InputService::instance();
    if (!file || !input) return false;
    const std::shared_ptr<InputFile> media = input->getAnyFileHandle(textOf(file));
    if (!media) return false;
    MEDIA_INFO result{};
    double videoTime = 0.0;
    double audioTime = 0.0;
    if (media->flags & InputFile::HasVideo) {
      // A file flagged as having video reports at least one track, even if its reader left the
      // count at 0. Audio does the same below.
      result.video_track_num = std::max(1, media->videoTrackCount);
      result.width = media->width;
      result.height = media->height;
      // A single frame is a still picture and gets no running time. Otherwise time is frames *
      // scale / rate: 300 frames at 30000/1001 last 300 * 1001 / 30000 = 10.01 seconds. The first
      // factor is made a double so the product cannot overflow an integer.
      if (media->frameCount >= 2 && media->rate > 0) {
        videoTime = static_cast<double>(media->frameCount) * media->scale / media->rate;
      }
    }
    if (media->flags & InputFile::HasAudio) {
      result.audio_track_num = std::max(1, media->audioTrackCount);
      if (media->sampleRate > 0) audioTime = static_cast<double>(media->sampleCount) / media->sampleRate;
    }
    // The longer track decides; a file with 10.01 seconds of video and 12 of audio reports 12.
    result.total_time = std::max(videoTime, audioTime);
    copyOut(info, result, size, "Plugin::CommonEditSection::get_media_info");
    return true;
  });
}

// ---- names and scene settings ----

const KCHAR* getObjectName(OBJECT_HANDLE handle) {
  return hostCall<const KCHAR*>(nullptr, [&]() -> const KCHAR* {
    const ObjectPtr object = findHandle(handle);
    // An object without a name answers null, not an empty string, so the plug-in can tell that no
    // name was set. getLayerName does the same.
    if (!object || !openScope() || object->name.empty()) return nullptr;
    return wideResult(object->name);
  });
}

void setObjectName(OBJECT_HANDLE handle, const KCHAR* name) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    const ObjectPtr object = findHandle(handle);
    if (!scope || !object) return;
    // The record is taken before the name is replaced. If moveObject already recorded this object
    // in the same callback, that record serves for both changes.
    if (firstChange(object.get())) {
      if (Undo::UndoService* u = undo()) u->pushObjectUpdate(object);
    }
    markObjectChanged(*scope, object);
    object->name = textOf(name);
  });
}

const KCHAR* getLayerName(int32_t layer) {
  return hostCall<const KCHAR*>(nullptr, [layer]() -> const KCHAR* {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return nullptr;
    Edit::LayerEntry* entry = entryOf(*scope->scene, layer);
    if (!entry || !entry->layer || entry->layer->name.empty()) return nullptr;
    return wideResult(entry->layer->name);
  });
}

void setLayerName(int32_t layer, const KCHAR* name) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    if (!scope || !acceptLayer(layer, "Plugin::CommonEditSection::set_layer_name")) return;
    Edit::Scene& scene = *scope->scene;
    // Creates the layer's entry if it is missing. The index on the next line depends on it, since
    // a valid layer number may lie past the end of the list.
    scene.ensureLayer(layer);
    const std::shared_ptr<Edit::Layer>& settings = scene.layers[static_cast<size_t>(layer)]->layer;
    if (firstChange(settings.get())) {
      if (Undo::UndoService* u = undo()) u->pushLayerUpdate(settings);
    }
    scope->notifyObjectChanged = true;
    scope->notifyChanged = true;
    scope->updateTimeSetting = true;
    settings->name = textOf(name);
  });
}

const KCHAR* getSceneName() {
  return hostCall<const KCHAR*>(nullptr, []() -> const KCHAR* {
    Edit::UpdateSection* scope = openScope();
    return scope ? wideResult(scope->scene->name) : nullptr;
  });
}

// The scene's id travels in the scope's value field, so the notice says which scene changed. Call
// it after the fields are written.
void markSceneChanged(Edit::UpdateSection& scope) {
  scope.notifySceneChanged = true;
  scope.value = scope.scene->id;
}

void setSceneName(const KCHAR* name) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    // Unlike objects and layers, a scene cannot have its name cleared: null and empty text are
    // both ignored.
    if (!scope || !name || !name[0]) return;
    scope->scene->name = textOf(name);
    markSceneChanged(*scope);
  });
}

// The scene dialog's ranges: a scene with a size, rate or sample rate outside them cannot render.
void setSceneSize(int32_t width, int32_t height) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return;
    // Both sides are checked before either is stored, so a bad height does not leave a new width
    // behind.
    if (width < 1 || width > kMaxSceneSide || height < 1 || height > kMaxSceneSide) {
      System::Log::warn("Plugin::CommonEditSection::set_scene_size", "invalid scene size (%d, %d)", width, height);
      return;
    }
    scope->scene->width = width;
    scope->scene->height = height;
    markSceneChanged(*scope);
  });
}

void setSceneFrameRate(int32_t rate, int32_t scale) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return;
    if (rate < 1 || scale < 1) {
      System::Log::warn("Plugin::CommonEditSection::set_scene_frame_rate", "invalid frame rate (%d, %d)", rate, scale);
      return;
    }
    // The frame rate is rate / scale, so 30000 and 1001 mean about 29.97 frames per second. Both
    // must be at least 1, as a scale of 0 would divide by zero.
    scope->scene->videoRate = rate;
    scope->scene->videoScale = scale;
    markSceneChanged(*scope);
  });
}

void setSceneSampleRate(int32_t rate) {
  hostCall([&] {
    Edit::UpdateSection* scope = openScope();
    if (!scope) return;
    // Accepts 1 up to and including the limit; on refusal the scene keeps its old rate and no
    // notice is sent.
    if (rate < 1 || rate > kMaxAudioRate) {
      System::Log::warn("Plugin::CommonEditSection::set_scene_sample_rate", "invalid sample rate (%d)", rate);
      return;
    }
    scope->scene->audioRate = rate;
    markSceneChanged(*scope);
  });
}

}  // namespace

// Builds the table by value and keeps the info pointer as given, so the record must outlive each
// copy of the table. The braces set all fields to null first, which means a function added to the
// struct but not assigned here reaches plug-ins as a null pointer.
EDIT_SECTION makeEditSection(EDIT_STATE_INFO* info) {
  EDIT_SECTION s{};
  s.info = info;
  s.create_object_from_alias = createObjectFromAlias;
  s.find_object = findObject;
  s.count_object_effect = countObjectEffect;
  s.get_object_layer_frame = getObjectLayerFrame;
  s.get_object_alias = getObjectAlias;
  s.get_object_item_value = getObjectItemValue;
  s.set_object_item_value = setObjectItemValue;
  s.move_object = moveObject;
  s.delete_object = deleteObject;
  s.get_focus_object = getFocusObject;
  s.set_focus_object = setFocusObject;
  s.get_project_file = getProjectFile;
  s.get_selected_object = getSelectedObject;
  s.get_selected_object_num = getSelectedObjectNum;
  s.get_mouse_layer_frame = getMouseLayerFrame;
  s.pos_to_layer_frame = posToLayerFrame;
  s.is_support_media_file = isSupportMediaFile;
  s.get_media_info = getMediaInfo;
  s.create_object_from_media_file = createObjectFromMediaFile;
  s.create_object = createObject;
  s.set_cursor_layer_frame = setCursorLayerFrame;
  s.set_display_layer_frame = setDisplayLayerFrame;
  s.set_select_range = setSelectRange;
  s.set_grid_bpm = setGridBpm;
  s.get_object_name = getObjectName;
  s.set_object_name = setObjectName;
  s.get_layer_name = getLayerName;
  s.set_layer_name = setLayerName;
  s.get_scene_name = getSceneName;
  s.set_scene_name = setSceneName;
  s.set_scene_size = setSceneSize;
  s.set_scene_frame_rate = setSceneFrameRate;
  s.set_scene_sample_rate = setSceneSampleRate;
  return s;
}

}  // namespace Plugin
