#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "effect/EffectItem.h"

namespace Effect {

// A choice from a list (code 11), shown as buttons in EffectItemSelectButton (code 12).
class EffectItemSelect : public EffectItem {
 public:
  // The choices of one effect class (or one script), shared by all its instances: filled once when
  // the class's first instance is built, read-only afterwards.
  class SharedList {
   public:
    // Adds value -> name when the value is new (a value given again keeps its first name).
    void add(int32_t value, const std::wstring& name);
    // Throws "invalid unordered_map<K, T> key" for an unknown name.
    int32_t findValue(const std::wstring& name) const;
    // Throws "invalid map<K, T> key" for an unknown value.
    const std::wstring& getName(int32_t value) const;
    const std::wstring* lookupName(int32_t value) const;
    const int32_t* lookupValue(const std::wstring& name) const;
    int32_t smallestValue() const;
    bool empty() const { return valueToName_.empty(); }
    const std::map<int32_t, const std::wstring*>& entries() const { return valueToName_; }

    const wchar_t* translationContext = nullptr;  // the effect name choice names translate under

   private:
    std::deque<std::wstring> names_;  // insertion order; a deque keeps the texts in place
    std::map<int32_t, const std::wstring*> valueToName_;
    // A name given to several values maps to the smallest of them.
    std::unordered_map<std::wstring, int32_t> nameToValue_;
  };

  EffectItemSelect(EffectItemList& owner, std::wstring label, int32_t value, std::shared_ptr<const SharedList> list,
                   uint8_t type = 11);

  // A process-wide list (the font list) referenced without a share in its ownership.
  static std::shared_ptr<const SharedList> unownedList(const SharedList& list);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  // An unknown name leaves the value as it is.
  void fromString(const std::string& text) override;
  void fromLegacyParameter(const std::string& value, const std::wstring& key, const wchar_t* effectName,
                           bool isNumber) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  // The display name of a choice, translated while a language file is active.
  std::wstring getItemName(int32_t value) const;

  std::shared_ptr<const SharedList> list;
  int32_t value;
};

class EffectItemSelectButton : public EffectItemSelect {
 public:
  // A spanBegin above 0 means the control has no title area.
  EffectItemSelectButton(EffectItemList& owner, std::wstring label, int32_t value,
                         std::shared_ptr<const SharedList> list, float spanBegin, float spanEnd);

  std::unique_ptr<EffectItem> clone() const override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  float spanBegin;
  float spanEnd;
};

}  // namespace Effect
