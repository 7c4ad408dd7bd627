/*
 * Edits a scene's settings through the caller's pointers. show builds the rows from the current
 * values, runs the dialog and copies the results back once it is accepted; onInitialize hooks the
 * edit fields so that the output size hints and the colour swatch follow the typing. The row
 * pointers kept in the class connect the two, so show sets them before create.
 */
#include "ui/dialog/SceneDialog.h"

#include "ui/dialog/DialogItems.h"

namespace Dialog {

bool SceneDialog::show(std::wstring* name, int32_t* width, int32_t* height, Edit::RateScale* rate, int32_t* sampleRate,
                       std::array<float, 4>* background, int32_t* outputWidth, int32_t* outputHeight, bool* audioOutput,
                       bool outputOnly, Platform::WindowHandle owner) {
  DialogItemText* nameItem = nullptr;
  if (name) {
    nameItem = addText(*name, true);
    nameItem->enabled = !outputOnly;
  }
  resolutionItem = addImageSize(L"解像度", *width, *height);
  resolutionItem->enabled = !outputOnly;
  rateItem = addNumber(L"フレームレート", Edit::toFrameRate(rate->rate, rate->scale), 0.001, 1000.0);
  rateItem->enabled = !outputOnly;
  DialogItemInteger* sampleItem = addInteger(L"サンプリングレート", *sampleRate, 1, 3072000);
  sampleItem->enabled = !outputOnly;
  auto color = std::make_unique<DialogItemColor>();
  color->label = L"背景色";
  color->cueBanner = L"透明";
  color->color = *background;
  color->enabled = !outputOnly;
  backgroundItem = append(std::move(color));
  addSeparator();
  outputItem = addImageSize(L"出力リサイズ", *outputWidth, *outputHeight);
  outputItem->required = false;
  // The hints start from the stored scene size; updateOutputCues replaces them as a resolution is
  // typed.
  outputItem->widthCue = std::to_wstring(*width);
  outputItem->heightCue = std::to_wstring(*height);
  DialogItemListBox* audioItem = addListBox(L"音声出力", *audioOutput ? 1 : 0);
  audioItem->addItem(L"しない");
  audioItem->addItem(L"する");
  note = L"出力設定はファイル出力時に適用されます";

  // Output-only: only the output rows are submitted. The disabled scene values may lie outside the
  // ranges the dialog accepts, and they are not written back anyway.
  if (outputOnly) submitItems = {outputItem, audioItem};
  if (!create(0, owner)) return false;

  *outputWidth = outputItem->widthValue;
  *outputHeight = outputItem->heightValue;
  *audioOutput = audioItem->selected != 0;
  // In this mode just the three output values go back, and the scene's own stay untouched.
  if (outputOnly) return true;
  if (name) *name = nameItem->text;
  *width = resolutionItem->widthValue;
  *height = resolutionItem->heightValue;
  // An untouched field keeps the exact pair: its text may be a rounded form of the rate.
  if (rateItem->submittedText() != rateItem->initialText()) {
    *rate = Edit::toRateScale(rateItem->value);
  }
  *sampleRate = sampleItem->value;
  *background = backgroundItem->color;
  return true;
}

void SceneDialog::onInitialize() {
  if (backgroundItem->swatch) {
    backgroundItem->swatch->onPaint = [this](Control::RectControl&) { paintSwatch(); };
    backgroundItem->edit()->onTextChanged = [this](DialogEditControl&) {
      // Repainted only when the typed text parses, so a half-typed colour leaves the last picture
      // standing.
      if (backgroundItem->parseText()) backgroundItem->swatch->paint();
      updateOutputCues();
    };
  }
  for (DialogEditControl* edit : {resolutionItem->widthEdit, resolutionItem->heightEdit, outputItem->widthEdit,
                                  outputItem->heightEdit, rateItem->edit()}) {
    // A row may have no edit control, so null entries are passed over.
    if (edit) edit->onTextChanged = [this](DialogEditControl&) { updateOutputCues(); };
  }
  updateOutputCues();
}

void SceneDialog::updateOutputCues() {
  int32_t w = 0, h = 0;
  // While the typed resolution cannot be read, the last hints stay.
  if (!outputItem->required && resolutionItem->readValues(&w, &h)) {
    outputItem->setCues(std::to_wstring(w), std::to_wstring(h));
  }
}

void SceneDialog::paintSwatch() {
  Control::RectControl& swatch = *backgroundItem->swatch;
  const std::array<float, 4>& c = backgroundItem->color;
  const auto w = static_cast<float>(swatch.controlRect.width), h = static_cast<float>(swatch.controlRect.height);
  // An alpha above 0 counts as a colour and is painted fully opaque, so 0.5 looks the same as 1.
  if (c[3] > 0) {
    swatchBrush_.setColor({c[0], c[1], c[2], 1});
    swatch.fillRectangle(0, 0, w, h, swatchBrush_);
    return;
  }
  swatchBrush_.setColor({240.0f / 255, 240.0f / 255, 240.0f / 255, 1});
  // Filled first, because the grey would cover the diagonal if it came second.
  swatch.fillRectangle(0, 0, w, h, swatchBrush_);
  swatchBrush_.setColor({0, 0, 0, 1});
  swatch.drawLine(0, 0, w, h, swatchBrush_, 1.0f);
}

}  // namespace Dialog
