#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace Edit {
class UpdateSection;
}

namespace Undo {

// One undo record: a snapshot of one target before and after a change. Records never touch the
// user interface; undo and redo change the model and set the refresh flags of the open scope.
// Threads: UI thread only.
class UndoItem {
 public:
  virtual ~UndoItem() = default;
  // Takes the after snapshot; true when the target changed.
  virtual bool commit() = 0;
  virtual void before() = 0;
  virtual void after() = 0;
  // Apply the before (undo) or the after (redo) snapshot.
  virtual void undo(Edit::UpdateSection& scope) = 0;
  virtual void redo(Edit::UpdateSection& scope) = 0;
};

// The records of one user action, in push order.
class UndoGroup {
 public:
  std::vector<std::unique_ptr<UndoItem>> items;
};

// The one implementation of UndoItem: the target, held shared so that it outlives its removal from
// the model, and two values of the kind. A kind is a value type with
//   static void snapshot(Target& target, Kind& value);
//   static bool differs(Kind& before, Kind& after);   // may drop what did not change
//   static void restore(const Kind& value, Edit::UpdateSection& scope, const std::shared_ptr<Target>& target);
template <typename Target, typename Kind>
class UndoItemTemplate final : public UndoItem {
 public:
  explicit UndoItemTemplate(std::shared_ptr<Target> target) : target(std::move(target)) {}

  bool commit() override {
    after();
    return Kind::differs(beforeValue, afterValue);
  }
  void before() override { Kind::snapshot(*target, beforeValue); }
  void after() override { Kind::snapshot(*target, afterValue); }
  void undo(Edit::UpdateSection& scope) override { Kind::restore(beforeValue, scope, target); }
  void redo(Edit::UpdateSection& scope) override { Kind::restore(afterValue, scope, target); }

  std::shared_ptr<Target> target;
  Kind beforeValue;
  Kind afterValue;
};

}  // namespace Undo
