#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/EventService.h"
#include "project/EditService.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/SliderInputControl.h"
#include "ui/control/TextControl.h"
#include "ui/window/WindowControl.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectSetting;
class SettingComponent;

// The row of one effect item in the settings panel: a container whose widgets sit in its value
// area, over a fraction of the row's width, with an optional action on a press and a hint while the
// pointer rests on it. The concrete rows edit their item's value through writeValue.
// UI thread only.
class EffectItemBaseControl : public Edit::EditInstance,
                              public Event::EventInstance,
                              public Window::WindowControlRenderTarget {
 public:
  // What a value change asks of its update scope beyond the object-changed and time-curve refreshes.
  struct WriteOptions {
    bool pushUndo = true;         // false when a continuous edit pushed the records at its start
    bool notify = true;           // the effect hears of the change
    bool copyToSelection = true;  // the other selected objects take the value
    bool rebuildPanel = false;
    bool updateValues = false;
    bool updateColor = false;
    bool updateText = false;
    bool relayout = false;  // the scene is laid out again (layer ranges)
    bool reload = true;     // the row shows the item's value again
  };

  // height: the row height (the style's "SettingItemHeight" + 2 for every row but the text box).
  EffectItemBaseControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect, int32_t height);
  ~EffectItemBaseControl() override;

  virtual Effect::EffectItem* getItem() const { return nullptr; }
  // Sets a dropped file; rows without file items refuse with "not implement.".
  virtual void updateFile(const std::wstring& path);
  // The panel's shown section point changed.
  virtual void updateSection() {}
  // Shows the item's value again.
  virtual void reloadValue() {}
  // Takes the row and its widgets out of the mouse service: a row about to be replaced takes no
  // more input. Rows with mouse objects outside their child list extend it.
  virtual void leaveMouse();

  void onLeftDown(int32_t x, int32_t y) override;
  void onMouseEnter() override;
  void onMouseLeave() override;
  void onHover() override;
  void paint() override;
  void updateLayout() override;

  // The row's hint becomes the effect's answer to the hover event of the row's item.
  static void enableEffectTooltip(EffectItemBaseControl& control);

  // The style's row heights: "SettingItemHeight" + 2, and the plain value for square widgets.
  static int32_t rowHeight();
  static int32_t squareSize();

  // The writing procedure every row that changes the model follows: one update scope on the current
  // scene around set, the effect's undo record first, the effect told, the value carried to the
  // other selected objects (by copy when given, else by the common match of the items) and the
  // row's value shown again.
  void writeValue(Effect::EffectItem& item, const std::function<void()>& set, const WriteOptions& options,
                  const std::function<void()>& copy = {});

  // A slider of the row: the panel's display options, its edit box in the block's Tab cycle.
  void setUpSlider(Control::SliderInputControl& slider);
  // The edit box joins the Tab cycle of the edits of the block being built.
  void joinEditFocusGroup(Control::EditFocusGroup& edit);
  // The position of the item in its effect's list, -1 when it is not there.
  int32_t itemIndex(const Effect::EffectItem& item) const;

  std::shared_ptr<Effect::EffectBase>& effect;  // owned by the block, which outlives the row
  SettingComponent& panel;
  const int32_t headerWidth;
  const int32_t marginWidth;
  Window::WindowControlList children;
  Control::LayoutControl valueArea;
  float startFraction = 0.0f;
  float endFraction = 1.0f;
  std::function<void()> rowAction;
  std::function<void()> tooltipAction;
};

// A row that edits one item of class T.
template <class T>
class EffectItemControl : public EffectItemBaseControl {
 public:
  EffectItemControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                    Effect::EffectItem& item, int32_t height)
      : EffectItemBaseControl(parent, effect, height), item(&item.to<T>()) {}
  ~EffectItemControl() override = default;

  Effect::EffectItem* getItem() const override { return item; }

  T* item;
};

// The label row that opens or closes a group of rows: a chevron and the group's name; a press
// anywhere on the row toggles the group.
class EffectItemGroupLabelControl final : public EffectItemBaseControl {
 public:
  // group: a group label item, or none for the label row of a whole effect (its first item stands
  // for the effect's rows then).
  EffectItemGroupLabelControl(Window::WindowControlList& parent, EffectSetting& block,
                              std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* group);
  ~EffectItemGroupLabelControl() override = default;

  Effect::EffectItem* getItem() const override { return group_; }
  bool collapsed() const;
  // Flips the group's flag; the block builds its rows again once the current input is handled.
  void toggleCollapsed();

  Control::IconButtonControl iconButton;
  Control::TextControl label;

 private:
  EffectSetting& block_;
  Effect::EffectItem* group_;
};

// The row of an item for the block the panel is building (none outside a build). The panel's
// factory calls it; Panel is SettingComponent, complete where the factory is.
template <class Row, class Panel, class Item>
std::shared_ptr<EffectItemBaseControl> makeItemRow(Panel& panel, Item& item) {
  if (!panel.buildingBlock || !panel.buildingEffect) return nullptr;
  return std::make_shared<Row>(panel.buildingBlock->controls, *panel.buildingEffect, item);
}

// Whether an item closes the rows after it: a group label's fold flag, any other item's hide flag.
bool isCollapsedItem(const Effect::EffectItem& item);
void setCollapsedItem(Effect::EffectItem& item, bool collapsed);

}  // namespace Component
