#pragma once

#include <functional>
#include <memory>

namespace Edit {

class Object;

// The undo group an update scope collects into: begun by the first undo record of a command,
// committed when the scope closes. The undo service implements it.
class UndoGroupControl {
 public:
  // Marks the service as collecting and empties its pending records.
  virtual void beginGroup() = 0;
  // Keeps the pending records that report a change and pushes them as one undo step.
  virtual void commit() = 0;

 protected:
  ~UndoGroupControl() = default;
};

// What opening and closing an update scope reaches beyond the model: the player, the undo service
// and the windows that refresh from the scope's flags. The services and windows fill their slots
// in at start-up and clear them when they go; an empty slot does nothing.
// Threads: UI thread only.
struct ScopeHooks {
  UndoGroupControl* undo = nullptr;
  // Stops playback before a command takes the lock (the edit cursor moves to where it stopped).
  std::function<void()> stopPlayback;
  // The settings panel forgets its cached section count.
  std::function<void()> resetSectionGauge;
  // The settings panel drops its effect settings and rebuilds them for the focus object.
  std::function<void()> resetSettingPanel;
  // When the settings panel shows an object: every effect setting takes its effect's enabled and
  // locked state again and every item control re-reads its value.
  std::function<void()> updateSettingValues;
  // The time-curve window refreshes, when the object is empty or the one it shows.
  std::function<void(const std::shared_ptr<Object>& target)> updateTimeSetting;
  std::function<void()> updateColorSetting;
  std::function<void()> updateTextSetting;

  static ScopeHooks& instance();
};

}  // namespace Edit
