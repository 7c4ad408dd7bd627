#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EffectKind.h"
#include "project/UndoService.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/control/EditControl.h"
#include "ui/control/TextControl.h"
#include "ui/window/WindowControl.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectItemBaseControl;
class EffectSetting;
class SettingComponent;

// The selection shared by every block: at most one block is selected, while the left button is
// held on it or its menu is open.
class EffectSettingSelect {
 public:
  // Clears the selection and repaints the block that showed it.
  static void releaseSelection();

  static inline const Effect::EffectBase* selectedEffect = nullptr;
  bool selected = false;
};

// The header row of a block: the collapse button at the left, the effect's name, and the check and
// command buttons placed from the right edge.
class EffectSettingHeader final : public Window::WindowControlRenderTarget, public Control::ControlFont {
 public:
  EffectSettingHeader(Window::WindowControl& parent, EffectSetting& block);
  ~EffectSettingHeader() override = default;

  // A press on the header is a press on the block: the drag and its keys go there.
  void onLeftDown(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  bool onDragKey(uint32_t virtualKey) override;
  void onLeftUp(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  void onDragInterrupted() override;
  void onMouseEnter() override { paint(); }
  void onMouseLeave() override { paint(); }
  void onContextMenu(int32_t x, int32_t y) override;
  void paint() override;
  void resize() override;

  // Fills a control by the selection state of an effect (the output of the first block counts as
  // its input): "GroupingHover" or "Grouping" for an unselected one by the pointer, the 2-pixel
  // inset filled with "GroupingSelect" for the selected one.
  static void drawBackground(Window::WindowControlRenderTarget& control, const Effect::EffectBase* effect);

  // Places the next button from the right edge, square on a pitch of the row height.
  void placeButton(Window::WindowControl& button);

  EffectSetting& block;
  const int32_t itemHeight;
  int32_t buttonCount = 0;
  Window::WindowControlList children;
  Control::LayoutControl row;
  Control::IconButtonControl collapseButton;
  Control::TextControl nameText;
  Control::LayoutControl buttonArea;
  Control::CheckBitmapButtonControl lockCheck;
  Control::CheckButtonControl enableCheck;
  Control::CheckBitmapButtonControl groupCheck;
  Control::CheckBitmapButtonControl cameraCheck;
  Control::CheckBitmapButtonControl clippingCheck;
  Control::BitmapButtonControl switchButton;
  Control::IconButtonControl presetButton;
};

// One block of the settings panel: the header of one effect (an input together with the output
// after it) and one row per item. It carries the commands on whole effects, the drag that reorders
// filters, the keys held during a press and files dropped onto file rows.
// UI thread only.
class EffectSetting final : public Window::WindowControlRenderTarget,
                            public EffectSettingSelect,
                            public Undo::UndoInstance {
 public:
  EffectSetting(Window::WindowControlList& parent, SettingComponent& panel, std::shared_ptr<Effect::EffectBase> effect);
  EffectSetting(Window::WindowControlList& parent, SettingComponent& panel, std::shared_ptr<Effect::EffectBase> input,
                std::shared_ptr<Effect::EffectBase> output);
  ~EffectSetting() override;

  void onDragMove(int32_t x, int32_t y) override;
  void onDragInterrupted() override;
  bool onDragKey(uint32_t virtualKey) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onLeftUp(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  void onContextMenu(int32_t x, int32_t y) override;
  bool onDragOver(int32_t x, int32_t y, Window::DropRequest& request) override;
  bool onDrop(int32_t x, int32_t y, Window::DropRequest& request) override;
  void paint() override;
  void resize() override;

  // A left press on the block or its header: the drag starts and the block becomes the selection.
  void pressFrom(Window::WindowMouse& source);
  // The block's context menu (also the header's).
  void showMenu();

  // Builds the item rows again from the effect's items and their fold flags.
  void createItemControls();
  // Takes the rows out of the mouse service and keeps them in the panel until they can go.
  void retireItemControls();
  // Takes the block and everything in it out of the mouse service.
  void leaveMouse();

  bool combined() const { return outputEffect != nullptr; }
  bool isFirst() const;
  // The block's position in the panel, -1 once it left it.
  int32_t index() const;
  // The height of the header area.
  int32_t headerHeight() const { return itemHeight + 4; }

  // ---- effect commands ----
  void copyEffect();
  void cutEffect();
  void copyAfterEffect();
  void cutAfterEffect();
  void pasteEffect(const Effect::EffectBase* target);
  void setDefaultSetting();
  // Whether a filter of the media joins an object whose first effect is of that menu class.
  static bool pastesInto(Effect::EffectMedia media, Effect::EffectMenuClass flag);

  SettingComponent& panel;
  bool reorderUndoOpen = false;
  std::shared_ptr<Effect::EffectBase> effect;
  std::shared_ptr<Effect::EffectBase> outputEffect;
  const int32_t itemHeight;
  Window::WindowControlList controls;
  Control::LayoutControl headerArea;
  Control::RectControl separator;
  EffectSettingHeader header;
  std::vector<std::shared_ptr<EffectItemBaseControl>> itemControls;
  // The Tab cycle of the rows' edit boxes; each build of the rows starts a new one, since the
  // retired rows empty the old one when they go.
  std::shared_ptr<Control::EditFocusGroup::Members> editFocusGroup;
  bool inCollapsedGroup = false;
  // The rows were retired; the panel's pending rebuild builds them again.
  bool rowsStale = false;

 private:
  void construct();
  void setupHeader();
  void setupSwitchButton();
  void setupObjectChecks();
  void addGroupLabel(std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem* item);
  void addItemControl(std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem& item);
  bool movable() const;
  void dragUp(int32_t dy);
  void dragDown(int32_t dy);
  void moveInChain(bool up);
  void endDrag();
  // The first row that takes files, when the effect accepts the path for it.
  EffectItemBaseControl* dropTarget(const Window::DropRequest& request);
  void runKeyCommand(int32_t command);

  bool reorderedInPress_ = false;
};

}  // namespace Component
