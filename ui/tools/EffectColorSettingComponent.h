#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemColor.h"
#include "foundation/ColorText.h"
#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "project/ColorSettingUndo.h"
#include "project/EditService.h"
#include "project/UndoService.h"
#include "ui/control/TextControl.h"
#include "ui/control/WindowTitleControl.h"
#include "ui/tools/EffectColorCircleControl.h"
#include "ui/tools/EffectColorInputControl.h"
#include "ui/tools/EffectColorPaletteControl.h"
#include "ui/tools/EffectColorPreviewControl.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}

namespace Component {

// What the colour window edits: one colour item of one effect of an object, and the effects of the
// same definition at the same place in the other selected objects, whose item of the same name
// follows it.
struct ColorTarget {
  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  Effect::EffectItemColor* item = nullptr;  // null: no target
  std::vector<std::shared_ptr<Effect::EffectBase>> otherEffects;

  // "<effect> [<item>]", with " (複数)" while other objects follow.
  std::wstring getLabel() const;
  // Records the effect and the other effects before they change.
  void pushUndo(Undo::UndoService& undo) const;
};

// The window "色設定": one colour parameter on a hue ring and square, RGB and HSV sliders, a palette
// and a swatch that keeps the colour the target had when it was chosen. Every change is written into
// the item at once as an edit; a drag, a slider movement or a swap is one undo step.
// One instance (System::Singleton), UI thread only.
class EffectColorSettingComponent final : public Window::WindowClientRenderTarget,
                                          public Edit::EditInstance,
                                          public Event::EventInstance,
                                          public Undo::UndoInstance {
 public:
  EffectColorSettingComponent();
  ~EffectColorSettingComponent() override;
  EffectColorSettingComponent(const EffectColorSettingComponent&) = delete;
  EffectColorSettingComponent& operator=(const EffectColorSettingComponent&) = delete;

  static EffectColorSettingComponent* instance() { return System::Singleton<EffectColorSettingComponent>::instance(); }
  static EffectColorSettingComponent& get() { return System::Singleton<EffectColorSettingComponent>::get(); }

  void paint() override;
  void resize() override;
  void appendWindowMenu(Window::BaseMenu& menu) override;
  void recreateClient() override;

  // Makes the item of the object's effect the target (an item no effect of the object holds is
  // refused), with the matching effects of the other selected objects when asked; shows the window.
  void setTargetItem(const ColorTarget& where, Effect::EffectItemColor* item, bool withSelection);
  // Takes the target's colour again (the colour at the choice stays) and repaints.
  void reloadTargetColor();
  // A colour of the same 8-bit form changes nothing; otherwise the kept hue survives greys and the
  // kept saturation survives black.
  void setCurrentColor(const System::ColorRGBA& color);
  // Writes the current colour into the target and the other objects' matching items, as an edit.
  void applyColor();
  // The focus listener: the first colour item of the object's first effect, while shown.
  void updateFocusObject(const std::shared_ptr<Edit::Object>& object);
  // Repaints the swatch, the ring and the sliders.
  void redrawColorControls();
  void updateTitle();
  // The caption's menu of the focus object's colour items.
  void showTargetMenu();
  // The next click picks a pixel of the screen; a click on the caption cancels.
  void beginScreenPick();
  void showAngleDialog();
  void showWindowMenu();
  // A swap of the current colour and the colour at the choice, as one undo step.
  void swapStartColor();
  // The press and release of a drag or slider gesture: one undo group around its steps.
  void beginGesture();
  void endGesture();
  // Drops the target when its effect has left its object or the object has left its layer.
  bool checkTarget();

  bool hasTarget() const { return target.item != nullptr; }
  const std::shared_ptr<ColorSetting>& colorSetting() const { return colorSetting_; }

  int32_t ColorCircleAngle = 60;
  std::wstring SelectPalette;

 private:
  struct Options {
    explicit Options(EffectColorSettingComponent& c);
    System::Config config{"Window.setting.color"};
    System::Config::Int colorCircleAngle;
    System::Config::String selectPalette;
    System::Singleton<Setting::UserSettingFile> file;
    System::Config::Binding binding;
  };
  Options options_;

 public:
  ColorTarget target;
  System::ColorRGBA currentColor{0, 0, 0, 1};
  System::ColorRGBA startColor{0, 0, 0, 1};
  System::ColorRGBA copyColor{0, 0, 0, 1};
  float keptHue = 0, keptSaturation = 0, keptValue = 0;
  int32_t marginWidth;
  int32_t itemHeight;
  Window::WindowControlList controls;
  WindowTitleControl caption;
  Control::RectControl strip;
  EffectColorPreviewControl preview;
  EffectColorInputRGBControl rgbInput;
  EffectColorCircleControl circle;
  EffectColorInputHSVControl hsvInput;
  EffectColorPaletteControl palette;

 private:
  void refreshInputs();
  void clearTarget();

  std::shared_ptr<ColorSetting> colorSetting_;
  bool gesture_ = false;
};

}  // namespace Component
