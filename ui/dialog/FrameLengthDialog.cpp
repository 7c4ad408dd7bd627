/*
 * Lets the user enter a length as seconds or as frames and converts each into the other during
 * typing. Every text change runs syncFields, which passes both texts and their last seen copies to
 * syncTexts; that finds the edited field and computes the text for its partner. The frame count is
 * what show returns, so the seconds are only another way to enter it.
 */
#include "ui/dialog/FrameLengthDialog.h"

#include <cwchar>

#include "ui/dialog/DialogItems.h"

namespace Dialog {

namespace {

std::wstring trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

}  // namespace

bool FrameLengthDialog::show(int32_t frameRate, int32_t frameScale, int32_t& frames, bool* stretch) {
  // A rate or scale of zero or less is replaced, as both serve as divisors below.
  rate = frameRate > 0 ? frameRate : 30;
  scale = frameScale > 0 ? frameScale : 1;
  // The limit is the frame limit expressed in seconds: at 30/1 it is about 66,666,666.67.
  secondsItem = addNumber(L"秒数指定", 0.0, 0.0, 2000000000.0 * scale / rate);
  framesItem = addInteger(L"フレーム数指定", frames, 0, 2000000000);
  if (stretch) {
    auto box = std::make_unique<DialogItemCheckBox>();
    box->label = L" ";
    box->text = L"基準フレーム上のオブジェクトを伸長する";
    box->checked = true;
    stretchItem = append(std::move(box));
  }
  if (!create(0)) return false;
  frames = framesItem->value;
  if (stretch) *stretch = stretchItem->checked;
  return true;
}

void FrameLengthDialog::onInitialize() {
  if (okOnEnter) ignoreEnter = false;
  framesText.clear();
  secondsText.clear();
  const auto sync = [this](DialogEditControl&) { syncFields(); };
  framesItem->edit()->onTextChanged = sync;
  secondsItem->edit()->onTextChanged = sync;
  // The seconds field was made with 0, the frame field with the count: the seconds follow it.
  secondsText = trimmed(secondsItem->edit()->text);
  syncFields();
}

int32_t FrameLengthDialog::syncTexts(const std::wstring& f, const std::wstring& s, std::wstring& framesCopy,
                                     std::wstring& secondsCopy, int32_t frameRate, int32_t frameScale) {
  // Both comparisons come before the copies are overwritten. If both texts changed, the frames
  // win.
  const bool framesSame = f == framesCopy, secondsSame = s == secondsCopy;
  framesCopy = f;
  secondsCopy = s;
  if (framesSame && secondsSame) return 0;
  if (framesSame) {
    double seconds = 0;
    if (parseNumberText(s, seconds)) {
      // The cast cuts off the fraction, so the small addend rescues products just below a whole
      // number: at 100/1, 0.29 seconds computes to 28.999999999999996 and would otherwise give 28
      // frames instead of 29.
      const double count = static_cast<double>(frameRate) * seconds / frameScale + 1e-9;
      framesCopy = std::to_wstring(static_cast<long long>(count));
    } else {
      // Text that is no number empties the other field instead of leaving an outdated value there.
      framesCopy.clear();
    }
    return 1;
  }
  int32_t count = 0;
  if (parseIntegerText(f, count)) {
    secondsCopy = numberText(static_cast<double>(frameScale) * count / frameRate);
  } else {
    secondsCopy.clear();
  }
  return 2;
}

void FrameLengthDialog::syncFields() {
  DialogEditControl& framesEdit = *framesItem->edit();
  DialogEditControl& secondsEdit = *secondsItem->edit();
  switch (syncTexts(trimmed(framesEdit.text), trimmed(secondsEdit.text), framesText, secondsText, rate, scale)) {
    // The copy already equals the text being set, so a change notice raised by setText finds no
    // difference and the two fields do not keep updating each other.
    case 1: framesEdit.setText(framesText); break;
    case 2: secondsEdit.setText(secondsText); break;
    default: break;
  }
}

}  // namespace Dialog
