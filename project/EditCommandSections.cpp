// Object creation, section points and the left-gap command.
#include "project/EditCommandSections.h"

#include <vector>

#include <algorithm>
#include <limits>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "project/EditCommand.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"

namespace Edit::EditCommand {

namespace {

using ObjectPtr = std::shared_ptr<Object>;

Undo::UndoService& undo() { return Undo::UndoService::get(); }

// The flags of the section point commands, then the undo group.
void beginSectionEdit(UpdateSection& scope, const ObjectPtr& target) {
  // The flags are set before beginUndo, and the undo group must be open before a caller pushes its
  // first record. The commands that work on all targets pass null, so scope.target stays as
  // beginEdit left it.
  scope.resetSettingPanel = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.updateTextSetting = true;
  scope.notifyObjectChanged = true;
  if (target) scope.target = target;
  scope.beginUndo();
}

// The flags of the commands that move frames, then the undo group.
void beginFrameEdit(UpdateSection& scope) {
  scope.relayout = true;
  scope.resetSectionGauge = true;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
}

// Held in 64 bits so that sums such as end + length are compared with it before they could wrap in
// int32_t.
constexpr int64_t kLastFrame = std::numeric_limits<int32_t>::max();
// The upper limit of the length dialog, applied again to what the dialog hands back.
constexpr int32_t kMaxInsertLength = 2000000000;

// The length dialog; false when it is cancelled or missing.
bool askLength(const wchar_t* title, LengthDialogValues& values) {
  const auto& dialog = EditHooks::instance().lengthDialog;
  return dialog && dialog(title, values);
}

// Flags the object's layer after its frames were changed in place. The layer index is not checked,
// so the object must sit on an existing layer of this scene.
void markMoved(Scene& scene, const Object& object) {
  LayerEntry& entry = *scene.layers[static_cast<size_t>(object.layer)];
  entry.orderDirty = true;
  if (object.layerRange) entry.rangesDirty = true;
}

// A new object's default length: 80 timeline pixels at the scene's zoom.
constexpr int64_t kDefaultSpan = 800000;

}  // namespace

// Starts with the default span at the asked frame, then walks the layer's objects, pushing the
// span behind each one in the way and cutting it short where the next one begins.
void createObject(const std::wstring& name, int32_t layer, int32_t frame, const CreateCallback& callback) {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  System::Log::info("Edit::EditCommand::createObject", L"create object [%ls] layer=%d frame=%d", name.c_str(), layer,
                    frame);
  // Refused before beginEdit, so a bad layer number opens neither a scope nor an undo group.
  if (layer >= Scene::kLayerLimit) {
    System::Log::warn("Edit::EditCommand::createObject", "invalid layer number. layer=%d", layer);
    return;
  }
  UpdateSection scope = service.beginEdit();
  Scene& scene = *scope.scene;
  scope.relayout = true;
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
  // A zoom of 0 or less counts as 1, which keeps the division below valid. At zoom 10000 the span
  // adds 800000 / 10000 = 80 frames to the start.
  const int32_t zoom = scene.zoom.value > 0 ? scene.zoom.value : 1;
  int64_t start = frame;
  int64_t end = start + kDefaultSpan / zoom;
  scene.ensureLayer(layer);
  LayerEntry& entry = *scene.layers[static_cast<size_t>(layer < 0 ? 0 : layer)];
  // The walk relies on the objects being in frame order. With frame 100 and end 180, an object at
  // 90..120 gives d = 21 and moves the span to 121..201; a next object starting at 150 then cuts
  // the end to 149.
  for (auto it = entry.lowerBoundObjectEnd(frame); it != entry.objects.end(); ++it) {
    const Object& other = **it;
    if (start < other.start) {
      if (end >= other.start) end = other.start - 1;
      break;
    }
    const int64_t d = static_cast<int64_t>(other.end) - start + 1;
    start += d;
    end += d;
  }
  // Both frames are 64-bit up to here: an object ending on the last int32_t frame pushes start to
  // 2147483648, which is caught below before any object is made or record pushed.
  if (end > INT32_MAX) end = INT32_MAX;
  if (start > INT32_MAX) return;  // no free frames left on the layer
  const ObjectPtr object = scene.createObject(name, layer, static_cast<int32_t>(start), static_cast<int32_t>(end));
  if (callback) callback(object, scope);
  undo().pushObjectCreate(object);
  // The focus is set and announced only when it really changes.
  if (scene.focusObject() != object) {
    scene.setFocusObject(object);
    scope.notifyFocusObject = true;
  }
}

void createSection(const ObjectPtr& object, int32_t frame) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  System::Log::info("Edit::EditCommand::createSection", "create section layer=%d frame=%d", object->layer, frame);
  UpdateSection scope = service.beginEdit();
  beginSectionEdit(scope, object);
  undo().pushObjectSection(object);
  // Sampled before the insertion, so the values come from the sections as they were. They belong
  // to the asked frame even when the point lands on a later one.
  const Effect::ValueMap sample = object->collectItemValuesAtFrame(frame, false);
  object->insertSectionPoint(frame, &sample);
}

