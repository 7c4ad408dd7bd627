#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/EventService.h"
#include "foundation/Singleton.h"
#include "project/ModelLock.h"
#include "project/ObjectClipboard.h"
#include "project/Project.h"
#include "project/ReadSection.h"
#include "project/UpdateSection.h"

namespace Edit {

class Scene;

// The process-wide service that owns the open project, the current scene and the model lock, and
// through which every change and every read of the model opens its scope.
// Threads: the UI thread makes every change (inside beginEdit's scope) and moves the cursor; any
// thread opens read scopes and looks scenes up inside them.
class EditService : public Event::EventInstance {
 public:
  EditService();
  ~EditService();
  EditService(const EditService&) = delete;
  EditService& operator=(const EditService&) = delete;

  static EditService* instance() { return System::Singleton<EditService>::instance(); }

  // The prologue of every command: raises the edit counter, stops playback and opens the update
  // scope on the current scene.
  UpdateSection beginEdit();
  // A read scope on the current scene, from any thread.
  ReadSection getReadSection();

  std::shared_ptr<Scene> findScene(int32_t id) const { return project.findScene(id); }
  // The scene (the project keeps it alive), or the program's logic error "invalid scene index".
  Scene* findSceneOrThrow(int32_t id) const;
  // The scene's name; empty for an id not in the project.
  std::wstring getSceneName(int32_t id) const;
  std::wstring getSceneDisplayName(int32_t id) const;
  // The current scene's layer name when set, else the default name.
  std::wstring getLayerName(int32_t index) const;

  // The cursor of the current scene, clamped to its frames, without a scope or undo; listeners of
  // list 0 hear of it. Leaving the focus object's frames focuses the object under the cursor on the
  // same layer (list 3) when "MoveFrameFollowFocusObject" is on.
  void setCursorFrame(int32_t frame);

  // Raised before every update scope a command opens; the automatic backup compares it.
  static uint64_t editCounter();

  Project project;
  ObjectClipboard objectClipboard;  // the copies of copyObject and the cut commands
  std::shared_ptr<Scene> currentScene;  // changed only inside an update scope
  ModelLock modelLock;
  // "Edit" setting: moving the cursor off the focus object focuses the object under it.
  int32_t MoveFrameFollowFocusObject = 1;
};

}  // namespace Edit
