#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "project/EditService.h"
#include "ui/control/WindowTitleControl.h"
#include "ui/tools/EffectTimeSettingControl.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Effect {
class EffectItem;
}

namespace Component {

// One parameter whose time curve the window can edit: an object, one of its effects and one of
// that effect's number items.
struct TimeCurveTarget {
  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  Effect::EffectItemNumber* item = nullptr;

  // The effect's name (the object's first effect's for an output), translated, and the item's
  // label in brackets; for a linked group every member's label from the item on, cyclically.
  std::wstring getLabel() const;
  // Every time-curve item of the object's effects in chain and item order; of a linked group of
  // two or more only its first member.
  static std::vector<TimeCurveTarget> collect(const std::shared_ptr<Edit::Object>& object);
  // A number item whose current movement takes a time curve.
  static Effect::EffectItemNumber* asTimeCurveItem(Effect::EffectItem* item);
};

// The window "時間制御編集": the caption with the target and preset menus and the curve editor. It
// follows the focus object while shown (its first searched effect's first time-curve item), takes
// the target the settings panel hands it, and reloads or lets go of the target when an update
// scope asks for the time-curve refresh.
// One instance (System::Singleton), UI thread only.
class EffectTimeSettingComponent final : public Window::WindowClientRenderTarget,
                                         public Edit::EditInstance,
                                         public Event::EventInstance {
 public:
  EffectTimeSettingComponent();
  ~EffectTimeSettingComponent() override;
  EffectTimeSettingComponent(const EffectTimeSettingComponent&) = delete;
  EffectTimeSettingComponent& operator=(const EffectTimeSettingComponent&) = delete;

  static EffectTimeSettingComponent* instance() { return System::Singleton<EffectTimeSettingComponent>::instance(); }
  static EffectTimeSettingComponent& get() { return System::Singleton<EffectTimeSettingComponent>::get(); }

  void paint() override;
  void resize() override;
  void appendWindowMenu(Window::BaseMenu& menu) override;
  void recreateClient() override;

  // The item of the object becomes the target (the effect that holds it found in the chain), and
  // the window shows. Nothing when no effect of the object holds the item.
  void setTargetItem(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber& item);
  void selectFocusTarget(const std::shared_ptr<Edit::Object>& object);
  void updateTitle();
  // The update scope's refresh: target is the object the scope names (may be empty).
  void refresh(const std::shared_ptr<Edit::Object>& target);
  void showTargetMenu();
  void showPresetMenu();
  // The menus' items: one radio item per target of the focus object; the presets in their label
  // folders, then the creation item.
  void fillTargetMenu(Window::BaseMenu& menu, const std::vector<TimeCurveTarget>& targets);
  void fillPresetMenu(Window::BaseMenu& menu);
  void createPreset();

  int32_t DisplaySectionPosition = 1;
  int32_t DisplaySectionTime = 1;
  int32_t ShowWindowTargetMovement = 1;

  Window::WindowControlList controls;
  WindowTitleControl caption;
  EffectTimeSettingControl editor;

 private:
  struct Options {
    explicit Options(EffectTimeSettingComponent& c);
    System::Config config{"Window.setting.time"};
    System::Config::Int displaySectionPosition, displaySectionTime, showWindowTargetMovement;
    System::Singleton<Setting::UserSettingFile> file;
    System::Config::Binding binding;
  };

  void takeTarget(const TimeCurveTarget& target);
  void repaintSettingPanel();

  Options options_;
  // What the preset dialog showed last.
  std::wstring presetName_, presetLabel_;
};

}  // namespace Component
