// The media commands: keyboard steps of the focus object, fitting a picture to the scene frame and
// separating a movie's sound.
#include "project/EditCommandMedia.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementCatalog.h"
#include "foundation/Log.h"
#include "project/CommandHooks.h"
#include "project/EditCommand.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"

namespace Edit::EditCommand {

namespace {

// Steps the focus object's position, zoom and rotation, fits a picture to the scene and moves a
// movie's sound to objects of its own. The step commands pass a small function to
// stepFocusPosition, which finds the items, opens the edit scope and undo group and then runs it.
// Fitting and separating work on the command targets instead, and each shares its precondition
// test with a can... query, so the query and the command agree. The tests run before an edit scope
// is opened, so a refused command changes nothing and records no undo.
Undo::UndoService& undo() { return Undo::UndoService::get(); }

// The focus object's position effect and its items, or nothing.
struct FocusPosition {
  std::shared_ptr<Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  PositionItems items;
};

// Fills the result step by step, so after a false return it may be partly filled and must not be
// used.
bool findFocusPosition(FocusPosition& found) {
  const EditService& service = EditService::get();
  if (!service.currentScene) return false;
  found.object = service.currentScene->focusObject();
  if (!found.object) return false;
  found.effect = found.object->getMoveEffect();
  if (!found.effect) return false;
  return CommandHooks::instance().getPositionItems(*found.effect, found.items);
}

// One value step of the focus object's position effect as one undo step.
template <typename Step>
void stepFocusPosition(Step step) {
  FocusPosition focus;
  // The lookup comes before beginEdit, so a missing focus object or position effect leaves no
  // empty undo group behind.
  if (!findFocusPosition(focus)) return;
  UpdateSection scope = EditService::get().beginEdit();
  scope.updateSettingValue = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.notifyObjectChanged = true;
  scope.beginUndo();
  undo().pushEffectUpdate(focus.effect);
  // The step runs after the record is pushed and while the scope is still open. It has to test for
  // the items it needs itself, since an effect may lack some of them.
  step(focus.items);
}

// The size of the object's media when it is an input with a picture drawn by the standard output.
bool findFittingMedia(const Object& object, uint32_t& width, uint32_t& height) {
  if (object.effects.size() < 2 || object.effects[0]->kind != Effect::EffectKind::Input) return false;
  // The size is packed as height in the upper and width in the lower 16 bits: 0x04380780 gives
  // width 0x0780 = 1920 and height 0x0438 = 1080.
  const uint32_t size = object.effects[0]->getSourceSize();
  width = size & 0xFFFFu;
  height = size >> 16;
  const auto& isBasicOutput = CommandHooks::instance().isBasicOutput;
  // Both sides must be non-zero because fitMediaToScreen divides by them. The hook is tested
  // before it is called; when it is not set, no object counts as fitting.
  return size != 0 && width != 0 && height != 0 && isBasicOutput && isBasicOutput(*object.effects[1]);
}

Effect::EffectItemNumber* findNumberItem(const Effect::EffectBase& effect, const wchar_t* label) {
  for (Effect::EffectItem* item : effect.items) {
    if (item->label == label) {
      // An item with the right label but another type is passed over and the search goes on. The
      // pointer returned still belongs to the effect.
      if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item)) return number;
    }
  }
  return nullptr;
}

// The movie object among the targets whose sound can go to objects of its own, or null.
std::shared_ptr<Object> findSeparableMovie(const Scene& scene) {
  const std::vector<std::shared_ptr<Object>> targets = getTargets(scene);
  // Exactly one target is accepted; with several selected there is no separation at all.
  if (targets.size() != 1) return nullptr;
  const Object& object = *targets.front();
  if (object.effects.size() < 2) return nullptr;
  Effect::EffectBase& input = *object.effects[0];
  if (input.kind != Effect::EffectKind::Input || input.media != Effect::EffectMedia::VideoAudio ||
      object.effects[1]->media != Effect::EffectMedia::VideoAudio) {
    return nullptr;
  }
  return input.getTrackInfo(0) != 0 ? targets.front() : nullptr;
}

// Gives the object the output effect and fits the rest of its chain to it.
void setOutput(Object& object, const wchar_t* output) {
  object.replaceEffect(output, nullptr);
  object.setDefaultOutputEffect();
}

}  // namespace

void moveFocusObjectPosition(int32_t dx, int32_t dy) {
  stepFocusPosition([dx, dy](const PositionItems& items) {
    // The first two members are taken as X and Y, so a group with fewer is left alone.
    if (!items.xyz || items.xyz->members.size() < 2) return;
    const double delta = EditService::get().MediaMoveDelta;
    // All values of the item shift by the same amount, which keeps the shape of a movement: dx =
    // -2 with a delta of 5 adds -10 to each.
    items.xyz->members[0]->offsetAllValues(dx * delta);
    items.xyz->members[1]->offsetAllValues(dy * delta);
  });
}

void changeFocusObjectZoom(int32_t step) {
  stepFocusPosition([step](const PositionItems& items) {
    if (items.zoom) items.zoom->offsetAllValues(step * static_cast<double>(EditService::get().MediaZoomDelta));
  });
}

