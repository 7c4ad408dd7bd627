#include "project/UpdateSection.h"

#include <exception>

#include "foundation/Exception.h"
#include "foundation/HandOffQueue.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"

namespace Edit {

namespace {

// Runs one step of closing; a failure is reported (event command 8) and closing goes on.
template <typename Step>
void guarded(Step&& step) noexcept {
  try {
    try {
      step();
    } catch (const std::exception& e) {
      Event::reportListenerFailure(e);
    } catch (...) {
      Event::reportListenerFailure(System::Error("unknown exception"));
    }
  } catch (...) {
    // Reporting itself failed (out of memory): nothing more can be done here.
  }
}

template <typename Slot, typename... Args>
void callSlot(const Slot& slot, const Args&... args) noexcept {
  if (slot) guarded([&] { slot(args...); });
}

}  // namespace

UpdateSection::UpdateSection(std::shared_ptr<Scene> openScene, ModelLock* lock) : scene(std::move(openScene)) {
  if (ModelLock::threadDepth() > 0) {
    throw System::makeException("Edit::UpdateSection::UpdateSection", "edit section already open on this thread.");
  }
  if (lock) lock->lock();
  lock_ = lock;
  depth_ = 1;
  ModelLock::addThreadDepth(depth_);
  // A question asked inside the scope spins the loop; posted commands wait until the scope closes.
  Event::HandOffQueue& queue = Event::HandOffQueue::instance();
  if (queue.isUiThread()) {
    queue.holdPosted();
    holdsHandOffs_ = true;
  }
}

UpdateSection::~UpdateSection() { close(); }

void UpdateSection::beginUndo() {
  if (undoBegun) return;
  undoBegun = true;
  if (UndoGroupControl* undo = ScopeHooks::instance().undo) undo->beginGroup();
}

void UpdateSection::releaseLock() noexcept {
  if (lock_) {
    lock_->unlock();
    lock_ = nullptr;
  }
  ModelLock::addThreadDepth(-depth_);
  depth_ = 0;
  if (holdsHandOffs_) {
    holdsHandOffs_ = false;
    Event::HandOffQueue::instance().releasePosted();
  }
}

void UpdateSection::close() noexcept {
  const ScopeHooks& hooks = ScopeHooks::instance();
  if (relayout && scene) {
    guarded([&] { scene->relayoutObjects(); });
    if (scene->focusObject() && scene->focusObject()->layer == -1) {
      scene->setFocusObject(nullptr);
      notifyFocusObject = true;
    }
  }
  if (undoBegun && hooks.undo) guarded([&] { hooks.undo->commit(); });
  releaseLock();

  // From here on the model is consistent and unlocked.
  if (resetSectionGauge) callSlot(hooks.resetSectionGauge);
  if (resetSettingPanel) {
    callSlot(hooks.resetSettingPanel);
  } else if (updateSettingValue) {
    callSlot(hooks.updateSettingValues);
  }
  if (updateTimeSetting) callSlot(hooks.updateTimeSetting, target);
  if (updateColorSetting) callSlot(hooks.updateColorSetting);
  if (updateTextSetting) callSlot(hooks.updateTextSetting);
  if (eventService) {
    Event::EventService& events = *eventService;
    if (notifyObjectChanged) guarded([&] { events.objectListeners.fire(target); });
    if (notifyChanged) guarded([&] { events.projectListeners.fire(); });
    if (notifySceneChanged) guarded([&] { events.sceneListeners.fire(value); });
    if (scene) {
      // Copied: a listener may change the focus while the list is being called.
      if (notifyFocusObject) {
        guarded([&] {
          const std::shared_ptr<Object> focus = scene->focusObject();
          events.focusObjectListeners.fire(focus);
        });
      }
      if (notifyCursorFrame) guarded([&] { events.cursorFrameListeners.fire(scene->cursorFrame); });
      if (notifyCursorLayer) guarded([&] { events.focusLayerListeners.fire(scene->cursorLayer); });
    }
  }
  releaseLock();
  target.reset();
  scene.reset();
}

}  // namespace Edit
