// The layer, object and effect sections of project, scene and legacy object files.
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "effect/EffectBase.h"
#include "effect/ItemText.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "project/Group.h"
#include "project/GroupNumbering.h"
#include "project/Layer.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectList.h"
#include "project/ProjectConvert.h"
#include "project/Scene.h"
#include "project/SectionLines.h"

namespace Edit {

namespace {

using System::IniFile;
namespace Lines = SectionLines;

constexpr const char* kIniPlace = "Edit::LayerObjectManager::loadObjectIniFile";
constexpr const char* kCuoPlace = "Edit::LayerObjectManager::loadObjectCuoFile";
// Objects hold frames as int32_t. The alias code adds in int64_t and compares with this limit
// before narrowing.
constexpr int64_t kMaxFrame = std::numeric_limits<int32_t>::max();

// The default passed here has to equal the value the writer leaves out: "camera" is written only
// when it is 0, so it is read with 1.
bool readFlag(const IniFile::SectionRef& section, const char* key, int32_t defaultValue) {
  return section.findValue(key).toInt(defaultValue) != 0;
}

std::wstring readText(const IniFile::SectionRef& section, const char* key) {
  return System::toWide(section.findValue(key).text);
}

// Offsets count from start, so start is added back, in 64 bits: start 100, offsets 20 and 50 and
// end 199 give "frame=100,120,150,199".
void appendFrameList(std::string& out, const Object& object) {
  out += "frame=";
  Lines::appendInt(out, object.start);
  for (const int32_t offset : object.sectionOffsets) {
    out += ',';
    Lines::appendInt(out, static_cast<int64_t>(object.start) + offset);
  }
  out += ',';
  Lines::appendInt(out, object.end);
  out += "\r\n";
}

void appendObjectFlags(std::string& out, const Object& object) {
  if (!object.groupControl) Lines::addInt(out, "group.control", 0);
  if (!object.camera) Lines::addInt(out, "camera", 0);
  if (object.clipping) Lines::addInt(out, "clipping", 1);
  if (!object.name.empty()) Lines::add(out, "name", System::toNarrow(object.name));
}

// Base "Object" and index 2 give "Object.2".
std::string indexedName(std::string_view base, size_t index) {
  std::string name(base);
  name += '.';
  Lines::appendInt(name, static_cast<int64_t>(index));
  return name;
}

// The frame list "start,point,...,end" as numbers.
std::vector<int32_t> readFrameList(const IniFile::VALUE& value) {
  std::vector<int32_t> frames;
  std::string_view text(value.text);
  size_t start = 0;
  // The field is parsed before the test for a comma, so a list that parses has at least one entry.
  // "0,50,99" takes three rounds, with start at 0, 2 and 5; the last takes the rest of the text.
  while (true) {
    const size_t comma = text.find(',', start);
    const size_t length = comma == std::string_view::npos ? std::string_view::npos : comma - start;
    frames.push_back(Effect::ItemText::parseInt(text.substr(start, length), kIniPlace));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return frames;
}

// Layers outside the timeline's range would make the scene allocate entries for them; negative
// frames lie before the scene's start.
void checkPlacement(int32_t layer, int64_t start, const char* place) {
  if (!Scene::isValidLayer(layer)) {
    throw System::makeFormatException(place, "invalid layer number.", L"layer=%d", layer);
  }
  if (start < 0) throw System::makeException(place, "invalid frame number list.");
}

// Number 0, also the fallback, means no group. Objects read with the same numbering and the same
// number end up in one Group, so a caller must pass one numbering for all objects that belong
// together.
void joinNumberedGroup(Object& object, const IniFile::SectionRef& section, GroupNumbering& numbering) {
  const int32_t number = section.findValue("group").toInt(0);
  if (number != 0) object.joinGroup(numbering.groupOf(static_cast<uint32_t>(number)));
}

// Runs the reading of a placed object; on an error the object leaves the scene again.
template <typename Read>
void readPlaced(Scene& scene, const std::shared_ptr<Object>& object, Read&& read) {
  try {
    read();
  } catch (...) {
    // The layer is compared with the current list before it serves as an index, and it is read
    // here because the line after this block overwrites it.
    if (object->layer >= 0 && object->layer < static_cast<int32_t>(scene.layers.size())) {
      scene.layers[object->layer]->removeObject(object.get());
    }
    // Marks the object as not placed for anyone who still holds a pointer to it;
    // collectGroupObjects, for one, skips members with layer -1.
    object->layer = -1;
    throw;
  }
}

// Called after an effect's section has been loaded, to bring the values from the file to the
// object's section count. The section points must therefore be in place before the effects are
// read.
void fitItemsToSections(Object& object, Effect::EffectBase& effect) {
  const int32_t sections = object.sectionCount();
  for (Effect::EffectItem* item : effect.items) item->setSectionCount(sections);
}

// Moves start..end along the layer to the first place at or after start that no object covers.
// keepWhole: the range keeps its length and goes behind every object it would touch; otherwise it
// stops before the first object that begins after start, shortened to end right before it.
void fitIntoLayer(const LayerEntry& entry, int32_t layer, int64_t& start, int64_t& end, bool keepWhole) {
  // The start is capped only for this lookup, which takes an int32_t. Entries of another layer, or
  // ending before start, are passed over in the loop.
  for (auto it = entry.lowerBoundObjectEnd(static_cast<int32_t>(std::min<int64_t>(start, kMaxFrame)));
       it != entry.objects.end(); ++it) {
    const Object& other = **it;
    if (other.layer != layer || other.end < start) continue;
    if (keepWhole) {
      // The whole range must end before the next object. For 10-29 and an object at 20-39 it does
      // not, so the shift below is 39 + 1 - 10 = 30 and the range becomes 40-59.
      if (start < other.start && end < other.start) break;
    } else if (start < other.start) {
      // Without keepWhole the same 10-29 before an object at 20-39 stays at 10 and is cut to
      // 10-19.
      if (end >= other.start) end = other.start - 1;
      break;
    }
    // Both ends move by the same amount, so the length survives: 25-34 inside an object at 20-39
    // shifts by 15 to 40-49. The loop then tests the new place against the objects that follow.
    const int64_t shift = static_cast<int64_t>(other.end) + 1 - start;
    start += shift;
    end += shift;
  }
}

// Has to run after fitIntoLayer, whose shifts can carry the end past the int32_t range; the
// callers narrow start and end right after it.
void checkAliasRange(int64_t start, int64_t end, const char* place) {
  if (end < start || end > kMaxFrame) throw System::makeException(place, "invalid frame number list.");
}

// The middle fields of a frame list as section points, each at start + (field - first field).
void insertFramePoints(Object& object, const std::vector<int32_t>& frames, int64_t start, const char* place) {
  // The first and last fields are the start and end, so only those between become points; lists of
  // fewer than three fields add none. With fields 100,120,199 and start 40, the point lands at 40
  // + 20 = 60.
  for (size_t i = 1; i + 1 < frames.size(); ++i) {
    const int64_t at = start + (static_cast<int64_t>(frames[i]) - frames.front());
    // Asked before inserting, because insertSectionPoint would move a frame without room into a
    // later section instead of refusing it.
    if (at > kMaxFrame || !object.canCreateSection(static_cast<int32_t>(at))) {
      throw System::makeException(place, "invalid frame number list.");
    }
    object.insertSectionPoint(static_cast<int32_t>(at), nullptr);
  }
}

}  // namespace

// ---- groups ----

uint32_t GroupNumbering::numberOf(const Group& group) {
  // try_emplace leaves a known group's number alone and next_ advances only for a new one, so
  // numbers follow the order of first meeting. The key is the group's address: groups must stay
  // alive while the numbering is in use.
  const auto [it, inserted] = numbers_.try_emplace(&group, next_);
  if (inserted) ++next_;
  return it->second;
}

const std::shared_ptr<Group>& GroupNumbering::groupOf(uint32_t number) {
  // An unknown number gets an empty pointer here, which the next line fills; later calls with that
  // number return the same group.
  std::shared_ptr<Group>& group = groups_[number];
  if (!group) group = std::make_shared<Group>();
  return group;
}

std::vector<std::shared_ptr<Object>> Object::collectGroupObjects(const Object& object, const Scene& scene) {
  std::vector<std::shared_ptr<Object>> found;
  if (!object.group) return found;
  for (const Object* member : object.group->members) {
    // Must be tested before the layer is used to look up a layer entry.
    if (member->layer == -1) continue;
    // The group holds raw pointers, so the shared pointer is fetched from the layer by searching
    // at the member's start frame.
    const std::shared_ptr<Object>& placed =
        scene.layerEntry(member->layer).findNearestObject(member->start, member->start);
    if (placed) found.push_back(placed);
  }
  return found;
}

// ---- layers ----

void Layer::writeLayerSection(const Layer& layer, System::File& writer, int32_t sceneId, int32_t index) {
  std::string out;
  Lines::addInt(out, "layer", index);
  if (sceneId != 0) Lines::addInt(out, "scene", sceneId);
  if (!layer.name.empty()) Lines::add(out, "name", System::toNarrow(layer.name));
  if (layer.lock) Lines::addInt(out, "lock", 1);
  if (layer.hide) Lines::addInt(out, "hide", 1);
  if (layer.x != 0) Lines::addInt(out, "x", layer.x);
  if (layer.y != 0) Lines::addInt(out, "y", layer.y);
  if (layer.volume != 100.0f) Lines::addFloat(out, "volume", layer.volume);
  if (layer.balance != 0.0f) Lines::addFloat(out, "balance", layer.balance);
  writer.write(out);
}

void Layer::readLayerSection(Layer& layer, const IniFile::SectionRef& section) {
  layer.name = readText(section, "name");
  layer.lock = readFlag(section, "lock", 0);
  layer.hide = readFlag(section, "hide", 0);
  layer.x = section.findValue("x").toInt(0);
  layer.y = section.findValue("y").toInt(0);
  layer.volume = section.findValue("volume").toFloat(100.0f);
  layer.balance = section.findValue("balance").toFloat(0.0f);
}

// ---- object keys ----

void Object::writeFrameList(const Object& object, System::File& writer) {
  std::string out;
  appendFrameList(out, object);
  writer.write(out);
}

void Object::writeObjectFlags(const Object& object, System::File& writer) {
  std::string out;
  appendObjectFlags(out, object);
  writer.write(out);
}

// Each of the four fields is assigned, so an absent key resets the field to its default instead of
// keeping what the object had.
void Object::readObjectFlags(Object& object, const IniFile::SectionRef& section) {
  object.groupControl = readFlag(section, "group.control", 1);
  object.camera = readFlag(section, "camera", 1);
  object.clipping = readFlag(section, "clipping", 0);
  object.name = readText(section, "name");
}

void Object::writeEffectSection(const Object& object, System::File& writer, std::string_view base) {
  std::string line;
  for (size_t j = 0; j < object.effects.size(); ++j) {
    line.clear();
    // The section line goes out before the effect writes its keys, since keys belong to the
    // section line above them.
    Lines::addSection(line, indexedName(base, j));
    writer.write(line);
    object.effects[j]->writeEffectSection(writer);
  }
}

void Object::loadEffectIniFile(Object& object, const IniFile& ini, std::string_view base) {
  EffectLookup& registry = object.lookup();
  size_t j = 0;
  for (;; ++j) {
    const IniFile::SectionRef section = ini.getSection(indexedName(base, j));
    // A section without keys ends the list, so the numbers must run without a gap: with base.0 and
    // base.2 present, only base.0 is read.
    if (section.keys().empty()) break;
    const Effect::EffectBase& definition = registry.findEffect(section.getValue("effect.name").toString());
    // The values are loaded into the instance setEffectByDefine returns, which may be one the
    // chain already held.
    const EffectPtr placed = object.setEffectByDefine(definition);
    placed->loadIniSectionParameter(section);
    fitItemsToSections(object, *placed);
  }
  // j is still 0 only when the very first section had no keys.
  if (j == 0) throw System::makeException("Edit::Object::loadEffectIniFile", "no effect defined.");
}

// The effect sections carry the object section's name: for section "3" they are "3.0", "3.1" and
// so on. Of the object's flags only camera is read; the others keep the values they had.
void Object::loadEffectCuoFile(Object& object, const IniFile& ini, const IniFile::SectionRef& objectSection) {
  object.camera = readFlag(objectSection, "camera", 1);
  const bool overlay = objectSection.findValue("overlay").toInt(0) != 0;
  EffectLookup& registry = object.lookup();
  size_t j = 0;
  for (;; ++j) {
    const IniFile::SectionRef section = ini.getSection(indexedName(objectSection.name(), j));
    if (section.keys().empty()) break;
    const Effect::EffectBase& definition = registry.findLegacyEffect(ProjectConvert::convertOldEffectName(section));
    // Refuses an object whose first effect is a filter, unless "overlay" is set or the filter's
    // media is CameraLight. Filters further down the chain are not tested.
    if (j == 0 && !overlay && definition.kind == Effect::EffectKind::Filter &&
        definition.media != Effect::EffectMedia::CameraLight) {
      throw System::makeException("Edit::Object::loadEffectCuoFile", "filter object not support");
    }
    const EffectPtr placed = object.setEffectByDefine(definition);
    placed->loadCuoSectionParameter(section);
    fitItemsToSections(object, *placed);
  }
  if (j == 0) throw System::makeException("Edit::Object::loadEffectCuoFile", "no effect defined.");
}

// ---- object sections ----

void LayerObjectManager::writeObjectSection(System::File& writer, int32_t sceneId, std::string_view name,
                                            const Object& object, GroupNumbering& numbering,
                                            const Object* focusObject) {
  std::string out;
  out.reserve(128);
  Lines::addSection(out, name);
  Lines::addInt(out, "layer", object.layer);
  if (sceneId != 0) Lines::addInt(out, "scene", sceneId);
  // Compared by address; with a null focusObject no object gets the key.
  if (&object == focusObject) Lines::addInt(out, "focus", 1);
  appendFrameList(out, object);
  appendObjectFlags(out, object);
  // Members of a group share a number in the file only if the same numbering is passed for all of
  // them.
  if (object.group) Lines::addInt(out, "group", numbering.numberOf(*object.group));
  // The object's keys are complete before the effect sections start; a key written after them
  // would belong to the last effect.
  writer.write(out);
  Object::writeEffectSection(object, writer, name);
}

std::shared_ptr<Object> LayerObjectManager::loadObjectIniFile(Scene& scene, const IniFile& ini,
                                                              const IniFile::SectionRef& section,
                                                              GroupNumbering& numbering) {
  const int32_t layer = section.getValue("layer").toInt();
  const std::vector<int32_t> frames = readFrameList(section.getValue("frame"));
  // Start and end are the least a list can hold. They may be equal, which gives an object of one
  // frame.
  if (frames.size() < 2) throw System::makeException(kIniPlace, "not enough frame number list.");
  if (frames.back() < frames.front()) throw System::makeException(kIniPlace, "invalid frame number list.");
  checkPlacement(layer, frames.front(), kIniPlace);

  // The layer and the outer frames are checked before this call puts the object into the scene.
  // What fails later is undone by readPlaced.
  std::shared_ptr<Object> object = scene.cloneObject(layer, frames.front(), frames.back());
  readPlaced(scene, object, [&] {
    Object::readObjectFlags(*object, section);
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
      // Refuses points outside the object and repeated ones: in "0,50,50,99" the second 50 lies on
      // an existing point and fails the read.
      if (!object->canCreateSection(frames[i])) throw System::makeException(kIniPlace, "invalid frame number list.");
      object->insertSectionPoint(frames[i], nullptr);
    }
    joinNumberedGroup(*object, section, numbering);
    Object::loadEffectIniFile(*object, ini, section.name());
  });
  return object;
}

std::shared_ptr<Object> LayerObjectManager::loadObjectCuoFile(Scene& scene, const IniFile& ini,
                                                              const IniFile::SectionRef& section,
                                                              GroupNumbering& numbering) {
  const int32_t layer = section.getValue("layer").toInt();
  const int32_t start = section.getValue("start").toInt();
  const int32_t end = section.getValue("end").toInt();
  if (end < start) throw System::makeException(kCuoPlace, "invalid frame number list.");
  // Counted from 1 in the legacy form; checked before the subtraction, which could overflow.
  checkPlacement(layer < 1 ? -1 : layer - 1, static_cast<int64_t>(start) - 1, kCuoPlace);

  // Start 1 and end 100 on layer 1 become frames 0 to 99 on layer 0. The checks above leave start
  // at 1 or more and end not below it, so the subtractions cannot overflow.
  std::shared_ptr<Object> object = scene.cloneObject(layer - 1, start - 1, end - 1);
  readPlaced(scene, object, [&] {
    joinNumberedGroup(*object, section, numbering);
    Object::loadEffectCuoFile(*object, ini, section);
  });
  return object;
}

// ---- alias files ----

std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFile(Scene& scene, const IniFile& ini, int32_t layer,
                                                                int32_t frame, int32_t defaultEnd, bool search) {
  constexpr const char* place = "Edit::LayerObjectManager::loadObjectAliasFile";
  // The whole-object alias of an object with default flags has an "Object" section without keys:
  // the section line alone marks the format.
  if (!ini.sections().find("Object")) throw System::makeException(place, "no object section.");
  const IniFile::SectionRef section = ini.getSection("Object");
  checkPlacement(layer, frame, place);
  std::vector<int32_t> frames;
  if (const IniFile::VALUE* list = section.keys().find("frame")) frames = readFrameList(*list);
  if (frames.size() >= 2 && frames.back() < frames.front())
    throw System::makeException(place, "invalid frame number list.");
  // Only the length of the saved list counts, not its position: "200,249" placed at frame 30
  // covers 30 to 79. Without two fields, defaultEnd is used, an absolute frame and not a length.
  int64_t start = frame;
  // The saved length as it was: a one-frame object (first == last) stays one frame long.
  int64_t end = frames.size() >= 2 ? start + (static_cast<int64_t>(frames.back()) - frames.front()) : defaultEnd;
  if (!search) {
    // A layer beyond the current list has no objects to collide with and no entry to look up. The
    // end is capped just for the search; checkAliasRange still refuses the uncapped value.
    if (layer < static_cast<int32_t>(scene.layers.size()) &&
        scene.layerEntry(layer).findNearestObject(frame, static_cast<int32_t>(std::min(end, kMaxFrame)))) {
      throw std::runtime_error("object overlap");
    }
  } else {
    // The layer must exist before layerEntry is asked for it.
    scene.ensureLayer(layer);
    // Three or more fields mean section points. Shortening could leave some of them outside the
    // object, so such a range is moved whole.
    fitIntoLayer(scene.layerEntry(layer), layer, start, end, frames.size() >= 3);
  }
  checkAliasRange(start, end, place);

  std::shared_ptr<Object> object = scene.cloneObject(layer, static_cast<int32_t>(start), static_cast<int32_t>(end));
  readPlaced(scene, object, [&] {
    Object::readObjectFlags(*object, section);
    // Takes start as fitIntoLayer left it, so the points move along with the object. They come
    // before the effects, whose items are fitted to the section count.
    insertFramePoints(*object, frames, start, place);
    Object::loadEffectIniFile(*object, ini, "Object");
  });
  return object;
}

// Places an object for an alias that holds only effects. With no saved frames to keep, the range
// may be shortened to fit the gap it lands in.
std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFileEffect(Scene& scene, const IniFile& ini, int32_t layer,
                                                                      int32_t frame, int32_t defaultEnd) {
  constexpr const char* place = "Edit::LayerObjectManager::loadObjectAliasFileEffect";
  checkPlacement(layer, frame, place);
  scene.ensureLayer(layer);
  int64_t start = frame;
  int64_t end = defaultEnd;
  fitIntoLayer(scene.layerEntry(layer), layer, start, end, false);
  checkAliasRange(start, end, place);
  std::shared_ptr<Object> object = scene.cloneObject(layer, static_cast<int32_t>(start), static_cast<int32_t>(end));
  readPlaced(scene, object, [&] { Object::loadEffectAliasFile(*object, ini, nullptr); });
  return object;
}

void LayerObjectManager::pushObjectAliasFileToObjectList(const IniFile& ini, const IniFile::SectionRef& section,
                                                         GroupNumbering& numbering, ObjectList& list) {
  constexpr const char* place = "Edit::LayerObjectManager::pushObjectAliasFileToObjectList";
  const int32_t layer = section.getValue("layer").toInt();
  std::vector<int32_t> frames;
  if (const IniFile::VALUE* value = section.keys().find("frame")) frames = readFrameList(*value);
  if (frames.size() < 2) throw System::makeException(place, "not enough frame number list.");
  if (frames.back() < frames.front()) throw System::makeException(place, "invalid frame number list.");
  checkPlacement(layer, frames.front(), place);

  // This object is never put into a scene; its layer and frames are only recorded. Its destructor
  // takes it out of the group joined below, whether the function returns or throws.
  Object object;
  object.start = frames.front();
  object.end = frames.back();
  object.layer = layer;
  Object::readObjectFlags(object, section);
  insertFramePoints(object, frames, frames.front(), place);
  joinNumberedGroup(object, section, numbering);
  Object::loadEffectIniFile(object, ini, section.name());
  // Comes last, so a section that is refused adds nothing to the list.
  list.addCopy(object);
}

// ---- overlaps ----

bool LayerObjectManager::dropOverlappingObjects(Scene& scene, const char* place) {
  bool dropped = false;
  std::vector<Object*> placed;
  for (int32_t i = 0; i < static_cast<int32_t>(scene.layers.size()); ++i) {
    placed.clear();
    for (const auto& object : scene.layers[i]->objects) {
      // Pointers are gathered first so that detachObject is not called while the layer's container
      // is being walked. Entries whose own layer number differs from i are left alone.
      if (object->layer == i) placed.push_back(object.get());
    }
    // The sort is stable: of objects with equal starts, the first in the layer's order is the one
    // that stays.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Object* a, const Object* b) { return a->start < b->start; });
    // Lower than any frame, so the first object of a layer is kept.
    int64_t reached = std::numeric_limits<int64_t>::min();
    for (Object* object : placed) {
      // The end frame belongs to the object, so the next must start after it. A dropped object
      // does not move reached: with 0-49 kept, 40-60 is dropped and 50-80 still stays.
      if (object->start > reached) {
        reached = object->end;
        continue;
      }
      System::Log::warn(place, "object dropped: it overlaps another object. scene=%d layer=%d frame=%d-%d", scene.id, i,
                        object->start, object->end);
      // The focus is cleared while the object is still in the scene; after detachObject the raw
      // pointer is not used again.
      if (scene.focusObject().get() == object) scene.setFocusObject(nullptr);
      scene.detachObject(*object);
      dropped = true;
    }
  }
  return dropped;
}

ObjectList ObjectList::buildFromAlias(const IniFile& ini) {
  ObjectList list;
  // One numbering for the whole alias, so that equal group numbers in different sections mean the
  // same group.
  GroupNumbering numbering;
  for (int32_t k = 0;; ++k) {
    const IniFile::SectionRef section = ini.getSection(System::formatNarrow("%d", k));
    // Reading stops at the first number without keys; without a section "0" the list comes back
    // empty.
    if (section.keys().empty()) break;
    LayerObjectManager::pushObjectAliasFileToObjectList(ini, section, numbering, list);
  }
  return list;
}

void Object::loadEffectAliasFile(Object& object, const IniFile& ini, const Effect::EffectBase* position) {
  constexpr const char* place = "Edit::Object::loadEffectAliasFile";
  // Tested before anything is changed, so this failure needs no restoring.
  if (ini.getSection("Effect.0").keys().empty()) throw System::makeException(place, "no effect defined.");
  EffectLookup& registry = object.lookup();
  // A section refused half way (an unknown effect, a flag that is no number, an effect of another
  // kind) leaves the object as it was: its chain and the values of the effects it already held,
  // which a section of the same input changes in place.
  const EffectChain chain = object.effects;
  const bool layerRange = object.layerRange;
  struct SavedValues final : EffectManager {
    explicit SavedValues(EffectLookup* lookup) : EffectManager(lookup) {}
  } saved(object.effectService);
  // The chain copied above restores which effects there were and their order, but its pointers
  // lead to the live instances. Their old values need this second chain of separate copies.
  object.copyEffectsTo(saved);
  const EffectChain& values = saved.effects;
  try {
    for (size_t j = 0;; ++j) {
      const IniFile::SectionRef section = ini.getSection(indexedName("Effect", j));
      if (section.keys().empty()) break;
      const Effect::EffectBase& definition = registry.findEffect(section.getValue("effect.name").toString());
      const EffectPtr placed = object.setEffectByDefine(definition);
      placed->loadIniSectionParameter(section);
      fitItemsToSections(object, *placed);
      // Each added filter goes right before position, behind those added earlier, so the file's
      // order is kept: F1 and then F2 before P give F1, F2, P.
      if (position && placed->kind == Effect::EffectKind::Filter) object.placeAddedFilterEffect(placed.get(), position);
    }
  } catch (...) {
    object.effects = chain;
    object.layerRange = layerRange;
    // The two chains are paired by index, so values must have the order and length of the chain as
    // it was on entry. The three flags are restored one by one beside the item data.
    for (size_t i = 0; i < chain.size(); ++i) {
      registry.copyItemData(*chain[i], *values[i]);
      chain[i]->disabled = values[i]->disabled;
      chain[i]->hidden = values[i]->hidden;
      chain[i]->locked = values[i]->locked;
    }
    throw;
  }
}

}  // namespace Edit
