#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Effect {

class EffectBase;
class EffectService;

// The items a new preset can store, per distinct effect name from the effect the preset is made
// from to the end of the object's chain (the model of the creation dialog).
class EffectPresetTargetList {
 public:
  struct Item {
    std::wstring label;
    bool chosen = true;
  };
  struct Target {
    std::wstring name;
    bool inSelf = false;  // covered by a "self" preset: the effect, and the output after an input
    std::vector<Item> items;

    // The chosen labels, in item order.
    std::vector<std::wstring> chosenLabels() const;
  };

  // Items with a label and a type below 199 are offered, chosen unless their label is in the
  // effect's "PresetExclude" list.
  static EffectPresetTargetList build(EffectService& service, const std::vector<std::shared_ptr<EffectBase>>& chain,
                                      size_t position);

  // Throws "not found effect preset target." for a name that has no target.
  const Target& getTarget(const std::wstring& name) const;
  // Stores each target's labels that are not chosen as its effect's "PresetExclude", so the next
  // dialog starts with the same choice.
  void storeExclusions(EffectService& service) const;

  std::vector<Target> targets;
};

}  // namespace Effect