void changeFocusObjectRotation(int32_t step) {
  stepFocusPosition([step](const PositionItems& items) {
    if (items.rotation) {
      items.rotation->offsetAllValues(step * static_cast<double>(EditService::get().MediaRotateDelta));
    }
  });
}

bool canFitMediaToScreen() {
  const EditService& service = EditService::get();
  if (!service.currentScene) return false;
  const std::vector<std::shared_ptr<Object>> targets = getTargets(*service.currentScene);
  uint32_t width = 0;
  uint32_t height = 0;
  // Only the first target counts, as in fitMediaToScreen; the size is needed for the call and then
  // dropped.
  return !targets.empty() && findFittingMedia(*targets.front(), width, height);
}

void fitMediaToScreen() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const Scene& scene = *service.currentScene;
  const std::vector<std::shared_ptr<Object>> targets = getTargets(scene);
  if (targets.empty()) return;
  const std::shared_ptr<Object> target = targets.front();
  uint32_t width = 0;
  uint32_t height = 0;
  if (!findFittingMedia(*target, width, height)) return;
  // The smaller ratio keeps the whole picture inside the frame. A 1000 x 1000 picture in a 1920 x
  // 1080 scene has ratios 1.92 and 1.08, so fit is 1.08 and the zoom becomes 108. The casts keep
  // the division from truncating.
  const double fit = std::min(static_cast<double>(scene.width) / width, static_cast<double>(scene.height) / height);

  UpdateSection scope = service.beginEdit();
  setEffectFlags(scope, target);
  scope.beginUndo();
  undo().pushObjectSection(target);
  const Effect::EffectBase& output = *target->effects[1];
  const Effect::MovementBase& still = Effect::MovementCatalog::current().findMovement(L"移動無し");
  // Transparency and blend mode stay as they are.
  for (const wchar_t* label :
       {L"X", L"Y", L"Z", L"中心X", L"中心Y", L"中心Z", L"X軸回転", L"Y軸回転", L"Z軸回転", L"縦横比", L"拡大率"}) {
    Effect::EffectItemNumber* item = findNumberItem(output, label);
    // An output without one of these items is still fitted through the others.
    if (!item) continue;
    // The movement is replaced before the value is written, so the value is the last thing set on
    // the item.
    item->setMovement(still, *target);
    // The string view makes this a comparison of the text; two plain pointers would compare
    // addresses.
    item->setValue(std::wstring_view(label) == L"拡大率" ? fit * 100.0 : 0.0, 0);
  }
}

bool canSeparateAudioObject() {
  const EditService& service = EditService::get();
  return service.currentScene && findSeparableMovie(*service.currentScene);
}

void separateAudioObject() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const std::shared_ptr<Object> source = findSeparableMovie(*service.currentScene);
  if (!source) return;
  System::Log::info("Edit::EditCommand::separateAudioObject", "separate audio layer=%d", source->layer);

  // One free layer per track below the source, all found before anything changes: a track that
  // would land past the last layer refuses the whole command.
  Scene& current = *service.currentScene;
  // A reported count below one still yields one sound object.
  const int32_t tracks = std::max(source->effects[0]->getTrackInfo(1), 1);
  std::vector<int32_t> trackLayers;
  // The search starts on the source's own layer, which the source itself occupies over these
  // frames. With the source on layer 2, layer 3 taken and two tracks, the result is layers 4 and
  // 5.
  for (int32_t layer = source->layer; static_cast<int32_t>(trackLayers.size()) < tracks; ++layer) {
    if (!Scene::isValidLayer(layer)) {
      System::Log::warn("Edit::EditCommand::separateAudioObject", "no free layer left. layer=%d", layer);
      return;
    }
    if (!current.layerEntry(layer).findNearestObject(source->start, source->end)) trackLayers.push_back(layer);
  }

  UpdateSection scope = service.beginEdit();
  Scene& scene = *scope.scene;
  setEffectFlags(scope, source);
  scope.relayout = true;
  scope.beginUndo();

  for (int32_t track = 0; track < tracks; ++track) {
    const std::shared_ptr<Object> copy = scene.cloneObject(trackLayers[track], source->start, source->end);
    // The copy takes the source's whole content, its output included, so setOutput has to follow.
    // The source's own output changes only after the loop, which gives every copy the same
    // unchanged chain.
    source->copyContentTo(*copy);
    // With one track there is nothing to choose, so the event is sent only for several; its value
    // is the track index counted from 0.
    if (tracks > 1) {
      Effect::EffectItemEvent event;
      event.kind = Effect::ItemEventKind::AudioSeparated;
      event.value = track;
      sendInputItemEvent(scope, copy, event);
    }
    undo().pushObjectCreate(copy);
    undo().pushObjectEffect(copy);
    setOutput(*copy, L"音声再生");
  }
  // The source is recorded and changed last, in the same undo group as the new objects, so one
  // undo step covers the whole separation.
  undo().pushObjectEffect(source);
  setOutput(*source, L"標準描画");
}

}  // namespace Edit::EditCommand
