#pragma once

#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

// Up to 1024 bytes of an effect's own (code 21), written as two hex digits per byte.
class EffectItemData : public EffectItem {
 public:
  static constexpr size_t kMaxSize = 1024;

  // Throws "invalid data size" above kMaxSize; the bytes are zero unless initial bytes are given.
  EffectItemData(EffectItemList& owner, std::wstring label, size_t size, const uint8_t* initial);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  // Only a text of exactly twice the size is read. A pair whose first character is no hex digit
  // stops the reading with a warning; the bytes read before it stay written.
  void fromString(const std::string& text) override;

  std::vector<uint8_t> bytes;
};

}  // namespace Effect
