/*
 * Records edits as before and after snapshots and replays them for undo and redo. Between
 * beginGroup and commit, the push methods append records to a pending list; commit takes the after
 * snapshots and puts the changed records at the front of the scene's history. In that history,
 * redoCount is the number of undone groups at the front, so it is also the index of the next group
 * to undo. Undo and redo run a group through apply and then move redoCount by one.
 */
#include "project/UndoService.h"

#include <optional>

#include "effect/EffectBase.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "project/ColorSettingUndo.h"
#include "project/EditService.h"
#include "project/EffectUndoUpdate.h"
#include "project/Layer.h"
#include "project/LayerUndo.h"
#include "project/Object.h"
#include "project/ObjectUndo.h"
#include "project/Scene.h"

namespace Undo {

namespace {

using EffectRecord = UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>;

// The edited scene's scope: the edit service's, which raises the edit counter and stops playback;
// without an edit service (tools and tests that drive the model alone) a scope without a lock.
Edit::UpdateSection openScope(const std::shared_ptr<Edit::Scene>& scene) {
  // The returned scope is held by apply while the records run.
  if (Edit::EditService* edit = Edit::EditService::instance()) return edit->beginEdit();
  return Edit::UpdateSection(scene, nullptr);
}

int32_t recordCount(const UndoGroup& group) { return static_cast<int32_t>(group.items.size()); }

}  // namespace

// Registering in the hooks lets update scopes reach this service as their undo group. Without a
// user settings file there is no binding, and UndoMax keeps its default of 100.
UndoService::UndoService() {
  if (Setting::UserSettingFile* settings = System::Singleton<Setting::UserSettingFile>::instance()) {
    binding_ = std::make_unique<System::Config::Binding>(config_, *settings);
  }
  Edit::ScopeHooks::instance().undo = this;
}

UndoService::~UndoService() {
  Edit::ScopeHooks& hooks = Edit::ScopeHooks::instance();
  // Clears the slot only if it still points here, so another service registered since then stays
  // in place.
  if (hooks.undo == this) hooks.undo = nullptr;
  // The records go before the settings are written back.
  pending_.clear();
  binding_.reset();
}

void UndoService::beginGroup() {
  groupOpen_ = true;
  pending_.clear();
}

// Must run after the edit is complete, because each record takes its after snapshot here. Records
// that saw no change are dropped, and a group left empty touches neither the history nor the
// modified flag.
void UndoService::commit() {
  groupOpen_ = false;
  // Taking the list out first leaves pending_ empty while the records run their own code.
  std::vector<std::unique_ptr<UndoItem>> pending = std::move(pending_);
  pending_.clear();
  auto group = std::make_shared<UndoGroup>();
  for (std::unique_ptr<UndoItem>& item : pending) {
    if (item->commit()) group->items.push_back(std::move(item));
  }
  pending.clear();
  if (group->items.empty()) return;

  if (const std::shared_ptr<Edit::Scene> scene = history_.lock()) {
    auto& groups = scene->undoGroups;
    // A new edit ends the redo branch. With groups C, B, A (newest first) and redoCount 1, C is
    // undone; committing D removes C and leaves D, B, A with redoCount 0.
    while (scene->redoCount > 0 && !groups.empty()) {
      groups.pop_front();
      --scene->redoCount;
    }
    scene->redoCount = 0;
    groups.push_front(std::move(group));
    // A negative UndoMax becomes 0 before the unsigned comparison. With 0 the group just added is
    // dropped again, yet the project is still marked modified.
    const size_t limit = UndoMax > 0 ? static_cast<size_t>(UndoMax) : 0;
    while (groups.size() > limit) groups.pop_back();
  }
  setModified(true);
}

// Newest first matters when several records cover one target: the oldest snapshot is applied last
// and wins. A record that throws is logged and the rest still run, so one failure does not stop
// the others from being restored.
void UndoService::rollBack(Edit::UpdateSection& scope) {
  scope.notifyObjectChanged = true;
  std::vector<std::unique_ptr<UndoItem>> pending = std::move(pending_);
  pending_.clear();
  for (auto item = pending.rbegin(); item != pending.rend(); ++item) {
    try {
      (*item)->undo(scope);
    } catch (const std::exception& error) {
      System::Log::error("Undo::UndoService::rollBack", "%s", error.what());
    }
  }
}

void UndoService::push(std::unique_ptr<UndoItem> item) {
  if (item) pending_.push_back(std::move(item));
}

void UndoService::pushObjectUpdate(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::ObjectUndoUpdate>(object);
}

// The object is already placed, so a normal before snapshot would show it in the scene. Layer -1
// is written by hand instead, to stand for "not in the scene".
void UndoService::pushObjectCreate(const std::shared_ptr<Edit::Object>& object) {
  auto item = std::make_unique<UndoItemTemplate<Edit::Object, Edit::ObjectUndoCreateDelete>>(object);
  item->beforeValue.layer = -1;
  pending_.push_back(std::move(item));
}

void UndoService::pushObjectDelete(const std::shared_ptr<Edit::Object>& object) {
  // An object created or deleted earlier in the same group has its record already: its before is
  // what the group started from, while a second record would take the in-between state as that.
  using Record = UndoItemTemplate<Edit::Object, Edit::ObjectUndoCreateDelete>;
  for (const std::unique_ptr<UndoItem>& item : pending_) {
    const auto* record = dynamic_cast<const Record*>(item.get());
    // Compares the target by identity. Create and delete share one record type, so a record from
    // either push is found here.
    if (record && record->target == object) return;
  }
  pushRecord<Edit::ObjectUndoCreateDelete>(object);
}

void UndoService::pushObjectSection(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::ObjectUndoSection>(object);
  // Each effect gets its own record after the section record, so undo restores the effects first,
  // last in the chain to first, and then the section points.
  for (const auto& effect : object->effects) pushEffectUpdate(effect);
}

void UndoService::pushObjectGroup(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::ObjectUndoGroup>(object);
}

void UndoService::pushObjectEffect(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::ObjectUndoEffect>(object);
}

void UndoService::pushObjectFlag(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::ObjectUndoFlag>(object);
}

void UndoService::pushObjectLayerRange(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::ObjectUndoLayerRange>(object);
}

void UndoService::pushEffectUpdate(const std::shared_ptr<Effect::EffectBase>& effect) {
  pushRecord<Effect::EffectUndoUpdate>(effect);
}

void UndoService::pushLayerUpdate(const std::shared_ptr<Edit::Layer>& layer) {
  pushRecord<Edit::LayerUndoUpdate>(layer);
}

void UndoService::pushColorSetting(const std::shared_ptr<Component::ColorSetting>& setting) {
  pushRecord<Component::ColorSettingUndoUpdate>(setting);
}

// Moves no history position; the callers do that once this returns. An exception reaches them
// after the records already run have been reversed, so their position stays unchanged.
void UndoService::apply(UndoGroup& group, Direction direction, bool text) {
  const std::vector<std::unique_ptr<UndoItem>>& items = group.items;
  const size_t n = items.size();
  try {
    Edit::UpdateSection scope = openScope(history_.lock());
    scope.notifyObjectChanged = true;
    scope.updateTimeSetting = true;
    // Undo runs the records newest first, redo oldest first. A record that throws leaves the model
    // as it was before the group: the records already run are applied the other way, newest first.
    size_t done = 0;
    try {
      for (; done < n; ++done) {
        if (direction == Direction::undo) {
          items[n - 1 - done]->undo(scope);
        } else {
          items[done]->redo(scope);
        }
      }
    } catch (...) {
      // The record that threw is not reversed itself. Undoing three records, if the second one run
      // (index 1) throws, done is 1 and only index 2 is redone.
      while (done > 0) {
        --done;
        try {
          if (direction == Direction::undo) {
            items[n - 1 - done]->redo(scope);
          } else {
            items[done]->undo(scope);
          }
        } catch (const std::exception& error) {
          System::Log::error("Undo::UndoService::apply", "%s", error.what());
        }
      }
      throw;
    }
    // Cleared after the records have run, because their restores may set these flags again.
    if (text) {
      // The text control that asked keeps its own state.
      scope.resetSettingPanel = false;
      scope.updateTimeSetting = false;
      scope.updateColorSetting = false;
    }
  } catch (...) {
    // Set on failure too, since the reversal may itself have failed for some records.
    setModified(true);
    throw;
  }
  // The project no longer is what was saved or loaded, so closing it asks to save.
  setModified(true);
}

// The position moves once every record of the group has run, so a failed group stays where it was.
void UndoService::undo() {
  const std::shared_ptr<Edit::Scene> scene = history_.lock();
  // When redoCount equals the number of groups, everything is undone and nothing is left to go
  // back to. An expired scene also ends here.
  if (!scene || scene->redoCount >= scene->undoGroups.size()) return;
  // The shared copy keeps the group alive while its records run, even if the history changes
  // meanwhile.
  const std::shared_ptr<UndoGroup> group = scene->undoGroups[scene->redoCount];
  System::Log::info("Undo::UndoService::undo", "Undo: %d", recordCount(*group));
  apply(*group, Direction::undo, false);
  ++scene->redoCount;
}

void UndoService::redo() {
  const std::shared_ptr<Edit::Scene> scene = history_.lock();
  if (!scene || scene->redoCount == 0) return;
  // The group undone last sits just before the next one to undo. With redoCount 2, redo applies
  // index 1 and leaves redoCount at 1.
  const size_t position = scene->redoCount - 1;
  // If the history is shorter than redoCount says, the count goes down by one and nothing is
  // applied.
  if (position >= scene->undoGroups.size()) {
    scene->redoCount = position;
    return;
  }
  const std::shared_ptr<UndoGroup> group = scene->undoGroups[position];
  System::Log::info("Undo::UndoService::redo", "Redo: %d", recordCount(*group));
  apply(*group, Direction::redo, false);
  scene->redoCount = position;
}

// Looks only at the next group to undo. If that group touched anything besides the item, nothing
// happens; older groups are not searched.
void UndoService::undoText(const Effect::EffectItem& item) {
  const std::shared_ptr<Edit::Scene> scene = history_.lock();
  if (!scene || scene->redoCount >= scene->undoGroups.size()) return;
  const std::shared_ptr<UndoGroup> group = scene->undoGroups[scene->redoCount];
  if (!isOnlyEffectItemEntry(*group, item)) return;
  System::Log::info("Undo::UndoService::undoText", "UndoText: %d", recordCount(*group));
  apply(*group, Direction::undo, true);
  ++scene->redoCount;
}

void UndoService::redoText(const Effect::EffectItem& item) {
  const std::shared_ptr<Edit::Scene> scene = history_.lock();
  if (!scene || scene->redoCount == 0) return;
  const size_t position = scene->redoCount - 1;
  if (position >= scene->undoGroups.size()) {
    scene->redoCount = position;
    return;
  }
  const std::shared_ptr<UndoGroup> group = scene->undoGroups[position];
  // Checked before apply, so a refused group keeps its place and a plain redo can still run it.
  if (!isOnlyEffectItemEntry(*group, item)) return;
  System::Log::info("Undo::UndoService::redoText", "Redo: %d", recordCount(*group));
  apply(*group, Direction::redo, true);
  scene->redoCount = position;
}

// Both snapshots are checked, so the item must be the only one kept before the change as well as
// after it.
bool UndoService::isOnlyEffectItemEntry(const UndoGroup& group, const Effect::EffectItem& item) {
  if (group.items.size() != 1) return false;
  const auto* record = dynamic_cast<const EffectRecord*>(group.items.front().get());
  if (!record) return false;
  return record->beforeValue.hasOnlyEffectItem(*record->target, item) &&
         record->afterValue.hasOnlyEffectItem(*record->target, item);
}

// Held weakly, so every use locks it first and a destroyed scene acts like no history.
void UndoService::setCurrentHistory(const std::shared_ptr<Edit::Scene>& scene) { history_ = scene; }

void UndoService::setModified(bool value) {
  // Listeners hear only real changes: repeated edits to a modified project fire nothing.
  if (value == modified_) return;
  modified_ = value;
  if (eventService) eventService->modifiedListeners.fire(value);
}

}  // namespace Undo
