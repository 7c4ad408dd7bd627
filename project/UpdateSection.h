#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/EventService.h"

namespace Edit {

class ModelLock;
class Object;
class Scene;

// The edit update scope: the UI thread opens one around every change of the model. It holds the
// model lock exclusively and collects in its flags what the change touched. Closing it re-lays out
// the scene, clears a focus object that left it, commits the undo group and releases the lock; only
// then, with the model consistent and unlocked, it runs the refreshes and calls the listener lists
// 12, 13, 7, 3, 0 and 4, so that they may read the model or ask for renders. Nothing it calls on
// closing can end the program: each failure is reported to the user (event command 8). While it
// holds the lock, commands posted to the UI thread wait (a modal question inside the scope spins
// the loop, and a command run there could open a second scope or save a half-changed project).
// Threads: UI thread only; at most one scope per thread (the lock is not re-entrant).
class UpdateSection : public Event::EventInstance {
 public:
  // Takes the lock exclusively (a null lock: none). A thread that already holds a scope would wait
  // for itself for ever: that throws instead.
  UpdateSection(std::shared_ptr<Scene> scene, ModelLock* lock);
  ~UpdateSection();
  UpdateSection(const UpdateSection&) = delete;
  UpdateSection& operator=(const UpdateSection&) = delete;

  // Per layer index, frame ranges (from, to; both inclusive) taken out of the layer.
  using FrameRangeList = std::unordered_map<int32_t, std::vector<std::pair<int32_t, int32_t>>>;

  // Begins the undo group once per scope; every command calls it before its first undo record.
  void beginUndo();

  // Closes the gaps the ranges left: on each listed layer, every object behind a range moves left
  // by the total length of that layer's ranges that end before it, with its undo record. Other
  // layers do not move. The scene must be laid out.
  void removeFrameRanges(FrameRangeList ranges);
  // The same for the frames the objects (placed or copies that remember a layer) span; the scene is
  // laid out first, so that removed objects have left their layers.
  void removeObjectFrameRanges(const std::vector<std::shared_ptr<Object>>& objects);

  std::shared_ptr<Scene> scene;
  bool relayout = false;
  bool resetSettingPanel = false;
  bool resetSectionGauge = false;
  bool updateSettingValue = false;  // no effect while resetSettingPanel is set
  bool updateTimeSetting = false;
  bool updateColorSetting = false;
  bool updateTextSetting = false;
  bool notifyObjectChanged = false;  // list 12 with target
  bool notifyChanged = false;        // list 13
  bool notifySceneChanged = false;   // list 7 with value
  bool notifyFocusObject = false;    // list 3 with the scene's focus object
  bool notifyCursorFrame = false;    // list 0 with the scene's cursor frame
  bool notifyCursorLayer = false;    // list 4 with the scene's cursor layer
  std::shared_ptr<Object> target;    // the object a command changed
  int32_t value = 0;                 // the scene id for list 7
  bool undoBegun = false;

 private:
  void close() noexcept;
  void releaseLock() noexcept;

  ModelLock* lock_ = nullptr;   // null once released
  int32_t depth_ = 0;           // what this scope added to the thread's depth
  bool holdsHandOffs_ = false;  // posted hand-offs are held back until the lock is released
};

}  // namespace Edit