void createSection(int32_t frame) {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  // The targets are collected before the scope opens, so a command without targets leaves no undo
  // group behind.
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::createSection", "create section frame=%d num=%d", frame,
                    static_cast<int>(targets.size()));
  UpdateSection scope = service.beginEdit();
  beginSectionEdit(scope, nullptr);
  for (const ObjectPtr& target : targets) {
    // A target without room is skipped before its record is pushed, so undo holds only objects
    // that change.
    if (!target->canCreateSection(frame)) continue;
    undo().pushObjectSection(target);
    const Effect::ValueMap sample = target->collectItemValuesAtFrame(frame, false);
    target->insertSectionPoint(frame, &sample);
  }
}

void deleteSection(const ObjectPtr& object, int32_t point) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  System::Log::info("Edit::EditCommand::deleteSection", "delete section layer=%d frame=%d section=%d", object->layer,
                    object->start, point);
  UpdateSection scope = service.beginEdit();
  beginSectionEdit(scope, object);
  undo().pushObjectSection(object);
  object->removeSectionPoint(point);
}

void deleteSection(int32_t frame) {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::deleteSection", "delete section frame=%d num=%d", frame,
                    static_cast<int>(targets.size()));
  UpdateSection scope = service.beginEdit();
  beginSectionEdit(scope, nullptr);
  for (const ObjectPtr& target : targets) {
    // Points count from 1, which leaves 0 to mean that no point lies on the frame.
    const int32_t j = target->sectionPointAt(frame);
    if (j == 0) continue;
    undo().pushObjectSection(target);
    target->removeSectionPoint(j);
  }
}

// Measures the gaps of all targets first, grouped by layer, and removes them in one call, so no
// gap is computed from frames that have already shifted.
void removeObjectLeftGap() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::removeObjectLeftGap", "remove left gap num=%d",
                    static_cast<int>(targets.size()));
  UpdateSection scope = service.beginEdit();
  Scene& scene = *scope.scene;
  beginFrameEdit(scope);
  UpdateSection::FrameRangeList gaps;
  for (const ObjectPtr& target : targets) {
    if (target->layer < 0 || target->layer >= static_cast<int32_t>(scene.layers.size())) continue;
    LayerEntry& entry = *scene.layers[static_cast<size_t>(target->layer)];
    const auto t = entry.lowerBoundObjectEnd(target->start);
    if (t == entry.objects.end()) continue;
    // The first object on a layer has its gap counted from frame 0: a start of 50 gives 0..49, a
    // start of 0 gives none.
    if (t == entry.objects.begin()) {
      if ((*t)->start > 0) gaps[target->layer].emplace_back(0, (*t)->start - 1);
      continue;
    }
    const Object& before = **(t - 1);
    // Ends are inclusive. A neighbour ending at 19 leaves no gap before a start of 20, but leaves
    // 20..29 before a start of 30. The sum is 64-bit because the end may be the last int32_t
    // frame.
    if (static_cast<int64_t>(before.end) + 1 >= (*t)->start) continue;
    gaps[target->layer].emplace_back(before.end + 1, (*t)->start - 1);
  }
  scene.selection.clear();
  scope.removeFrameRanges(std::move(gaps));
}

