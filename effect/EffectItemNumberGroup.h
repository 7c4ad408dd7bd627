#pragma once

#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

struct EffectContext;

// The X/Y(/Z) number items of one effect (code 201). While linked, a movement change on one member
// applies to all, movements measure distances over the members, and the preview moves them with
// one handle.
class EffectItemNumberGroup : public EffectItem {
 public:
  // Stores itself as the group of every member.
  EffectItemNumberGroup(EffectItemList& owner, std::wstring label, std::vector<EffectItemNumber*> members);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;

  // "[" + the members' labels joined by "," + "]", translated under the effect's name when a
  // language file is active.
  std::wstring getMemberLabelText(const wchar_t* effectName) const;
  // Whether a preview handle can edit the group at the current frame.
  bool hasCurrentAnchor(const EffectContext& context) const;

  std::vector<EffectItemNumber*> members;
  bool linked = true;
};

}  // namespace Effect
