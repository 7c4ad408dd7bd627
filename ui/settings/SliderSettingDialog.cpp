/*
 * Fills a dialog from the slider settings and writes the inputs back only after create succeeds,
 * so a cancelled dialog leaves the record untouched.
 */
#include "ui/settings/SliderSettingDialog.h"

#include "ui/control/SliderInputControl.h"
#include "ui/dialog/DialogItems.h"

namespace Dialog {

bool SliderSettingDialog::show(Control::SliderSettings& settings) {
  DialogItemListBox* basis = addListBox(L"スライダーの移動量の基準", settings.sliderMoveMode);
  // The row number is stored directly as sliderMoveMode, so reordering these rows would change the
  // meaning of existing settings.
  for (const wchar_t* choice : {L"固定の移動量", L"数値の範囲とスクリーンの幅", L"数値の範囲とスライダーの幅"}) {
    basis->addItem(choice);
  }
  DialogItemInteger* ratio = addInteger(L"スライダーの移動量の感度", settings.sliderMoveRatio, 1, 1000);
  DialogItemNumber* buttonStep = addNumber(L"増減ボタンの移動単位", settings.sliderButtonStep, 0.001, 1000.0);
  DialogItemNumber* wheelStep = addNumber(L"ホイール操作の移動単位", settings.sliderWheelStep, -1000.0, 1000.0);
  if (!create(0)) return false;
  settings.sliderMoveMode = basis->selected;
  settings.sliderMoveRatio = ratio->value;
  settings.sliderButtonStep = static_cast<float>(buttonStep->value);
  settings.sliderWheelStep = static_cast<float>(wheelStep->value);
  return true;
}

}  // namespace Dialog