void insertNullFrame(int32_t frame) {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  LengthDialogValues values;
  values.hasStretch = true;
  values.stretch = true;
  if (!askLength(L"空のフレームを挿入", values)) return;
  const int32_t length = std::clamp(values.length, 0, kMaxInsertLength);
  if (length == 0) return;
  Scene& current = *service.currentScene;
  // The objects that move and those that stretch, found before anything changes.
  std::vector<ObjectPtr> moved;
  std::vector<ObjectPtr> stretched;
  // Without layers this is -1 and the loop does not run.
  const int32_t lastLayer = std::min(current.lastLayer, static_cast<int32_t>(current.layers.size()) - 1);
  for (int32_t layer = 0; layer <= lastLayer; ++layer) {
    for (const ObjectPtr& object : current.layers[static_cast<size_t>(layer)]->objects) {
      // With frame 100, an object at 100..150 moves, one at 80..100 can stretch, and one at 80..99
      // stays as it is.
      if (object->start >= frame) {
        moved.push_back(object);
      } else if (values.stretch && object->end >= frame) {
        stretched.push_back(object);
      }
    }
  }
  // Every object is checked before the scope opens, so the throw comes while the scene is still
  // unchanged.
  for (const auto* list : {&moved, &stretched}) {
    for (const ObjectPtr& object : *list) {
      if (static_cast<int64_t>(object->end) + length > kLastFrame) {
        throw System::makeException("Edit::EditCommand::insertNullFrame", "the inserted frames pass the last frame");
      }
    }
  }
  System::Log::info("Edit::EditCommand::insertNullFrame", "insert null frame length=%d", length);
  UpdateSection scope = service.beginEdit();
  Scene& scene = *scope.scene;
  beginFrameEdit(scope);
  // Section offsets count from the object's start, so a move leaves them alone.
  for (const ObjectPtr& object : moved) {
    undo().pushObjectUpdate(object);
    object->start += length;
    object->end += length;
    markMoved(scene, *object);
  }
  for (const ObjectPtr& object : stretched) {
    undo().pushObjectUpdate(object);
    const int32_t n = static_cast<int32_t>(object->sectionOffsets.size());
    // Finds the first point at or after the frame, the first one that must shift. With start 0,
    // points at 30 and 60 and length 10, inserting at 45 or at 60 moves only the second point, to
    // 70. When j passes n, no point shifts and only the end moves.
    int32_t j = object->findSectionIndex(frame);
    if (j == 0 || j > n ||
        static_cast<int64_t>(object->start) + object->sectionOffsets[static_cast<size_t>(j - 1)] != frame) {
      ++j;
    }
    for (int32_t k = j; k <= n; ++k) object->sectionOffsets[static_cast<size_t>(k - 1)] += length;
    object->end += length;
    markMoved(scene, *object);
  }
}

void changeObjectLength() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const std::vector<ObjectPtr> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  LengthDialogValues values;
  // The dialog opens with the first target's length, both ends counted: 10..19 gives 10. The full
  // int32_t range would give one more than fits, hence the limit.
  values.length = static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(targets[0]->end) - targets[0]->start + 1, kLastFrame));
  if (!askLength(L"オブジェクトの長さを変更", values)) return;
  const int32_t length = std::max(values.length, 1);
  System::Log::info("Edit::EditCommand::changeObjectLength", "change object length num=%d length=%d",
                    static_cast<int>(targets.size()), length);
  UpdateSection scope = service.beginEdit();
  beginFrameEdit(scope);
  for (const ObjectPtr& target : targets) {
    undo().pushObjectUpdate(target);
    scope.scene->setObjectLength(*target, length);
  }
}

void changeSectionLength(const ObjectPtr& object, int32_t section) {
  EditService& service = EditService::get();
  if (!service.currentScene || !object) return;
  const int32_t n = static_cast<int32_t>(object->sectionOffsets.size());
  // n points divide the object into n + 1 sections, so n itself is a valid section.
  if (section < 0 || section > n) return;
  // A section ends where the next point lies; the last one has no next point and takes the
  // object's end. With start 100 and offsets 30 and 60, section 1 runs from 130 to 160 and the
  // dialog shows 30.
  const int64_t sectionEnd =
      section < n ? static_cast<int64_t>(object->start) + object->sectionOffsets[static_cast<size_t>(section)]
                  : object->end;
  LengthDialogValues values;
  values.length = static_cast<int32_t>(std::clamp<int64_t>(sectionEnd - object->sectionStart(section), 0, kLastFrame));
  if (!askLength(L"区間の長さを変更", values)) return;
  const int32_t length = std::max(values.length, 1);
  System::Log::info("Edit::EditCommand::changeSectionLength", "change section length section=%d length=%d", section,
                    length);
  UpdateSection scope = service.beginEdit();
  beginFrameEdit(scope);
  // The record is pushed before the length changes, so it is taken from the old state.
  undo().pushObjectUpdate(object);
  scope.scene->setSectionLength(*object, section, length);
}

}  // namespace Edit::EditCommand
