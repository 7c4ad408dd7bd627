#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "effect/EffectItemColor.h"
#include "foundation/ColorText.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/ButtonInputControl.h"
#include "ui/control/TextControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Component {

// The row of a colour: the label (preset colours; its icon opens the colour window), six hex
// digits to type, the eyedropper that picks a pixel of the screen, a swatch and the decimal values.
// A run of typing is one undo step; every change reaches the matching colours of the other
// selected objects.
class EffectItemColorControl final : public EffectItemControl<Effect::EffectItemColor> {
 public:
  using Rgb = std::array<uint8_t, 3>;

  EffectItemColorControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                         Effect::EffectItemColor& item);
  ~EffectItemColorControl() override;

  void reloadValue() override;
  // The label's icon is lit while the colour window shows and edits this row's item.
  void paint() override;
  // The end of a screen pick: the pixel's colour, or none when it was cancelled.
  void onColorPicked(const uint8_t* rgb) override;

  // A text the hex box accepted, inside a typing run: a colour that parses is set at once.
  void inputColorText(const std::wstring& text);
  // A colour from a preset or a pick, as its own undo step; none only refreshes.
  void applyColor(const std::optional<Rgb>& color);
  // A preset colour (floats 0..1) chosen from the label's menu.
  void applyPresetColor(const System::ColorRGBA& color);
  // The eyedropper: the next click anywhere picks a pixel. A colour that may be none is none
  // meanwhile.
  void beginScreenPick();
  void drawSwatch(Control::RectControl& swatch);
  void showPresetColorMenu();
  // The colour window on this item, with the same items of the other selected objects.
  void openColorWindow();

  // The typing run: the undo records at its first change, one undo step at its end.
  void beginTyping();
  void endTyping();

  // What a typed text sets: three pairs, each read from its leading hexadecimal digits; none when
  // the text is empty or a pair does not start with a digit.
  static std::optional<Rgb> parseTypedColor(const std::wstring& text);
  // The grey of the swatch's outline over a colour (0..1 each): contrasting, within 0.2..0.8.
  static float outlineGrey(float red, float green, float blue);

  bool pickMode = false;
  bool typing = false;
  Control::TextIconButtonControl label;
  Control::ButtonInputControl hexBox;
  Control::BitmapButtonControl eyedropper;
  Control::RectControl swatch;
  Control::TextControl decimalText;
};

}  // namespace Component
