/*
 * Works out which items of a chain's effects a new preset can store and remembers what the user
 * left out. build() merges the chain with each effect's stored exclusion list, getTarget() and
 * chosenLabels() read the result, and storeExclusions() writes the labels left out back in the
 * same '|' separated form that build() splits.
 */
#include "effect/EffectPresetTargetList.h"

#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"

namespace Effect {

std::vector<std::wstring> EffectPresetTargetList::Target::chosenLabels() const {
  std::vector<std::wstring> labels;
  for (const Item& item : items) {
    if (item.chosen) labels.push_back(item.label);
  }
  return labels;
}

EffectPresetTargetList EffectPresetTargetList::build(EffectService& service,
                                                     const std::vector<std::shared_ptr<EffectBase>>& chain,
                                                     size_t position) {
  EffectPresetTargetList list;
  if (position >= chain.size()) return list;
  // An input takes in the entry after it: at position 3 selfEnd is 5, so entries 3 and 4 are self;
  // for another kind it is 4. A value past the chain's end does no harm, as it is only compared
  // with i.
  const size_t selfEnd = position + (chain[position]->kind == EffectKind::Input ? 2 : 1);
  for (size_t i = position; i < chain.size(); ++i) {
    const EffectBase& effect = *chain[i];
    const std::wstring name = effect.name;
    const auto known =
        std::find_if(list.targets.begin(), list.targets.end(), [&](const Target& t) { return t.name == name; });
    // A repeated name adds no second target; the items of its first occurrence stand.
    if (known != list.targets.end()) {
      known->inSelf = known->inSelf || i < selfEnd;
      continue;
    }
    // An unregistered name makes findEffect() throw, so no partial list is returned.
    const std::vector<std::wstring> excluded = System::splitString(service.findEffect(name).presetExclude, L'|');
    Target target{name, i < selfEnd, {}};
    for (const EffectItem* item : effect.items) {
      if (item->type >= 199 || item->label.empty()) continue;
      const bool chosen = std::find(excluded.begin(), excluded.end(), item->label) == excluded.end();
      target.items.push_back({item->label, chosen});
    }
    list.targets.push_back(std::move(target));
  }
  return list;
}

const EffectPresetTargetList::Target& EffectPresetTargetList::getTarget(const std::wstring& name) const {
  for (const Target& target : targets) {
    if (target.name == name) return target;
  }
  throw System::makeException("Effect::EffectPresetTargetList::getTarget", "not found effect preset target.");
}

void EffectPresetTargetList::storeExclusions(EffectService& service) const {
  for (const Target& target : targets) {
    std::vector<std::wstring> excluded;
    for (const Item& item : target.items) {
      if (!item.chosen) excluded.push_back(item.label);
    }
    // Assigned even when nothing is left out, so that an earlier exclusion list does not outlive a
    // choice of all items.
    service.findEffect(target.name).presetExclude = System::joinStrings(excluded, L'|');
  }
}

}  // namespace Effect
