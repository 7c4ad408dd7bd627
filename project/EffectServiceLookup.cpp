/*
 * Answers the model's effect lookups by forwarding them to the effect registry and handing out the
 * prototypes its definitions hold. Callers get plain references and pointers without ownership, so
 * the registry must outlive their use.
 */
#include "project/EffectServiceLookup.h"

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"

namespace Edit {

const Effect::EffectBase& EffectServiceLookup::findEffect(const std::wstring& name) {
  return *service_.findEffect(name).prototype();
}

const Effect::EffectBase& EffectServiceLookup::findLegacyEffect(const std::wstring& name) {
  return *service_.findLegacyEffect(name).prototype();
}

const Effect::EffectBase& EffectServiceLookup::getOutputEffect(const Effect::EffectBase& input) {
  return *service_.getOutputEffect(input).prototype();
}

// Null when the output has no default figure; EffectManager::setOutputEffect turns that into its
// "not exist input effect." error.
const Effect::EffectBase* EffectServiceLookup::getRequiredInput(const Effect::EffectBase& output) {
  const Effect::EffectDefine* input = output.getDefaultFigure();
  return input ? input->prototype().get() : nullptr;
}

// Unlike getOutputEffect, this may return null, when the definition has no default output set.
const Effect::EffectBase* EffectServiceLookup::getDefaultOutput(const Effect::EffectBase& input) {
  return service_.findEffect(input.name).defaultOutput.get();
}

void EffectServiceLookup::loadDefaultEffectFile(const Effect::EffectBase& definition) {
  service_.findEffect(definition.name).loadDefaultEffectFile();
}

void EffectServiceLookup::applyDefaultValues(const Effect::EffectBase& definition, Effect::EffectBase& effect) {
  Effect::EffectDefine& define = service_.findEffect(definition.name);
  // Loaded before the prototype is read below, so that the values copied are those in force after
  // the load.
  define.loadDefaultEffectFile();
  effect.setItemData(*define.prototype());
}

void EffectServiceLookup::copyItemData(Effect::EffectBase& target, const Effect::EffectBase& source) {
  target.setItemData(source);
}

std::optional<std::wstring> EffectServiceLookup::getEffectNameForFile(const std::wstring& path) {
  return service_.getEffectNameForFile(path);
}

}  // namespace Edit
