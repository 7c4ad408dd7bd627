#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "project/EditService.h"
#include "ui/control/EditControl.h"
#include "ui/control/SliderInputControl.h"
#include "ui/control/TextControl.h"
#include "ui/window/WindowControl.h"

namespace Component {

class EffectColorSettingComponent;

// Three labelled sliders of the colour window, one row each. A slider drag is one undo step; the
// subclasses say what the three values are.
class EffectColorInputBase : public Window::WindowControlRenderTarget, public Edit::EditInstance {
 public:
  EffectColorInputBase(Window::WindowControlList& parent, EffectColorSettingComponent& owner);
  ~EffectColorInputBase() override = default;

  void paint() override;
  void resize() override;
  // Shows the window's colour again and takes the panel's slider options.
  virtual void refresh() = 0;

  EffectColorSettingComponent& owner;
  int32_t itemHeight;
  int32_t marginWidth;
  int32_t pitch;  // the distance between two rows
  Window::WindowControlList children;
  Control::LayoutControl container;
  std::array<std::unique_ptr<Control::TextControl>, 3> labels;
  std::array<std::unique_ptr<Control::SliderInputControl>, 3> sliders;

 protected:
  // Builds the rows: labels, ranges and what a changed value does.
  void setUpRows(const std::array<const wchar_t*, 3>& texts, const std::array<double, 3>& maxima, double step,
                 const std::function<void(size_t row, double value)>& change);
  void showValues(const std::array<double, 3>& values);

 private:
  std::shared_ptr<Control::EditFocusGroup::Members> focusGroup_;
};

// Red, green and blue, 0 to 255.
class EffectColorInputRGBControl final : public EffectColorInputBase {
 public:
  EffectColorInputRGBControl(Window::WindowControlList& parent, EffectColorSettingComponent& owner);
  void refresh() override;

 private:
  void change(size_t row, double value);
};

// Hue in degrees, saturation and value in percent. A typed value is kept as it is, so that the hue
// stays where it was put while the colour is grey.
class EffectColorInputHSVControl final : public EffectColorInputBase {
 public:
  EffectColorInputHSVControl(Window::WindowControlList& parent, EffectColorSettingComponent& owner);
  void refresh() override;

 private:
  void change(size_t row, double value);
};

}  // namespace Component
