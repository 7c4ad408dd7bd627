/*
 * Captures, compares and puts back the colours for an undo record. snapshot fills a value from the
 * window, differs compares two such values, and restore writes one back while marking the scope's
 * refreshes.
 */
#include "project/ColorSettingUndo.h"

#include <cmath>

#include "project/UpdateSection.h"

namespace Component {

void ColorSettingUndoUpdate::snapshot(ColorSetting& setting, ColorSettingUndoUpdate& value) {
  value.colors = setting.getColors();
}

bool ColorSettingUndoUpdate::differs(ColorSettingUndoUpdate& before, ColorSettingUndoUpdate& after) {
  for (size_t c = 0; c < before.colors.size(); ++c) {
    for (size_t i = 0; i < before.colors[c].size(); ++i) {
      const float a = before.colors[c][i];
      const float b = after.colors[c][i];
      // 0.0 and -0.0 compare equal, so that difference is no change.
      if (std::isnan(a) || std::isnan(b) || a != b) return true;
    }
  }
  return false;
}

void ColorSettingUndoUpdate::restore(const ColorSettingUndoUpdate& value, Edit::UpdateSection& scope,
                                     const std::shared_ptr<ColorSetting>& setting) {
  scope.updateSettingValue = true;
  scope.updateColorSetting = true;
  setting->setColors(value.colors);
}

}  // namespace Component
