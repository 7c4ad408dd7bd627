#include "project/EditService.h"

#include <algorithm>

#include "foundation/Exception.h"
#include "project/DefaultNames.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"

namespace Edit {

namespace {
uint64_t g_editCounter = 0;  // UI thread only
}  // namespace

EditService::EditService() = default;

EditService::~EditService() = default;

uint64_t EditService::editCounter() { return g_editCounter; }

UpdateSection EditService::beginEdit() {
  ++g_editCounter;
  if (const auto& stop = ScopeHooks::instance().stopPlayback) stop();
  return UpdateSection(currentScene, &modelLock);
}

ReadSection EditService::getReadSection() { return ReadSection(currentScene, &modelLock); }

Scene* EditService::findSceneOrThrow(int32_t id) const {
  const auto it = project.scenes.find(id);
  if (it == project.scenes.end()) throw System::makeException("Edit::EditService::findSceneOrThrow", "invalid scene index");
  return it->second.get();
}

std::wstring EditService::getSceneName(int32_t id) const {
  const auto it = project.scenes.find(id);
  return it == project.scenes.end() ? std::wstring() : it->second->name;
}

std::wstring EditService::getSceneDisplayName(int32_t id) const { return defaultSceneName(id); }

std::wstring EditService::getLayerName(int32_t index) const {
  const LayerEntry& entry = currentScene ? currentScene->layerEntry(index) : LayerEntry::emptyEntry();
  if (!entry.layer->name.empty()) return entry.layer->name;
  return defaultLayerName(index);
}

void EditService::setCursorFrame(int32_t frame) {
  if (!currentScene) return;
  // Held here: a listener may switch the current scene.
  const std::shared_ptr<Scene> scene = currentScene;
  frame = std::clamp(frame, 0, std::max(scene->lastFrame, 0));
  scene->cursorFrame = frame;
  if (eventService) eventService->cursorFrameListeners.fire(frame);

  const std::shared_ptr<Object> focus = scene->focusObject();
  if (!MoveFrameFollowFocusObject || !focus || (frame >= focus->start && frame <= focus->end)) return;
  // Copied out of the list before any listener runs.
  const std::shared_ptr<Object> next = scene->layerEntry(focus->layer).objectAtFrame(frame);
  if (!next || next == focus) return;
  scene->setFocusObject(next);
  if (eventService) eventService->focusObjectListeners.fire(next);
}

}  // namespace Edit
