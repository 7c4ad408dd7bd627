#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/FrameRate.h"
#include "platform/draw/Brush.h"
#include "ui/dialog/DialogTemplate.h"

namespace Dialog {

class DialogItemColor;
class DialogItemImageSize;
class DialogItemNumber;

// The settings of a scene: name, size, frame rate, sampling rate and background colour, and the two
// output settings (a resize and whether audio is written). Output-only mode edits just those two.
// The values come and go through the pointers; nothing is written unless the dialog is accepted.
class SceneDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;

  // name null: no name row. owner null: the main window.
  bool show(std::wstring* name, int32_t* width, int32_t* height, Edit::RateScale* rate, int32_t* sampleRate,
            std::array<float, 4>* background, int32_t* outputWidth, int32_t* outputHeight, bool* audioOutput,
            bool outputOnly, Platform::WindowHandle owner);

  void onInitialize() override;

  // The grey hints of the output size: the resolution typed so far.
  void updateOutputCues();
  // The swatch: the colour, or light grey crossed by a black diagonal while there is none.
  void paintSwatch();

  DialogItemColor* backgroundItem = nullptr;
  DialogItemImageSize* resolutionItem = nullptr;
  DialogItemImageSize* outputItem = nullptr;
  DialogItemNumber* rateItem = nullptr;

 private:
  Platform::Draw::SolidColorBrush swatchBrush_{Platform::Draw::Color{0, 0, 0, 1}};
};

}  // namespace Dialog
