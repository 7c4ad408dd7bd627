#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/Singleton.h"
#include "project/ScopeHooks.h"
#include "project/UndoItem.h"

namespace Component {
class ColorSetting;
}
namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Edit {
struct Layer;
class Object;
class Scene;
class UpdateSection;
}  // namespace Edit

namespace Undo {

// The undo service: collects the records of one user action as a group and, when the action ends,
// keeps the records that saw a change as the newest step of the edited scene's history. Undo and
// redo apply the before and after snapshots inside an update scope. It also holds the project's
// modified flag. While it exists it is the update scopes' undo group (Edit::ScopeHooks::undo).
// Settings: group "Undo" of the user settings file, read when built and written back when destroyed.
// Threads: UI thread only.
class UndoService final : public Edit::UndoGroupControl, public Event::EventInstance {
 public:
  UndoService();
  ~UndoService();
  UndoService(const UndoService&) = delete;
  UndoService& operator=(const UndoService&) = delete;

  static UndoService* instance() { return System::Singleton<UndoService>::instance(); }
  // Throws when the service does not exist.
  static UndoService& get() { return System::Singleton<UndoService>::get(); }

  // ---- recording ----
  // Opens the group: the pending records are discarded.
  void beginGroup() override;
  // Ends the group: the records that report a change become the newest group of the current
  // history (undone groups are dropped, the history is trimmed to UndoMax) and the project is
  // marked modified. Nothing changes when no record saw a change.
  void commit() override;
  // Puts back, newest first, the before snapshots of the open group's records and forgets them, so
  // that the group's commit records nothing: an edit that failed half-way leaves the project as
  // it found it.
  void rollBack(Edit::UpdateSection& scope);
  // While set, shortcut keys are ignored and the colour window records nothing more.
  bool isGroupOpen() const { return groupOpen_; }

  void pushObjectUpdate(const std::shared_ptr<Edit::Object>& object);
  // Right after the object was created and placed (its before state is "not in the scene").
  void pushObjectCreate(const std::shared_ptr<Edit::Object>& object);
  // Right before the object is removed.
  void pushObjectDelete(const std::shared_ptr<Edit::Object>& object);
  // The section points, then each effect's values in chain order (they change with the points).
  void pushObjectSection(const std::shared_ptr<Edit::Object>& object);
  void pushObjectGroup(const std::shared_ptr<Edit::Object>& object);
  void pushObjectEffect(const std::shared_ptr<Edit::Object>& object);
  void pushObjectFlag(const std::shared_ptr<Edit::Object>& object);
  void pushObjectLayerRange(const std::shared_ptr<Edit::Object>& object);
  void pushEffectUpdate(const std::shared_ptr<Effect::EffectBase>& effect);
  void pushLayerUpdate(const std::shared_ptr<Edit::Layer>& layer);
  void pushColorSetting(const std::shared_ptr<Component::ColorSetting>& setting);
  // A record made by its pusher (the timeline's layer moves, creations and deletions), its before
  // snapshot already taken.
  void push(std::unique_ptr<UndoItem> item);
  // Makes a record of the kind for the target, takes its before snapshot, appends it and returns it.
  template <typename Kind, typename Target>
  UndoItemTemplate<Target, Kind>& pushRecord(std::shared_ptr<Target> target) {
    auto item = std::make_unique<UndoItemTemplate<Target, Kind>>(std::move(target));
    item->before();
    UndoItemTemplate<Target, Kind>& record = *item;
    pending_.push_back(std::move(item));
    return record;
  }

  // ---- undo and redo ----
  void undo();
  void redo();
  // Undo or redo limited to a text being edited: only a group that changed nothing but that item.
  void undoText(const Effect::EffectItem& item);
  void redoText(const Effect::EffectItem& item);
  // The group holds exactly one record, an effect-values record whose kept copies all belong to the
  // item (at least one).
  static bool isOnlyEffectItemEntry(const UndoGroup& group, const Effect::EffectItem& item);

  // ---- state ----
  // The history of the edited scene (none: nothing is recorded or undone). The scene owns it; the
  // service does not keep the scene alive.
  void setCurrentHistory(const std::shared_ptr<Edit::Scene>& scene);
  std::shared_ptr<Edit::Scene> currentHistory() const { return history_.lock(); }
  // Stores the flag and tells the modified listeners when it changes.
  void setModified(bool value);
  bool isModified() const { return modified_; }
  // The records of the group being recorded, in push order.
  const std::vector<std::unique_ptr<UndoItem>>& pendingItems() const { return pending_; }

  int32_t UndoMax = 100;  // groups kept per history; 0 or less keeps none

 private:
  enum class Direction { undo, redo };
  // Applies the group in a scope on the edited scene; text restores leave the panels as they are.
  void apply(UndoGroup& group, Direction direction, bool text);

  System::Config config_{"Undo"};
  System::Config::Int undoMax_{config_, "UndoMax", &UndoMax, 100};
  std::unique_ptr<System::Config::Binding> binding_;
  std::vector<std::unique_ptr<UndoItem>> pending_;
  bool groupOpen_ = false;
  bool modified_ = false;
  std::weak_ptr<Edit::Scene> history_;
};

// The base of user-interface components that push undo records: it gives them the undo service.
class UndoInstance {
 protected:
  UndoInstance() : undoService(UndoService::instance()) {}
  ~UndoInstance() = default;
  UndoInstance(const UndoInstance&) = delete;
  UndoInstance& operator=(const UndoInstance&) = delete;

  UndoService* undoService;
};

}  // namespace Undo
