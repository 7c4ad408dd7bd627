/*
 * Turns slider values into the owner window's current colour and shows that colour back, once as
 * red, green, blue and once as hue, saturation, value. A moved slider calls its subclass's change
 * with the row number; change updates the owner's colour and then calls applyColor, which writes
 * it to the target item. In the other direction the owner calls refresh. The RGB side reads
 * currentColor, the HSV side the owner's kept values, so the two are in step only through the
 * owner.
 */
#include "ui/tools/EffectColorInputControl.h"

#include <algorithm>
#include <cmath>

#include "foundation/SettingService.h"
#include "foundation/StyleValues.h"
#include "graphics/ColorConvert.h"
#include "ui/control/ControlPaint.h"
#include "ui/tools/EffectColorSettingComponent.h"

namespace Component {

EffectColorInputBase::EffectColorInputBase(Window::WindowControlList& parent, EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(parent, 0, 0, 1, 1),
      owner(owner),
      itemHeight(Setting::Style::SettingItemHeight),
      marginWidth(Setting::SettingService::get().layoutSection.get("SettingItemMarginWidth").toInt()),
      pitch(itemHeight + 2),
      children(window, *list->target, priority, &controlRect, &visibleRect),
      container(children, 0, 2, 0, 0),
      focusGroup_(std::make_shared<Control::EditFocusGroup::Members>()) {}

// Each slider holds its own copy of change together with its row number k, so one function serves
// the three rows. Between the begin and end callbacks the owner keeps an undo group open, which is
// why the onChange calls of a drag record nothing themselves.
void EffectColorInputBase::setUpRows(const std::array<const wchar_t*, 3>& texts, const std::array<double, 3>& maxima,
                                     double step, const std::function<void(size_t row, double value)>& change) {
  for (size_t k = 0; k < 3; ++k) {
    const int32_t y = static_cast<int32_t>(k) * pitch;
    labels[k] = std::make_unique<Control::TextControl>(container, 0, y, itemHeight, itemHeight, texts[k], 1);
    sliders[k] = std::make_unique<Control::SliderInputControl>(container, itemHeight, y, itemHeight);
    Control::SliderInputControl& slider = *sliders[k];
    slider.setRange(0, 0, maxima[k], step);
    slider.applySharedOptions();
    slider.sliderEdit.setGroup(focusGroup_);
    slider.onBeginChange = [this](Control::SliderInputControl&) { owner.beginGesture(); };
    slider.onChange = [change, k](Control::SliderInputControl& s) { change(k, s.getValue()); };
    slider.onEndChange = [this](Control::SliderInputControl&) { owner.endGesture(); };
  }
}

void EffectColorInputBase::showValues(const std::array<double, 3>& values) {
  for (size_t k = 0; k < 3; ++k) {
    Control::SliderInputControl& slider = *sliders[k];
    slider.applySharedOptions();
    slider.setValue(values[k]);
  }
}

void EffectColorInputBase::paint() {
  if (!Control::canPaint(*this)) return;
  {
    Control::PaintScope scope(*this);
    fillArea(brushes[Window::StyleBrushList::Grouping]);
  }
  paintChildren(children);
}

void EffectColorInputBase::resize() { layoutChildren(children); }

// ---- red, green, blue ----

EffectColorInputRGBControl::EffectColorInputRGBControl(Window::WindowControlList& parent,
                                                       EffectColorSettingComponent& owner)
    : EffectColorInputBase(parent, owner) {
  setUpRows({L"R", L"G", L"B"}, {255, 255, 255}, 1, [this](size_t row, double value) { change(row, value); });
  refresh();
}

// Starts from the owner's whole colour and replaces one channel, so the other two keep their exact
// floats. The value loses its fraction first: 128.7 is stored as 128 / 255.
void EffectColorInputRGBControl::change(size_t row, double value) {
  System::ColorRGBA color = owner.currentColor;
  float* channels[3] = {&color.r, &color.g, &color.b};
  *channels[row] = static_cast<float>(std::trunc(value)) / 255.0f;
  owner.setCurrentColor(color);
  owner.applyColor();
}

void EffectColorInputRGBControl::refresh() {
  const std::array<uint8_t, 3> bytes = Media::convertColorToBytes(owner.currentColor);
  showValues({static_cast<double>(bytes[0]), static_cast<double>(bytes[1]), static_cast<double>(bytes[2])});
}

// ---- hue, saturation, value ----

EffectColorInputHSVControl::EffectColorInputHSVControl(Window::WindowControlList& parent,
                                                       EffectColorSettingComponent& owner)
    : EffectColorInputBase(parent, owner) {
  setUpRows({L"H", L"S", L"V"}, {360, 100, 100}, 0.1, [this](size_t row, double value) { change(row, value); });
  // The first showing converts currentColor itself; later ones go through refresh and the kept
  // values.
  const Media::ColorHSV hsv = Media::convertRgbToHsv(owner.currentColor.r, owner.currentColor.g, owner.currentColor.b);
  showValues({hsv.h * 360.0, hsv.s * 100.0, hsv.v * 100.0});
}

// Stores the kept value and derives currentColor from all three, without setCurrentColor: that
// would read HSV back out of RGB and could shift the other two sliders by rounding. A hue of 180
// is kept as 180 / 360 = 0.5, and the clamp holds every row in 0 to 1.
void EffectColorInputHSVControl::change(size_t row, double value) {
  static constexpr double kScale[3] = {360, 100, 100};
  float* kept[3] = {&owner.keptHue, &owner.keptSaturation, &owner.keptValue};
  *kept[row] = static_cast<float>(std::clamp(value / kScale[row], 0.0, 1.0));
  owner.currentColor = Media::convertHsvToRgb(owner.keptHue, owner.keptSaturation, owner.keptValue);
  owner.applyColor();
}

void EffectColorInputHSVControl::refresh() {
  showValues({owner.keptHue * 360.0, owner.keptSaturation * 100.0, owner.keptValue * 100.0});
}

}  // namespace Component
