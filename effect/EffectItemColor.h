#pragma once

#include <array>

#include "effect/EffectItem.h"

namespace Effect {

struct EffectContext;

// An RGB colour (code 10), or a colour that may be none (code 16). The text form is six hex digits,
// empty for none.
class EffectItemColor : public EffectItem {
 public:
  // rgb: 0xRRGGBB
  EffectItemColor(EffectItemList& owner, std::wstring label, uint32_t rgb, uint8_t type = 10);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  // Empty sets none; otherwise six hex digits (blanks at both ends ignored). A text of another
  // length keeps the colour but clears none. A rejected text changes nothing.
  void fromString(const std::string& text) override;
  // A decimal 0xRRGGBB, else the text form.
  void fromScriptNumber(const std::string& text) override;
  // "no_..." keys switch the colour off, "color_yc..." keys carry a YCbCr colour.
  void fromLegacyParameter(const std::string& value, const std::wstring& key, const wchar_t* effectName,
                           bool isNumber) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  // red, green, blue in 0..1 and alpha 1; the context's colour override wins while it is set.
  // A colour marked none gives black.
  std::array<float, 4> toFloat4(const EffectContext& context) const;

  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool none = false;

 private:
  void setPacked(uint32_t rgb);
};

}  // namespace Effect
