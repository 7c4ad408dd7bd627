#include "effect/EffectItemData.h"

#include "effect/ItemText.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"

namespace Effect {

namespace {
// Checked before the base constructor appends the item to its owner's list, so that a refused
// item leaves no pointer behind.
std::wstring checkedLabel(size_t size, std::wstring label) {
  if (size > EffectItemData::kMaxSize) {
    throw System::makeException("Effect::EffectItemData::EffectItemData", "invalid data size");
  }
  return label;
}
}  // namespace

EffectItemData::EffectItemData(EffectItemList& owner, std::wstring label, size_t size, const uint8_t* initial)
    : EffectItem(owner, 21, checkedLabel(size, std::move(label))), bytes(size, 0) {
  if (initial) bytes.assign(initial, initial + size);
}

void EffectItemData::copyValue(const EffectItem& other) { bytes = other.to<EffectItemData>().bytes; }

bool EffectItemData::equals(const EffectItem& other) const { return bytes == other.to<EffectItemData>().bytes; }

std::unique_ptr<EffectItem> EffectItemData::clone() const { return std::make_unique<EffectItemData>(*this); }

std::string EffectItemData::toString() const {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

void EffectItemData::fromString(const std::string& text) {
  if (text.size() != bytes.size() * 2) return;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = ItemText::hexDigit(text[2 * i]);
    if (high < 0) {
      System::Log::warn("Effect::EffectItemData::fromString", "invalid hex format");
      return;
    }
    // Reading a pair stops at its first non-hex character, as a number parse would.
    const int low = ItemText::hexDigit(text[2 * i + 1]);
    bytes[i] = static_cast<uint8_t>(low < 0 ? high : (high << 4) | low);
  }
}

}  // namespace Effect
