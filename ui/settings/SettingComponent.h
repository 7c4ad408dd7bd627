#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "effect/EffectItemControlFactory.h"
#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "project/EditService.h"
#include "ui/control/ScrollBarControl.h"
#include "ui/control/TextControl.h"
#include "ui/menu/EffectMenus.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingHeader.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Edit {
class Object;
}

namespace Window {
class BaseMenu;
}

namespace Component {

class EffectItemBaseControl;

// The object settings window: the focus object of the current scene as one block per effect
// under a header with the section gauge, scrolled vertically. It owns the "Setting" options (the
// sliders' among them), the effect clipboard of its blocks and the section point it shows, which it
// publishes to the other windows. Blocks and rows are never destroyed while one of their handlers
// may run: a rebuild takes the old ones out of the mouse service at once and builds the new ones in
// a task posted to the UI thread, at most one pending.
// One instance (System::Singleton), UI thread only.
class SettingComponent final : public Edit::EditInstance,
                               public Event::EventInstance,
                               public Window::WindowClientRenderTarget,
                               public Effect::EffectItemControlFactory {
 public:
  SettingComponent();
  ~SettingComponent() override;
  SettingComponent(const SettingComponent&) = delete;
  SettingComponent& operator=(const SettingComponent&) = delete;

  static SettingComponent* instance() { return System::Singleton<SettingComponent>::instance(); }
  static SettingComponent& get() { return System::Singleton<SettingComponent>::get(); }

  void onDragMove(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onContextMenu(int32_t x, int32_t y) override;
  void paint() override;
  void resize() override;
  void appendWindowMenu(Window::BaseMenu& menu) override;
  void setVisible(bool visible) override;
  void recreateClient() override;

  // Shows the values of the shown object at a frame without moving the cursor.
  void updateFrame(int32_t frame);
  // The row of a block that edits the item; null when none does.
  EffectItemBaseControl* findItemControl(EffectSetting& block, const Effect::EffectItem* item) const;

  void setTargetObject(const std::shared_ptr<Edit::Object>& object);
  void updateSectionIndex(int32_t frame);
  void createEffectSettings();
  void layoutEffectSettings();
  void updateScrollRange(int32_t position);
  void scrollTo(int32_t position);
  void updateCursorFrame(int32_t frame);
  void updateItemValues();
  void notifySectionIndex();
  void toggleCollapseAll();
  int32_t scrollPosition() const { return scrollBar.viewStart; }
  // Pastes the effect clipboard before the target, or at the end of the chain.
  void pasteClipboard(const Effect::EffectBase* target);

  // The update scope's refreshes.
  void resetSettingPanel();
  void resetSectionGauge() { sectionCount = 0; }
  void updateSettingValues();

  // Deferred rebuilds: every block, or the rows of one block, once the current input is handled.
  // The old blocks or rows leave the mouse service at once.
  void requestRebuild();
  void requestRowRebuild(EffectSetting& block);
  // Runs a pending rebuild now (the posted task; tests call it where no loop runs).
  void runPendingRebuild();
  bool rebuildPending() const { return rebuildTask_ != RebuildTask::None; }
  // Keeps retired rows until the pending task frees them.
  void retireRows(std::vector<std::shared_ptr<EffectItemBaseControl>>& rows);

  // The current scene's cursor frame, 0 without a scene.
  int32_t sceneCursorFrame() const;
  // The media code of the shown object: its first effect's flag byte, or its output's media byte
  // for an input of every media.
  int32_t objectMediaCode() const;
  // The slider movement dialog; true on OK.
  bool showSliderDialog();
  // The preset menus of the blocks and the header, over the panel's popup.
  Effect::EffectPresetManager& presetManager();

  // ---- effect item rows (the factory; null for kinds without a row yet) ----
  Control createIntegerControl(Effect::EffectItemInteger& item) override;
  Control createLayerRangeControl(Effect::EffectItemInteger& item) override;
  Control createCheckControl(Effect::EffectItemCheck& item) override;
  Control createCheckButtonControl(Effect::EffectItemCheckButton& item) override;
  Control createCheckSectionControl(Effect::EffectItemCheckSection& item) override;
  Control createTextControl(Effect::EffectItemText& item) override;
  Control createStringControl(Effect::EffectItemString& item) override;
  Control createFileControl(Effect::EffectItemFile& item) override;
  Control createFolderControl(Effect::EffectItemFolder& item) override;
  Control createColorControl(Effect::EffectItemColor& item) override;
  Control createSelectControl(Effect::EffectItemSelect& item) override;
  Control createSelectButtonControl(Effect::EffectItemSelectButton& item) override;
  Control createButtonControl(Effect::EffectItemButton& item) override;
  Control createNumberControl(Effect::EffectItemNumber& item) override;
  Control createSceneControl(Effect::EffectItemInteger& item) override;
  Control createComboFileControl(Effect::EffectItemComboFile& item) override;
  Control createMaskSelectControl(Effect::EffectItemMaskSelect& item) override;
  Control createMediaFileControl(Effect::EffectItemMediaFile& item) override;
  Control createFontSelectControl(Effect::EffectItemFontSelect& item) override;

  // Options of section "Setting" kept by the panel; the slider options live in the sliders' shared
  // record.
  int32_t SectionViewMode = 2;
  int32_t DisplayPositionByFrame = 0;
  int32_t VisibleSubGroupLabel = 1;

  int32_t shownPoint = 0;
  int32_t nearestPoint = 0;
  int32_t sectionCount = 0;
  std::vector<std::shared_ptr<Effect::EffectBase>> effectClipboard;
  std::shared_ptr<Edit::Object> targetObject;
  int32_t contentHeight = 0;
  const int32_t headerHeight;
  const int32_t scrollBarSize;
  const int32_t itemHeight;
  int32_t dragScrollStart = 0;
  // The block whose rows are being built: the row factories place their rows there.
  EffectSetting* buildingBlock = nullptr;
  std::shared_ptr<Effect::EffectBase>* buildingEffect = nullptr;

 private:
  Menu::EffectPresetPopup presetPopup_;
  std::optional<Effect::EffectPresetManager> presetManager_;
  struct Options {
    explicit Options(SettingComponent& c);
    System::Config config{"Setting"};
    System::Config::Int sectionViewMode, slideMouseHidden, sliderButtonHidden, sliderCursorHidden, sliderMoveMode,
        sliderMoveRatio;
    System::Config::Float sliderButtonStep, sliderWheelStep;
    System::Config::Int displayPositionByFrame, sliderDirectMove, sliderThumb, visibleSubGroupLabel;
    System::Singleton<Setting::UserSettingFile> file;
    System::Config::Binding binding;
  };
  enum class RebuildTask { None, Rows, Blocks };

  void subscribe();
  void onObjectChanged(const std::shared_ptr<Edit::Object>& object);
  // Everything of the shown object built again: indices, blocks, layout.
  void rebuildAll();
  // The blocks leave the mouse service and the panel's list; the pending task frees them.
  void retireBlocks();
  void schedule(RebuildTask task);
  void paintBlankArea();
  // One drawing scope over the client while it is shown on a created target.
  void openDrawScope(std::optional<DrawScope>& scope);
  // The option changed: blocks built again and painted.
  void applyOptionChange();
  void fillWindowOptions(Window::BaseMenu& options);

  Options options_;
  RebuildTask rebuildTask_ = RebuildTask::None;
  bool taskPosted_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<std::unique_ptr<EffectSetting>> retiredBlocks_;
  std::vector<std::shared_ptr<EffectItemBaseControl>> retiredRows_;

 public:
  Window::WindowControlList controls;
  ::Control::LayoutControl viewport;
  Window::WindowControlList viewportList;
  SettingHeader header;
  std::vector<std::unique_ptr<EffectSetting>> effectSettings;
  ::Control::ScrollBarControl scrollBar;
};

}  // namespace Component
