#pragma once

#include "ui/dialog/DialogTemplate.h"

namespace Control {
struct SliderSettings;
}

namespace Dialog {

// The sliders' movement basis, sensitivity and steps, asked in one dialog.
class SliderSettingDialog final : public DialogTemplate {
 public:
  SliderSettingDialog() : DialogTemplate(L"スライダーの移動量の設定") {}
  // Shows the values; on OK they are stored in the record and true is returned.
  bool show(Control::SliderSettings& settings);
};

}  // namespace Dialog
