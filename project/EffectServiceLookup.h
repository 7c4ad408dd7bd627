#pragma once

#include "project/EffectLookup.h"

namespace Effect {
class EffectService;
}

namespace Edit {

// The model's effect lookups answered by the effect registry. Start-up makes one once the registry
// is built, installs it (EffectLookup::install) and uninstalls it before the registry goes.
// Threads: UI thread only, like the registry's definitions.
class EffectServiceLookup final : public EffectLookup {
 public:
  explicit EffectServiceLookup(Effect::EffectService& service) : service_(service) {}

  const Effect::EffectBase& findEffect(const std::wstring& name) override;
  const Effect::EffectBase& findLegacyEffect(const std::wstring& name) override;
  const Effect::EffectBase& getOutputEffect(const Effect::EffectBase& input) override;
  const Effect::EffectBase* getRequiredInput(const Effect::EffectBase& output) override;
  const Effect::EffectBase* getDefaultOutput(const Effect::EffectBase& input) override;
  void loadDefaultEffectFile(const Effect::EffectBase& definition) override;
  void applyDefaultValues(const Effect::EffectBase& definition, Effect::EffectBase& effect) override;
  void copyItemData(Effect::EffectBase& target, const Effect::EffectBase& source) override;
  std::optional<std::wstring> getEffectNameForFile(const std::wstring& path) override;

 private:
  Effect::EffectService& service_;
};

}  // namespace Edit
