// The effect of a chain that places its object on the screen.
#include "effect/EffectBase.h"
#include "project/CommandHooks.h"
#include "project/EffectManager.h"

namespace Edit {

EffectManager::EffectPtr EffectManager::getMoveEffect() const {
  if (effects.empty()) return nullptr;
  const size_t at = effects[0]->kind == Effect::EffectKind::Input ? 1 : 0;
  if (at >= effects.size()) return nullptr;
  const auto& positions = CommandHooks::instance().getPositionItems;
  PositionItems items;
  if (!positions || !positions(*effects[at], items)) return nullptr;
  return effects[at];
}

}  // namespace Edit
