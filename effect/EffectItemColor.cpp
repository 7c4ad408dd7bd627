/*
 * Holds a colour as three bytes plus a none flag and converts it from hex text, script numbers and
 * legacy parameters, and to floats for rendering. The readers end by setting both the bytes and
 * the flag, so a colour read after none becomes visible again. fromLegacyParameter sorts by key
 * first and hands ordinary keys on to fromScriptNumber or fromString.
 */
#include "effect/EffectItemColor.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectContext.h"
#include "effect/EffectItemControlFactory.h"
#include "effect/ItemText.h"
#include "foundation/ColorText.h"
#include "foundation/Exception.h"

namespace Effect {

namespace {

// Four hex digits, low byte first, as a signed 16-bit number ("0010" is 4096).
int32_t readLegacyShort(const std::string& text, size_t at) {
  // The cast gives the unit its sign, which the two chroma values need: "00f0" is 0xF000 and
  // becomes -4096.
  return static_cast<int16_t>(ItemText::readLegacyUnit(text, at, "Effect::EffectItemColor::fromLegacyParameter"));
}

uint8_t toByte(float value) {
  // Full scale is 4096, so 4096 gives 255 and 2048 gives 127.5, rounded to 128. The conversion
  // formulas can leave the range, and the clamp must come before the cast, which is undefined for
  // a float that does not fit.
  const float scaled = std::round(value * (255.0f / 4096.0f));
  return static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

}  // namespace

EffectItemColor::EffectItemColor(EffectItemList& owner, std::wstring label, uint32_t rgb, uint8_t type)
    : EffectItem(owner, type, std::move(label)) {
  setPacked(rgb);
}

void EffectItemColor::setPacked(uint32_t rgb) {
  // Each cast keeps the low eight bits: 0x123456 gives 0x12, 0x34 and 0x56, and bits above the
  // lowest 24 are dropped.
  red = static_cast<uint8_t>(rgb >> 16);
  green = static_cast<uint8_t>(rgb >> 8);
  blue = static_cast<uint8_t>(rgb);
}

void EffectItemColor::copyValue(const EffectItem& other) {
  const auto& source = other.to<EffectItemColor>();
  red = source.red;
  green = source.green;
  blue = source.blue;
  none = source.none;
}

bool EffectItemColor::equals(const EffectItem& other) const {
  const auto& o = other.to<EffectItemColor>();
  // The flag counts as well, so black and none are different values although their bytes match.
  return red == o.red && green == o.green && blue == o.blue && none == o.none;
}

std::unique_ptr<EffectItem> EffectItemColor::clone() const { return std::make_unique<EffectItemColor>(*this); }

std::string EffectItemColor::toString() const {
  if (none) return {};
  return System::toColorHexText(red, green, blue);
}

void EffectItemColor::fromString(const std::string& text) {
  if (text.empty()) {
    red = green = blue = 0;
    none = true;
    return;
  }
  // The parser works on copies that start as the current colour, so the members change only after
  // it has returned.
  uint8_t r = red, g = green, b = blue;
  System::parseColorHexBytes(text, r, g, b);
  red = r;
  green = g;
  blue = b;
  none = false;
}

void EffectItemColor::fromScriptNumber(const std::string& text) {
  int32_t rgb = 0;
  // A decimal number is tried first: "16711680" is 0xFF0000, pure red. Text that does not read as
  // an integer is taken as hex.
  if (ItemText::readInt(text, rgb) != ItemText::ParseResult::ok) {
    fromString(text);
    return;
  }
  setPacked(static_cast<uint32_t>(rgb));
  none = false;
}

void EffectItemColor::fromLegacyParameter(const std::string& value, const std::wstring& key, const wchar_t*,
                                          bool isNumber) {
  if (key.starts_with(L"no_")) {
    // Zero or a negative number leaves both the colour and the flag as they are.
    if (ItemText::parseInt(value, "Effect::EffectItemColor::fromLegacyParameter") > 0) {
      red = green = blue = 0;
      none = true;
    }
    return;
  }
  if (key.starts_with(L"color_yc")) {
    // Three units of four digits are expected, at offsets 0, 4 and 8. "001000000000" gives y 4096
    // with both chroma values 0, so all three channels become 255.
    if (value.size() != 12) return;
    const float y = static_cast<float>(readLegacyShort(value, 0));
    const float cb = static_cast<float>(readLegacyShort(value, 4));
    const float cr = static_cast<float>(readLegacyShort(value, 8));
    red = toByte(y + 1.402f * cr);
    green = toByte(y - 0.344f * cb - 0.714f * cr);
    blue = toByte(y + 1.772f * cb);
    none = false;
    return;
  }
  if (isNumber) {
    fromScriptNumber(value);
  } else {
    fromString(value);
  }
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemColor::createControl(EffectItemControlFactory& factory) {
  return factory.createColorControl(*this);
}

std::array<float, 4> EffectItemColor::toFloat4(const EffectContext& context) const {
  // The override receives the item itself and is asked before the stored bytes are used, whether
  // or not the colour is none.
  if (context.colorOverride) return context.colorOverride->overrideColor(*this, context);
  return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
}

}  // namespace Effect
