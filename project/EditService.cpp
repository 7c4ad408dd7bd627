/*
 * Builds the edit service, wires it into application events and exit hooks, and carries out scene
 * lookup, focus, selection and cursor moves on the current scene. Model changes go through
 * beginEdit, whose scope pairs the current scene with the model lock; focus, selection and cursor
 * are written directly, without a scope. Each of those setters stores its new state first and then
 * fires the matching listener list, so listeners read the new values. Selection lives in two
 * places that must change together: the scene's selection list and the selected flag of the
 * objects. Mouse handling passes from clickSelectObject to holdSelection through the key hold and
 * the ctrlFocus mark.
 */
#include "project/EditService.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>

#include "effect/EffectItemNumber.h"
#include "foundation/Application.h"
#include "foundation/Exception.h"
#include "project/DefaultNames.h"
#include "project/EditHooks.h"
#include "project/Object.h"
#include "project/ProjectConvert.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"
#include "project/UndoService.h"

namespace Edit {

namespace {

uint64_t g_editCounter = 0;  // UI thread only

constexpr int32_t kCtrlKey = 17;
// Must differ from kCtrlKey: holdSelection tells a hold taken for keyboard focus from one taken
// for Ctrl by this code alone.
constexpr int32_t kFocusHold = 0x10000;

}  // namespace

// Only an empty root scene is opened here; applicationBegin later decides which project the run
// starts with. The listeners, the command handler and the exit hooks capture this, so the
// destructor has to take the hooks and the handler back.
EditService::EditService() : undoService(Undo::UndoService::instance()) {
  projectHistory.load();
  backupHistory.load();
  if (eventService) {
    eventService->applicationBeginListeners.add(this, [this] { applicationBegin(); });
    eventService->applicationEndListeners.add(this, [this] { applicationEnd(); });
    eventService->setCommandHandler(Event::EventCommandType::RestartApplication,
                                    [this](intptr_t) { restartApplication(); });
  }
  System::Application::Hooks& exit = System::Application::hooks();
  exit.stopAutoBackup = [this] { backupHistory.stopTimer(); };
  exit.exceptionBackup = [this] { applicationRecovery(); };
  exit.saveRecoveryFile = [this] { saveRecoveryFile(); };
  exit.confirmSaveChanges = [this] { return confirmSaveChanges(); };
  // Legacy object files: the scene list's drop reaches the import through the hook, and number
  // items read in the old track form are converted on the way in.
  EditHooks& hooks = EditHooks::instance();
  // Set only when empty, so a reader installed earlier stays. The lambda captures nothing and
  // therefore does not depend on this service's lifetime.
  if (!hooks.readLegacyScene) {
    hooks.readLegacyScene = [](const std::wstring& path, Scene& scene) {
      ProjectConvert::loadSceneFromCuo(scene, path);
    };
  }
  Effect::EffectItemNumber::setLegacyConverter(&ProjectConvert::convertOldScriptTrackMode);

  // selectScene requires an open update scope. This one lasts until the constructor returns.
  UpdateSection scope = beginEdit();
  selectScene(0, true);
}

EditService::~EditService() {
  // Done first, because the hooks call into this object: none may run once teardown has begun.
  // Assigning an empty value clears the whole hook set.
  System::Application::hooks() = {};
  if (eventService) eventService->setCommandHandler(Event::EventCommandType::RestartApplication, nullptr);
  if (undoService) undoService->setCurrentHistory(nullptr);
  projectHistory.save();
  // An exception leaving a destructor would end the program, so a failed stop is swallowed here.
  try {
    backupHistory.stopTimer();
  } catch (const std::exception&) {
    // The timer's own destructor ends the program when it really cannot be stopped.
  }
}

uint64_t EditService::editCounter() { return g_editCounter; }

UpdateSection EditService::beginEdit() {
  ++g_editCounter;
  // Playback is stopped before the update scope is opened, not inside it. The hook is optional.
  if (const auto& stop = ScopeHooks::instance().stopPlayback) stop();
  return UpdateSection(currentScene, &modelLock);
}

ReadSection EditService::getReadSection() { return ReadSection(currentScene, &modelLock); }

Scene* EditService::findSceneOrThrow(int32_t id) const {
  const auto it = project.scenes.find(id);
  if (it == project.scenes.end())
    throw System::makeException("Edit::EditService::findSceneOrThrow", "invalid scene index");
  return it->second.get();
}

std::wstring EditService::getSceneName(int32_t id) const {
  const auto it = project.scenes.find(id);
  return it == project.scenes.end() ? std::wstring() : it->second->name;
}

std::wstring EditService::getSceneDisplayName(int32_t id) const { return defaultSceneName(id); }

std::wstring EditService::getLayerName(int32_t index) const {
  // Without a current scene the shared empty entry stands in, so the code below needs no null
  // case.
  const LayerEntry& entry = currentScene ? currentScene->layerEntry(index) : LayerEntry::emptyEntry();
  if (!entry.layer->name.empty()) return entry.layer->name;
  return defaultLayerName(index);
}

// ---- focus and selection ----

void EditService::setFocusObject(const std::shared_ptr<Object>& object) {
  // Setting the same object again fires nothing, which also ends the recursion when a listener
  // sets the focus it was just told about.
  if (!currentScene || currentScene->focusObject() == object) return;
  currentScene->setFocusObject(object);
  if (eventService) eventService->focusObjectListeners.fire(object);
}

void EditService::setFocusObjectSection(const std::shared_ptr<Object>& object, int32_t index) {
  if (index == -1 || !object || !currentScene || currentScene->focusObject() != object) return;
  const EditHooks& hooks = EditHooks::instance();
  if (hooks.settingPanelSection && hooks.settingPanelSection() == index) return;
  // Offsets are relative to the object's start and leave out the start point itself, so point n
  // uses offsets[n - 1]. With start 100, end 180 and offsets {20, 50}, index 0 shows frame 100,
  // index 2 shows 150 and index 3, past the list, shows 180.
  const std::vector<int32_t>& offsets = object->sectionOffsets;
  int64_t frame = object->end;
  if (index <= 0) {
    frame = object->start;
  } else if (static_cast<size_t>(index - 1) < offsets.size()) {
    frame = static_cast<int64_t>(object->start) + offsets[index - 1];
  }
  if (hooks.showSettingFrame) hooks.showSettingFrame(static_cast<int32_t>(frame));
}

bool EditService::selectObject(const std::shared_ptr<Object>& object, bool notify) {
  // The selected flag is the duplicate check: an object enters the list once because the flag is
  // set together with the push below.
  if (!object || object->selected || !currentScene) return false;
  Selection& selection = currentScene->selection;
  if (!currentScene->layerEntry(object->layer).layer->lock) {
    if (object->layerRange) selection.hasLayerRange = true;
    selection.maxLayer = std::max(selection.maxLayer, object->layer);
    // Adding an object drops a pending Ctrl toggle.
    selection.ctrlFocus = nullptr;
    object->selected = true;
    selection.objects.push_back(object);
  }
  if (notify && eventService) eventService->selectionListeners.fire();
  return true;
}

void EditService::clearSelection(bool notify) {
  // An already empty selection returns before the listeners, even with notify set.
  if (!currentScene || currentScene->selection.objects.empty()) return;
  Selection& selection = currentScene->selection;
  selection.ctrlFocus = nullptr;
  selection.hasLayerRange = false;
  selection.maxLayer = 0;
  // The flags are reset while the list still holds the objects; after clear() they could no longer
  // be reached from here.
  for (const std::shared_ptr<Object>& o : selection.objects) o->selected = false;
  selection.objects.clear();
  if (notify && eventService) eventService->selectionListeners.fire();
}

void EditService::setSelectionFocusByCtrl(const std::shared_ptr<Object>& object) {
  const MouseKeyState* mouse = EditHooks::instance().mouse;
  if (!object || !object->selected || !currentScene || !mouse) return;
  if (mouse->isCtrlDown() && !mouse->isDoubleClick()) currentScene->selection.ctrlFocus = object.get();
}

void EditService::clickSelectObject(Window::WindowMouse* control, const std::shared_ptr<Object>& object,
                                    bool withGroup) {
  if (!object || !currentScene) return;
  if (withGroup) {
    // The clicked object speaks for its group: when it is already selected, nothing is added and
    // no listener fires.
    if (object->selected) return;
    const std::vector<std::shared_ptr<Object>> members = object->group
                                                             ? Object::collectGroupObjects(*object, *currentScene)
                                                             : std::vector<std::shared_ptr<Object>>{object};
    for (const std::shared_ptr<Object>& member : members) {
      // Members on locked layers are skipped one by one, so a group can end up partly selected.
      // Each member is added silently and the listeners are told once, after the loop.
      if (member->selected || currentScene->layerEntry(member->layer).layer->lock) continue;
      selectObject(member, false);
    }
    if (eventService) eventService->selectionListeners.fire();
  } else if (!selectObject(object, true)) {
    return;
  }
  MouseKeyState* mouse = EditHooks::instance().mouse;
  int32_t code = 0;
  // An existing hold is left alone, whichever control has it.
  if (mouse && !mouse->keyHoldTarget(code)) mouse->setKeyHold(control, kCtrlKey);
}

void EditService::holdSelection(Window::WindowMouse* control) {
  if (!currentScene || currentScene->selection.objects.empty()) return;
  Selection& selection = currentScene->selection;
  MouseKeyState* mouse = EditHooks::instance().mouse;
  int32_t code = 0;
  if (mouse && mouse->isCtrlDown()) {
    // The toggle happens only when the click did not turn into a drag, so Ctrl-dragging a selected
    // object keeps it selected.
    if (!mouse->isDraggedSinceClick() && selection.ctrlFocus) {
      Object* toggled = selection.ctrlFocus;
      selection.ctrlFocus = nullptr;
      // The flag is cleared before the erase, which may release the last reference to the object.
      toggled->selected = false;
      std::erase_if(selection.objects, [toggled](const std::shared_ptr<Object>& o) { return o.get() == toggled; });
      if (eventService) eventService->selectionListeners.fire();
    }
    if (!mouse->keyHoldTarget(code)) {
      mouse->setKeyHold(control, kCtrlKey);
      return;
    }
    if (code == kCtrlKey) return;
  }
  // Reached with Ctrl up, or with a hold under another code. Without a focus target the selection
  // goes. With one, a free hold is taken as kFocusHold and an existing kFocusHold keeps the
  // selection, while a leftover Ctrl hold clears it.
  if (!mouse || !mouse->hasFocusTarget()) {
    clearSelection(true);
    return;
  }
  if (!mouse->keyHoldTarget(code)) {
    mouse->setKeyHold(control, kFocusHold);
  } else if (code != kFocusHold) {
    clearSelection(true);
  }
}

// ---- cursor ----

void EditService::setCursorFrame(int32_t frame) {
  if (!currentScene) return;
  // Held here: a listener may switch the current scene.
  const std::shared_ptr<Scene> scene = currentScene;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  frame = std::clamp(frame, 0, std::max(scene->lastFrame, 0));
  scene->cursorFrame = frame;
  if (eventService) eventService->cursorFrameListeners.fire(frame);

  // Read after the cursor listeners have run, so a focus change made by one of them counts. Both
  // ends belong to the object: with frames 10 to 19, the focus moves on only for a cursor below 10
  // or above 19. Over a gap the old focus stays.
  const std::shared_ptr<Object> focus = scene->focusObject();
  if (!MoveFrameFollowFocusObject || !focus || (frame >= focus->start && frame <= focus->end)) return;
  // Copied out of the list before any listener runs.
  const std::shared_ptr<Object> next = scene->layerEntry(focus->layer).objectAtFrame(frame);
  if (!next || next == focus) return;
  scene->setFocusObject(next);
  if (eventService) eventService->focusObjectListeners.fire(next);
}

bool EditService::setCursorLayer(int32_t layer) {
  if (!currentScene) return false;
  const std::shared_ptr<Scene> scene = currentScene;
  // Five layer entries allow 0 to 4; an empty list allows only 0.
  layer = std::clamp(layer, 0, std::max(static_cast<int32_t>(scene->layers.size()) - 1, 0));
  if (layer == scene->cursorLayer) return false;
  scene->cursorLayer = layer;
  if (eventService) eventService->focusLayerListeners.fire(layer);
  return true;
}

void EditService::moveCursorByText(const std::wstring& text, int32_t direction) {
  // Accepts "90f", "3" and "1.5"; rejects signs, spaces, ".5" and "1.5f". Compiled once, on the
  // first call.
  static const std::wregex pattern(L"^([0-9]+)([.]?[0-9]+|f)?$");
  std::wsmatch match;
  if (!currentScene || !std::regex_match(text, match, pattern)) return;
  int64_t frames = 0;
  try {
    if (match[2].matched && match[2].str() == L"f") {
      frames = std::stoll(match[1].str());
    } else {
      const double seconds = std::stod(text);
      // Frames are seconds times rate over scale, cut to a whole number. The small addend makes up
      // for binary rounding: "0.29" at rate 100, scale 1 gives 28.999999999999996, which would
      // otherwise be cut to 28 instead of 29.
      const double f = currentScene->videoRate * seconds / currentScene->videoScale + 1e-9;
      // Tested before the cast, since converting a double that does not fit the integer type is
      // undefined.
      if (!std::isfinite(f) || std::fabs(f) > static_cast<double>(std::numeric_limits<int32_t>::max())) return;
      frames = static_cast<int64_t>(f);
    }
  } catch (const std::exception&) {
    return;  // a number out of range
  }
  // Needed for the "f" form, where stoll accepts values far beyond 32 bits. It also keeps the
  // 64-bit sum below from overflowing.
  if (frames > std::numeric_limits<int32_t>::max()) return;
  const int64_t target = currentScene->cursorFrame + direction * frames;
  setCursorFrame(static_cast<int32_t>(
      std::clamp<int64_t>(target, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
}

}  // namespace Edit
