#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// A multi-line text (code 7). In the text form backslashes are doubled and line breaks written
// as a backslash and "n".
class EffectItemText : public EffectItem {
 public:
  EffectItemText(EffectItemList& owner, std::wstring label, std::wstring text);

  // From an undo snapshot that was cut to its differing middle, the text is rebuilt around it.
  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  // The key "text" carries the legacy hexadecimal dump of UTF-16 units.
  void fromLegacyParameter(const std::string& value, const std::wstring& key, const wchar_t* effectName,
                           bool isNumber) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  // Cuts the before and after snapshots of a text change to the part that differs, keeping the
  // lengths of the common prefix and suffix in both. Empty or equal texts stay whole.
  static void reduceSnapshots(EffectItemText& before, EffectItemText& after);

  std::wstring text;
  int32_t keepPrefix = 0;
  int32_t keepSuffix = 0;
};

// A one-line text (code 8; codes 100 to 102 for the text parameters that scripts declare).
class EffectItemString : public EffectItem {
 public:
  EffectItemString(EffectItemList& owner, std::wstring label, std::wstring text, uint8_t type = 8);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  std::wstring text;
};

}  // namespace Effect
