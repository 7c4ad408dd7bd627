#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/ResourceStrokeStyle.h"
#include "project/EditService.h"
#include "project/UndoService.h"
#include "ui/window/WindowControl.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
class EffectItemNumber;
}  // namespace Effect

namespace Window {
class BaseMenu;
}

namespace Component {

class EffectTimeSettingComponent;

// The body of the time-curve window: the time curve of one number item drawn as a chain of cubic
// Bezier segments through control points, each with one symmetric handle. Points and handles are
// dragged (one undo step a drag), points added and deleted, curves copied and pasted, and a click
// on the graph moves the scene's cursor within the target object. Every change is written to the
// item's time-curve list inside an update scope.
// UI thread only.
class EffectTimeSettingControl final : public Window::WindowControlRenderTarget,
                                       public Edit::EditInstance,
                                       public Undo::UndoInstance,
                                       public Resource::StrokeStyleResource {
 public:
  // One control point: the time fraction x and the progress y of the section, and the handle
  // vector; the handle's end after the point is (x + hx, y + hy), its end before it (x - hx, y - hy).
  struct ControlAnchor {
    double x = 0, y = 0, hx = 0, hy = 0;
    bool operator==(const ControlAnchor&) const = default;
  };
  using ControlAnchorList = std::vector<ControlAnchor>;

  // What the pointer is over.
  enum Part : int32_t { PartNone = 0, PartEndPoint = 1, PartInnerPoint = 2, PartHandleBefore = 3, PartHandleAfter = 4 };

  // The graph keeps this margin on every side.
  static constexpr int32_t kMargin = 10;

  EffectTimeSettingControl(Window::WindowControlList& list, int32_t y, EffectTimeSettingComponent& owner);
  ~EffectTimeSettingControl() override;

  // ---- the value list ----
  // The points a time-curve list stands for: the straight line for a list whose length is not a
  // positive multiple of 4 or that holds a value that is not finite; the two end points' handles
  // for 4 values; else (x, y, hx, hy) per point, sorted by x, x and y clamped to 0..1.
  static ControlAnchorList readControlPoints(const std::vector<double>& values);
  // The list that stands for the points: empty for the straight line y = x, 4 values for the two
  // end points' handles, else 4 values per point.
  static std::vector<double> writeControlPoints(const ControlAnchorList& points);

  // ---- the target ----
  // False when all three are the current target; else shows the item's curve.
  bool setTarget(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                 Effect::EffectItemNumber* item);
  // False without a target item; else the editor empties.
  bool clearTarget();
  // The editor's points from a list; nothing is written to the item.
  void setControlPoints(const std::vector<double>& values);
  std::vector<double> getControlPoints() const { return writeControlPoints(points); }
  // A whole list written to the target as one undo step (a preset, a paste).
  void commitControlPoints(const std::vector<double>& values);
  // The list into the target item, or into every member of its linked group.
  void storeTimeCurve(const std::vector<double>& values);
  // Follows the scene's cursor: where it lies in the target object's frames, -1 outside them.
  void updateCursorPosition(int32_t frame);
  // The scene's cursor to the target object's frame under the graph's x.
  void seekToPosition(int32_t x);

  // ---- editing ----
  // The part under the pointer; true when it changed.
  bool hitTest(int32_t mx, int32_t my);
  // The dragged part moved by (dx, dy) pixels from where the drag began, with the snaps and the
  // constraints, written to the item.
  void dragControlAnchor(int32_t dx, int32_t dy);
  // A new point at a time not used yet, as one undo step.
  void addControlAnchor(double x, double y);
  // An inner point removed, as one undo step; the end points stay.
  void removeControlAnchor(int32_t index);

  // ---- mouse and drawing ----
  void onMouseMove(int32_t x, int32_t y) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onLeftUp(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  void onDragInterrupted() override;
  void onContextMenu(int32_t x, int32_t y) override;
  // The context menu's items for a press at the control point (lx, ly), the window's after them.
  void fillContextMenu(Window::BaseMenu& menu, int32_t lx, int32_t ly);
  void paint() override;
  void resize() override;

  std::shared_ptr<Edit::Object> targetObject;
  std::shared_ptr<Effect::EffectBase> targetEffect;
  Effect::EffectItemNumber* targetItem = nullptr;
  ControlAnchorList points;
  int32_t graphWidth = 0, graphHeight = 0;
  int32_t hoverPart = PartNone, hoverIndex = -1;
  int32_t dragPart = PartNone, dragIndex = -1;
  ControlAnchor dragStart;
  float cursorPosition = -1.0f;
  std::vector<double> clipboard;

 private:
  // The time of every section point of the target object (0..1 of its length).
  std::vector<double> sectionTimes() const;
  // The movement's progress at each section point.
  std::vector<double> sectionProgress() const;
  void snapTime(ControlAnchor& point) const;
  void snapValue(ControlAnchor& point, int32_t index) const;
  void constrain(int32_t index);
  // Opens the target's scope, records the effect when asked, stores the list and repaints.
  void writeCurve(const std::vector<double>& values, bool recordUndo);
  void endDrag();
  bool shiftHeld() const;
  void drawControlAnchor(const ControlAnchor& point, bool hasAfter, bool hasBefore, int32_t highlight);

  EffectTimeSettingComponent& owner_;
};

}  // namespace Component
