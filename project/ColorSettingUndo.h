#pragma once

#include <array>
#include <memory>

namespace Edit {
class UpdateSection;
}

namespace Component {

// What the undo records see of the colour-setting window: its two colours, each red, green, blue
// and alpha. The window implements it.
class ColorSetting {
 public:
  using Colors = std::array<std::array<float, 4>, 2>;

  virtual ~ColorSetting() = default;
  virtual Colors getColors() const = 0;
  virtual void setColors(const Colors& colors) = 0;
};

// The undo kind of the colour-setting window (see Undo::UndoItemTemplate). Any of the eight floats
// differing counts as a change; a NaN always does.
struct ColorSettingUndoUpdate {
  ColorSetting::Colors colors{};

  static void snapshot(ColorSetting& setting, ColorSettingUndoUpdate& value);
  static bool differs(ColorSettingUndoUpdate& before, ColorSettingUndoUpdate& after);
  static void restore(const ColorSettingUndoUpdate& value, Edit::UpdateSection& scope,
                      const std::shared_ptr<ColorSetting>& setting);
};

}  // namespace Component
